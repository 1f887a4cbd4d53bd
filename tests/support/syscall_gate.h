// A gate in front of Linux for tests that need a call to fail, come back
// short or never happen: the host layer reaches Linux through libc's
// syscall(), and a test program that uses this gate answers those calls
// first. The numbers the hook sees are Linux's (SYS_write, SYS_renameat,
// SYS_mkdirat, SYS_openat2 ...), after the host resolved paths inside the
// root, so a step of the program's file handling is one call here.
//
// With no hook set every call goes to Linux unchanged. Calls the hook makes
// itself (through syscall_gate_pass or any libc function) are not hooked
// again. One thread: the hook is the test's own.
#pragma once
#include <functional>

// Called before each call with its number and six arguments; returns true
// when it answered the call itself, with *result a value or a negated errno.
using SyscallHook = std::function<bool(long nr, const long* args, long* result)>;

// Sets the hook (an empty one passes every call) for the rest of the scope.
struct SyscallGate {
  explicit SyscallGate(SyscallHook hook);
  ~SyscallGate();
  SyscallGate(const SyscallGate&) = delete;
  SyscallGate& operator=(const SyscallGate&) = delete;
};

// The call made on Linux: its result, or a negated errno.
long syscall_gate_pass(long nr, const long* args);
