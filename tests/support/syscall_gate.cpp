#include "tests/support/syscall_gate.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

namespace {

using LinuxSyscall = long (*)(long, ...);

SyscallHook g_hook;
bool g_inside = false;

LinuxSyscall linux_syscall() {
  static LinuxSyscall real = (LinuxSyscall)dlsym(RTLD_NEXT, "syscall");
  return real;
}

// Resolved before main, so the first hooked call does not look it up.
[[gnu::constructor]] void resolve_early() { linux_syscall(); }

}  // namespace

SyscallGate::SyscallGate(SyscallHook hook) { g_hook = std::move(hook); }
SyscallGate::~SyscallGate() { g_hook = nullptr; }

long syscall_gate_pass(long nr, const long* a) {
  long r = linux_syscall()(nr, a[0], a[1], a[2], a[3], a[4], a[5]);
  return r == -1 ? -errno : r;
}

// Takes the place of libc's syscall() for every caller in this program.
extern "C" long syscall(long nr, ...) noexcept {
  long a[6];
  va_list ap;
  va_start(ap, nr);
  for (long& v : a) v = va_arg(ap, long);
  va_end(ap);
  long r;
  if (g_hook && !g_inside) {
    g_inside = true;
    bool answered = g_hook(nr, a, &r);
    g_inside = false;
    if (!answered) r = syscall_gate_pass(nr, a);
  } else {
    r = syscall_gate_pass(nr, a);
  }
  if (r < 0 && r >= -4095) {
    errno = (int)-r;
    return -1;
  }
  return r;
}
