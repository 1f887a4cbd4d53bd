// The layout rules at the element layer's canvas size.
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/search.h"
#include "lib/qexapp/ui_state.h"

bool layout_is_narrow() { return layout_is_narrow_at(ui_canvas_width()); }
bool layout_is_short() { return layout_is_short_at(ui_canvas_height()); }
bool layout_scrolls() { return layout_scrolls_at(ui_canvas_width(), ui_canvas_height()); }
// At most one of this and layout_page_only is true; on a wide canvas both are false and navigation
// and page share the window.
bool layout_nav_only() { return layout_is_narrow() && page_view_shown == 0; }
bool layout_page_only() { return layout_is_narrow() && page_view_shown != 0; }
u64 nav_column_width() { return nav_column_width_at(ui_canvas_width(), layout_nav_only()); }

u64 nav_row_height(u64 base, bool compact) {
  // Counts only what is visible now, so the row height can change with the number of listed pages.
  return nav_row_height_at(base, compact, ui_canvas_height(), visible_category_count(), visible_count);
}

u64 scroll_area_height(u64 reserve) { return scroll_area_height_at(ui_canvas_height(), reserve); }


u64 page_content_width() {
  return page_content_width_at(ui_canvas_width(), layout_page_only(), layout_scrolls(), nav_column_width());
}

// Takes off the padding of one card only; on a page with two cards the result would be too wide
// for either.
u64 single_card_inner_width() {
  u64 f = page_content_width();
  return f > CARD_PADDING_TOTAL ? f - CARD_PADDING_TOTAL : 0;
}
