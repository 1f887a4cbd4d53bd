/*
 * Sends each wrapper's request through sys_call to the platform's trap. The file wrappers return
 * the raw result, while the clock readers turn a failure into 0.
 */
#include "lib/base/sys.h"

i64 sys_call(u64 nr, u64 a, u64 b, u64 c, u64 d, u64 e, u64 f) { return ivra_trap(nr, a, b, c, d, e, f); }

i64 sys_open(const char* path, u64 flags, u64 mode) { return sys_call(SYS_OPEN, (u64)path, flags, mode); }

i64 sys_read(i64 fd, void* buf, u64 n) { return sys_call(SYS_READ, (u64)fd, (u64)buf, n); }

i64 sys_write(i64 fd, const void* buf, u64 n) { return sys_call(SYS_WRITE, (u64)fd, (u64)buf, n); }

i64 sys_close(i64 fd) { return sys_call(SYS_CLOSE, (u64)fd); }

bool sys_clock_read_ticks(u64* ticks) {
  i64 r = sys_call(KSYS_CLOCK, CLOCK_TICKS);
  *ticks = sys_failed(r) ? 0 : (u64)r;
  return !sys_failed(r);
}

u64 sys_clock_ticks() {
  u64 t;
  // The result can be ignored because t is set to 0 on failure.
  sys_clock_read_ticks(&t);
  return t;
}

u64 sys_monotonic_ns() {
  struct {
    i64 sec;
    i64 nsec;
  } ts{};
  if (sys_failed(sys_call(SYS_CLOCK_GETTIME, CLOCK_MONOTONIC_, (u64)&ts))) return 0;
  // 2 s and 5000000 ns give 2005000000, which sys_monotonic_ms turns into 2005.
  return (u64)ts.sec * 1000000000 + (u64)ts.nsec;
}

u64 sys_monotonic_ms() { return sys_monotonic_ns() / 1000000; }
