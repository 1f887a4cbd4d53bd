// The popup menu, the layer's only floating list, and the tooltips.
//
// While the menu is open it takes every input record; choosing an item makes
// the input step return UI_STEP_POPUP_CHOICE, after which the application takes
// the choice. Tooltips appear after the pointer rests over an element that
// has a tooltip text for UI_TOOLTIP_DELAY_MS.
#pragma once
#include "lib/base/types.h"
#include "lib/qexapp/ui_state.h"

constexpr u64 UI_TOOLTIPS = 40;
constexpr u64 UI_TOOLTIP_DELAY_MS = 450;
constexpr i64 POPUP_ROW = 28;  // unscaled row height
constexpr i64 POPUP_INSET = 4;

// x, y, width in canvas pixels; items NUL-separated and alive while open.
void popup_menu_open(i64 x, i64 y, i64 width, const char* items, u64 count);
// Highlights an item of the open menu (a dropdown's current choice, so that
// Enter keeps it and the eye finds it); an item beyond the last is ignored.
void popup_menu_highlight(u64 item);
bool popup_menu_is_open();
u64 popup_menu_take_choice();  // item + 1, 0 none; cleared
i64 popup_menu_item_at(i64 px, i64 py);
i64 popup_menu_input(const InputRecord& record);
i64 popup_menu_height();
void popup_menu_paint();
// An item of the open menu: its text and its row in canvas pixels (as
// drawn and as a press finds it).
u64 popup_menu_count();
const char* popup_menu_item_text(u64 item);
void popup_menu_item_rect(u64 item, i64* x, i64* y, i64* w, i64* h);
bool popup_menu_item_highlighted(u64 item);
// Chooses an item as a press on it does: the menu closes and the choice is
// kept for the application.
void popup_menu_choose(u64 item);

struct TooltipTable {
  ElementId ids[UI_TOOLTIPS];
  const char* texts[UI_TOOLTIPS];
  u64 count;
  i64 hovered;  // 0 none
  u64 hover_ms;
  u8 shown;
  i64 x, y;
};

// Adds a tooltip for an id (the text must stay alive); false when full.
bool tooltip_set(ElementId id, const char* text);
const char* tooltip_text(i64 id);
void tooltip_hover(i64 x, i64 y);
void tooltip_hide();
void tooltip_timer();
void tooltip_paint();
bool tooltip_shown();
// Tests: no tooltips, nothing hovered.
void tooltip_reset_for_tests();
