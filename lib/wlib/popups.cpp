/*
 * Opens, paints and closes the small windows the library makes for itself: menus, dropdown lists
 * and the label that follows a dragged row. A menu keeps its texts, count, hot item and owner in
 * its window's fields, which the painter and the pointer input read back, and a choice is reported
 * to the owner. The single drag label lives in g_label instead: it is opened, moved with the
 * pointer and closed on release. Texts are held by pointer, not copied, so they must outlive the
 * window showing them.
 */
#include "lib/wlib/popups.h"

#include "lib/base/text.h"
#include "lib/base/utf8.h"
#include "lib/theme/roles.h"
#include "lib/theme/shape.h"
#include "lib/wlib/anim.h"
#include "lib/wlib/bridge.h"
#include "lib/wlib/event_loop.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/platform.h"
#include "lib/wlib/pointer.h"
#include "lib/wlib/repaint.h"
#include "lib/wlib/text.h"
#include "lib/wlib/widgets.h"
#include "lib/wlib/window.h"

namespace {

constexpr u64 FONT_UI = 0;
constexpr u64 PROP_POPUP_A = 2, PROP_POPUP_B = 0, PROP_POPUP_B_VALUE = 6;
// Margin above the first item and, through the window height in wlib_menu_open, below the last.
constexpr u64 MENU_TOP = 2;
constexpr u64 MENU_ITEM_GAP = 2;
constexpr u64 MENU_TEXT_X = 8;
constexpr u64 MENU_MIN_W = 48;
constexpr u64 LABEL_NO_TEXT_W = 96, LABEL_MIN_W = 48, LABEL_MAX_W = 320;
constexpr u64 LABEL_PAD = 20;  // the text's width plus this; the text starts at half of it
constexpr u64 LABEL_EXTRA_H = 8;

struct DragLabel {
  u64 window;  // slot + 1
  const char* text;
};

DragLabel g_label{};
// Shared by all calls of wlib_row_drag_text: the next call overwrites the text that an open label
// may still point to.
char g_row_text[WLIB_ROW_TEXT_BYTES];

u64 role(u64 r) { return theme_role_colour(r); }
u64 sat_sub(u64 a, u64 b) { return a > b ? a - b : 0; }
u64 max2(u64 a, u64 b) { return a > b ? a : b; }
u64 item_height() { return wlib_row_height() + MENU_ITEM_GAP; }

void popup_properties(u64 window) {
  u64 handle = wlib_window_handle(window);
  sys_window_set_property(handle, PROP_POPUP_A, 0);
  sys_window_set_property(handle, PROP_POPUP_B, PROP_POPUP_B_VALUE);
}

// Creates a window of the library's own without making it the window that
// widgets registered next belong to.
u64 own_window(u64 x, u64 y, u64 w, u64 h, u64 type) {
  // Restored even when creation fails. WIN_POPUP windows get their properties from
  // wlib_popup_window_create; for other types the caller must call popup_properties.
  u64 current = wlib_current_window();
  u64 slot = type == WIN_POPUP ? wlib_popup_window_create(x, y, w, h, nullptr)
                               : wlib_window_create(x, y, w, h, nullptr, type);
  wlib_current_window_set(current);
  return slot;
}

}  // namespace

void wlib_menu_popup_paint(u64 window) {
  u64 w = wlib_window_width(window), h = wlib_window_height(window);
  bool old = theme_aa_old();
  // Below 3 pixels the inner box of the other branch would be empty or its size would wrap.
  if (old || w < 3 || h < 3) {
    qexb_fill_rect(0, 0, w, h, role(ROLE_MENU_BG));
  } else {
    // A one-pixel accent outline following the window's fitted radius.
    u64 r = theme_radius_fit(w, h);
    qexb_fill_rect(0, 0, w, h, role(ROLE_ACCENT));
    qexb_fill_round_rect(1, 1, w - 2, h - 2, r > 1 ? r - 1 : 0, role(ROLE_MENU_BG));
  }
  const char* texts = (const char*)wlib_win_get(window, WF_MENU_TEXTS);
  u64 count = wlib_win_get(window, WF_MENU_COUNT);
  u64 hot = wlib_win_get(window, WF_MENU_HOT);
  u64 ih = item_height();
  u64 px = wlib_font_px();
  for (u64 i = 0; i < count; ++i) {
    const char* line = wlib_line_at(texts, i);
    // Stops early if the text now has fewer lines than were counted on opening.
    if (!line) break;
    u64 top = ih * i + MENU_TOP;
    u64 fg = role(ROLE_WINDOW_TEXT);
    // The hot word is the item plus one, so 0 marks none.
    if (hot == i + 1) {
      qexb_box(1, top, sat_sub(w, 2), ih, wlib_radius(RADIUS_TYPE_MENUE, RADIUS_INPUT, sat_sub(w, 2), ih),
               role(ROLE_SELECT_BG), 0, 0);
      fg = theme_selection_text_colour();
    }
    wlib_text_draw(FONT_UI, px, MENU_TEXT_X, (i64)wlib_text_baseline(top, ih), line, wlib_line_length(line), (u32)fg);
  }
  // Drawn last so that the items cannot cover the frame.
  if (old) qexb_frame_rect(0, 0, w, h, role(ROLE_ACCENT));
}

u64 wlib_popup_window_create(u64 x, u64 y, u64 w, u64 h, const char* title) {
  u64 slot = wlib_window_create(x, y, w, h, title, WIN_POPUP);
  if (slot >= WLIB_WINDOWS) return WLIB_NO_WINDOW;
  popup_properties(slot);
  wlib_damage_reset(slot);
  return slot;
}

void wlib_popup_window_destroy(u64 window) {
  if (window >= WLIB_WINDOWS) return;
  wlib_window_destroy(window);
  // The count shrinks just for the last slot; for one in the middle it stays, so the windows above
  // keep their slot numbers.
  if (window + 1 == wlib_window_count()) wlib_window_count_set(window);
}

// Sizes the window from its lines: a widest text of 60 gives 60 + 16 = 76 pixels, one of 20 is
// raised to 48, and 3 items at a row height of 20 need 3 * 22 + 4 = 70. Lines beyond
// WLIB_MENU_ITEMS_MAX are left out, and a text without lines opens nothing.
u64 wlib_menu_open(u64 owner, const char* texts, u64 x, u64 y, u64 hot) {
  u64 px = wlib_font_px();
  u64 count = 0, widest = 0;
  for (; count < WLIB_MENU_ITEMS_MAX; ++count) {
    const char* line = wlib_line_at(texts, count);
    if (!line) break;
    widest = max2(widest, wlib_text_width(FONT_UI, px, line, wlib_line_length(line)));
  }
  if (count == 0) return WLIB_NO_WINDOW;
  u64 slot = own_window(x, y, max2(widest + 2 * MENU_TEXT_X, MENU_MIN_W), count * item_height() + 2 * MENU_TOP,
                        WIN_MENU);
  if (slot >= WLIB_WINDOWS) return WLIB_NO_WINDOW;
  popup_properties(slot);
  wlib_win_set(slot, WF_MENU_TEXTS, (u64)texts);
  wlib_win_set(slot, WF_MENU_COUNT, count);
  // The caller passes the item plus one; a number past the last item becomes 0, no mark.
  wlib_win_set(slot, WF_MENU_HOT, hot <= count ? hot : 0);
  wlib_win_set(slot, WF_OWNER, owner);
  wlib_menu_attach(slot);
  return slot;
}

// Opens right below the widget with its current value marked hot. The widget is the owner, so the
// choice comes back under its index.
u64 wlib_dropdown_open(u64 widget) {
  if (!wlib_widget_exists(widget) || wd_get(widget, WD_KIND) != WK_DROPDOWN) return WLIB_NO_WINDOW;
  u64 window = wd_get(widget, WD_WINDOW);
  u64 x = wlib_window_inner_x(window) + wd_get(widget, WD_X);
  u64 y = wlib_window_inner_y(window) + wd_get(widget, WD_Y) + wd_get(widget, WD_H);
  return wlib_menu_open(widget, (const char*)wd_get(widget, WD_DATA), x, y, wd_get(widget, WD_VALUE) + 1);
}

// The pointer code turns a height into an item with this and the item height, so the painter's
// layout must stay the same as theirs.
u64 wlib_menu_item_top(u64 item) { return item_height() * item + MENU_TOP; }
u64 wlib_menu_item_height() { return item_height(); }

// Marks the item and reports it but leaves the menu open; closing is up to others.
void wlib_menu_choose(u64 window, u64 item) {
  if (window >= WLIB_WINDOWS || item >= wlib_win_get(window, WF_MENU_COUNT)) return;
  wlib_win_set(window, WF_MENU_HOT, item + 1);
  wlib_damage_reset(window);
  wlib_result_set(wlib_win_get(window, WF_OWNER), WR_MENU, item, window);
}

// A text 10 wide gives 30, raised to 48; one 310 wide gives 330, cut to 320.
u64 wlib_drag_label_width(const char* text) {
  if (!text) return LABEL_NO_TEXT_W;
  u64 w = wlib_text_width(FONT_UI, wlib_font_px(), text, str_len(text)) + LABEL_PAD;
  return w < LABEL_MIN_W ? LABEL_MIN_W : w > LABEL_MAX_W ? LABEL_MAX_W : w;
}

void wlib_drag_label_open(const char* text, u64 x, u64 y) {
  // One label at a time: a second open is ignored until the first is closed.
  if (g_label.window) return;
  u64 slot = own_window(x + WLIB_DRAG_LABEL_OFFSET, y + WLIB_DRAG_LABEL_OFFSET, wlib_drag_label_width(text),
                        wlib_row_height() + LABEL_EXTRA_H, WIN_POPUP);
  if (slot >= WLIB_WINDOWS) return;
  // Set before the repaint because the label's painter takes its text from here.
  g_label = DragLabel{slot + 1, text};
  wlib_damage_reset(slot);
  wlib_window_repaint(slot);
}

void wlib_drag_label_move(u64 x, u64 y) {
  if (!g_label.window) return;
  u64 slot = g_label.window - 1;
  x += WLIB_DRAG_LABEL_OFFSET;
  y += WLIB_DRAG_LABEL_OFFSET;
  sys_window_move(wlib_window_handle(slot), x, y);
  // The stored position must follow the server's, since other code works out screen places from
  // it.
  wlib_win_set(slot, WF_X, x);
  wlib_win_set(slot, WF_Y, y);
  wlib_damage_reset(slot);
  wlib_window_repaint(slot);
}

void wlib_drag_label_close() {
  if (!g_label.window) return;
  u64 slot = g_label.window - 1;
  // Forgotten before the window goes, so no call in between can use the dying slot.
  g_label = DragLabel{};
  wlib_popup_window_destroy(slot);
}

void wlib_drag_label_paint(u64 window) {
  u64 w = wlib_window_width(window), h = wlib_window_height(window);
  qexb_fill_rect(0, 0, w, h, role(ROLE_MENU_BG));
  // The round border is drawn only when the stroke reports that it drew nothing.
  if (!qexb_stroke_box(0, 0, w, h, 0, 1, role(ROLE_ACCENT))) qexb_round_border(0, 0, w, h, 0, 1, role(ROLE_ACCENT));
  const char* text = g_label.text;
  if (!text) return;
  wlib_text_draw_aligned(FONT_UI, wlib_font_px(), LABEL_PAD / 2, wlib_baseline_in_box(0, h), sat_sub(w, LABEL_PAD), text,
                         str_len(text), role(ROLE_WINDOW_TEXT), ALIGN_LEFT);
}

u64 wlib_drag_label_window() { return g_label.window; }

const char* wlib_row_drag_text(u64 widget, u64 row) {
  if (widget >= WLIB_WIDGETS || row >= WLIB_WIDGETS) return nullptr;
  const char* line = wlib_line_at((const char*)wd_get(widget, WD_DATA), wd_get(widget, WD_KIND) == WK_TABLE ? row + 1 : row);
  if (!line) return nullptr;
  u64 n = 0;
  while (line[n] && line[n] != '\n' && line[n] != '\t') ++n;
  // Cut on a character boundary, so the label never shows half a character.
  n = utf8_fit(line, n, WLIB_ROW_TEXT_BYTES - 1);
  for (u64 i = 0; i < n; ++i) g_row_text[i] = line[i];
  g_row_text[n] = 0;
  return g_row_text;
}

u64 wlib_context_press_x() { return wlib_drop_x(); }
u64 wlib_context_press_y() { return wlib_drop_y(); }

void wlib_popups_reset_for_tests() { g_label = DragLabel{}; }
