/*
 * Paints the menu bar, dropdown, divider and card from the fields of a widget, and answers where
 * menu bar titles lie so that a window position can be matched to one. Nothing is cached: each
 * call reads the fields again and measures the titles anew. The menu bar's painter and its
 * position functions repeat the same width sum, so the two must change together or hits will drift
 * from what is drawn.
 */
#include "lib/wlib/menus.h"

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
constexpr u64 ARROW_FROM_RIGHT = 16;  // the dropdown's arrow starts this far left of its right edge
constexpr u64 ARROW_LINES = 5;
constexpr u64 CARD_MIN_SIDE = 8;
constexpr u64 SQUARE_CARD_DIVIDER = 50;  // a square card is left out from this divider metric up

u64 sat_sub(u64 a, u64 b) { return a > b ? a - b : 0; }
u64 role(u64 r) { return theme_role_colour(r); }
const char* data_of(u64 widget) { return (const char*)wd_get(widget, WD_DATA); }

}  // namespace

// An empty title still has the padding as its width, 16, so 0 is left to mean that the title does
// not exist.
u64 wlib_menubar_item_width(u64 widget, u64 item) {
  const char* line = item < WLIB_MENUBAR_ITEMS ? wlib_line_at(data_of(widget), item) : nullptr;
  if (!line) return 0;
  return wlib_text_width(FONT_UI, wlib_font_px(), line, wlib_line_length(line)) + WLIB_MENUBAR_ITEM_PAD;
}

// Missing titles add nothing, so an item past the last one gets the right end of the titles.
u64 wlib_menubar_item_x(u64 widget, u64 item) {
  u64 x = wd_get(widget, WD_X) + WLIB_MENUBAR_LEFT;
  for (u64 i = 0; i < item && i < WLIB_MENUBAR_ITEMS; ++i) x += wlib_menubar_item_width(widget, i);
  return x;
}

u64 wlib_menubar_item_at(u64 widget, u64 x) {
  u64 left = wd_get(widget, WD_X) + WLIB_MENUBAR_LEFT;
  for (u64 i = 0; i < WLIB_MENUBAR_ITEMS; ++i) {
    u64 width = wlib_menubar_item_width(widget, i);
    // Titles are consecutive lines, so the first missing one ends the search.
    if (width == 0) break;
    // The left edge belongs to the item and the right edge to the next one, so neighbours never
    // both match.
    if (x >= left && x < left + width) return i;
    left += width;
  }
  return WLIB_MENUBAR_ITEMS;
}

void wlib_menubar_paint(u64 widget) {
  u64 x = wd_get(widget, WD_X), y = wd_get(widget, WD_Y), w = wd_get(widget, WD_W), h = wd_get(widget, WD_H);
  qexb_fill_rect(x, y, w, h, role(ROLE_PANEL_BG));
  const char* data = data_of(widget);
  u64 open = wd_get(widget, WD_VALUE);
  u64 px = wlib_font_px();
  u64 base = wlib_baseline_on_control(y, h);
  u64 ix = x + WLIB_MENUBAR_LEFT;
  for (u64 i = 0; i < WLIB_MENUBAR_ITEMS; ++i) {
    const char* line = wlib_line_at(data, i);
    if (!line) break;
    u64 len = wlib_line_length(line);
    // Same sum as wlib_menubar_item_width, written out because the line and its length are already
    // at hand.
    u64 iw = wlib_text_width(FONT_UI, px, line, len) + WLIB_MENUBAR_ITEM_PAD;
    // Value 0 means that no menu is open; value 2 highlights the second title.
    if (open == i + 1)
      qexb_box(ix, y, iw, h, wlib_radius(RADIUS_TYPE_LEISTE, RADIUS_BUTTON, iw, h), role(ROLE_SELECT_BG), 0, 0);
    wlib_text_draw_aligned(FONT_UI, px, ix, base, iw, line, len, role(ROLE_WINDOW_TEXT), ALIGN_CENTRE);
    ix += iw;
  }
}

void wlib_dropdown_paint(u64 widget) {
  u64 x = wd_get(widget, WD_X), y = wd_get(widget, WD_Y), w = wd_get(widget, WD_W), h = wd_get(widget, WD_H);
  qexb_box(x, y, w, h, wlib_radius(RADIUS_TYPE_AUSWAHL, RADIUS_BUTTON, w, h), role(ROLE_BUTTON_FACE),
           role(ROLE_BORDER), theme_metric(METRIC_BORDER));
  u64 fg = role(ROLE_WINDOW_TEXT);
  const char* line = wlib_line_at(data_of(widget), wd_get(widget, WD_VALUE));
  // A value past the last choice finds no line; the box and its arrow are drawn all the same.
  if (line) {
    u64 len = wlib_line_length(line);
    u64 base = wlib_baseline_on_control(y, h);
    wlib_text_draw_aligned(FONT_UI, wlib_font_px(), x + wlib_pad_half(), base, w, line, len, fg, ALIGN_LEFT);
    wlib_trace_text(wd_get(widget, WD_WINDOW), WK_DROPDOWN, base, fg, role(ROLE_BUTTON_FACE), line, len);
  }
  // A downward triangle 10 pixels wide and 5 high.
  for (u64 i = 0; i < ARROW_LINES; ++i)
    qexb_hline(sat_sub(x + w, ARROW_FROM_RIGHT) + i, sat_sub(y + h / 2 + i, 2), 10 - 2 * i, fg);
  wlib_focus_ring(widget);
}

void wlib_divider_paint(u64 widget) {
  // The line lies at half the widget's height, whatever that height is.
  fb_divider(wd_get(widget, WD_X), wd_get(widget, WD_Y) + wd_get(widget, WD_H) / 2, wd_get(widget, WD_W),
             (u32)role(ROLE_BORDER));
}

void wlib_card_paint(u64 widget) {
  u64 x = wd_get(widget, WD_X), y = wd_get(widget, WD_Y), w = wd_get(widget, WD_W), h = wd_get(widget, WD_H);
  u64 r = wlib_radius_of_variant(RADIUS_PANEL);
  // Applies only when the panel radius is 0; a rounded card is drawn at any divider metric.
  if (r == 0 && theme_metric(METRIC_DIVIDER) >= SQUARE_CARD_DIVIDER) return;
  if (w < CARD_MIN_SIDE || h < CARD_MIN_SIDE) return;
  wlib_radius_trace(RADIUS_TYPE_KARTE, RADIUS_PANEL, r, w, h);
  // Drawn before the panel, which then covers the part of the shadow beneath it.
  qexb_drop_shadow(x, y, w, h, r, theme_metric(METRIC_SHADOW_OFF), theme_metric(METRIC_SHADOW_OFF_R),
                   role(ROLE_SHADOW));
  qexb_box(x, y, w, h, r, role(ROLE_PANEL_BG), 0, 0);
}
