// The accessibility tree as the driving tool reads it: the last upload of the
// program, one node a line, each widget node with the handle of the window
// it belongs to and its whole name. The text of a protected node (a secret
// field) never leaves the process: its value and description go out empty;
// its name is the label the program gave it.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "host/window_internal.h"

namespace {

constexpr unsigned WINDOW_SLOTS = 256;  // window indexes of the node head
constexpr unsigned STATE_PROTECTED = 0x40;
constexpr unsigned ROLE_PROTECTED = 6;

bool is_window_role(unsigned role) { return role == 1 || role == 14 || role == 15; }

// Hex of a NUL-ended field, "-" when empty.
size_t hex_field(char* out, size_t cap, const char* text, size_t max) {
  static const char digits[] = "0123456789abcdef";
  size_t n = 0, len = strnlen(text, max);
  if (len == 0) {
    out[n++] = '-';
    return n;
  }
  for (size_t i = 0; i < len && n + 2 < cap; i++) {
    out[n++] = digits[(unsigned char)text[i] >> 4];
    out[n++] = digits[(unsigned char)text[i] & 15];
  }
  return n;
}

}  // namespace

size_t wm_a11y_answer(uint64_t handle, char* out, size_t cap) {
  uint64_t window_of[WINDOW_SLOTS] = {};
  HostA11yNode node;
  for (unsigned i = 0; host_wm_a11y_node(i, &node); i++)
    if (is_window_role(node.role)) window_of[node.window & 0xFF] = host_wm_a11y_window_of(node);
  size_t n = (size_t)snprintf(out, cap, "ok\n");
  for (unsigned i = 0; host_wm_a11y_node(i, &node); i++) {
    uint64_t h = window_of[node.window & 0xFF];
    if (handle != 0 && h != handle) continue;
    bool secret = node.role == ROLE_PROTECTED || (node.states & STATE_PROTECTED);
    static char name[2 * A11Y_NAME_TABLE_MAX + 2];
    char description[2 * sizeof node.description + 2];
    size_t nl = hex_field(name, sizeof name, node.whole_name(), A11Y_NAME_TABLE_MAX);
    size_t dl = hex_field(description, sizeof description, secret ? "" : node.description,
                          sizeof node.description - 1);
    int r = snprintf(out + n, cap - n, "%" PRIu64 " %u %u %u %u %u %u %u %u %" PRIu64 " %.*s %.*s\n", h, node.widget,
                     node.role, node.states, node.window, node.x, node.y, node.w, node.h, secret ? 0 : node.value,
                     (int)nl, name, (int)dl, description);
    if (r < 0 || (size_t)r >= cap - n) return 0;
    n += (size_t)r;
  }
  return n;
}
