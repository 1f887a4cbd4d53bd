// Pointer input. Index of this file:
//   state
//   hit testing and row geometry
//   press
//   release
//   move, drag and hover
//   wheel
#include "lib/wlib/pointer.h"

#include "lib/base/clip.h"
#include "lib/base/text.h"
#include "lib/base/sys_abi.h"
#include "lib/base/utf8.h"
#include "lib/wlib/anim.h"
#include "lib/wlib/editor.h"
#include "lib/wlib/field.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/lists.h"
#include "lib/wlib/menus.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/picture.h"
#include "lib/wlib/popups.h"
#include "lib/wlib/repaint.h"
#include "lib/wlib/slider.h"
#include "lib/wlib/tabs.h"
#include "lib/base/sys_flags.h"
#include "lib/wlib/text.h"
#include "lib/wlib/widgets.h"
#include "lib/wlib/window.h"

// ---------------------------------------------------------------------------
// State

namespace {

constexpr u64 MOTION_CLASS = 0;  // the pointer handlers' animation length class
// Added below a table's header line both by the header test in press_list and by wlib_row_at_y, so
// a change here moves both.
constexpr u64 TABLE_HEADER_GAP = 5;
constexpr u64 LIST_TOP_GAP = 2;
// Height kept free of rows: taken once from a list and twice from a table in
// wlib_list_visible_rows.
constexpr u64 LIST_V_PAD = 4;
constexpr u64 HEADER_LEFT = 2;

// One record serves all windows. A press fills it, moves read and update it, and a release clears
// pressed. Widget words hold the index plus one, so the zeroed start state means no widget.
struct PointerState {
  u64 pressed;  // widget + 1
  u64 last_row_widget;  // widget + 1
  u64 last_row_tick;
  u64 pic_x, pic_y;     // last press or drag sample on a picture
  u64 pick[4];          // start column, row; end column, row
  bool picking;
  bool drag_mode;
  // Keeps the drag start to one report a press; the release clears it.
  bool row_drag_started;
  u64 drop_x, drop_y;
};

PointerState g_ptr{};

// Unsigned subtraction held at 0, so a point left of a widget or a height too small for its
// padding does not wrap to a huge number.
u64 sat_sub(u64 a, u64 b) { return a > b ? a - b : 0; }
// The place inside the widget, x above y in 16-bit steps. For a widget at 100, 50 the point 130,
// 60 gives 30 << 16 | 10. Points left of or above the widget read as 0; the far sides are not
// limited.
u64 rel(u64 widget, u64 x, u64 y) {
  return (sat_sub(x, wd_get(widget, WD_X)) << 16) | sat_sub(y, wd_get(widget, WD_Y));
}
// The right and bottom edges are outside: a widget at x 10 with width 20 covers 10 to 29.
bool contains(u64 widget, u64 window, u64 x, u64 y) {
  u64 wx = wd_get(widget, WD_X), wy = wd_get(widget, WD_Y);
  return wd_get(widget, WD_WINDOW) == window && x >= wx && x < wx + wd_get(widget, WD_W) && y >= wy &&
         y < wy + wd_get(widget, WD_H);
}
bool is_list(u64 kind) { return kind == WK_LIST || kind == WK_TABLE; }
u64 result_window(u64 widget) { return wd_get(widget, WD_WINDOW); }

// Tries the scroll strip, then a table's header, then the rows; the first that fits ends the
// press. Just the row part of a multi-selection list sets pressed, so a drag can follow from there
// alone.
void press_list(u64 widget, u64 x, u64 y, u64 flags) {
  u64 kind = wd_get(widget, WD_KIND);
  u64 wx = wd_get(widget, WD_X), wy = wd_get(widget, WD_Y), w = wd_get(widget, WD_W), h = wd_get(widget, WD_H);
  u64 window = result_window(widget);
  // A list narrower than the strip counts as strip over its whole width, since the subtraction
  // stops at 0.
  if (x >= wx + sat_sub(w, WLIB_SCROLL_STRIP)) {
    u64 visible = wlib_list_visible_rows(widget);
    u64 count = wlib_list_row_count(widget);
    // Guards both steps below: the division by h and the subtraction of visible from count.
    if (count <= visible || h == 0) return;
    // The press height picks the first shown row in proportion: 100 rows in 200 pixels, pressed 50
    // pixels down, give row 25. With 10 rows visible the result is held to 90, so the last page
    // stays full.
    u64 first = count * sat_sub(y, wy) / h;
    if (first > count - visible) first = count - visible;
    wd_set(widget, WD_AUX_B, first);
    wlib_widget_damage(widget);
    return;
  }
  // Columns are walked from the left by their widths. A press beyond the last one is swallowed and
  // does not fall through to the rows.
  if (kind == WK_TABLE && y < wy + wlib_row_height() + TABLE_HEADER_GAP) {
    u64 cols = wd_get(widget, WD_AUX_C);
    u64 left = wx + HEADER_LEFT;
    for (u64 c = 0; c < cols; ++c) {
      u64 cw = wlib_table_column_width(widget, c);
      if (x >= left && x < left + cw) {
        wlib_result_set(widget, WR_HEADER, c, window);
        return;
      }
      left += cw;
    }
    return;
  }
  u64 row = wlib_row_at_y(widget, y);
  if (row == WLIB_NO_ROW) return;
  u64 now = wlib_ticks();
  // This must be worked out before WD_VALUE takes the new row below, or the comparison with the
  // previously pressed row would hold on each press.
  bool twice = g_ptr.last_row_widget == widget + 1 && now - g_ptr.last_row_tick < WLIB_DOUBLE_PRESS_TICKS &&
               row == wd_get(widget, WD_VALUE);
  bool secondary = (flags & PTR_SECONDARY) != 0;
  // A secondary press leaves the selection bits alone, so a choice of several rows survives it.
  // Plain and toggle presses move the anchor; a range press leaves it where it was.
  if (wd_get(widget, WD_SEL_BITS) && !secondary) {
    if (flags & PTR_TOGGLE) {
      wlib_row_select_set(widget, row, !wlib_row_selected(widget, row));
      wlib_row_anchor_set(widget, row);
    } else if (flags & PTR_RANGE) {
      wlib_row_select_range(widget, row);
    } else {
      wlib_row_select_clear(widget);
      wlib_row_select_set(widget, row, true);
      wlib_row_anchor_set(widget, row);
    }
    // Lets drag_step and wlib_pressed_word see the list as the widget that took the press.
    g_ptr.pressed = widget + 1;
  }
  wd_set(widget, WD_VALUE, row);
  g_ptr.last_row_widget = widget + 1;
  g_ptr.last_row_tick = now;
  wlib_widget_damage(widget);
  if (twice || (wd_get(widget, WD_FLAGS) & WDF_SINGLE_PRESS)) {
    wlib_result_set(widget, WR_ROW, row, window);
    // Forgetting the press keeps a quick third one from counting as a second double press.
    g_ptr.last_row_tick = 0;
    g_ptr.last_row_widget = 0;
  } else if (secondary) {
    wlib_result_set(widget, WR_ROW_SECONDARY, row, window);
  }
}

// WD_VALUE keeps the item plus one while the result carries 4096 plus the item: item 2 is stored
// as 3 and reported as 4098.
void press_menubar(u64 widget, u64 x) {
  u64 item = wlib_menubar_item_at(widget, x);
  if (item >= WLIB_MENUBAR_ITEMS) return;
  wd_set(widget, WD_VALUE, item + 1);
  wlib_widget_damage(widget);
  wlib_result_set(widget, WR_MENU, WLIB_CHOICE_VALUE + item, result_window(widget));
}

// The picture's column and row under a window point.
void picture_point(u64 widget, u64 x, u64 y, u64* col, u64* row) {
  *col = wlib_picture_col_at(widget, x);
  *row = wlib_picture_row_at(widget, y);
}

// The check against the first item's top comes before the subtraction, which would otherwise wrap.
// With a row height of 20 an item takes 22 pixels, so y 50 gives (50 - 2) / 22 = item 2. An item
// past the end is turned away by wlib_menu_choose.
void menu_press(u64 window, u64 y) {
  if (wlib_hit_test_off() || y < wlib_menu_item_top(0)) return;
  wlib_menu_choose(window, (y - wlib_menu_item_top(0)) / wlib_menu_item_height());
}

void menu_move(u64 window, u64 y) {
  u64 count = wlib_win_get(window, WF_MENU_COUNT);
  // Above the first item the count itself is used, which the next test rejects, so the last hot
  // item stays marked. The same test skips the repaint while the pointer stays on one item.
  u64 item = y < wlib_menu_item_top(0) ? count : (y - wlib_menu_item_top(0)) / wlib_menu_item_height();
  if (item >= count || wlib_win_get(window, WF_MENU_HOT) == item + 1) return;
  wlib_win_set(window, WF_MENU_HOT, item + 1);
  wlib_damage_reset(window);
}

// The field test comes before the general hand test so that its eye and its text can differ. The
// empty canvas branch is needed, as the last one would put the arrow over a claimed shape.
void set_pointer_shape(u64 hit, u64 x) {
  u64 kind = wd_get(hit, WD_KIND);
  if (hit < WLIB_WIDGETS && kind == WK_FIELD) {
    wlib_pointer_shape_set(wlib_field_in_eye(hit, x) ? POINTER_HAND : POINTER_TEXT);
  } else if (hit < WLIB_WIDGETS && wlib_kind_wants_hand(hit)) {
    wlib_pointer_shape_set(POINTER_HAND);
  } else if (hit < WLIB_WIDGETS && kind == WK_CANVAS && wlib_pointer_claimed()) {
    // The application sets the shape over its canvas.
  } else {
    wlib_pointer_shape_set(POINTER_ARROW);
  }
}

// The drag step of a move; true when the move ends here.
bool drag_step(u64 window, u64 x, u64 y) {
  // The caller must have checked that pressed is not 0, or this would wrap.
  u64 widget = g_ptr.pressed - 1;
  u64 kind = wd_get(widget, WD_KIND);
  switch (kind) {
    case WK_EDITOR:
      // wlib_pointer_press makes the same test, so an editor with a value above 1 takes neither
      // presses nor drags.
      if (wd_get(widget, WD_VALUE) > 1) return false;
      wlib_editor_drag(widget, x, y);
      wlib_widget_damage(widget);
      return true;
    case WK_SLIDER:
      wlib_slider_set_from_x(widget, x);
      // Reported on each drag move, even when the value has not changed.
      wlib_result_set(widget, WR_SLIDER, wd_get(widget, WD_VALUE), result_window(widget));
      return true;
    case WK_PICTURE:
      if (wd_get(widget, WD_PICK_MODE) == 1) {
        // Only the end corner follows the pointer; the start stays where the press put it.
        picture_point(widget, x, y, &g_ptr.pick[2], &g_ptr.pick[3]);
        wlib_widget_damage(widget);
      } else {
        // The unsigned difference is cast to signed, so a move from 50 to 40 pans by -10. The
        // sample is then renewed, because the pan adds up steps and would otherwise count the
        // earlier distance again.
        wlib_picture_pan(widget, (i64)(x - g_ptr.pic_x), (i64)(y - g_ptr.pic_y));
        g_ptr.pic_x = x;
        g_ptr.pic_y = y;
      }
      return true;
    case WK_LIST:
    case WK_TABLE: {
      // Without multi-selection there is no row drag, and returning false lets the move go on to
      // hover.
      if (!wd_get(widget, WD_SEL_BITS)) return false;
      u64 row = wlib_row_at_y(widget, y);
      if (row == WLIB_NO_ROW || row == wd_get(widget, WD_VALUE)) return true;
      u64 anchor = wlib_row_anchor(widget);
      // In drag mode nothing starts until the pointer reaches another row, so a plain press with a
      // small shake stays a press. The label is placed in screen pixels, hence the window's origin
      // is added.
      if (g_ptr.drag_mode && !g_ptr.row_drag_started) {
        g_ptr.row_drag_started = true;
        wlib_drag_label_open(wlib_row_drag_text(widget, anchor), wlib_win_get(window, WF_X) + x,
                             wlib_win_get(window, WF_Y) + y);
        wlib_result_set(widget, WR_DRAG_START, anchor, result_window(widget));
      } else {
        wlib_row_select_range(widget, row);
        wd_set(widget, WD_VALUE, row);
        wlib_widget_damage(widget);
      }
      return true;
    }
    case WK_FIELD: {
      // Moves the caret in WD_AUX_B while WD_AUX_C keeps the offset of the press; a repaint is
      // asked for just when the caret changes.
      u64 caret = wlib_field_offset_at(widget, x);
      if (caret != wd_get(widget, WD_AUX_B)) {
        wd_set(widget, WD_AUX_B, caret);
        wlib_widget_damage(widget);
      }
      return true;
    }
    default: return false;
  }
}

// Walks all widgets of the window, since the one the pointer left must lose its flag as well as
// the new one gain it. Widgets whose flag is already right are skipped, so the animation starts
// once a change and not on each move.
void hover(u64 window, u64 hit) {
  u64 n = wlib_widget_count();
  for (u64 i = 0; i < n; ++i) {
    if (wd_get(i, WD_WINDOW) != window) continue;
    u64 flags = wd_get(i, WD_FLAGS);
    bool over = i == hit;
    if (((flags & WDF_HOVERED) != 0) == over) continue;
    wd_set(i, WD_FLAGS, over ? flags | WDF_HOVERED : flags & ~(u64)WDF_HOVERED);
    wlib_anim_start(ANIM_HOVER, window, i, MOTION_CLASS, over ? 1 : 0);
    if (wd_get(i, WD_KIND) == WK_BUTTON) wlib_widget_damage(i);
  }
}

// Only a canvas takes the wheel here; over other kinds the event is dropped.
void wheel(u64 window, u64 x, u64 y, u64 flags, u64 type) {
  u64 hit = wlib_hit_test(window, x, y);
  if (hit < WLIB_WIDGETS && wd_get(hit, WD_KIND) == WK_CANVAS) wlib_canvas_queue_push(hit, type, rel(hit, x, y), flags);
}

}  // namespace

void wlib_checkbox_flip(u64 widget) {
  u64 v = wd_get(widget, WD_VALUE) ? 0 : 1;
  wd_set(widget, WD_VALUE, v);
  wlib_widget_damage(widget);
  wlib_result_set(widget, WR_CHECKBOX, v, result_window(widget));
}

u64 wlib_pressed_word() { return g_ptr.pressed; }
void wlib_drag_mode_set(bool on) { g_ptr.drag_mode = on; }
bool wlib_drag_mode() { return g_ptr.drag_mode; }
u64 wlib_drop_x() { return g_ptr.drop_x; }
u64 wlib_drop_y() { return g_ptr.drop_y; }
bool wlib_pick_active() { return g_ptr.picking; }
// Copies the corners in drag order, not sorted: after a drag up or to the left the end lies before
// the start.
void wlib_pick_rect(u64 out[4]) {
  for (u64 i = 0; i < 4; ++i) out[i] = g_ptr.pick[i];
}

void wlib_pointer_reset_for_tests() { g_ptr = PointerState{}; }

// ---------------------------------------------------------------------------
// Hit testing and row geometry

bool wlib_kind_is_passive(u64 kind) { return kind == WK_DIVIDER || kind == WK_CARD; }

// The range test leans on the numeric order of the kinds: one placed between WK_LIST and
// WK_DROPDOWN gets the hand too.
bool wlib_kind_wants_hand(u64 widget) {
  u64 flags = wd_get(widget, WD_FLAGS);
  u64 kind = wd_get(widget, WD_KIND);
  if (flags & (WDF_HIDDEN | WDF_DISABLED)) return false;
  return kind == WK_TILE || (kind >= WK_LIST && kind <= WK_DROPDOWN);
}

// The lowest index wins where widgets overlap. Hidden, disabled and passive ones are passed over,
// so a card does not keep the pointer from the widgets lying on it.
u64 wlib_hit_test(u64 window, u64 x, u64 y) {
  if (wlib_hit_test_off()) return WLIB_NO_WIDGET;
  u64 n = wlib_widget_count();
  for (u64 i = 0; i < n; ++i) {
    if (wd_get(i, WD_FLAGS) & (WDF_HIDDEN | WDF_DISABLED)) continue;
    if (wlib_kind_is_passive(wd_get(i, WD_KIND))) continue;
    if (contains(i, window, x, y)) return i;
  }
  return WLIB_NO_WIDGET;
}

// A tall row adds one text line, but at most a second row height: with a row of 20, a line of 16
// gives 36 and a line of 24 gives 40.
u64 wlib_list_row_height(u64 widget) {
  u64 rh = wlib_row_height();
  if (!wd_get(widget, WD_TALL_ROWS)) return rh;
  u64 line = wlib_line_height(wlib_font_px());
  return line < rh ? rh + line : 2 * rh;
}

// A row height of 0 from the shape metrics is taken as 1, so no division
// below is by zero.
static u64 row_height_nonzero(u64 widget) {
  u64 rh = wlib_list_row_height(widget);
  return rh ? rh : 1;
}

// A table's WD_AUX_A counts its header line too; with no lines at all the result stays 0.
u64 wlib_list_row_count(u64 widget) {
  u64 count = wd_get(widget, WD_AUX_A);
  return wd_get(widget, WD_KIND) == WK_TABLE ? sat_sub(count, 1) : count;
}

// Counts whole rows only. At height 104 and row height 20 a list shows 100 / 20 = 5 rows, and a
// table (100 - 24) / 20 = 3.
u64 wlib_list_visible_rows(u64 widget) {
  u64 rh = row_height_nonzero(widget);
  u64 room = sat_sub(wd_get(widget, WD_H), LIST_V_PAD);
  if (wd_get(widget, WD_KIND) == WK_TABLE) room = sat_sub(room, rh + LIST_V_PAD);
  return room / rh;
}

// WD_AUX_B is the first shown row and is added to the line hit. In a list at y 100 with rows of
// 20, scrolled to row 3, y 150 gives (150 - 102) / 20 + 3 = 5. Above the rows or past the last one
// there is no row.
u64 wlib_row_at_y(u64 widget, u64 y) {
  u64 rh = row_height_nonzero(widget);
  u64 start = wd_get(widget, WD_Y) + LIST_TOP_GAP;
  if (wd_get(widget, WD_KIND) == WK_TABLE) start = wd_get(widget, WD_Y) + rh + TABLE_HEADER_GAP;
  if (y < start) return WLIB_NO_ROW;
  u64 row = (y - start) / rh + wd_get(widget, WD_AUX_B);
  return row < wlib_list_row_count(widget) ? row : WLIB_NO_ROW;
}

// Scrolls by the least that shows the row: to the top when it lies above, to the bottom when
// below. With 5 visible rows from 0, row 7 sets the first to 3. The caller must damage the widget
// itself.
void wlib_row_scroll_into_view(u64 widget, u64 row) {
  u64 visible = wlib_list_visible_rows(widget);
  if (visible == 0) return;
  u64 first = wd_get(widget, WD_AUX_B);
  if (row < first) wd_set(widget, WD_AUX_B, row);
  else if (row >= first + visible) wd_set(widget, WD_AUX_B, row + 1 - visible);
}

// Centres one line in the height, then goes down by the ascent: top 10, height 30, line height 20
// and ascent 15 give 10 + 5 + 15 = 30. In a box lower than the line the text starts at the top.
u64 wlib_text_baseline(u64 top, u64 height) {
  u64 px = wlib_font_px();
  return top + sat_sub(height, wlib_line_height(px)) / 2 + wlib_font_ascent(0, px);
}

u64 wlib_text_inset_x(u64 widget) { return wd_get(widget, WD_X) + 2 * display_scale() + 3; }

// Centring needs both a row height and a size below the space; otherwise a fixed 3 is used. A size
// of 20 in 40, with rows of 24, gives 10.
u64 wlib_center_offset(u64 space, u64 size) {
  return wlib_row_height() < space && size < space ? (space - size) / 2 : 3;
}

// A length of 0 is taken as 1, so a loop stepping through text keeps moving.
u64 wlib_utf8_step(const char* text, u64 offset) {
  u64 n = utf8_char_len(text, offset + 4, offset);
  return n ? n : 1;
}


// ---------------------------------------------------------------------------
// Press

void wlib_pointer_press(u64 window, u64 x, u64 y, u64 flags) {
  // Menu lines are painted text and not widgets, so a menu window is handled by height alone,
  // before any hit test.
  if (wlib_win_get(window, WF_TYPE) == WIN_MENU) {
    menu_press(window, y);
    return;
  }
  u64 hit = wlib_hit_test(window, x, y);
  if (hit >= WLIB_WIDGETS) return;
  // Focus moves before the kind's own action, so a result reported below finds it already in
  // place.
  if (wd_get(hit, WD_FLAGS) & WDF_FOCUSABLE) wlib_focus_set(hit);
  u64 win = result_window(hit);
  switch (wd_get(hit, WD_KIND)) {
    case WK_BUTTON:
      // Nothing is reported yet; wlib_pointer_release does that if the pointer is still on the
      // button.
      wd_set(hit, WD_FLAGS, wd_get(hit, WD_FLAGS) | WDF_PRESSED);
      wlib_anim_start(ANIM_PRESS, window, hit, MOTION_CLASS, 1);
      g_ptr.pressed = hit + 1;
      wlib_widget_damage(hit);
      return;
    case WK_CHECKBOX: wlib_checkbox_flip(hit); return;
    case WK_FIELD:
      // The eye leaves the caret and pressed alone, so no text drag starts from it.
      if (wlib_field_in_eye(hit, x)) {
        wlib_field_reveal_set(hit, !wlib_field_revealed(hit));
        wlib_caret_restart();
        return;
      }
      wlib_caret_restart();
      {
        u64 caret = wlib_field_offset_at(hit, x);
        // Both ends get the same offset, which drops an earlier selection; a drag then moves
        // WD_AUX_B away from WD_AUX_C.
        wd_set(hit, WD_AUX_B, caret);
        wd_set(hit, WD_AUX_C, caret);
      }
      g_ptr.pressed = hit + 1;
      wlib_widget_damage(hit);
      return;
    case WK_LIST:
    case WK_TABLE: press_list(hit, x, y, flags); return;
    case WK_TABS: {
      u64 tab = wlib_tab_at(hit, x, y);
      // A press on the shown tab, or on none, changes and reports nothing.
      if (tab == WLIB_NO_WIDGET || tab == wd_get(hit, WD_VALUE)) return;
      wd_set(hit, WD_VALUE, tab);
      wlib_widget_damage(hit);
      wlib_result_set(hit, WR_TAB, tab, win);
      return;
    }
    case WK_MENUBAR: press_menubar(hit, x); return;
    // The list is not opened here: the press is just reported, and wlib_dropdown_open makes the
    // menu.
    case WK_DROPDOWN: wlib_result_set(hit, WR_CHOICE, WLIB_CHOICE_VALUE, win); return;
    case WK_TILE:
      wlib_widget_damage(hit);
      wlib_result_set(hit, WR_TILE, 0, win);
      return;
    case WK_CANVAS:
      wlib_canvas_queue_push(hit, CANVAS_PRESS, rel(hit, x, y), flags);
      g_ptr.pressed = hit + 1;
      return;
    case WK_PICTURE:
      g_ptr.pressed = hit + 1;
      // The first drag step is measured from here; an old sample would make the picture jump.
      g_ptr.pic_x = x;
      g_ptr.pic_y = y;
      if (wd_get(hit, WD_PICK_MODE) == 1) {
        picture_point(hit, x, y, &g_ptr.pick[0], &g_ptr.pick[1]);
        // The rectangle starts as a single point, so a press without a drag still leaves a valid
        // pick.
        g_ptr.pick[2] = g_ptr.pick[0];
        g_ptr.pick[3] = g_ptr.pick[1];
        g_ptr.picking = true;
        wlib_widget_damage(hit);
      }
      return;
    case WK_SLIDER:
      wd_set(hit, WD_FLAGS, wd_get(hit, WD_FLAGS) | WDF_PRESSED);
      g_ptr.pressed = hit + 1;
      wlib_slider_set_from_x(hit, x);
      wlib_result_set(hit, WR_SLIDER, wd_get(hit, WD_VALUE), win);
      return;
    case WK_EDITOR:
      if (wd_get(hit, WD_VALUE) > 1) return;
      wlib_editor_press(hit, x, y, (flags & PTR_RANGE) != 0);
      g_ptr.pressed = hit + 1;
      wlib_widget_damage(hit);
      return;
    default: return;
  }
}

// ---------------------------------------------------------------------------
// Release

void wlib_pointer_release(u64 window, u64 x, u64 y) {
  // Label, drop mark and drag state are cleared before any return below, so they go even when no
  // widget holds the press.
  g_ptr.row_drag_started = false;
  wlib_drag_label_close();
  if (wlib_drop_target()) {
    wlib_widget_damage(wlib_drop_target() - 1);
    wlib_drop_target_set(0);
  }
  if (g_ptr.drag_mode) {
    u64 target = wlib_hit_test(window, x, y);
    // A drop goes to the widget under the pointer, not to the pressed one. Its position is stored
    // before the result, so whoever takes the result can read it; targets without rows report
    // WLIB_NO_ROW.
    if (target < WLIB_WIDGETS && clip_drag_active()) {
      g_ptr.pressed = 0;
      g_ptr.drop_x = x;
      g_ptr.drop_y = y;
      u64 row = is_list(wd_get(target, WD_KIND)) ? wlib_row_at_y(target, y) : WLIB_NO_ROW;
      wlib_result_set(target, WR_DROP, row, result_window(target));
      return;
    }
  }
  if (g_ptr.pressed == 0) return;
  u64 widget = g_ptr.pressed - 1;
  // Cleared ahead of the switch so that each way out leaves no press behind.
  g_ptr.pressed = 0;
  u64 win = result_window(widget);
  switch (wd_get(widget, WD_KIND)) {
    case WK_CANVAS: wlib_canvas_queue_push(widget, CANVAS_RELEASE, rel(widget, x, y), 0); return;
    case WK_SLIDER:
      wd_set(widget, WD_FLAGS, wd_get(widget, WD_FLAGS) & ~(u64)WDF_PRESSED);
      wlib_widget_damage(widget);
      wlib_result_set(widget, WR_SLIDER, wd_get(widget, WD_VALUE), win);
      return;
    case WK_PICTURE: wlib_result_set(widget, WR_PICTURE, 0, win); return;
    case WK_BUTTON:
      wd_set(widget, WD_FLAGS, wd_get(widget, WD_FLAGS) & ~(u64)WDF_PRESSED);
      wlib_widget_damage(widget);
      // Letting go outside the button cancels the press.
      if (contains(widget, window, x, y)) wlib_result_set(widget, WR_BUTTON, 0, win);
      return;
    default: return;
  }
}

// ---------------------------------------------------------------------------
// Move, drag and hover

void wlib_pointer_move(u64 window, u64 x, u64 y, u64 flags) {
  if (wlib_win_get(window, WF_TYPE) == WIN_MENU) {
    menu_move(window, y);
    return;
  }
  wlib_drag_label_move(wlib_win_get(window, WF_X) + x, wlib_win_get(window, WF_Y) + y);
  u64 hit = wlib_hit_test(window, x, y);
  if (g_ptr.drag_mode) {
    u64 kind = wd_get(hit, WD_KIND);
    // Lists, tables and tiles alone are marked as targets. The word is the index plus one, and the
    // old and new targets are repainted only when it changes.
    u64 target = hit < WLIB_WIDGETS && (is_list(kind) || kind == WK_TILE) ? hit + 1 : 0;
    u64 old = wlib_drop_target();
    if (target != old) {
      if (old) wlib_widget_damage(old - 1);
      if (target) wlib_widget_damage(target - 1);
      wlib_drop_target_set(target);
    }
  }
  // The canvas under the pointer gets the move even if another widget holds the press.
  if (hit < WLIB_WIDGETS && wd_get(hit, WD_KIND) == WK_CANVAS)
    wlib_canvas_queue_push(hit, CANVAS_MOVE, rel(hit, x, y), flags);
  set_pointer_shape(hit, x);
  // While a drag takes the moves, hover flags stay as they were. Without the primary bit the move
  // counts as plain hovering, even with a press still noted.
  if (g_ptr.pressed && (flags & PTR_PRIMARY) && drag_step(window, x, y)) return;
  hover(window, hit);
}

// ---------------------------------------------------------------------------
// Wheel

void wlib_wheel_a(u64 window, u64 x, u64 y, u64 flags) { wheel(window, x, y, flags, CANVAS_WHEEL_A); }
void wlib_wheel_b(u64 window, u64 x, u64 y, u64 flags) { wheel(window, x, y, flags, CANVAS_WHEEL_B); }
