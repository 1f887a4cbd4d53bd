// Waiting for a program started with the kernel's program-start call.
#pragma once
#include "lib/base/types.h"

// A child ended by a signal reads as 128 + the signal number, as shells
// report it: a crashed sibling must never look like one that exited 0.
constexpr i64 PROC_SIGNAL_BASE = 128;
// A child that ran past its time limit and was stopped: outside 0..255, so
// no exit code reads as it.
constexpr i64 PROC_STOPPED = 256;
// The time limit of a waited-for sibling. The window waits with it, so the
// limit bounds how long a sibling that never ends can hold it; it leaves a
// tool that reaches a provider over the network (the account tool's sign-in)
// room to answer on a loaded machine, as a client's usual 30 s time-out does.
constexpr u64 PROC_WAIT_LIMIT_MS = 30000;

// The child's exit code: bits 8 to 15 of the wait status when it exited,
// PROC_SIGNAL_BASE + the signal number when a signal ended it; -1 when the
// wait fails (no such child).
i64 proc_wait(i64 pid);
// Waits at most limit_ms of real time (a sibling runs in real time whatever
// the program's clock): the exit code as proc_wait gives it; when the limit
// passes, the kernel kills and collects the child: PROC_STOPPED. -1 when the
// wait fails. The wait sleeps in the kernel; it never spins.
i64 proc_wait_limited(i64 pid, u64 limit_ms);
// The same decoding of a raw wait status word.
i64 proc_exit_code(u64 status);

// Looks once, without waiting, whether a child started without waiting has
// ended, and collects it if so: true when it is gone (ended now, or no
// longer a child of this process), false while it runs.
bool proc_reap(i64 pid);
