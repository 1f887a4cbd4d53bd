// Call 1960 (message ports, the short clipboard, drag-and-drop) and the older
// clipboard calls 1803 and 1804. The call's first argument picks the port
// operation; a receive waits in milliseconds.
#include <cerrno>

#include "host/host.h"
#include "host/host_internal.h"
#include "host/ports_internal.h"

namespace {
HostPortHook g_hook = nullptr;
void* g_hook_user = nullptr;
}  // namespace

void host_port_hook_set(HostPortHook hook, void* user) {
  g_hook = hook;
  g_hook_user = user;
}

int64_t host_port_pass(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e) {
  if (nr == KSYS_CLIP_PUT_OLD) return host_clip_long_put(a, b);
  if (nr == KSYS_CLIP_GET_OLD) return host_clip_long_get(a, b);
  if (nr != KSYS_PORT) return -ENOSYS;
  switch (a) {
    case BUS_OP_BIND: return host_port_bind(b, c, d);
    case BUS_OP_OPEN: return host_port_open(b, c);
    case BUS_OP_SEND: return host_port_send(b, c, d);
    case BUS_OP_RECEIVE: return host_port_receive(b, c, d, e);
    case BUS_OP_CLIP_PUT: return host_clip_short_put(b, c, d);
    case BUS_OP_CLIP_GET: return host_clip_short_get(b, c, d);
    case BUS_OP_DRAG_END: return host_drag_end();
    case BUS_OP_DRAG_ACTIVE: return host_drag_active();
    default: return -EINVAL;
  }
}

int64_t host_port_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t) {
  if (g_hook) return g_hook(g_hook_user, nr, a, b, c, d, e);
  return host_port_pass(nr, a, b, c, d, e);
}
