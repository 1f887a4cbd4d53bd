/*
 * Paints a clickable preview tile and a sample chart from records whose addresses sit in the
 * widget's WD_AUX_A word. Both painters take the rectangle from the widget table, refuse boxes too
 * small to hold their parts, and draw back to front: panel, border, then contents. The tile reads
 * its colours and lengths through colour() and amount(), which bound what the application
 * supplied. The chart maps each sample to a pixel with wlib_chart_x and wlib_chart_y and leaves
 * the strokes to wlib_chart_series_paint.
 */
#include "lib/wlib/tile_chart.h"

#include "lib/base/sys_abi.h"
#include "lib/theme/palette.h"
#include "lib/theme/roles.h"
#include "lib/theme/shape.h"
#include "lib/wlib/anim.h"
#include "lib/wlib/bridge.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/text.h"
#include "lib/wlib/trace_lines.h"
#include "lib/wlib/widgets.h"

namespace {

constexpr u64 FONT_UI = 0;
constexpr u64 TILE_MIN_W = 40, TILE_MIN_H = 20;
constexpr u64 TILE_INSET_MIN = 4;
constexpr u64 SCREEN_TOP = 4;       // the miniature screen from the tile's top; as much below
constexpr u64 BAR_SIDE = 5;         // the taskbar's thickness
constexpr u64 ITEM_LONG = 14, ITEM_SHORT = 3;
constexpr u64 MINI_W = 60;
constexpr u64 MINI_MIN_H = 10;
constexpr u64 MINI_BUTTON_FROM_H = 24;  // a mini window this tall has a button
constexpr u64 SHADOW_LAYERS = 3;
constexpr u64 LABEL_LEFT = 8;
constexpr u64 STRENGTH_MAX = 100;
constexpr u64 CHART_MIN_SIDE = 8;

u64 sat_sub(u64 a, u64 b) { return a > b ? a - b : 0; }
u64 max2(u64 a, u64 b) { return a > b ? a : b; }
u64 min2(u64 a, u64 b) { return a < b ? a : b; }

// A palette colour: its low 24 bits, so no stray high bit reaches a pixel's mark.
u64 colour(u64 widget, u64 i) { return (u64)wlib_tile_param(widget, i) & PIXEL_RGB; }
// A palette length or percentage: never negative, at most the cap.
u64 amount(u64 widget, u64 i, u64 cap) {
  // The sign is tested before the cast, because a negative word would become a huge unsigned one
  // and come out as the cap. With a cap of 100, -5 gives 0 and 150 gives 100.
  i64 v = wlib_tile_param(widget, i);
  return v < 0 ? 0 : min2((u64)v, cap);
}

void tile_bar(u64 window, u64 bx, u64 by, u64 bw, u64 bh, u64 x, u64 y, u64 w, u64 h, u64 inset, u64 fill) {
  qexb_fill_rect(bx, by, bw, bh, fill);
  wlib_trace_tile_bar(window, bx, by, bw, bh, x, y, w, h, inset);
}

}  // namespace

i64 wlib_tile_param(u64 widget, u64 i) {
  // The record stays the application's memory and is read afresh on each call, so it must remain
  // valid for as long as the widget is painted.
  const i64* record = (const i64*)wd_get(widget, WD_AUX_A);
  return record && i < WLIB_TILE_WORDS ? record[i] : 0;
}

u64 wlib_chart_param(u64 widget, u64 i) {
  const u64* record = (const u64*)wd_get(widget, WD_AUX_A);
  return record && i < WLIB_CHART_WORDS ? record[i] : 0;
}

u64 wlib_chart_x(u64 widget, u64 sample) {
  u64 x = wd_get(widget, WD_X);
  u64 div = wlib_chart_param(widget, CHART_DIVISIONS);
  if (div == 0) return x;
  // The product is formed in 128 bits so that a large sample index cannot overflow it. With x 10,
  // w 102 and 50 divisions, sample 25 lands at 11 + 25 * 100 / 50 = 61.
  return x + 1 + (u64)((unsigned __int128)sample * sat_sub(wd_get(widget, WD_W), 2) / div);
}

u64 wlib_chart_y(u64 widget, u64 value) {
  // Three rows are held back: one at the top and two for the height of a bold stroke at value 0.
  // With y 0, h 63 and a maximum of 100, g is 60, so 0 maps to row 61, 50 to 31 and 100 to 1.
  u64 g = sat_sub(wd_get(widget, WD_H), 3);
  u64 max = wlib_chart_param(widget, CHART_MAX);
  u64 m = max ? max : 1;
  u64 v = max ? min2(value, m) : (value < 2 ? value : 1);
  return wd_get(widget, WD_Y) + 1 + g - (u64)((unsigned __int128)v * g / m);
}

u64 wlib_chart_sample(const u64* samples, u64 i) { return samples ? samples[i] : 0; }

void wlib_chart_series_paint(u64 widget, const u64* samples, u64 colour, bool bold) {
  u64 count = wlib_chart_param(widget, CHART_COUNT);
  if (!samples || count == 0) return;
  // Each sample draws a vertical stroke from the previous sample's height to its own, which joins
  // neighbouring values without slanted lines. The first has no predecessor and becomes a dot.
  for (u64 i = 0; i < count; ++i) {
    u64 sx = wlib_chart_x(widget, i);
    u64 a = wlib_chart_y(widget, wlib_chart_sample(samples, i));
    u64 b = i ? wlib_chart_y(widget, wlib_chart_sample(samples, i - 1)) : a;
    u64 top = min2(a, b), bottom = max2(a, b);
    // The bold series is two pixels wide at each sample; the thin one is one pixel wide at even
    // samples only, which gives it a dotted look.
    if (bold) qexb_fill_rect(sx, top, 2, bottom - top + 2, colour);
    else if (i % 2 == 0) qexb_fill_rect(sx, top, 1, bottom - top + 1, colour);
  }
}

void wlib_tile_paint(u64 widget) {
  u64 x = wd_get(widget, WD_X), y = wd_get(widget, WD_Y), w = wd_get(widget, WD_W), h = wd_get(widget, WD_H);
  if (w < TILE_MIN_W || h < TILE_MIN_H) return;
  u64 window = wd_get(widget, WD_WINDOW);
  u64 r = wlib_radius(RADIUS_TYPE_KACHEL, RADIUS_PANEL, w, h);
  // At least the corner radius, so that the miniature screen stays clear of the rounded corners.
  u64 inset = max2(r, TILE_INSET_MIN);
  u64 bg = colour(widget, TILE_BG), outline = colour(widget, TILE_OUTLINE);
  qexb_box(x, y, w, h, r, bg, 0, 0);
  if (wd_get(widget, WD_VALUE)) {
    // A selected tile gets the focus ring in place of its outline. In both cases qexb_round_border
    // steps in when qexb_stroke_box returns false.
    u64 ring = theme_metric(METRIC_FOCUS) + 1, c = theme_role_colour(ROLE_FOCUS_RING);
    if (!qexb_stroke_box(x, y, w, h, r, ring, c)) qexb_round_border(x, y, w, h, r, ring, c);
  } else if (!qexb_stroke_box(x, y, w, h, r, 1, outline)) {
    qexb_round_border(x, y, w, h, r, 1, outline);
  }

  // The miniature screen and its taskbar with one item.
  u64 sx = max2(x + inset, sat_sub(x + sat_sub(w, WLIB_TILE_SCREEN_W), inset));
  u64 sy = y + SCREEN_TOP;
  u64 f = sat_sub(h, 2 * SCREEN_TOP);
  // The screen keeps inset pixels from the tile's right edge: x 10, w 200 and inset 8 give sx 110
  // and an end at 202. In a narrow tile sx stops at x + inset instead.
  qexb_fill_rect(sx, sy, WLIB_TILE_SCREEN_W, f, bg);
  u64 edge = (u64)wlib_tile_param(widget, TILE_EDGE);
  bool centred = wlib_tile_param(widget, TILE_ALIGN) == 1;
  bool upright = edge == TILE_EDGE_LEFT || edge == TILE_EDGE_RIGHT;
  // Starts as a top bar, which the other edges then change. At the bottom, h 60 gives f 52 and by
  // = y + 51, so the five rows end with the screen at y + 56.
  u64 bx = sx, by = sy, bw = WLIB_TILE_SCREEN_W, bh = BAR_SIDE;
  if (upright) {
    bw = BAR_SIDE;
    bh = f;
    if (edge == TILE_EDGE_RIGHT) bx = sx + WLIB_TILE_SCREEN_W - BAR_SIDE;
  } else if (edge != TILE_EDGE_TOP) {
    by = sat_sub(y + f, 1);
  }
  tile_bar(window, bx, by, bw, bh, x, y, w, h, inset, colour(widget, TILE_TASKBAR));
  // The item lies one pixel inside the bar, its long side along it. Centred on a horizontal bar it
  // starts (92 - 14) / 2 = 39 pixels in, otherwise 3.
  if (upright)
    tile_bar(window, bx + 1, centred ? by + sat_sub(bh, ITEM_LONG) / 2 : by + 3, ITEM_SHORT, ITEM_LONG, x, y, w, h,
             inset, colour(widget, TILE_TITLE_BAR));
  else
    tile_bar(window, centred ? bx + (WLIB_TILE_SCREEN_W - ITEM_LONG) / 2 : bx + 3, by + 1, ITEM_LONG, ITEM_SHORT, x, y,
             w, h, inset, colour(widget, TILE_TITLE_BAR));

  // The mini window with its shadow, title bar, two lines and a button.
  u64 m = sat_sub(f, 12);
  // m is h - 20, so a tile needs 30 rows for the mini window; a shorter one ends here, before the
  // label too.
  if (m < MINI_MIN_H) return;
  // The offsets keep the window off the taskbar. Above a bottom bar it ends at y + h - 10, one row
  // before the bar begins.
  u64 wy = edge == TILE_EDGE_TOP ? y + 13 : y + 10;
  u64 wx = edge == TILE_EDGE_LEFT ? sx + 12 : sx + 8;
  u64 wr = amount(widget, TILE_WINDOW_RADIUS, RADIUS_PILL_PX);
  qexb_drop_shadow(wx, wy, MINI_W, m, wr, amount(widget, TILE_SHADOW, STRENGTH_MAX), SHADOW_LAYERS,
                   colour(widget, TILE_CONTENT));
  qexb_box(wx, wy, MINI_W, m, wr, colour(widget, TILE_WINDOW), outline, 1);
  qexb_fill_round_rect(wx + 1, wy + 1, MINI_W - 2, 7, wr, colour(widget, TILE_TITLE_BAR));
  // Covers the lower three rows of the rounded title bar, so only its upper corners stay round.
  qexb_fill_rect(wx + 1, wy + 5, MINI_W - 2, 3, colour(widget, TILE_TITLE_BAR));
  qexb_fill_rect(wx + 4, wy + 3, 22, 2, colour(widget, TILE_TITLE_LINE));
  qexb_fill_rect(wx + 4, wy + 11, 46, 2, colour(widget, TILE_CONTENT));
  if (m >= MINI_BUTTON_FROM_H)
    qexb_box(wx + 4, wy + m - 10, 24, 8, amount(widget, TILE_BUTTON_RADIUS, RADIUS_PILL_PX),
             colour(widget, TILE_BUTTON), outline, 1);

  const char* label = (const char*)wlib_tile_param(widget, TILE_LABEL);
  if (!label) return;
  // The label must end in a NUL byte, since the record carries no length for it.
  u64 len = 0;
  while (label[len]) ++len;
  u64 fg = wlib_tile_param(widget, TILE_LABEL_OWN) ? colour(widget, TILE_LABEL_COLOUR) : colour(widget, TILE_CONTENT);
  u64 base = wlib_baseline_in_box(y, h);
  wlib_text_draw_aligned(FONT_UI, wlib_font_px(), x + LABEL_LEFT, base, 0, label, len, fg, ALIGN_LEFT);
  wlib_trace_text(window, WK_TILE, base, fg, bg, label, len);
}

void wlib_chart_paint(u64 widget) {
  u64 x = wd_get(widget, WD_X), y = wd_get(widget, WD_Y), w = wd_get(widget, WD_W), h = wd_get(widget, WD_H);
  if (w < CHART_MIN_SIDE || h < CHART_MIN_SIDE) return;
  u64 r = wlib_radius(RADIUS_TYPE_TAFEL, RADIUS_PANEL, w, h);
  u64 border = theme_token_colour(TOKEN_BORDER);
  qexb_box(x, y, w, h, r, theme_token_colour(TOKEN_SURFACE_SUNKEN), 0, 0);
  if (!qexb_stroke_box(x, y, w, h, r, 1, border)) qexb_round_border(x, y, w, h, r, 1, border);
  qexb_hline(x + 1, y + h / 4, w - 2, border);
  qexb_hline(x + 1, y + (2 * h) / 4, w - 2, border);
  qexb_hline(x + 1, y + 3 * h / 4, w - 2, border);
  // Painted first, so the bold series lies on top where the two cross.
  wlib_chart_series_paint(widget, (const u64*)wlib_chart_param(widget, CHART_THIN), theme_token_colour(TOKEN_SUCCESS),
                          false);
  wlib_chart_series_paint(widget, (const u64*)wlib_chart_param(widget, CHART_BOLD), theme_token_colour(TOKEN_ACCENT),
                          true);
}
