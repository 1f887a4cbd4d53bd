/*
 * Wraps the kernel calls that read and set a process's view and the fallback, and turns their
 * values into words. A failed query answers with the zero value, so its caller cannot tell a
 * failure from a real zero, while the setters return the raw call result. Setting the fallback in
 * the kernel and writing it to the conf file are separate steps, and neither does the other.
 */
#include "lib/base/netview.h"

#include "lib/base/file.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"

namespace {

// Indexed by mode value, so the order must follow NetViewMode.
constexpr const char* MODE_NAMES[] = {"real", "filtered", "faked", "none"};
constexpr const char* NETVIEW_CONF_HEAD = "# ivra, round NETVIEW: the systemwide network fallback.\n";

const char* fallback_text(u64 value) {
  if (value == NETVIEW_FALLBACK_OFFLINE) return "when-offline";
  if (value == NETVIEW_FALLBACK_ALWAYS) return "always";
  return "off";
}

}  // namespace

u64 netview_query(i64 pid) {
  i64 r = sys_call(KSYS_NETVIEW_GET, (u64)pid, NETVIEW_SEL_MODE);
  return sys_failed(r) ? NETVIEW_REAL : (u64)r;
}

i64 netview_set(i64 pid, u64 mode) { return sys_call(KSYS_NETVIEW_SET, (u64)pid, mode); }

u64 netview_fallback_query() {
  i64 r = sys_call(KSYS_NETVIEW_GET, 0, NETVIEW_SEL_FALLBACK);
  return sys_failed(r) ? 0 : (u64)r;
}

i64 netview_fallback_set(u64 value) { return sys_call(KSYS_NETVIEW_FALLBACK, value); }

u64 netview_mode_name(u64 mode, char* buf) {
  return text_append(buf, 0, MODE_NAMES[mode <= NETVIEW_NONE ? mode : NETVIEW_REAL]);
}

u64 netview_fallback_name(u64 value, char* buf) { return text_append(buf, 0, fallback_text(value)); }

// A fallback value outside the enum is written as "off".
bool netview_conf_write(u64 fallback) {
  char text[NETVIEW_CONF_CAP];
  char name[NETVIEW_NAME_CAP];
  netview_fallback_name(fallback, name);
  u64 n = text_append_bounded(text, 0, sizeof text, NETVIEW_CONF_HEAD);
  n = text_append_bounded(text, n, sizeof text, "fallback=");
  n = text_append_bounded(text, n, sizeof text, name);
  n = text_append_bounded(text, n, sizeof text, "\n");
  // Replaced whole through a side file: a kill or a full disk mid-write
  // leaves the old file, and a hard link to the name is never written into.
  return write_file(NETVIEW_CONF_PATH, text, n) == 1;
}
