// The kernel's own calls, 1001..2141, emulated. Each group of calls is
// answered by its own file; this table only routes.
#include <cerrno>

#include "host/host.h"
#include "host/host_internal.h"

int64_t host_kernel_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t f) {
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
    // The process table and the kernel's network tables (host/net_tables.cpp).
    case 1003:
    case 1320:
      return host_table_call(nr, a, b, c);
    // Network, per-app network view (host/net.cpp).
    case 1300:
    case 1301:
    case 1310:
    case 1311:
    case 1313:
      return host_net_call(nr, a, b, c, d, e, f);
    // Message ports and the clipboards (host/ports.cpp).
    case 1803:
    case 1804:
    case 1960:
      return host_port_call(nr, a, b, c, d, e, f);
    // Keyboard layout, assistant bridge, time zone (host/kernel_state.cpp).
    case 1703:
    case 1843:
    case 1971:
      return host_state_call(nr, a, b, c);
    // The display driver (host/display_driver.cpp).
    case 1810:
    case 1811:
      return host_display_call(nr, a, b);
    // System flags (host/system.cpp).
    case 1914:
      return host_system_call(nr, a, b, c, d, e, f);
    default:
      // The window server: windows, surfaces, blits, glyph fallbacks, pointer
      // style parameters and the accessibility upload (host/window*.cpp).
      if ((nr >= 1800 && nr <= 1806) || (nr >= 2100 && nr <= 2141) || nr == 1910)
        return host_window_call(nr, a, b, c, d, e, f);
      return -ENOSYS;
  }
}
