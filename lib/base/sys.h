// The one gate to the kernel: every kernel service is a call by number.
//
// Calls 0..999 carry the Linux x86-64 numbers and meanings (files, memory,
// processes, time, randomness, ICMP sockets); 1001..2141 are the kernel's own.
// A raw result from -4095 to -1 is a failure: the negated error number.
#pragma once
#include "lib/base/types.h"

#include "lib/base/sys_abi.h"

// The platform's trap entry: on ivra the system-call instruction, on a
// development machine the host layer.
extern "C" i64 ivra_trap(u64 nr, u64 a, u64 b, u64 c, u64 d, u64 e, u64 f);

i64 sys_call(u64 nr, u64 a = 0, u64 b = 0, u64 c = 0, u64 d = 0, u64 e = 0, u64 f = 0);

// True for a raw result in -4095..-1.
inline bool sys_failed(i64 r) { return r >= -4095 && r <= -1; }

// Convenience wrappers over the gate (raw results).
i64 sys_open(const char* path, u64 flags, u64 mode = 0);
i64 sys_read(i64 fd, void* buf, u64 n);
i64 sys_write(i64 fd, const void* buf, u64 n);
i64 sys_close(i64 fd);
u64 sys_clock_ticks();  // clock call selector 0; 0 when it fails
// The same, telling a failed call from tick 0.
bool sys_clock_read_ticks(u64* ticks);
// Milliseconds of the monotonic clock (Linux call 228); 0 when it fails.
u64 sys_monotonic_ms();
// Nanoseconds of the same clock; 0 when it fails.
u64 sys_monotonic_ns();
