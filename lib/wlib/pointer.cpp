// Pointer input. Index of this file:
//   hooks and state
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
#include "lib/wlib/field_eye.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/repaint.h"
#include "lib/wlib/slider.h"
#include "lib/base/sys_flags.h"
#include "lib/wlib/text.h"
#include "lib/wlib/widgets.h"
#include "lib/wlib/window.h"

// ---------------------------------------------------------------------------
// Hooks and state

namespace {

constexpr u64 MOTION_CLASS = 0;  // the pointer handlers' animation length class
constexpr u64 TABLE_HEADER_GAP = 5;
constexpr u64 LIST_TOP_GAP = 2;
constexpr u64 LIST_V_PAD = 4;
constexpr u64 MENU_TOP = 2;
constexpr u64 MENU_ITEM_GAP = 2;
constexpr u64 MENUBAR_LEFT = 4;
constexpr u64 HEADER_LEFT = 2;
constexpr const char* BULLET = "\xE2\x80\xA2";

struct PointerState {
  u64 pressed;  // widget + 1
  u64 last_row_widget;  // widget + 1
  u64 last_row_tick;
  u64 pic_x, pic_y;     // last press or drag sample on a picture
  u64 pick[4];          // start column, row; end column, row
  bool picking;
  bool drag_mode;
  bool row_drag_started;
  bool label_open;
  u64 drop_x, drop_y;
  WlibInputHooks hooks;
};

PointerState g_ptr{};

u64 sat_sub(u64 a, u64 b) { return a > b ? a - b : 0; }
u64 rel(u64 widget, u64 x, u64 y) {
  return (sat_sub(x, wd_get(widget, WD_X)) << 16) | sat_sub(y, wd_get(widget, WD_Y));
}
bool contains(u64 widget, u64 window, u64 x, u64 y) {
  u64 wx = wd_get(widget, WD_X), wy = wd_get(widget, WD_Y);
  return wd_get(widget, WD_WINDOW) == window && x >= wx && x < wx + wd_get(widget, WD_W) && y >= wy &&
         y < wy + wd_get(widget, WD_H);
}
bool is_list(u64 kind) { return kind == WK_LIST || kind == WK_TABLE; }
u64 menu_item_height() { return wlib_row_height() + MENU_ITEM_GAP; }
u64 result_window(u64 widget) { return wd_get(widget, WD_WINDOW); }

// The multi-selection bitmap of a list: words of 64 rows, sel_cap rows.
u64* sel_bits(u64 widget) { return (u64*)wd_get(widget, WD_SEL_BITS); }
void sel_clear(u64 widget) {
  u64* bits = sel_bits(widget);
  u64 cap = wd_get(widget, WD_SEL_CAP);
  for (u64 i = 0; i < (cap + 63) / 64; ++i) bits[i] = 0;
}
void sel_put(u64 widget, u64 row, bool on) {
  if (row >= wd_get(widget, WD_SEL_CAP)) return;
  u64* word = &sel_bits(widget)[row / 64];
  if (on) *word |= (u64)1 << (row % 64);
  else *word &= ~((u64)1 << (row % 64));
}
bool sel_get(u64 widget, u64 row) {
  return row < wd_get(widget, WD_SEL_CAP) && (sel_bits(widget)[row / 64] >> (row % 64)) & 1;
}
void sel_range(u64 widget, u64 a, u64 b) {
  sel_clear(widget);
  if (a > b) {
    u64 t = a;
    a = b;
    b = t;
  }
  for (u64 r = a; r <= b && r < wd_get(widget, WD_SEL_CAP); ++r) sel_put(widget, r, true);
}

// A field's text ends at its NUL, and never past its capacity.
u64 field_text_length(u64 widget, const char* text) {
  u64 cap = wd_get(widget, WD_AUX_D);
  if (cap == 0) return str_len(text);
  u64 n = 0;
  while (n + 1 < cap && text[n]) ++n;
  return n;
}

// The caret offset under a window x: before the first character whose right
// edge lies right of x, the text's end when there is none. A masked field
// measures its bullets.
u64 field_offset_at(u64 widget, u64 x) {
  const char* text = (const char*)wd_get(widget, WD_DATA);
  if (!text) return 0;
  u64 len = field_text_length(widget, text);
  bool masked = (wd_get(widget, WD_FLAGS) & WDF_MASKED) != 0;
  u64 font_px = wlib_font_px();
  u64 bullet = masked ? wlib_text_width(0, font_px, BULLET, 3) : 0;
  u64 left = wd_get(widget, WD_X) + wlib_text_inset();
  u64 chars = 0;
  for (u64 off = 0; off < len;) {
    u64 next = off + wlib_utf8_step(text, off);
    if (next > len) next = len;
    ++chars;
    u64 end = left + (masked ? chars * bullet : wlib_text_width(0, font_px, text, next));
    if (end > x) return off;
    off = next;
  }
  return len;
}

void press_list(u64 widget, u64 x, u64 y, u64 flags) {
  u64 kind = wd_get(widget, WD_KIND);
  u64 wx = wd_get(widget, WD_X), wy = wd_get(widget, WD_Y), w = wd_get(widget, WD_W), h = wd_get(widget, WD_H);
  u64 window = result_window(widget);
  if (x >= wx + sat_sub(w, WLIB_SCROLL_STRIP)) {
    u64 visible = wlib_list_visible_rows(widget);
    u64 count = wlib_list_row_count(widget);
    if (count <= visible || h == 0) return;
    u64 first = count * sat_sub(y, wy) / h;
    if (first > count - visible) first = count - visible;
    wd_set(widget, WD_AUX_B, first);
    wlib_widget_damage(widget);
    return;
  }
  if (kind == WK_TABLE && y < wy + wlib_row_height() + TABLE_HEADER_GAP) {
    const u64* widths = (const u64*)wd_get(widget, WD_AUX_D);
    u64 cols = wd_get(widget, WD_AUX_C);
    u64 left = wx + HEADER_LEFT;
    for (u64 c = 0; widths && c < cols; ++c) {
      if (x >= left && x < left + widths[c]) {
        wlib_result_set(widget, WR_HEADER, c, window);
        return;
      }
      left += widths[c];
    }
    return;
  }
  u64 row = wlib_row_at_y(widget, y);
  if (row == WLIB_NO_ROW) return;
  u64 now = wlib_ticks();
  bool twice = g_ptr.last_row_widget == widget + 1 && now - g_ptr.last_row_tick < WLIB_DOUBLE_PRESS_TICKS &&
               row == wd_get(widget, WD_VALUE);
  bool secondary = (flags & PTR_SECONDARY) != 0;
  if (sel_bits(widget) && !secondary) {
    if (flags & PTR_TOGGLE) {
      sel_put(widget, row, !sel_get(widget, row));
      wd_set(widget, WD_SEL_ANCHOR, row);
    } else if (flags & PTR_RANGE) {
      sel_range(widget, wd_get(widget, WD_SEL_ANCHOR), row);
    } else {
      sel_clear(widget);
      sel_put(widget, row, true);
      wd_set(widget, WD_SEL_ANCHOR, row);
    }
    g_ptr.pressed = widget + 1;
  }
  wd_set(widget, WD_VALUE, row);
  g_ptr.last_row_widget = widget + 1;
  g_ptr.last_row_tick = now;
  wlib_widget_damage(widget);
  if (twice || (wd_get(widget, WD_FLAGS) & WDF_SINGLE_PRESS)) {
    wlib_result_set(widget, WR_ROW, row, window);
    g_ptr.last_row_tick = 0;
    g_ptr.last_row_widget = 0;
  } else if (secondary) {
    wlib_result_set(widget, WR_ROW_SECONDARY, row, window);
  }
}

void press_menubar(u64 widget, u64 x) {
  const char* text = (const char*)wd_get(widget, WD_DATA);
  u64 left = wd_get(widget, WD_X) + MENUBAR_LEFT;
  u64 px = wlib_font_px();
  for (u64 i = 0; i < WLIB_MENUBAR_ITEMS; ++i) {
    const char* line = wlib_line_at(text, i);
    if (!line) return;
    u64 width = wlib_text_width(0, px, line, wlib_line_length(line)) + WLIB_MENUBAR_ITEM_PAD;
    if (x >= left && x < left + width) {
      wd_set(widget, WD_VALUE, i + 1);
      wlib_widget_damage(widget);
      wlib_result_set(widget, WR_MENU, WLIB_CHOICE_VALUE + i, result_window(widget));
      return;
    }
    left += width;
  }
}

void picture_point(u64 widget, u64 x, u64 y, u64* col, u64* row) {
  if (g_ptr.hooks.picture_point && g_ptr.hooks.picture_point(widget, x, y, col, row)) return;
  *col = sat_sub(x, wd_get(widget, WD_X));
  *row = sat_sub(y, wd_get(widget, WD_Y));
}

void menu_press(u64 window, u64 y) {
  if (wlib_hit_test_off() || y < MENU_TOP) return;
  u64 item = (y - MENU_TOP) / menu_item_height();
  if (item >= wlib_win_get(window, WF_MENU_COUNT)) return;
  wlib_win_set(window, WF_MENU_HOT, item + 1);
  wlib_damage_reset(window);
  wlib_result_set(wlib_win_get(window, WF_OWNER), WR_MENU, item, window);
}

void menu_move(u64 window, u64 y) {
  u64 count = wlib_win_get(window, WF_MENU_COUNT);
  u64 item = y < MENU_TOP ? count : (y - MENU_TOP) / menu_item_height();
  if (item >= count || wlib_win_get(window, WF_MENU_HOT) == item + 1) return;
  wlib_win_set(window, WF_MENU_HOT, item + 1);
  wlib_damage_reset(window);
}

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
  u64 widget = g_ptr.pressed - 1;
  u64 kind = wd_get(widget, WD_KIND);
  switch (kind) {
    case WK_EDITOR:
      if (wd_get(widget, WD_VALUE) > 1) return false;
      if (g_ptr.hooks.editor_drag) g_ptr.hooks.editor_drag(widget, x, y);
      wlib_widget_damage(widget);
      return true;
    case WK_SLIDER:
      wlib_slider_set_from_x(widget, x);
      wlib_result_set(widget, WR_SLIDER, wd_get(widget, WD_VALUE), result_window(widget));
      return true;
    case WK_PICTURE:
      if (wd_get(widget, WD_PICK_MODE) == 1) {
        picture_point(widget, x, y, &g_ptr.pick[2], &g_ptr.pick[3]);
        wlib_widget_damage(widget);
      } else {
        i64 dx = (i64)(x - g_ptr.pic_x), dy = (i64)(y - g_ptr.pic_y);
        if (g_ptr.hooks.picture_pan) {
          g_ptr.hooks.picture_pan(widget, dx, dy);
        } else {
          wd_set(widget, WD_PAN_X, wd_get(widget, WD_PAN_X) + (u64)dx);
          wd_set(widget, WD_PAN_Y, wd_get(widget, WD_PAN_Y) + (u64)dy);
          wlib_widget_damage(widget);
        }
        g_ptr.pic_x = x;
        g_ptr.pic_y = y;
      }
      return true;
    case WK_LIST:
    case WK_TABLE: {
      if (!sel_bits(widget)) return false;
      u64 row = wlib_row_at_y(widget, y);
      if (row == WLIB_NO_ROW || row == wd_get(widget, WD_VALUE)) return true;
      u64 anchor = wd_get(widget, WD_SEL_ANCHOR);
      if (g_ptr.drag_mode && !g_ptr.row_drag_started) {
        g_ptr.row_drag_started = true;
        const char* text = g_ptr.hooks.row_drag_text ? g_ptr.hooks.row_drag_text(widget, anchor) : nullptr;
        if (g_ptr.hooks.drag_label_open) {
          g_ptr.hooks.drag_label_open(text, wlib_win_get(window, WF_X) + x, wlib_win_get(window, WF_Y) + y);
          g_ptr.label_open = true;
        }
        wlib_result_set(widget, WR_DRAG_START, anchor, result_window(widget));
      } else {
        sel_range(widget, anchor, row);
        wd_set(widget, WD_VALUE, row);
        wlib_widget_damage(widget);
      }
      return true;
    }
    case WK_FIELD: {
      u64 caret = field_offset_at(widget, x);
      if (caret != wd_get(widget, WD_AUX_B)) {
        wd_set(widget, WD_AUX_B, caret);
        wlib_widget_damage(widget);
      }
      return true;
    }
    default: return false;
  }
}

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

void wheel(u64 window, u64 x, u64 y, u64 flags, u64 type) {
  u64 hit = wlib_hit_test(window, x, y);
  if (hit < WLIB_WIDGETS && wd_get(hit, WD_KIND) == WK_CANVAS) wlib_canvas_queue_push(hit, type, rel(hit, x, y), flags);
}

}  // namespace

void wlib_input_hooks_set(const WlibInputHooks* hooks) { g_ptr.hooks = hooks ? *hooks : WlibInputHooks{}; }
const WlibInputHooks* wlib_input_hooks() { return &g_ptr.hooks; }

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
void wlib_pick_rect(u64 out[4]) {
  for (u64 i = 0; i < 4; ++i) out[i] = g_ptr.pick[i];
}

void wlib_pointer_reset_for_tests() { g_ptr = PointerState{}; }

// ---------------------------------------------------------------------------
// Hit testing and row geometry

bool wlib_kind_is_passive(u64 kind) { return kind == WK_DIVIDER || kind == WK_CARD; }

bool wlib_kind_wants_hand(u64 widget) {
  u64 flags = wd_get(widget, WD_FLAGS);
  u64 kind = wd_get(widget, WD_KIND);
  if (flags & (WDF_HIDDEN | WDF_DISABLED)) return false;
  return kind == WK_TILE || (kind >= WK_LIST && kind <= WK_DROPDOWN);
}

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

u64 wlib_list_row_count(u64 widget) {
  u64 count = wd_get(widget, WD_AUX_A);
  return wd_get(widget, WD_KIND) == WK_TABLE ? sat_sub(count, 1) : count;
}

u64 wlib_list_visible_rows(u64 widget) {
  u64 rh = row_height_nonzero(widget);
  u64 room = sat_sub(wd_get(widget, WD_H), LIST_V_PAD);
  if (wd_get(widget, WD_KIND) == WK_TABLE) room = sat_sub(room, rh + LIST_V_PAD);
  return room / rh;
}

u64 wlib_row_at_y(u64 widget, u64 y) {
  u64 rh = row_height_nonzero(widget);
  u64 start = wd_get(widget, WD_Y) + LIST_TOP_GAP;
  if (wd_get(widget, WD_KIND) == WK_TABLE) start = wd_get(widget, WD_Y) + rh + TABLE_HEADER_GAP;
  if (y < start) return WLIB_NO_ROW;
  u64 row = (y - start) / rh + wd_get(widget, WD_AUX_B);
  return row < wlib_list_row_count(widget) ? row : WLIB_NO_ROW;
}

void wlib_row_scroll_into_view(u64 widget, u64 row) {
  u64 visible = wlib_list_visible_rows(widget);
  if (visible == 0) return;
  u64 first = wd_get(widget, WD_AUX_B);
  if (row < first) wd_set(widget, WD_AUX_B, row);
  else if (row >= first + visible) wd_set(widget, WD_AUX_B, row + 1 - visible);
}

u64 wlib_text_baseline(u64 top, u64 height) {
  u64 px = wlib_font_px();
  return top + sat_sub(height, wlib_line_height(px)) / 2 + wlib_font_ascent(0, px);
}

u64 wlib_text_inset_x(u64 widget) { return wd_get(widget, WD_X) + 2 * display_scale() + 3; }

u64 wlib_center_offset(u64 space, u64 size) {
  return wlib_row_height() < space && size < space ? (space - size) / 2 : 3;
}

u64 wlib_utf8_step(const char* text, u64 offset) {
  u64 n = utf8_char_len(text, offset + 4, offset);
  return n ? n : 1;
}

u64 wlib_field_offset_at(u64 widget, u64 x) { return field_offset_at(widget, x); }

// ---------------------------------------------------------------------------
// Press

void wlib_pointer_press(u64 window, u64 x, u64 y, u64 flags) {
  if (wlib_win_get(window, WF_TYPE) == WIN_MENU) {
    menu_press(window, y);
    return;
  }
  u64 hit = wlib_hit_test(window, x, y);
  if (hit >= WLIB_WIDGETS) return;
  if (wd_get(hit, WD_FLAGS) & WDF_FOCUSABLE) wlib_focus_set(hit);
  u64 win = result_window(hit);
  switch (wd_get(hit, WD_KIND)) {
    case WK_BUTTON:
      wd_set(hit, WD_FLAGS, wd_get(hit, WD_FLAGS) | WDF_PRESSED);
      wlib_anim_start(ANIM_PRESS, window, hit, MOTION_CLASS, 1);
      g_ptr.pressed = hit + 1;
      wlib_widget_damage(hit);
      return;
    case WK_CHECKBOX: wlib_checkbox_flip(hit); return;
    case WK_FIELD:
      if (wlib_field_in_eye(hit, x)) {
        wlib_field_reveal_set(hit, !wlib_field_revealed(hit));
        wlib_caret_restart();
        return;
      }
      wlib_caret_restart();
      {
        u64 caret = field_offset_at(hit, x);
        wd_set(hit, WD_AUX_B, caret);
        wd_set(hit, WD_AUX_C, caret);
      }
      g_ptr.pressed = hit + 1;
      wlib_widget_damage(hit);
      return;
    case WK_LIST:
    case WK_TABLE: press_list(hit, x, y, flags); return;
    case WK_TABS: {
      u64 tab = g_ptr.hooks.tab_at ? g_ptr.hooks.tab_at(hit, x, y) : WLIB_NO_WIDGET;
      if (tab == WLIB_NO_WIDGET || tab == wd_get(hit, WD_VALUE)) return;
      wd_set(hit, WD_VALUE, tab);
      wlib_widget_damage(hit);
      wlib_result_set(hit, WR_TAB, tab, win);
      return;
    }
    case WK_MENUBAR: press_menubar(hit, x); return;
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
      g_ptr.pic_x = x;
      g_ptr.pic_y = y;
      if (wd_get(hit, WD_PICK_MODE) == 1) {
        picture_point(hit, x, y, &g_ptr.pick[0], &g_ptr.pick[1]);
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
      if (g_ptr.hooks.editor_press) g_ptr.hooks.editor_press(hit, x, y, (flags & PTR_RANGE) != 0);
      g_ptr.pressed = hit + 1;
      wlib_widget_damage(hit);
      return;
    default: return;
  }
}

// ---------------------------------------------------------------------------
// Release

void wlib_pointer_release(u64 window, u64 x, u64 y) {
  g_ptr.row_drag_started = false;
  if (g_ptr.label_open) {
    g_ptr.label_open = false;
    if (g_ptr.hooks.drag_label_close) g_ptr.hooks.drag_label_close();
  }
  if (wlib_drop_target()) {
    wlib_widget_damage(wlib_drop_target() - 1);
    wlib_drop_target_set(0);
  }
  if (g_ptr.drag_mode) {
    u64 target = wlib_hit_test(window, x, y);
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
  if (g_ptr.label_open && g_ptr.hooks.drag_label_move)
    g_ptr.hooks.drag_label_move(wlib_win_get(window, WF_X) + x, wlib_win_get(window, WF_Y) + y);
  u64 hit = wlib_hit_test(window, x, y);
  if (g_ptr.drag_mode) {
    u64 kind = wd_get(hit, WD_KIND);
    u64 target = hit < WLIB_WIDGETS && (is_list(kind) || kind == WK_TILE) ? hit + 1 : 0;
    u64 old = wlib_drop_target();
    if (target != old) {
      if (old) wlib_widget_damage(old - 1);
      if (target) wlib_widget_damage(target - 1);
      wlib_drop_target_set(target);
    }
  }
  if (hit < WLIB_WIDGETS && wd_get(hit, WD_KIND) == WK_CANVAS)
    wlib_canvas_queue_push(hit, CANVAS_MOVE, rel(hit, x, y), flags);
  set_pointer_shape(hit, x);
  if (g_ptr.pressed && (flags & PTR_PRIMARY) && drag_step(window, x, y)) return;
  hover(window, hit);
}

// ---------------------------------------------------------------------------
// Wheel

void wlib_wheel_a(u64 window, u64 x, u64 y, u64 flags) { wheel(window, x, y, flags, CANVAS_WHEEL_A); }
void wlib_wheel_b(u64 window, u64 x, u64 y, u64 flags) { wheel(window, x, y, flags, CANVAS_WHEEL_B); }
