// The kernel's own calls, 1001..2141, emulated.
#include <cerrno>

#include "host/host.h"
#include "host/host_internal.h"

int64_t host_kernel_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t, uint64_t, uint64_t) {
  HostConfig* cfg = host_config();
  switch (nr) {
    case 1001:
      return host_spawn((const char*)a, (const char* const*)b, c);
    case 1002:
      return host_clock_call(a);
    case 1805:
      if (a == 0) return cfg->display_width;
      if (a == 1) return cfg->display_height;
      if (a == 6) return cfg->display_scale;
      return -EINVAL;
    case 1870:
      if (a == 8) return cfg->uid;
      return -EINVAL;
    default:
      return -ENOSYS;
  }
}
