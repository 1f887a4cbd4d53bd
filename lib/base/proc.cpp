/*
 * Turns a child's wait status into one number: both waits decode through proc_exit_code, while
 * proc_reap only tells whether the child is gone.
 */
#include "lib/base/proc.h"

#include "lib/base/sys.h"

i64 proc_exit_code(u64 status) {
  // Status 0x0300 has no signal bits and gives 3; status 0x0009 gives 128 + 9 = 137.
  u64 signal = status & 0x7f;
  if (signal == 0) return (i64)((status >> 8) & 0xff);
  return PROC_SIGNAL_BASE + (i64)signal;
}

i64 proc_wait(i64 pid) {
  if (pid <= 0) return -1;
  for (;;) {
    i32 status = 0;
    i64 r = sys_call(SYS_WAIT4, (u64)pid, (u64)&status, 0, 0);
    if (r == -ERR_INTR) continue;
    if (sys_failed(r) || r != pid) return -1;
    return proc_exit_code((u64)(u32)status);
  }
}

i64 proc_wait_limited(i64 pid, u64 limit_ms) {
  if (pid <= 0) return -1;
  i32 status = 0;
  i64 r = sys_call(KSYS_PROC_WAIT, (u64)pid, (u64)&status, limit_ms);
  if (r == -ERR_TIMEDOUT) return PROC_STOPPED;
  if (sys_failed(r) || r != pid) return -1;
  return proc_exit_code((u64)(u32)status);
}

bool proc_reap(i64 pid) {
  if (pid <= 0) return true;
  constexpr u64 WAIT_NO_HANG = 1;
  for (;;) {
    i32 status = 0;
    i64 r = sys_call(SYS_WAIT4, (u64)pid, (u64)&status, WAIT_NO_HANG, 0);
    if (r == -ERR_INTR) continue;
    // 0 means still running; a failure is nonzero too, so it counts as gone.
    return r != 0;
  }
}
