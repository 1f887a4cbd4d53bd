/*
 * Draws a slider and converts between its value, its percentage and a pointer position. The
 * painter puts the label first, then asks for the track's start and width, and places the accent
 * fill and the knob by wlib_slider_percent. Everything is read from the widget's row on each call,
 * so nothing is cached here; wlib_slider_set_from_x is the only function that writes the value.
 */
#include "lib/wlib/slider.h"

#include "lib/base/text.h"
#include "lib/base/sys_flags.h"
#include "lib/theme/roles.h"
#include "lib/wlib/anim.h"
#include "lib/wlib/bridge.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/text.h"
#include "lib/wlib/widgets.h"

namespace {

constexpr u64 FONT_UI = 0;
constexpr u64 LABEL_GAP = 8;      // between the label and the track
constexpr u64 VALUE_ROOM = 42;    // right of the track: the value text
constexpr u64 VALUE_WIDTH = 34;
constexpr u64 TRACK_MIN = 8;      // a narrower track is not drawn
constexpr u64 VALUE_TEXT_BYTES = 8;  // seven characters and the NUL

u64 sat_sub(u64 a, u64 b) { return a > b ? a - b : 0; }
u64 role(u64 r) { return theme_role_colour(r); }
const char* label_of(u64 widget) { return (const char*)wd_get(widget, WD_DATA); }

}  // namespace

u64 wlib_slider_track_x(u64 widget) {
  u64 x = wd_get(widget, WD_X);
  const char* label = label_of(widget);
  u64 len = label ? str_len(label) : 0;
  return len ? x + wlib_text_width(FONT_UI, wlib_font_px(), label, len) + LABEL_GAP : x;
}

// With a widget 200 wide and a label text of 50, the track starts 58 in and is 200 - (58 + 42) =
// 100 wide; too little room gives 0.
u64 wlib_slider_track_width(u64 widget) {
  u64 used = wlib_slider_track_x(widget) - wd_get(widget, WD_X);
  return sat_sub(wd_get(widget, WD_W), used + VALUE_ROOM);
}

u64 wlib_slider_percent(u64 widget) {
  i64 lo = (i64)wd_get(widget, WD_RANGE_MIN), hi = (i64)wd_get(widget, WD_RANGE_MAX);
  // An empty or inverted range also stops here, before the division by hi - lo.
  if (lo >= hi) return 0;
  i64 v = (i64)wd_get(widget, WD_VALUE);
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  // The 128-bit product cannot overflow: for -50 to 50 and value 0 it is 50 * 100 / 100 = 50.
  return (u64)((__int128)(v - lo) * 100 / (hi - lo));
}

void wlib_slider_set_from_x(u64 widget, u64 px) {
  u64 x = wd_get(widget, WD_X), w = wd_get(widget, WD_W);
  u64 k = wlib_thumb_width();
  i64 lo = (i64)wd_get(widget, WD_RANGE_MIN), hi = (i64)wd_get(widget, WD_RANGE_MAX);
  i64 value = lo;
  // Half a knob is taken off so that the pointer stands for the knob's centre: with x = 10, w =
  // 114, k = 14 and range 0 to 100, px = 67 gives d = 50 of 100 travel, value 50.
  if (w != k && px > x + k / 2) {
    u64 d = px - (x + k / 2);
    // A knob wider than the widget leaves no travel: every x past it is the end.
    u64 travel = w > k ? w - k : 0;
    value = d < travel ? lo + (i64)((__int128)(hi - lo) * (i64)d / (i64)travel) : hi;
  }
  if ((u64)value == wd_get(widget, WD_VALUE)) return;
  wd_set(widget, WD_VALUE, (u64)value);
  wlib_widget_damage(widget);
}

void wlib_slider_paint(u64 widget) {
  u64 x = wd_get(widget, WD_X), y = wd_get(widget, WD_Y), w = wd_get(widget, WD_W), h = wd_get(widget, WD_H);
  u64 px = wlib_font_px();
  u64 base = wlib_baseline_on_control(y, h);
  const char* label = label_of(widget);
  if (label && label[0])
    wlib_text_draw_aligned(FONT_UI, px, x, base, w, label, str_len(label), role(ROLE_WINDOW_TEXT), ALIGN_LEFT);
  u64 tx = wlib_slider_track_x(widget), tw = wlib_slider_track_width(widget);
  if (tw < TRACK_MIN) return;
  u64 s = display_scale();
  u64 th = 4 * s;
  u64 ty = y + sat_sub(h, th) / 2;
  u64 rt = wlib_radius(RADIUS_TYPE_BAHN, RADIUS_INPUT, tw, th);
  qexb_fill_rect(tx, ty, tw, th, role(ROLE_SCROLL_TRACK));
  u64 p = wlib_slider_percent(widget);
  u64 k = 14 * s;
  u64 travel = sat_sub(tw, k);
  // The fill ends under the knob's centre: a track of 114, a knob of 14 and 50 percent give a
  // width of 50 + 7 = 57, with the knob starting at 50.
  if (p > 0) qexb_fill_round_rect(tx, ty, p * travel / 100 + k / 2, th, rt, role(ROLE_ACCENT));
  u64 knob_y = sat_sub(y + h / 2, k / 2);
  qexb_box(tx + p * travel / 100, knob_y, k, k, wlib_radius(RADIUS_TYPE_GRIFF, RADIUS_PILL, k, k),
           role(ROLE_SCROLL_THUMB), role(ROLE_BORDER), s);
  char text[VALUE_TEXT_BYTES];
  u64 n = text_append_int_bounded(text, 0, sizeof text, (i64)wd_get(widget, WD_VALUE));
  if ((i64)wd_get(widget, WD_RANGE_MIN) == 0 && wd_get(widget, WD_RANGE_MAX) == 100)
    n = text_append_char_bounded(text, n, sizeof text, '%');
  wlib_text_draw_aligned(FONT_UI, px, sat_sub(x + w, VALUE_WIDTH), base, VALUE_WIDTH, text, n,
                         role(ROLE_TEXT_MUTED), ALIGN_LEFT);
  wlib_focus_ring(widget);
}
