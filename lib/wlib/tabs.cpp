/*
 * Lays out, hit-tests and paints a tab bar whose labels are the lines of one text. Natural widths
 * are measured once into a single shared cache, and the functions that need them call
 * wlib_tabs_measure first, so a cache holding another widget's widths is refilled. From these
 * follow the number of rows, the split between them, the shrunk widths and finally each tab's
 * position. Painting and wlib_tab_at use the same position functions, so a press meets the tab
 * where it was drawn.
 */
#include "lib/wlib/tabs.h"

#include "lib/base/text.h"
#include "lib/base/sys_flags.h"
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
constexpr u64 LABEL_SIDE_ROOM = 8;  // a label is cut to the tab's width less this
constexpr u64 TWO_ROW_EXTRA = 4;    // two rows are the line height and this, rounded up to 4
constexpr u64 NO_TAB = 224;

// Holds one widget's measurements at a time; total is the sum of the natural widths, padding
// included.
struct TabCache {
  u64 key;  // 0 = none
  u64 widths[WLIB_TABS_MAX];
  u64 total;
  u64 count;
};

TabCache g_tabs{};

u64 sat_sub(u64 a, u64 b) { return a > b ? a - b : 0; }
u64 role(u64 r) { return theme_role_colour(r); }
const char* labels_of(u64 widget) { return (const char*)wd_get(widget, WD_DATA); }

// Mixes the labels' address and length, the widget's width, the font size and the widget index, so
// a change in one of them normally leads to a new measurement.
u64 cache_key(u64 widget) {
  const char* labels = labels_of(widget);
  u64 len = labels ? str_len(labels) : 0;
  return (u64)labels ^ (wd_get(widget, WD_W) * 7919) ^ (wlib_font_px() * 104729) ^ (len * 131) ^ (widget + 1);
}

// The x where a tab ends.
u64 tab_end(u64 widget, u64 tab) { return wlib_tab_x(widget, tab) + wlib_tab_width(widget, tab); }

}  // namespace

void wlib_tabs_measure(u64 widget) {
  u64 key = cache_key(widget);
  if (key == g_tabs.key && g_tabs.key != 0) return;
  g_tabs.key = key;
  g_tabs.total = 0;
  g_tabs.count = 0;
  const char* labels = labels_of(widget);
  u64 px = wlib_font_px();
  for (u64 i = 0; i < WLIB_TABS_MAX; ++i) {
    const char* line = wlib_line_at(labels, i);
    if (!line) {
      // The loop goes on past the last label to clear widths left by a previous widget; a width of
      // 0 is how the other functions recognise a missing tab.
      g_tabs.widths[i] = 0;
      continue;
    }
    g_tabs.widths[i] = wlib_text_width(FONT_UI, px, line, wlib_line_length(line)) + WLIB_TAB_PAD;
    g_tabs.total += g_tabs.widths[i];
    ++g_tabs.count;
  }
}

u64 wlib_tab_natural_width(u64 widget, u64 tab) {
  wlib_tabs_measure(widget);
  return tab < WLIB_TABS_MAX ? g_tabs.widths[tab] : 0;
}

u64 wlib_tabs_total_width(u64 widget) {
  wlib_tabs_measure(widget);
  return g_tabs.total;
}

u64 wlib_tabs_count(u64 widget) {
  wlib_tabs_measure(widget);
  return g_tabs.count;
}

// A second row needs at least two tabs and a known width smaller than their total; a width of 0
// counts as one row.
u64 wlib_tabs_rows_for(u64 widget, u64 width) {
  wlib_tabs_measure(widget);
  return width != 0 && width < g_tabs.total && g_tabs.count >= 2 ? 2 : 1;
}

u64 wlib_tabs_rows(u64 widget) { return wlib_tabs_rows_for(widget, wd_get(widget, WD_W)); }

// Returns the first tab of the second row, chosen where the running sum reaches half the total.
// Widths 60, 40, 50, 50 reach 100 of 200 after two tabs, so the split is 2. The cap at count - 1
// keeps a tab for the second row: widths 20 and 100 reach half only after both, yet give 1.
u64 wlib_tabs_split(u64 widget) {
  wlib_tabs_measure(widget);
  u64 count = g_tabs.count;
  if (count < 2) return count;
  u64 sum = 0;
  for (u64 i = 1; i <= count; ++i) {
    sum += g_tabs.widths[i - 1];
    if (2 * sum >= g_tabs.total) return i < count - 1 ? i : count - 1;
  }
  return count - 1;
}

bool wlib_tab_in_second_row(u64 widget, u64 tab) {
  return wlib_tabs_rows(widget) == 2 && tab >= wlib_tabs_split(widget);
}

u64 wlib_tabs_row_first(u64 widget, u64 row) { return row == 0 ? 0 : wlib_tabs_split(widget); }

u64 wlib_tabs_row_width(u64 widget, u64 row) {
  u64 sum = 0;
  u64 count = wlib_tabs_count(widget);
  for (u64 i = wlib_tabs_row_first(widget, row); i < count && i < WLIB_TABS_MAX; ++i) {
    // Row 0 stops at the split; when there is just one row, asking for row 1 stops at once and
    // gives 0.
    if (wlib_tab_in_second_row(widget, i) != (row == 1)) break;
    sum += g_tabs.widths[i];
  }
  return sum;
}

// Tabs keep their natural width while their row fits and are never stretched. Otherwise each
// shrinks in proportion, down to the minimum: a tab of 80 in a row of 400 and a widget of 300
// becomes 80 * 300 / 400 = 60.
u64 wlib_tab_width(u64 widget, u64 tab) {
  u64 n = wlib_tab_natural_width(widget, tab);
  if (n == 0) return 0;
  u64 r = wlib_tabs_row_width(widget, wlib_tab_in_second_row(widget, tab) ? 1 : 0);
  u64 w = wd_get(widget, WD_W);
  if (w >= r || r == 0) return n;
  u64 shrunk = n * w / r;
  return shrunk < WLIB_TAB_MIN_WIDTH ? WLIB_TAB_MIN_WIDTH : shrunk;
}

u64 wlib_tabs_row_height_for(u64 widget, u64 width) {
  if (wlib_tabs_rows_for(widget, width) == 1) return theme_metric(METRIC_CTRL_H);
  // Adding 3 and clearing the low two bits rounds up: a line height of 17 gives 21, then 24.
  return (wlib_line_height(wlib_font_px()) + TWO_ROW_EXTRA + 3) & ~(u64)3;
}

u64 wlib_tabs_row_height(u64 widget) { return wlib_tabs_row_height_for(widget, wd_get(widget, WD_W)); }

u64 wlib_tabs_height_for(u64 widget, u64 width) {
  return wlib_tabs_row_height_for(widget, width) * wlib_tabs_rows_for(widget, width);
}

u64 wlib_tab_y(u64 widget, u64 tab) {
  u64 y = wd_get(widget, WD_Y);
  return wlib_tab_in_second_row(widget, tab) ? y + wlib_tabs_row_height(widget) : y;
}

// Adds the widths of the tabs before it in the same row, so the first tab of the second row starts
// at the widget's left edge again.
u64 wlib_tab_x(u64 widget, u64 tab) {
  u64 x = wd_get(widget, WD_X);
  u64 first = wlib_tabs_row_first(widget, wlib_tab_in_second_row(widget, tab) ? 1 : 0);
  for (u64 i = first; i < tab && i < WLIB_TABS_MAX; ++i) x += wlib_tab_width(widget, i);
  return x;
}

// Left and top edges belong to a tab, right and bottom edges do not, so neighbours never both
// match. The empty space after a row's last tab gives NO_TAB.
u64 wlib_tab_at(u64 widget, u64 x, u64 y) {
  u64 rh = wlib_tabs_row_height(widget);
  for (u64 i = 0; i < WLIB_TABS_MAX; ++i) {
    u64 tw = wlib_tab_width(widget, i);
    if (tw == 0) break;
    u64 tx = wlib_tab_x(widget, i), ty = wlib_tab_y(widget, i);
    if (x >= tx && x < tx + tw && y >= ty && y < ty + rh) return i;
  }
  return NO_TAB;
}

void wlib_tabbar_paint(u64 widget) {
  u64 x = wd_get(widget, WD_X), y = wd_get(widget, WD_Y), w = wd_get(widget, WD_W), h = wd_get(widget, WD_H);
  u64 window = wd_get(widget, WD_WINDOW);
  u64 value = wd_get(widget, WD_VALUE);
  const char* labels = labels_of(widget);
  u64 rh = wlib_tabs_row_height(widget);
  u64 px = wlib_font_px();
  qexb_fill_rect(x, y, w, h, role(ROLE_PANEL_BG));
  for (u64 i = 0; i < WLIB_TABS_MAX; ++i) {
    const char* label = wlib_line_at(labels, i);
    if (!label) break;
    u64 len = wlib_line_length(label);
    u64 tw = wlib_tab_width(widget, i), tx = wlib_tab_x(widget, i), ty = wlib_tab_y(widget, i);
    bool chosen = i == value;
    u64 fill = role(chosen ? ROLE_WINDOW_BG : ROLE_PANEL_BG);
    u64 fg = role(chosen ? ROLE_WINDOW_TEXT : ROLE_TEXT_MUTED);
    qexb_box(tx, ty, tw, rh, wlib_radius(RADIUS_TYPE_REITER, RADIUS_BUTTON, tw, rh), fill, 0, 0);
    qexb_vline(tx, ty, rh, role(ROLE_BORDER));
    // The chosen tab gets a two-pixel accent line on top and no line below; the others get just
    // the bottom border.
    if (chosen) {
      qexb_hline(tx, ty, tw, role(ROLE_ACCENT));
      qexb_hline(tx, ty + 1, tw, role(ROLE_ACCENT));
    } else {
      qexb_hline(tx, sat_sub(ty + rh, 1), tw, role(ROLE_BORDER));
    }
    // A cut of 0 means the label is drawn as it is. Otherwise cut is the length of the shortened
    // text with its three ellipsis bytes, so a cut of 10 keeps 7 bytes of the label.
    u64 cut = wlib_text_ellipsis(FONT_UI, px, label, len, sat_sub(tw, LABEL_SIDE_ROOM));
    const char* shown = cut ? wlib_ellipsis_buffer() : label;
    u64 n = cut ? cut : len;
    u64 kept = cut ? cut - 3 : len;
    u64 base = wlib_baseline_in_box(ty, rh);
    wlib_text_draw_aligned(FONT_UI, px, tx, base, tw, shown, n, fg, ALIGN_CENTRE);
    wlib_trace_text_cut(window, WK_TABS, base, fg, fill, shown, n, kept, len);
    wlib_trace_tab(window, i, tx, ty, tw, rh, label, kept, len);
  }
  u64 rows = wlib_tabs_rows(widget);
  u64 count = wlib_tabs_count(widget);
  for (u64 j = 1; j <= rows; ++j) {
    // Under each row from the end of its last tab (the last row: of the last tab).
    u64 last = j < rows ? wlib_tabs_split(widget) - 1 : count - 1;
    // Without tabs, count - 1 has wrapped around, but last is then not used and the line runs from
    // the widget's left edge.
    u64 start = count ? tab_end(widget, last) : x;
    qexb_hline(start, sat_sub(y + rh * j, 1), sat_sub(x + w, start), role(ROLE_BORDER));
  }
  // A value that names no tab has a natural width of 0 and gets no focus ring.
  if (wlib_tab_natural_width(widget, value))
    wlib_focus_ring_rect(widget, wlib_tab_x(widget, value), wlib_tab_y(widget, value), wlib_tab_width(widget, value),
                         rh);
  fb_mark_opaque_rect(x, y, w, h);
}

void wlib_tabs_reset_for_tests() { g_tabs = TabCache{}; }
