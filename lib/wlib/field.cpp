/*
 * Paints a field row and converts between byte offsets in its text and window x. Painting, caret
 * placement and hit tests all go through wlib_field_shown_text and wlib_field_shown_offset, so a
 * masked field is measured by its bullets and not by its real characters. The masked form lives in
 * one static buffer for all fields, so its pointer must be used before another masked text is
 * requested. Revealing only changes the mask flag and damages the widget; the next paint shows the
 * result.
 */
#include "lib/wlib/field.h"

#include "lib/base/utf8.h"
#include "lib/qex/text/layout/bidi_text.h"
#include "lib/theme/roles.h"
#include "lib/theme/shape.h"
#include "lib/wlib/anim.h"
#include "lib/wlib/bridge.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/icons.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/pointer.h"
#include "lib/wlib/text.h"
#include "lib/wlib/trace_lines.h"
#include "lib/wlib/widgets.h"
#include "lib/wlib/window.h"

namespace {

constexpr u64 FONT_UI = 0;
constexpr u64 BAND_INSET = 3;  // selection and caret leave this much above and below

char g_mask[WLIB_MASK_BYTES + 1];
// The last eye printed: box x << 32 | y << 1 | shown.
u64 g_eye_traced;

u64 sat_sub(u64 a, u64 b) { return a > b ? a - b : 0; }
u64 min2(u64 a, u64 b) { return a < b ? a : b; }
u64 role(u64 r) { return theme_role_colour(r); }
bool masked(u64 widget) { return (wd_get(widget, WD_FLAGS) & WDF_MASKED) != 0; }
const char* text_of(u64 widget) { return (const char*)wd_get(widget, WD_DATA); }

u64 shown_width(const char* shown, u64 n) { return wlib_text_width(FONT_UI, wlib_font_px(), shown, n); }

}  // namespace

u64 wlib_field_text_length(u64 widget) {
  const char* text = text_of(widget);
  if (!text) return 0;
  // Capacity 0 means no limit, so the NUL alone ends the scan. A capacity of 8 stops at 7 bytes
  // even without a NUL.
  u64 cap = wd_get(widget, WD_AUX_D);
  u64 n = 0;
  while ((cap == 0 || n + 1 < cap) && text[n]) ++n;
  return n;
}

const char* wlib_field_shown_text(u64 widget, u64* len) {
  u64 n = wlib_field_text_length(widget);
  const char* text = text_of(widget);
  if (!masked(widget) || !text) {
    *len = n;
    return text ? text : "";
  }
  *len = text_mask_bullets(text, n, g_mask, WLIB_MASK_BYTES);
  g_mask[*len] = 0;
  return g_mask;
}

u64 wlib_field_shown_offset(u64 widget, u64 n) {
  u64 len = wlib_field_text_length(widget);
  if (n > len) n = len;
  if (!masked(widget)) return n;
  const char* text = text_of(widget);
  u64 bytes = 0;
  // The first byte of each UTF-8 character adds one bullet of three bytes, so the 3 bytes of "aé"
  // map to offset 6. Counting stops at 128 bullets, where the mask buffer is full.
  for (u64 i = 0; i < n; ++i)
    if (!utf8_is_continuation((u8)text[i]) && bytes + 3 <= WLIB_MASK_BYTES) bytes += 3;
  return bytes;
}

u64 wlib_field_caret_x(u64 widget, u64 n) {
  u64 len;
  const char* shown = wlib_field_shown_text(widget, &len);
  return wd_get(widget, WD_X) + wlib_text_inset() + shown_width(shown, min2(wlib_field_shown_offset(widget, n), len));
}

u64 wlib_field_offset_at(u64 widget, u64 x) {
  const char* text = text_of(widget);
  u64 len = wlib_field_text_length(widget);
  // Measures the prefix up to each character's end. With ends at 12, 20 and 28, x = 20 gives the
  // offset of the third character, because an end equal to x counts as passed.
  for (u64 off = 0; off < len;) {
    u64 next = off + wlib_utf8_step(text, off);
    if (next > len) next = len;
    if (wlib_field_caret_x(widget, next) > x) return off;
    off = next;
  }
  return len;
}

void wlib_field_paint(u64 widget) {
  u64 x = wd_get(widget, WD_X), y = wd_get(widget, WD_Y), w = wd_get(widget, WD_W), h = wd_get(widget, WD_H);
  qexb_box(x, y, w, h, wlib_radius(RADIUS_TYPE_FELD, RADIUS_INPUT, w, h), role(ROLE_INPUT_BG), role(ROLE_BORDER),
           theme_metric(METRIC_BORDER));
  u64 p;
  const char* s = wlib_field_shown_text(widget, &p);
  u64 q = min2(wlib_field_shown_offset(widget, wd_get(widget, WD_AUX_B)), p);
  u64 r = min2(wlib_field_shown_offset(widget, wd_get(widget, WD_AUX_C)), p);
  // The anchor may lie on either side of the caret. After the swap q <= r holds, which the
  // unsigned lengths r - q and p - r rely on.
  if (r < q) {
    u64 t = q;
    q = r;
    r = t;
  }
  u64 left = x + wlib_text_inset();
  u64 m = left + shown_width(s, q), o = left + shown_width(s, r);
  if (q < r) qexb_fill_rect(m, y + BAND_INSET, sat_sub(o, m), sat_sub(h, 2 * BAND_INSET), role(ROLE_SELECT_BG));

  u64 cx0 = fb_clip_x0(), cy0 = fb_clip_y0(), cx1 = fb_clip_x1(), cy1 = fb_clip_y1();
  u64 eye = wlib_field_eye_width(widget);
  // Text and caret must not run under the eye, so the right clip edge moves to the eye's left edge
  // unless it already lies further left.
  if (eye && x + w - eye < cx1) fb_set_clip(cx0, cy0, sat_sub(x + w, eye), cy1);
  u64 px = wlib_font_px();
  i64 base = (i64)wlib_baseline_on_control(y, h);
  wlib_text_draw(FONT_UI, px, (i64)left, base, s, q, (u32)role(ROLE_WINDOW_TEXT));
  if (q < r) wlib_text_draw(FONT_UI, px, (i64)m, base, s + q, r - q, (u32)theme_selection_text_colour());
  if (r < p) wlib_text_draw(FONT_UI, px, (i64)o, base, s + r, p - r, (u32)role(ROLE_WINDOW_TEXT));
  // The caret offset is read from the row again, since q may hold the anchor after the swap.
  if (wlib_focus_get() == widget && wlib_caret_visible())
    qexb_fill_rect(wlib_field_caret_x(widget, wd_get(widget, WD_AUX_B)), y + BAND_INSET,
                   theme_metric(METRIC_BORDER) + 1, sat_sub(h, 2 * BAND_INSET), role(ROLE_ACCENT));
  // The eye lies in the strip just clipped away, so the old clip must return before it is painted.
  fb_set_clip(cx0, cy0, cx1, cy1);
  wlib_field_eye_paint(widget);
  wlib_focus_ring(widget);
}

u64 wlib_field_eye_width(u64 widget) {
  return (wd_get(widget, WD_FLAGS) & WDF_SECRET) ? wd_get(widget, WD_H) : 0;
}

bool wlib_field_in_eye(u64 widget, u64 x) {
  u64 eye = wlib_field_eye_width(widget);
  // Adding on the left avoids an unsigned subtraction. A field at x 10, 200 wide and 24 high, has
  // its eye from x 186 on; points beyond the right end also answer true.
  return eye != 0 && x + eye >= wd_get(widget, WD_X) + wd_get(widget, WD_W);
}

bool wlib_field_revealed(u64 widget) { return wlib_widget_exists(widget) && !masked(widget); }

void wlib_field_reveal_set(u64 widget, bool show) {
  if (!wlib_widget_exists(widget)) return;
  u64 flags = wd_get(widget, WD_FLAGS);
  if (!(flags & WDF_SECRET)) return;
  wd_set(widget, WD_FLAGS, show ? flags & ~(u64)WDF_MASKED : flags | WDF_MASKED);
  wlib_widget_damage(widget);
  wlib_trace_eye(widget, show);
}

void wlib_field_eye_paint(u64 widget) {
  u64 eye = wlib_field_eye_width(widget);
  if (!eye) return;
  u64 x = wd_get(widget, WD_X), y = wd_get(widget, WD_Y), w = wd_get(widget, WD_W);
  u64 bx = sat_sub(x + w, eye);
  bool shown = !masked(widget);
  u32 glyph = shown ? WLIB_EYE_SHOWN : WLIB_EYE_MASKED;
  u64 size = wlib_icon_px();
  u64 a = wlib_icon_width(glyph, size);
  wlib_icon_draw_centred(glyph, a >= eye ? bx : bx + (eye - a) / 2, y, eye, size, (u32)role(ROLE_WINDOW_TEXT));
  if (!wlib_trace_on()) return;
  // Repainting an unchanged eye prints nothing. One word serves all fields, so two eyes painted in
  // turn each print again.
  u64 packed = bx << 32 | y << 1 | (shown ? 1 : 0);
  if (packed == g_eye_traced) return;
  g_eye_traced = packed;
  wlib_trace_eyerect(bx, y, eye, shown);
}

void wlib_field_reset_for_tests() { g_eye_traced = 0; }
