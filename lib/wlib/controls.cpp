/*
 * Paints labels, push buttons and check boxes from their widget fields, and works out how tall a
 * label is. Each painter reads the box, flags and text afresh, takes its colours from the theme
 * roles and draws through the bridge and the text functions, so no state is kept here between
 * calls. Label height and label painting measure with the same font and size, which keeps the
 * layout's two-line answer in step with the break the painter makes. Buttons and check boxes draw
 * the focus ring last, over their own pixels.
 */
#include "lib/wlib/controls.h"

#include "lib/base/text.h"
#include "lib/base/sys_flags.h"
#include "lib/theme/roles.h"
#include "lib/theme/shape.h"
#include "lib/wlib/anim.h"
#include "lib/wlib/bridge.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/icons.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/repaint.h"
#include "lib/wlib/text.h"
#include "lib/wlib/trace_lines.h"
#include "lib/wlib/widgets.h"

namespace {

constexpr u64 FONT_UI = 0;
constexpr u64 CONTROL_PUSH_BUTTON = 0;  // the bridge's control code of a push button
constexpr u64 CHECK_LABEL_GAP = 6;

// Sizes are unsigned, so a plain a - b with b larger would wrap to a huge offset; this stops at 0.
u64 sat_sub(u64 a, u64 b) { return a > b ? a - b : 0; }
u64 role(u64 r) { return theme_role_colour(r); }
const char* text_of(u64 widget) { return (const char*)wd_get(widget, WD_DATA); }
u64 length_of(const char* text) { return text ? str_len(text) : 0; }

// Draws a text cut with "..." to the width; the trace's kept and full
// lengths follow the cut.
void draw_cut(u64 window, u64 x, u64 base, u64 width, const char* text, u64 len) {
  u64 px = wlib_font_px();
  u64 fg = role(ROLE_WINDOW_TEXT);
  // 0 means the text fits and is drawn as it stands; otherwise cut is the length of the shortened
  // text in the ellipsis buffer, dots included.
  u64 cut = wlib_text_ellipsis(FONT_UI, px, text, len, width);
  const char* shown = cut ? wlib_ellipsis_buffer() : text;
  u64 n = cut ? cut : len;
  wlib_text_draw_aligned(FONT_UI, px, x, base, width, shown, n, fg, ALIGN_LEFT);
  // The three dots are not kept text: a text of 20 bytes shown as 12 is traced with 9 kept and 20
  // full.
  wlib_trace_text_cut(window, WK_LABEL, base, fg, wlib_window_background(window), shown, n, cut ? cut - 3 : len,
                      len);
}

// The tick of a checked box: two strokes two pixels thick, in fixed pixels.
void paint_tick(u64 bx, u64 by, u64 colour) {
  // The short stroke runs down to the right from (3,6) to (6,9), and the long one goes up from
  // (7,9) to (12,4). Each point is doubled one pixel below, so the tick covers columns 3 to 12 and
  // rows 4 to 10 of the box whatever the box size.
  for (u64 i = 0; i < 4; ++i) {
    qexb_pixel(bx + 3 + i, by + 6 + i, colour);
    qexb_pixel(bx + 3 + i, by + 7 + i, colour);
  }
  for (u64 i = 0; i < 6; ++i) {
    qexb_pixel(bx + 7 + i, by + 9 - i, colour);
    qexb_pixel(bx + 7 + i, by + 10 - i, colour);
  }
}

}  // namespace

u64 wlib_label_height(u64 widget, u64 width) {
  u64 px = wlib_font_px();
  u64 line = wlib_line_height(px);
  const char* text = text_of(widget);
  u64 len = length_of(text);
  // A width of 0 gives one line rather than two, as does an empty or null text.
  if (len && width && wlib_text_width(FONT_UI, px, text, len) > width) return 2 * line;
  return line;
}

// The text hangs from the widget's top; a wrapping label that does not fit
// breaks once, at a blank where it can, and cuts the rest with "...".
void wlib_label_paint(u64 widget) {
  u64 x = wd_get(widget, WD_X), y = wd_get(widget, WD_Y), w = wd_get(widget, WD_W);
  u64 window = wd_get(widget, WD_WINDOW);
  const char* text = text_of(widget);
  u64 len = length_of(text);
  if (len == 0) return;
  u64 px = wlib_font_px();
  u64 base = y + wlib_font_ascent(FONT_UI, px);
  bool wrap = (wd_get(widget, WD_FLAGS) & WDF_WRAP) != 0;
  if (!wrap || wlib_text_width(FONT_UI, px, text, len) <= w) {
    draw_cut(window, x, base, w, text, len);
    return;
  }
  u64 brk = wlib_text_wrap_break(FONT_UI, px, text, len, w);
  u64 fg = role(ROLE_WINDOW_TEXT);
  wlib_text_draw_aligned(FONT_UI, px, x, base, w, text, brk, fg, ALIGN_LEFT);
  wlib_trace_text(window, WK_LABEL, base, fg, wlib_window_background(window), text, brk);
  u64 rest = brk;
  // Drops one blank at the break so that the second line does not start indented. For "Save all
  // files" broken at 8, the rest starts at 9 and is 5 long; a break inside a word drops nothing.
  if (rest < len && text[rest] == ' ') ++rest;
  if (rest < len) draw_cut(window, x, base + wlib_line_height(px), w, text + rest, len - rest);
}

void wlib_button_paint(u64 widget) {
  u64 x = wd_get(widget, WD_X), y = wd_get(widget, WD_Y), w = wd_get(widget, WD_W), h = wd_get(widget, WD_H);
  u64 flags = wd_get(widget, WD_FLAGS);
  u64 window = wd_get(widget, WD_WINDOW);
  bool pressed = flags & WDF_PRESSED, hovered = flags & WDF_HOVERED, accent = flags & WDF_PRIMARY;
  // Pressed is tested before hovered, as a button under the pointer can be both.
  u64 face = accent ? role(pressed ? ROLE_ACCENT_PRESSED : hovered ? ROLE_ACCENT_HOVER : ROLE_ACCENT)
                    : role(pressed ? ROLE_BUTTON_PRESSED : hovered ? ROLE_BUTTON_HOVER : ROLE_BUTTON_FACE);
  u64 r = wlib_radius(RADIUS_TYPE_KNOPF, RADIUS_BUTTON, w, h);
  u64 b = theme_metric(METRIC_BORDER);
  // The accent switch is bridge state that outlasts the call, so it is turned off right after the
  // button; left on, later push buttons would be painted as primary too.
  if (accent) qexb_accent_set(true);
  bool drawn = qexb_widget(CONTROL_PUSH_BUTTON, x, y, w, h, wlib_widget_state(widget), 0);
  if (accent) qexb_accent_set(false);
  if (drawn) {
    qexb_stroke_box(x, y, w, h, r, b ? b : 1, role(ROLE_BORDER));
  } else if (r > 0) {
    // Without the bridge the border is a full box in the border colour with the face laid over it,
    // inset by b. With r 8 and b 2, a 100 x 30 button gets a 96 x 26 face of radius 6, so the two
    // curves stay parallel.
    qexb_fill_round_rect(x, y, w, h, r, role(ROLE_BORDER));
    // Keeps w - 2 * b and h - 2 * b from wrapping; when the border would use up the box, the face
    // covers it all.
    if (2 * b < w && 2 * b < h)
      qexb_fill_round_rect(x + b, y + b, w - 2 * b, h - 2 * b, b >= r ? 0 : r - b, face);
    else
      qexb_fill_round_rect(x, y, w, h, r, face);
  } else {
    qexb_fill_rect(x, y, w, h, face);
    qexb_bevel(x, y, w, h, role(ROLE_BUTTON_HOVER), role(ROLE_BORDER), pressed);
  }
  wlib_trace_knopf(window, x, y, w, h, r);
  // Disabled wins over accent, so a disabled primary button has muted text.
  u64 fg = flags & WDF_DISABLED ? role(ROLE_TEXT_MUTED) : accent ? role(ROLE_ON_ACCENT) : role(ROLE_WINDOW_TEXT);
  u64 icon = wd_get(widget, WD_ICON);
  if (icon) {
    // An icon replaces the text. One larger than the button starts at its left or top edge instead
    // of wrapping to a far coordinate.
    u64 size = wlib_icon_px();
    wlib_icon_draw((u32)icon, x + sat_sub(w, size) / 2, y + sat_sub(h, size) / 2, size, (u32)fg);
  } else {
    const char* text = text_of(widget);
    u64 len = length_of(text);
    u64 base = wlib_baseline_on_control(y, h);
    wlib_text_draw_aligned(FONT_UI, wlib_font_px(), x, base, w, text, len, fg, ALIGN_CENTRE);
    wlib_trace_text(window, WK_BUTTON, base, fg, face, text, len);
  }
  wlib_focus_ring(widget);
}

void wlib_checkbox_paint(u64 widget) {
  u64 x = wd_get(widget, WD_X), y = wd_get(widget, WD_Y), w = wd_get(widget, WD_W), h = wd_get(widget, WD_H);
  u64 s = wlib_checkbox_size();
  // Centres the box in the widget's height: h 24 and s 16 put it 4 pixels down. A box taller than
  // the widget starts at its top.
  u64 top = y + sat_sub(h, s) / 2;
  qexb_fill_round_rect(x, top, s, s, wlib_radius(RADIUS_TYPE_HAKEN, RADIUS_INPUT, s, s), role(ROLE_INPUT_BG));
  qexb_frame_rect(x, top, s, s, role(ROLE_BORDER));
  if (wd_get(widget, WD_VALUE)) paint_tick(x, top, role(ROLE_ACCENT));
  const char* text = text_of(widget);
  wlib_text_draw_aligned(FONT_UI, wlib_font_px(), x + s + CHECK_LABEL_GAP, wlib_baseline_on_control(y, h), w, text,
                         length_of(text), role(ROLE_WINDOW_TEXT), ALIGN_LEFT);
  wlib_focus_ring(widget);
}
