/*
 * Computes window, navigation and card sizes in unsigned arithmetic, testing before subtractions
 * that could wrap below 0. Sizes for the whole window depend on the arguments alone, while the
 * element width rules also read content_width_limit. page_card_widths only returns that limit, so
 * it has to be stored before a page's elements are sized.
 */
#include "kernel/user/settings/layout.h"


u8 page_view_shown = 0;
u64 content_width_limit = 0;

bool layout_is_narrow_at(u64 w) { return w < LAYOUT_NARROW_BELOW; }
bool layout_is_short_at(u64 h) { return h < LAYOUT_SHORT_BELOW; }
bool layout_scrolls_at(u64 w, u64 h) { return layout_is_narrow_at(w) || h < LAYOUT_SCROLL_BELOW; }

u64 nav_column_width_at(u64 w, bool nav_only) {
  if (nav_only) return w > 16 ? w - 16 : 0;
  if (w >= 900) return 232;
  if (w < 700) return 132;
  return 190;
}

u64 nav_row_height_at(u64 base, bool compact, u64 h, u64 c, u64 n) {
  if (n == 0) return base;
  // Leaves early when even rows of 18 do not fit, which also keeps the next subtraction from
  // wrapping. With h 600, c 4 and n 19, the rows get 414 / 19 = 21, or 19 when not compact.
  if (20 * c + 18 * n + 106 >= h) return NAV_ROW_FLOOR;
  u64 r = (h - 20 * c - 106) / n;
  if (!compact) r = r > 2 ? r - 2 : 0;
  if (r >= base) return base;
  return r > 17 ? r : NAV_ROW_FLOOR;
}

u64 scroll_area_height_at(u64 h, u64 reserve) { return h < reserve + 60 ? 0 : h - reserve; }

u64 nav_list_height_at(u64 c, u64 n, u64 rh, u64 gap, u64 heading_h) {
  u64 children = 2 + c + n;  // search field, spacer, headings, rows
  return NAV_SEARCH_HEIGHT + NAV_SEARCH_SPACE + c * heading_h + n * rh + (children - 1) * gap;
}

u64 body_height_at(u64 w, u64 h, u64 status_h) {
  if (layout_scrolls_at(w, h)) return h > 148 ? h - 48 : 0;
  u64 around = 2 * 8 + 8 + status_h;  // root padding, the gap, the status line
  return h > around ? h - around : 0;
}

u64 page_content_width_at(u64 w, bool page_only, bool scrolled, u64 nav_w) {
  u64 f = page_only ? (w > 16 ? w - 16 : 0) : (w > nav_w + 24 ? w - (nav_w + 24) : 0);
  if (scrolled) f = f > 8 ? f - 8 : 0;
  return f;
}

CardWidths page_card_widths(u64 f, bool two, bool narrow, u64 w) {
  CardWidths c = {f, 0, 0};
  if (!two) {
    if (w < LAYOUT_WIDE_FROM) c.limit = f > 20 ? f - 20 : 0;
    return c;
  }
  if (narrow) {
    c.right = f;
    c.limit = f > 20 ? f - 20 : 0;
    return c;
  }
  f = f > 8 ? f - 8 : 0;
  if (w < LAYOUT_WIDE_FROM) {
    c.left = f / 2;
    c.limit = c.left > 20 ? c.left - 20 : 0;
  } else {
    c.left = f * 9 / 20;
  }
  // The right card takes the remainder, so rounding loses no pixel: 736 splits into 331 and 405.
  c.right = f - c.left;
  return c;
}

u64 layout_clamp_width(u64 w) {
  u64 l = content_width_limit;
  return l != 0 && l < w ? l : w;
}

// Caps w at an equal share for n elements in a row, but never below 16: a limit of 200 with three
// elements and gap 8 allows 61 each.
u64 layout_fit_width(u64 w, u64 n, u64 gap) {
  u64 l = content_width_limit;
  if (l == 0 || n == 0) return w;
  u64 r = 16;
  if (gap * (n - 1) < l) {
    r = (l - gap * (n - 1)) / n;
    if (r < 16) r = 16;
  }
  return w < r ? w : r;
}

u64 layout_share_width(u64 w, u64 a, u64 b) {
  u64 l = content_width_limit;
  if (l == 0 || l >= w + a + b) return w;
  // The 60 is a minimum, so a very small limit can be exceeded.
  if (l < a + b + 60) return 60;
  return l - a - b;
}

u64 slider_label_width() { return content_width_limit == 0 ? 150 : content_width_limit * 2 / 5; }

u64 slider_width() {
  u64 l = content_width_limit;
  if (l == 0) return 160;
  u64 used = l * 2 / 5 + 6;
  return l > used ? l - used : 0;
}

// A display of 1920 by 1080 at scale 2 is 960 by 540 logical pixels and gives a window of 920 by
// 490.
WindowSize settings_window_size(u64 display_w, u64 display_h, u64 scale) {
  if (scale == 0) scale = 1;
  u64 lw = display_w / scale, lh = display_h / scale;
  WindowSize s;
  // Displays narrower than 40 logical pixels keep a window of that width.
  s.w = lw < 1040 ? (lw > 40 ? lw - 40 : lw) : 1000;
  u64 base = lh >= 700 ? 700 : 600;
  s.h = base;
  if (lh < 600) s.h = lh > 350 ? lh - 50 : 300;
  return s;
}
