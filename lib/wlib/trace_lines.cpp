/*
 * Formats what the painters drew and which states changed as single lines of name=value fields.
 * Painter lines pass a write position from one append to the next, starting at 0 and ending in
 * wlib_trace_buf_flush, and they share g_buf, so one line must be finished before another begins.
 * Focus and eye lines instead use the wlib_trace_append calls, which keep their own position.
 * Several functions return early while the trace is off; the others leave that decision to their
 * caller.
 */
#include "lib/wlib/trace_lines.h"

#include "lib/base/line_compose.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/text.h"
#include "lib/wlib/window.h"

namespace {

// Holds one line at a time. A line starting at position 0 overwrites the last one, so a pointer
// from wlib_trace_buf shows only the newest text.
char g_buf[WLIB_TRACE_BUF];
// Texts and numbers are written below position 319, so the newline always
// fits: a line is at most 320 bytes with it.
constexpr LineBuf PAINTER_LINE{g_buf, WLIB_TRACE_BUF, WLIB_TRACE_BUF - 1, WLIB_TRACE_BUF - 1, 0};

// Screen position of the client area: without refreshing it, so that no
// window line is built while another line is in the buffer.
u64 client_x(u64 window) { return wlib_window_inner_x(window); }
u64 client_y(u64 window) { return wlib_window_inner_y(window); }

// The value is computed before this call, when earlier fields are already in g_buf. An expression
// passed here must therefore not build a painter line itself.
u64 field(u64 pos, const char* name, u64 value) {
  return wlib_trace_buf_decimal(wlib_trace_buf_append(pos, name), value);
}

}  // namespace

u64 wlib_trace_buf_bytes(u64 pos, const char* bytes, u64 len) { return line_append_bytes(PAINTER_LINE, pos, bytes, len); }

u64 wlib_trace_buf_append(u64 pos, const char* text) { return line_append(PAINTER_LINE, pos, text); }

u64 wlib_trace_buf_decimal(u64 pos, u64 value) { return line_append_decimal(PAINTER_LINE, pos, value); }

// Takes the position returned by the last append; a stale one would cut the line short or bring
// back older bytes.
void wlib_trace_buf_flush(u64 pos) { line_write(PAINTER_LINE, pos); }

const char* wlib_trace_buf() { return g_buf; }

// Writes without asking wlib_trace_on, as do the window, radius and focus lines.
void wlib_trace_font(u64 px, u64 ascent, u64 line_height) {
  u64 p = field(0, "wlib: font ui px=", px);
  p = field(p, " asc=", ascent);
  wlib_trace_buf_flush(field(p, " h=", line_height));
}

void wlib_trace_window(u64 handle, u64 x, u64 y, u64 w, u64 h, u64 cx, u64 cy) {
  u64 p = field(0, "wlib: win id=", handle);
  p = field(p, " x=", x);
  p = field(p, " y=", y);
  p = field(p, " w=", w);
  p = field(p, " h=", h);
  p = field(p, " cx=", cx);
  wlib_trace_buf_flush(field(p, " cy=", cy));
}

void wlib_trace_text(u64 window, u64 kind, u64 baseline, u64 fg, u64 bg, const char* text, u64 len) {
  // An uncut text reports its own length as both kept and full, so nq equals nv.
  wlib_trace_text_line(window, kind, baseline, fg, bg, text, len, len, len, wlib_font_px(), false);
}

void wlib_trace_text_cut(u64 window, u64 kind, u64 baseline, u64 fg, u64 bg, const char* text, u64 len, u64 kept,
                         u64 full) {
  wlib_trace_text_line(window, kind, baseline, fg, bg, text, len, kept, full, wlib_font_px(), false);
}

void wlib_trace_text_line(u64 window, u64 kind, u64 baseline, u64 fg, u64 bg, const char* text, u64 len, u64 kept,
                          u64 full, u64 size, bool second) {
  // Checked before any field is built, which also spares the text measurement while the trace is
  // off.
  if (!wlib_trace_on() || !text || len == 0) return;
  u64 p = field(0, second ? "wlib: text2 win=" : "wlib: text win=", wlib_window_handle(window));
  p = field(p, " kind=", kind);
  // The x is not an argument: it is read back from wlib_text_last_x, so no other text may be drawn
  // between the painter's draw and this call.
  p = field(p, " x=", wlib_text_last_x());
  p = field(p, " base=", baseline);
  p = field(p, " fg=", fg);
  p = field(p, " bg=", bg);
  // Measured afresh in font 0 at the given size over the len bytes passed in, independent of kept
  // and full.
  p = field(p, " tw=", wlib_text_width(0, size, text, len));
  p = field(p, " ax=", client_x(window));
  p = field(p, " ay=", client_y(window));
  p = field(p, " nq=", kept);
  p = field(p, " nv=", full);
  if (second) p = field(p, " px=", size);
  // The text goes last because its length is open: if the buffer fills up, the text loses its end
  // and the numbers before it stay complete.
  p = wlib_trace_buf_append(p, " t=");
  wlib_trace_buf_flush(wlib_trace_buf_bytes(p, text, len));
}

void wlib_trace_knopf(u64 window, u64 x, u64 y, u64 w, u64 h, u64 r) {
  if (!wlib_trace_on()) return;
  u64 p = field(0, "wlib: knopf x=", x);
  p = field(p, " y=", y);
  p = field(p, " w=", w);
  p = field(p, " h=", h);
  p = field(p, " r=", r);
  // Here x is added to the client origin, unlike in the text lines, where ax is the origin alone.
  // An origin of 100 and x 12 print ax=112.
  p = field(p, " ax=", client_x(window) + x);
  wlib_trace_buf_flush(field(p, " ay=", client_y(window) + y));
}

void wlib_trace_tile_bar(u64 window, u64 x, u64 y, u64 w, u64 h, u64 tx, u64 ty, u64 tw, u64 th, u64 inset) {
  (void)window;
  if (!wlib_trace_on()) return;
  // Both rectangles stay relative to the window: x to h describe the bar or its item, kx to kh the
  // tile around it.
  u64 p = field(0, "wlib: kachelbalken x=", x);
  p = field(p, " y=", y);
  p = field(p, " w=", w);
  p = field(p, " h=", h);
  p = field(p, " kx=", tx);
  p = field(p, " ky=", ty);
  p = field(p, " kw=", tw);
  p = field(p, " kh=", th);
  wlib_trace_buf_flush(field(p, " ein=", inset));
}

void wlib_trace_tab(u64 window, u64 i, u64 x, u64 y, u64 w, u64 h, const char* label, u64 kept, u64 full) {
  if (!wlib_trace_on()) return;
  u64 p = field(0, "wlib: tab i=", i);
  p = field(p, " x=", x);
  p = field(p, " y=", y);
  p = field(p, " w=", w);
  p = field(p, " h=", h);
  p = field(p, " ax=", client_x(window) + x);
  p = field(p, " ay=", client_y(window) + y);
  p = field(p, " nq=", kept);
  p = field(p, " nv=", full);
  p = wlib_trace_buf_append(p, " t=");
  // Prints all full bytes of the label even when fewer were kept, so full must be the label's byte
  // length. A null label leaves the field empty.
  wlib_trace_buf_flush(label ? wlib_trace_buf_bytes(p, label, full) : p);
}

void wlib_trace_anim(u64 kind, u64 widget, u64 progress, u64 duration) {
  if (!wlib_trace_on()) return;
  u64 p = field(0, "wlib: anim was=", kind);
  p = field(p, " wd=", widget);
  p = field(p, " p=", progress);
  wlib_trace_buf_flush(field(p, " dur=", duration));
}

void wlib_trace_radius_line(u64 variant, u64 shown, const char* type_name) {
  u64 p = field(0, "wlib: radius rolle=", variant);
  p = field(p, " r=", shown);
  // The type name must be NUL-terminated, as it is appended without a length.
  p = wlib_trace_buf_append(p, " typ=");
  wlib_trace_buf_flush(wlib_trace_buf_append(p, type_name));
}

void wlib_trace_focus(u64 widget, u64 kind) {
  // Uses the state trace line and leaves g_buf untouched; the process id is appended before the
  // flush ends the line.
  wlib_trace_append("wlib: focus id=");
  wlib_trace_append_int((i64)widget);
  wlib_trace_append(" kind=");
  wlib_trace_append_int((i64)kind);
  wlib_trace_append_pid();
  wlib_trace_flush();
}

// The length of a secret text is never printed.
void wlib_trace_eye(u64 widget, bool shown) {
  if (!wlib_trace_on()) return;
  wlib_trace_append("wlib: eye id=");
  wlib_trace_append_int((i64)widget);
  wlib_trace_append(" shown=");
  wlib_trace_append_int(shown ? 1 : 0);
  wlib_trace_append_pid();
  wlib_trace_flush();
}

void wlib_trace_eyerect(u64 x, u64 y, u64 w, bool shown) {
  if (!wlib_trace_on()) return;
  // The coordinates are printed as passed, with no client origin added.
  wlib_trace_append("wlib: eyerect x=");
  wlib_trace_append_int((i64)x);
  wlib_trace_append(" y=");
  wlib_trace_append_int((i64)y);
  wlib_trace_append(" w=");
  wlib_trace_append_int((i64)w);
  wlib_trace_append(" shown=");
  wlib_trace_append_int(shown ? 1 : 0);
  wlib_trace_append_pid();
  wlib_trace_flush();
}
