// Waiting for a program started with the kernel's program-start call.
#pragma once
#include "lib/base/types.h"

// A child ended by a signal reads as 128 + the signal number, as shells
// report it: a crashed sibling must never look like one that exited 0.
constexpr i64 PROC_SIGNAL_BASE = 128;

// The child's exit code: bits 8 to 15 of the wait status when it exited,
// PROC_SIGNAL_BASE + the signal number when a signal ended it; -1 when the
// wait fails (no such child).
i64 proc_wait(i64 pid);
// The same decoding of a raw wait status word.
i64 proc_exit_code(u64 status);

// Looks once, without waiting, whether a child started without waiting has
// ended, and collects it if so: true when it is gone (ended now, or no
// longer a child of this process), false while it runs.
bool proc_reap(i64 pid);
