// The trap entry of the program's system-call function.
#include <cerrno>

#include "host/host.h"
#include "lib/base/sys.h"

namespace {
uint64_t g_traps = 0;
}  // namespace

uint64_t host_trap_count() { return g_traps; }

extern "C" i64 ivra_trap(u64 nr, u64 a, u64 b, u64 c, u64 d, u64 e, u64 f) {
  ++g_traps;
  if (nr < 1000) return host_linux_call(nr, a, b, c, d, e, f);
  return host_kernel_call(nr, a, b, c, d, e, f);
}
