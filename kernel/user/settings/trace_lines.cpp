#include "kernel/user/settings/trace_lines.h"

#include "lib/base/line_compose.h"
#include "lib/base/text.h"
#include "lib/base/utf8.h"

char line_buf[LINE_BUF_SIZE];

namespace {
// Texts and numbers stop two bytes short of the end: the newline always fits.
constexpr LineBuf SHELL_LINE{line_buf, LINE_BUF_SIZE, LINE_BUF_SIZE - 2, LINE_BUF_SIZE - 2, LINE_WHOLE_CHARS};
}  // namespace

u64 line_buf_append(u64 pos, const char* text) { return line_append(SHELL_LINE, pos, text); }
u64 line_buf_append_decimal(u64 pos, u64 value) { return line_append_decimal(SHELL_LINE, pos, value); }
u64 line_buf_append_pair(u64 pos, const char* key, u64 value) {
  return line_buf_append_decimal(line_buf_append(pos, key), value);
}
void line_buf_write(u64 n) { line_write(SHELL_LINE, n); }

u64 line_buf_append_rect(u64 p, u64 x, u64 y, u64 w, u64 h, u64 cx, u64 cy) {
  p = line_buf_append_pair(p, " x=", x);
  p = line_buf_append_pair(p, " y=", y);
  p = line_buf_append_pair(p, " w=", w);
  p = line_buf_append_pair(p, " h=", h);
  p = line_buf_append_pair(p, " ax=", x + cx);
  return line_buf_append_pair(p, " ay=", y + cy);
}

bool trace_rect_at(const char* name, u64 x, u64 y, u64 w, u64 h, u64 cx, u64 cy) {
  if (x > TRACE_NOT_PLACED_ABOVE || y > TRACE_NOT_PLACED_ABOVE) return false;
  u64 p = line_buf_append(line_buf_append(0, "settings: rect name="), name);
  line_buf_write(line_buf_append_rect(p, x, y, w, h, cx, cy));
  return true;
}

u64 nav_title_fit(u64 nv, u64 tw, u64 w) {
  if (w < tw + 16 && tw > 0) return nv * (w > 16 ? w - 16 : 0) / tw;
  return nv;
}

void trace_id_name(char out[4], u64 id) {
  out[0] = 'w';
  out[1] = (char)('a' + (id / 26) % 26);
  out[2] = (char)('a' + id % 26);
  out[3] = 0;
}
