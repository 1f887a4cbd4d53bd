// The window server's style parameters (call 2115) are recorded so tests can
// read back what the program sent. The other window calls are not emulated
// yet and answer ENOSYS.
#include <cerrno>

#include "host/host.h"
#include "host/host_internal.h"

namespace {
HostWmStyleSet g_log[HOST_WM_STYLE_LOG_MAX];
unsigned g_log_count = 0;
uint64_t g_value[HOST_WM_STYLE_INDEX_MAX + 1];
bool g_value_set[HOST_WM_STYLE_INDEX_MAX + 1];

int64_t wm_style_set(uint64_t index, uint64_t value) {
  bool accepted = index <= HOST_WM_STYLE_INDEX_MAX &&
                  !(index < 64 && (host_config()->wm_style_refuse >> index) & 1);
  if (g_log_count < HOST_WM_STYLE_LOG_MAX) g_log[g_log_count++] = {index, value, accepted};
  if (!accepted) return -EINVAL;
  g_value[index] = value;
  g_value_set[index] = true;
  return 0;
}
}  // namespace

unsigned host_wm_style_log(const HostWmStyleSet** calls) {
  *calls = g_log;
  return g_log_count;
}

bool host_wm_style_value(uint64_t index, uint64_t* value) {
  if (index > HOST_WM_STYLE_INDEX_MAX || !g_value_set[index]) return false;
  *value = g_value[index];
  return true;
}

void host_wm_style_clear() {
  g_log_count = 0;
  for (unsigned i = 0; i <= HOST_WM_STYLE_INDEX_MAX; i++) g_value_set[i] = false;
}

int64_t host_window_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t, uint64_t, uint64_t, uint64_t) {
  if (nr == KSYS_WIN_STYLE) return wm_style_set(a, b);
  return -ENOSYS;
}
