// The tab bar (`reiter`, kind 7): up to 16 tabs, one per '\n'-separated line
// of its data, in one row, or in two rows when they do not fit. Its layout
// serves the painter, the column layout (height of a bar for a width) and
// the pointer and key input (the tab under a point, the next tab).
//
// The labels' measured widths are cached for the tab bar asked last; a
// change of its label text's address or length, its width, the font size or
// the widget measures afresh.
#pragma once
#include "lib/base/types.h"

constexpr u64 WLIB_TABS_MAX = 16;      // labels that count
constexpr u64 WLIB_TAB_PAD = 20;       // a tab's width beyond its label
constexpr u64 WLIB_TAB_MIN_WIDTH = 24; // a shrunk tab is never narrower

void wlib_tabs_measure(u64 widget);
u64 wlib_tab_natural_width(u64 widget, u64 tab);
u64 wlib_tabs_total_width(u64 widget);
u64 wlib_tabs_count(u64 widget);
u64 wlib_tabs_rows_for(u64 widget, u64 width);
u64 wlib_tabs_rows(u64 widget);
u64 wlib_tabs_split(u64 widget);  // the first tab of the second row
bool wlib_tab_in_second_row(u64 widget, u64 tab);
u64 wlib_tabs_row_first(u64 widget, u64 row);
u64 wlib_tabs_row_width(u64 widget, u64 row);
u64 wlib_tab_width(u64 widget, u64 tab);  // as drawn
u64 wlib_tabs_row_height_for(u64 widget, u64 width);
u64 wlib_tabs_row_height(u64 widget);
u64 wlib_tabs_height_for(u64 widget, u64 width);
u64 wlib_tab_y(u64 widget, u64 tab);
u64 wlib_tab_x(u64 widget, u64 tab);
// The tab whose box holds the window point, 224 when none.
u64 wlib_tab_at(u64 widget, u64 x, u64 y);

void wlib_tabbar_paint(u64 widget);

// Tests: the cache forgets its tab bar.
void wlib_tabs_reset_for_tests();
