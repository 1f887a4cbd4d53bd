// Pointer input of the window library: hit testing, focus on press, each
// widget kind's press, drag and release behaviour, hover, the pointer shape,
// and the canvas widget's events queued to its ring. Also the row geometry
// of lists and tables that the input code and the painters share.
//
// Positions are window pixels; flags are the low 16 bits of the event.
#pragma once
#include "lib/base/types.h"

// Flag bits of a pointer event.
enum PointerFlag : u64 {
  PTR_PRIMARY = 0x01,    // the primary button is held (a move with it drags)
  PTR_SECONDARY = 0x02,  // a press on a row reports a secondary press
  PTR_RANGE = 0x08,      // extends a list or editor selection
  PTR_TOGGLE = 0x10,     // toggles one row of a multi-selection
};

constexpr u64 WLIB_SCROLL_STRIP = 16;       // the list's scroll strip at its right edge
constexpr u64 WLIB_DOUBLE_PRESS_TICKS = 100;  // 1 s of 10 ms ticks
constexpr u64 WLIB_NO_ROW = 224;
constexpr u64 WLIB_CHOICE_VALUE = 4096;  // a dropdown's result value; menu bar items add theirs

// Hit testing.
u64 wlib_hit_test(u64 window, u64 x, u64 y);  // 224 when nothing is hit
bool wlib_kind_is_passive(u64 kind);
bool wlib_kind_wants_hand(u64 widget);

// Window events of the pointer (types 2, 3, 4, 9 and 10).
void wlib_pointer_press(u64 window, u64 x, u64 y, u64 flags);
void wlib_pointer_release(u64 window, u64 x, u64 y);
void wlib_pointer_move(u64 window, u64 x, u64 y, u64 flags);
void wlib_wheel_a(u64 window, u64 x, u64 y, u64 flags);
void wlib_wheel_b(u64 window, u64 x, u64 y, u64 flags);

// Flips a check box, damages it and reports (widget, 3, new value): the one
// action of a press, of Enter or Space, and of a reader.
void wlib_checkbox_flip(u64 widget);

// The widget that took the last press (+ 1, 0 = none).
u64 wlib_pressed_word();
// Drag mode: off at start; rows of multi-selection lists drag and drop while on.
void wlib_drag_mode_set(bool on);
bool wlib_drag_mode();
u64 wlib_drop_x();
u64 wlib_drop_y();
// Picture pick: start and end (column, row) and whether a pick is under way.
bool wlib_pick_active();
void wlib_pick_rect(u64 out[4]);

// Row geometry.
u64 wlib_list_row_height(u64 widget);
u64 wlib_list_visible_rows(u64 widget);
u64 wlib_list_row_count(u64 widget);  // a table's header line not counted
u64 wlib_row_at_y(u64 widget, u64 y);  // 224 when none
void wlib_row_scroll_into_view(u64 widget, u64 row);

// Text placement used by the painters.
u64 wlib_text_baseline(u64 top, u64 height);
u64 wlib_text_inset_x(u64 widget);
u64 wlib_center_offset(u64 space, u64 size);
u64 wlib_utf8_step(const char* text, u64 offset);

// Tests: pointer state back to its start.
void wlib_pointer_reset_for_tests();
