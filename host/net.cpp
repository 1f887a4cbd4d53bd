// The network calls: link state and counters (1300), the fixed address
// (1301) and the per-app network view (1310, 1311, 1313), all from the host
// configuration; a fixed address goes to the kernel state file. The byte
// totals grow over the host clock. The view answers for the processes of
// the process table (call 1003) and for no other.
#include <cerrno>

#include "host/host.h"
#include "host/host_internal.h"
#include "lib/base/text.h"

namespace {

constexpr size_t VIEW_MAX = 64;
constexpr uint64_t VIEW_MODES = 4;     // real, filtered, faked, none

struct View {
  int64_t pid;
  uint64_t mode;
};

View g_views[VIEW_MAX];
size_t g_view_count = 0;
bool g_fallback_set = false;
int64_t g_fallback = 0;

// The view is kept for exactly the processes the process table lists.
bool process_exists(int64_t pid) { return pid > 0 && host_process_listed(pid); }

int64_t net_info(uint64_t selector) {
  HostConfig* c = host_config();
  switch (selector) {
    case NET_SEL_UP: return c->net_link != 0 ? 1 : 0;
    case NET_SEL_ADDRESS: return c->net_address;
    case NET_SEL_MASK: return c->net_mask;
    case NET_SEL_GATEWAY: return c->net_gateway;
    case NET_SEL_LINK: return c->net_link;
    case NET_SEL_HW_HIGH: return c->net_hw_high;
    case NET_SEL_HW_LOW: return c->net_hw_low;
    case NET_SEL_SPEED: return c->net_speed;
    case NET_SEL_SENT: return c->net_link == 0 ? c->net_sent : c->net_sent + host_traffic_since_start(c->net_rate_up);
    case NET_SEL_RECEIVED:
      return c->net_link == 0 ? c->net_received : c->net_received + host_traffic_since_start(c->net_rate_down);
    default: return -EINVAL;
  }
}

void dotted(uint64_t address, char* out) { out[text_append_ipv4(out, 0, (uint32_t)address)] = 0; }

int64_t net_fixed(uint64_t address, uint64_t mask, uint64_t gateway) {
  if (address == 0 || address > 0xffffffffu || mask > 0xffffffffu || gateway > 0xffffffffu) return -EINVAL;
  char a[16], m[16], g[16];
  dotted(address, a);
  dotted(mask, m);
  dotted(gateway, g);
  if (!host_state_set("net_address", a) || !host_state_set("net_mask", m) || !host_state_set("net_gateway", g))
    return -EIO;
  return 0;
}

int64_t fallback() { return g_fallback_set ? g_fallback : host_config()->netview_fallback; }

int64_t view_query(uint64_t pid, uint64_t selector) {
  if (pid == 0 && selector == NETVIEW_SEL_FALLBACK) return fallback();
  if (selector != NETVIEW_SEL_MODE) return -EINVAL;
  if (!process_exists((int64_t)pid)) return -ESRCH;
  for (size_t i = 0; i < g_view_count; i++)
    if (g_views[i].pid == (int64_t)pid) return (int64_t)g_views[i].mode;
  return 0;
}

int64_t view_set(uint64_t pid, uint64_t mode) {
  if (host_config()->netview_refuse) return -EPERM;
  if (mode >= VIEW_MODES) return -EINVAL;
  if (!process_exists((int64_t)pid)) return -ESRCH;
  for (size_t i = 0; i < g_view_count; i++)
    if (g_views[i].pid == (int64_t)pid) {
      g_views[i].mode = mode;
      return 0;
    }
  // A full table forgets the views of processes that have ended.
  if (g_view_count == VIEW_MAX) {
    size_t kept = 0;
    for (size_t i = 0; i < g_view_count; i++)
      if (process_exists(g_views[i].pid)) g_views[kept++] = g_views[i];
    g_view_count = kept;
  }
  if (g_view_count == VIEW_MAX) return -ENOSPC;
  g_views[g_view_count++] = View{(int64_t)pid, mode};
  return 0;
}

int64_t fallback_set(uint64_t value) {
  if (host_config()->netview_refuse) return -EPERM;
  g_fallback_set = true;
  g_fallback = (int64_t)value;
  return 0;
}

}  // namespace

int64_t host_net_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t, uint64_t, uint64_t) {
  host_state_refresh();
  switch (nr) {
    case KSYS_NET_INFO: return net_info(a);
    case KSYS_NET_FIXED: return net_fixed(a, b, c);
    case KSYS_NETVIEW_GET: return view_query(a, b);
    case KSYS_NETVIEW_SET: return view_set(a, b);
    case KSYS_NETVIEW_FALLBACK: return fallback_set(a);
    default: return -ENOSYS;
  }
}
