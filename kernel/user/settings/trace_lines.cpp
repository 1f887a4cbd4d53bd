#include "kernel/user/settings/trace_lines.h"

#include "lib/base/line_compose.h"
#include "lib/base/mem.h"
#include "lib/base/text.h"
#include "lib/base/utf8.h"

char line_buf[LINE_BUF_SIZE];

namespace {
// Texts and numbers stop two bytes short of the end: the newline always fits.
constexpr LineBuf SHELL_LINE{line_buf, LINE_BUF_SIZE, LINE_BUF_SIZE - 2, LINE_BUF_SIZE - 2, LINE_WHOLE_CHARS};
// A rect's pairs, digits among them, are appended as one run of bytes.
static_assert(SHELL_LINE.text_stop == SHELL_LINE.number_stop);
}  // namespace

u64 line_buf_append(u64 pos, const char* text) { return line_append(SHELL_LINE, pos, text); }
u64 line_buf_append_decimal(u64 pos, u64 value) { return line_append_decimal(SHELL_LINE, pos, value); }
u64 line_buf_append_pair(u64 pos, const char* key, u64 value) {
  return line_buf_append_decimal(line_buf_append(pos, key), value);
}
void line_buf_write(u64 n) { line_write(SHELL_LINE, n); }

namespace {

// A short key (up to 4 bytes) and a decimal, as line_buf_append_pair writes
// them, at out[n]; the new end.
template <u64 N>
u64 pair_at(char* out, u64 n, const char (&key)[N], u64 value) {
  static_assert(N - 1 <= 4);
  mem_copy(out + n, key, N - 1);
  return n + N - 1 + line_digits(out + n + N - 1, value);
}

}  // namespace

u64 line_buf_append_rect(u64 p, u64 x, u64 y, u64 w, u64 h, u64 cx, u64 cy) {
  // Composed aside and appended at once: cut where the buffer ends, as the
  // pairs appended one by one would be (texts and digits share one stop).
  char pairs[6 * (4 + 20)];
  u64 n = pair_at(pairs, 0, " x=", x);
  n = pair_at(pairs, n, " y=", y);
  n = pair_at(pairs, n, " w=", w);
  n = pair_at(pairs, n, " h=", h);
  n = pair_at(pairs, n, " ax=", x + cx);
  n = pair_at(pairs, n, " ay=", y + cy);
  return line_append_bytes(SHELL_LINE, p, pairs, n);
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
