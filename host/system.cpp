// System flags (call 1914). The other calls of this group are not emulated
// yet and answer ENOSYS.
#include <cerrno>

#include "host/host.h"
#include "host/host_internal.h"
#include "host/window_server.h"

int64_t host_system_call(uint64_t nr, uint64_t a, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t) {
  HostConfig* c = host_config();
  if (nr == KSYS_SYS_FLAG) {
    if (a == SYS_FLAG_HIGH_CONTRAST) return c->high_contrast;
    if (a == SYS_FLAG_SCREEN_READER) return host_wm_reader_listens() ? 1 : c->screen_reader;
    return -EINVAL;
  }
  return -ENOSYS;
}
