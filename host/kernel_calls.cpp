// The kernel's own calls, 1001..2141, emulated. Each group of calls is
// answered by its own file; this table only routes.
#include <cerrno>

#include "host/host.h"
#include "host/host_internal.h"

int64_t host_kernel_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t f) {
  HostConfig* cfg = host_config();
  switch (nr) {
    case KSYS_SPAWN:
      return host_spawn((const char*)a, (const char* const*)b, c);
    case KSYS_PROC_WAIT:
      return host_spawn_wait((int64_t)a, (int32_t*)b, c);
    case KSYS_CLOCK:
      return host_clock_call(a);
    case KSYS_DISPLAY:
      if (a == DISPLAY_WIDTH) return cfg->display_width;
      if (a == DISPLAY_HEIGHT) return cfg->display_height;
      if (a == DISPLAY_SCALE) return cfg->display_scale;
      return -EINVAL;
    case KSYS_LOGIN_UID:
      if (a == LOGIN_SEL_UID) return cfg->uid;
      return -EINVAL;
    // The process table and the kernel's network tables (host/net_tables.cpp).
    case KSYS_PROC_TABLE:
    case KSYS_NET_TABLE:
      return host_table_call(nr, a, b, c);
    // Network, per-app network view (host/net.cpp).
    case KSYS_NET_INFO:
    case KSYS_NET_FIXED:
    case KSYS_NETVIEW_GET:
    case KSYS_NETVIEW_SET:
    case KSYS_NETVIEW_FALLBACK:
      return host_net_call(nr, a, b, c, d, e, f);
    // Message ports and the clipboards (host/ports.cpp).
    case KSYS_CLIP_PUT_OLD:
    case KSYS_CLIP_GET_OLD:
    case KSYS_PORT:
      return host_port_call(nr, a, b, c, d, e, f);
    // Keyboard layout, assistant bridge, time zone (host/kernel_state.cpp).
    case KSYS_KEYMAP:
    case KSYS_BRIDGE:
    case KSYS_ZONE_SET:
      return host_state_call(nr, a, b, c);
    // The display driver (host/display_driver.cpp).
    case KSYS_ADAPTER_QUERY:
    case KSYS_ADAPTER_SET:
      return host_display_call(nr, a, b);
    // System flags (host/system.cpp).
    case KSYS_SYS_FLAG:
      return host_system_call(nr, a, b, c, d, e, f);
    default:
      // The window server: windows, surfaces, blits, glyph fallbacks, pointer
      // style parameters and the accessibility upload (host/window*.cpp).
      if ((nr >= KSYS_BLIT && nr <= KSYS_POINTER) || (nr >= KSYS_WIN_CREATE && nr <= KSYS_SURFACE_PRESENT) ||
          nr == KSYS_A11Y)
        return host_window_call(nr, a, b, c, d, e, f);
      return -ENOSYS;
  }
}
