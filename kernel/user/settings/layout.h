// The responsive layout: which parts of the window are shown at a canvas size,
// the widths of the navigation, rows and cards, and the width rules the page
// layouts use to stay inside a narrow column. All sizes are logical pixels.
//
// The rules are pure functions of the canvas size (the *_at forms); the plain
// forms read the canvas of the element layer.
#pragma once
#include "lib/base/types.h"

constexpr u64 LAYOUT_NARROW_BELOW = 640;
constexpr u64 LAYOUT_SHORT_BELOW = 640;
constexpr u64 LAYOUT_SCROLL_BELOW = 500;
constexpr u64 LAYOUT_WIDE_FROM = 900;   // two cards 9/20 and 11/20, no width limit
constexpr u64 LAYOUT_TALL_FROM = 810;   // navigation gap 2 and rows of 32
constexpr u64 NAV_ROW_FLOOR = 18;
constexpr u64 NAV_SEARCH_HEIGHT = 30;  // the search field
constexpr u64 NAV_SEARCH_SPACE = 6;    // the spacer below it

// Narrow layout only: 1 while a page is shown instead of the navigation list.
extern u8 page_view_shown;
// Width the page's elements keep within; 0 means no limit.
extern u64 content_width_limit;

bool layout_is_narrow_at(u64 w);
bool layout_is_short_at(u64 h);
bool layout_scrolls_at(u64 w, u64 h);
u64 nav_column_width_at(u64 w, bool nav_only);
// Rows for c headings and n visible pages in a canvas of height h.
u64 nav_row_height_at(u64 base, bool compact, u64 h, u64 c, u64 n);
u64 scroll_area_height_at(u64 h, u64 reserve);
// Height the navigation needs: the search field and its spacer, c headings
// of heading_h and n rows of rh, with gap between every two of them.
u64 nav_list_height_at(u64 c, u64 n, u64 rh, u64 gap, u64 heading_h);
// Height of the body row beside the status line of status_h: fixed while the
// layout scrolls, else what the root column (padding and gap 8) leaves.
u64 body_height_at(u64 w, u64 h, u64 status_h);

bool layout_is_narrow();
bool layout_is_short();
bool layout_scrolls();
bool layout_nav_only();
bool layout_page_only();
u64 nav_column_width();
u64 nav_row_height(u64 base, bool compact);
u64 scroll_area_height(u64 reserve);

// The page cards of one build: f is the content width, two whether the page
// has a right card, narrow and w the canvas.
struct CardWidths {
  u64 left;
  u64 right;  // 0 for a single card
  u64 limit;  // content_width_limit
};
CardWidths page_card_widths(u64 f, bool two, bool narrow, u64 w);

// The width the page's cards share: the canvas less the navigation column
// and the gaps, less the scroll area's 8 when the page scrolls.
u64 page_content_width_at(u64 w, bool page_only, bool scrolled, u64 nav_w);
u64 page_content_width();
// The width inside a card of a one-card page.
constexpr u64 CARD_PADDING_TOTAL = 20;
u64 single_card_inner_width();

// Width rules against content_width_limit.
u64 layout_clamp_width(u64 w);
u64 layout_fit_width(u64 w, u64 n, u64 gap);
u64 layout_share_width(u64 w, u64 a, u64 b);
u64 slider_label_width();
u64 slider_width();

// The window's logical size from the display's device size and its scale.
struct WindowSize {
  u64 w;
  u64 h;
};
WindowSize settings_window_size(u64 display_w, u64 display_h, u64 scale);
