/*
 * Supplies the measures, text cutting, focus handling and scroll bar that the widget painters
 * build on. Text flows from a line to its cells, then through measuring and shortening to drawing.
 * Two pieces of state are shared by all callers: the x of the last aligned text, and one ellipsis
 * buffer that the next shortened text overwrites, so a caller must use or copy its content before
 * cutting another text. Focus is kept in a single word holding the widget number plus 1.
 */
#include "lib/wlib/painter.h"

#include "lib/base/text.h"
#include "lib/base/utf8.h"
#include "lib/theme/roles.h"
#include "lib/theme/shape.h"
#include "lib/wlib/anim.h"
#include "lib/wlib/bridge.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/text.h"
#include "lib/wlib/trace_lines.h"
#include "lib/wlib/widgets.h"
#include "lib/wlib/window.h"

namespace {

u64 g_last_x;
// Sized for 188 kept bytes, three dots and the closing zero: 192.
char g_ellipsis[WLIB_ELLIPSIS_BYTES];

u64 sat_sub(u64 a, u64 b) { return a > b ? a - b : 0; }

}  // namespace

u64 wlib_row_height() { return theme_metric(METRIC_ROW); }

u64 wlib_control_height() {
  u64 c = theme_metric(METRIC_CTRL_H);
  // Small metrics are left alone so that the reduction cannot wrap or leave almost nothing: 30
  // gives 26, 6 stays 6.
  return c >= 8 ? c - 4 : c;
}

u64 wlib_pad_half() { return theme_metric(METRIC_PAD_X) / 2; }
u64 wlib_text_inset() { return sat_sub(theme_metric(METRIC_PAD_X) / 2, 1); }

u64 wlib_scrollbar_width() {
  u64 r = theme_metric(METRIC_ROW);
  return r >= 10 ? r - 6 : r;
}

// Leaves 2 pixels of track on either side, matching the x + 2 in the scroll bar painter.
u64 wlib_thumb_width() { return sat_sub(wlib_scrollbar_width(), 4); }
u64 wlib_checkbox_size() { return sat_sub(wlib_control_height(), 8); }

// ---------------------------------------------------------------------------
// Lines and cells

const char* wlib_line_at(const char* text, u64 n) {
  if (!text) return nullptr;
  const char* p = text;
  for (u64 i = 0; i < n; ++i) {
    while (*p && *p != '\n') ++p;
    if (!*p) return nullptr;
    ++p;
  }
  return p;
}

u64 wlib_line_length(const char* line) {
  u64 n = 0;
  if (!line) return 0;
  while (line[n] && line[n] != '\n') ++n;
  return n;
}

// A tab as the last character yields a pointer to the line's end, an empty cell; null means that
// there are fewer than k tabs within len.
const char* wlib_tab_field(const char* line, u64 len, u64 k) {
  if (!line) return nullptr;
  if (k == 0) return line;
  u64 found = 0;
  for (u64 i = 0; i < len; ++i)
    if (line[i] == '\t' && ++found == k) return line + i + 1;
  return nullptr;
}

u64 wlib_tab_field_length(const char* cell, u64 len) {
  for (u64 i = 0; i < len; ++i)
    if (cell[i] == '\t') return i;
  return len;
}

// ---------------------------------------------------------------------------
// Text

void wlib_text_draw_aligned(u64 font, u64 size, u64 x, u64 baseline, u64 width, const char* text, u64 len,
                            u64 colour, u64 align) {
  if (!text || len == 0) {
    // Recorded even though nothing is drawn, so a later query does not see the position of an
    // older text.
    g_last_x = x;
    return;
  }
  if (align != ALIGN_LEFT) {
    u64 tw = wlib_text_width(font, size, text, len);
    // Text wider than its space saturates to offset 0 and starts at x.
    x += align == ALIGN_CENTRE ? sat_sub(width, tw) / 2 : sat_sub(width, tw);
  }
  g_last_x = x;
  wlib_text_draw(font, size, (i64)x, (i64)baseline, text, len, (u32)colour);
}

u64 wlib_text_last_x() { return g_last_x; }

// Drops bytes from the end until the rest fits, stepping back over UTF-8 continuation bytes so
// that no character is split. The byte at len is never read, since it may lie outside the text.
// The result can be 0.
u64 wlib_text_fit(u64 font, u64 size, const char* text, u64 len, u64 width) {
  u64 n = len;
  for (;;) {
    while (n > 0 && n < len && ((u8)text[n] & 0xC0) == 0x80) --n;
    if (wlib_text_width(font, size, text, n) <= width) return n;
    if (n == 0) return 0;
    --n;
  }
}

// Returns 0 when no cut is needed, otherwise the length including the dots. Room for the dots is
// set aside before fitting.
u64 wlib_text_ellipsis(u64 font, u64 size, const char* text, u64 len, u64 width) {
  if (!text || len == 0 || wlib_text_width(font, size, text, len) <= width) return 0;
  u64 dots = wlib_text_width(font, size, "...", 3);
  u64 n = wlib_text_fit(font, size, text, len, sat_sub(width, dots));
  n = utf8_fit(text, n, WLIB_ELLIPSIS_KEEP);  // a long head still ends on a whole character
  for (u64 i = 0; i < n; ++i) g_ellipsis[i] = text[i];
  g_ellipsis[n] = g_ellipsis[n + 1] = g_ellipsis[n + 2] = '.';
  g_ellipsis[n + 3] = 0;
  return n + 3;
}

const char* wlib_ellipsis_buffer() { return g_ellipsis; }

u64 wlib_text_wrap_break(u64 font, u64 size, const char* text, u64 len, u64 width) {
  u64 r = wlib_text_fit(font, size, text, len, width);
  // Returns the full length when everything fits, and also when not even one character does, so
  // non-empty text never yields 0.
  if (r == 0 || r >= len) return len;
  // Starts at r itself, so a space just behind the fitting part counts: "hello world" with 5 bytes
  // fitting breaks at 5. Without a space the word is split at r.
  for (u64 i = r; i >= 1; --i)
    if (text[i] == ' ') return i;
  return r;
}

u64 wlib_baseline_in_box(u64 top, u64 h) {
  u64 px = wlib_font_px();
  return top + sat_sub(h, wlib_line_height(px)) / 2 + wlib_font_ascent(0, px);
}

u64 wlib_baseline_on_control(u64 y, u64 h) { return y + (h + wlib_font_ascent(0, wlib_font_px())) / 2; }

u64 wlib_widget_state(u64 widget) {
  u64 f = wd_get(widget, WD_FLAGS);
  // The tests run from strongest to weakest: a disabled widget reports 3 even while pressed or
  // hovered.
  if (f & WDF_DISABLED) return 3;
  if (f & WDF_PRESSED) return 2;
  if (f & WDF_HOVERED) return 1;
  return 0;
}

// ---------------------------------------------------------------------------
// Focus

u64 wlib_focus_get() {
  u64 word = wlib_focus_word();
  return word ? word - 1 : WLIB_NO_WIDGET;
}

void wlib_focus_set(u64 widget) {
  u64 old = wlib_focus_word();
  // Focus given again to the widget that holds it changes no pixel: a press
  // on the focused canvas (the whole window) repaints and presents nothing.
  if (old != widget + 1) {
    // The former holder is repainted as well, or its ring would stay on screen.
    if (old) wlib_widget_damage(old - 1);
    wlib_focus_word_set(widget + 1);
    wlib_widget_damage(widget);
  }
  wlib_caret_restart();
  if (wlib_trace_on()) wlib_trace_focus(widget, wd_get(widget, WD_KIND));
}

u64 wlib_last_event_code() { return wlib_result()->code; }

void wlib_focus_ring_rect(u64 widget, u64 x, u64 y, u64 w, u64 h) {
  if (wlib_focus_get() != widget || widget >= WLIB_WIDGETS || w == 0 || h == 0) return;
  u64 ring = theme_metric(METRIC_FOCUS);
  if (ring == 0) return;
  u64 r = wlib_radius_of_variant(RADIUS_BUTTON);
  // A primary widget gets its ring 3 pixels outside its box. The x and y tests keep the
  // subtraction from wrapping; when they fail or the stroke is refused, the ordinary ring below is
  // used.
  if ((wd_get(widget, WD_FLAGS) & WDF_PRIMARY) && x > 2 && y > 2 &&
      qexb_stroke_box(x - 3, y - 3, w + 6, h + 6, r + 3, ring, theme_role_colour(ROLE_WINDOW_TEXT)))
    return;
  u64 colour = theme_role_colour(ROLE_FOCUS_RING);
  if (!qexb_stroke_box(x, y, w, h, r, ring, colour)) qexb_round_border(x, y, w, h, r, ring, colour);
}

void wlib_focus_ring(u64 widget) {
  wlib_focus_ring_rect(widget, wd_get(widget, WD_X), wd_get(widget, WD_Y), wd_get(widget, WD_W),
                       wd_get(widget, WD_H));
}

void wlib_scrollbar_paint(u64 x, u64 y, u64 h, u64 first, u64 visible, u64 total) {
  qexb_fill_rect(x, y, wlib_scrollbar_width(), h, theme_role_colour(ROLE_SCROLL_TRACK));
  // When everything fits only the track is shown. This also keeps total - visible above 0 for the
  // division below.
  if (total == 0 || visible >= total) return;
  u64 g = h * visible / total;
  // Keeps the thumb large enough to grab; a track of 11 pixels or less is filled completely.
  if (g < WLIB_THUMB_MIN) g = h <= 11 ? h : WLIB_THUMB_MIN;
  if (g > h) g = h;
  // Maps the scroll range onto the free track: h = 100, first = 10, visible = 5 and total = 20
  // give g = 25 and offset 10 * 75 / 15 = 50. The last position, first = 15, gives 75, the track's
  // end.
  u64 offset = first * (h - g) / (total - visible);
  u64 r = wlib_radius(RADIUS_TYPE_GRIFF, RADIUS_PILL, wlib_thumb_width(), g);
  qexb_box(x + 2, y + offset, wlib_thumb_width(), g, r, theme_role_colour(ROLE_SCROLL_THUMB), 0, 0);
}
