// The small windows the library draws itself: the popup menu (a window of
// type 1 listing a menu's items, one per line, the one under the pointer
// highlighted) and the drag label (a popup window of type 3 with a row's
// text that follows the pointer while rows are dragged in drag mode).
//
// The window repaint hands both to the painters here instead of painting
// widgets. Positions of these operations are screen pixels.
#pragma once
#include "lib/base/types.h"

constexpr u64 WLIB_DRAG_LABEL_OFFSET = 14;  // the label's corner from the pointer
constexpr u64 WLIB_ROW_TEXT_BYTES = 95;     // 94 bytes and a NUL
constexpr u64 WLIB_MENU_ITEMS_MAX = 32;     // items a menu opened here shows

void wlib_menu_popup_paint(u64 window);
// A window of type 3 with the popup properties (2 = 0, 0 = 6), damaged whole;
// its slot, or 6 when none could be created.
u64 wlib_popup_window_create(u64 x, u64 y, u64 w, u64 h, const char* title);
// Destroys a window; when it held the last slot handed out, the slot is
// handed out again.
void wlib_popup_window_destroy(u64 window);

// Opens a popup menu of the lines of texts (kept, not copied) for the owner
// widget, which receives the result (code 8, the item) when one is chosen;
// hot is the item highlighted first + 1 (0 none). The slot, 6 when none.
u64 wlib_menu_open(u64 owner, const char* texts, u64 x, u64 y, u64 hot);
// Opens a dropdown's choices under it, its chosen line highlighted.
u64 wlib_dropdown_open(u64 widget);
// Where a menu window's item stands in the window: its top and the height
// of every item.
u64 wlib_menu_item_top(u64 item);
u64 wlib_menu_item_height();
// Chooses a menu window's item as a press on it does (the owner receives
// the result); nothing for an item the menu does not have.
void wlib_menu_choose(u64 window, u64 item);

// The drag label.
u64 wlib_drag_label_width(const char* text);  // 96 for none, else 48..320
void wlib_drag_label_open(const char* text, u64 x, u64 y);
void wlib_drag_label_move(u64 x, u64 y);
void wlib_drag_label_close();
void wlib_drag_label_paint(u64 window);
u64 wlib_drag_label_window();  // slot + 1, 0 while none is shown
// A row's text up to its first tab (a table's rows follow its header line),
// at most 94 bytes, in a shared buffer; null for a missing widget or row.
const char* wlib_row_drag_text(u64 widget, u64 row);
// Where the release that ended a drag was (window pixels).
u64 wlib_context_press_x();
u64 wlib_context_press_y();

// Tests: no drag label.
void wlib_popups_reset_for_tests();
