// Four simple painters: the menu bar (`leiste`, kind 8; up to 8 titles, one
// per line of its data, value = open item + 1), the dropdown (`auswahl`,
// kind 9; its choices one per line, value = the chosen line), the divider
// (kind 10) and the card (`karte`, kind 13, a raised panel with a shadow).
#pragma once
#include "lib/base/types.h"

constexpr u64 WLIB_MENUBAR_ITEMS = 8;
constexpr u64 WLIB_MENUBAR_LEFT = 4;       // the first item's x from the bar's left edge
constexpr u64 WLIB_MENUBAR_ITEM_PAD = 16;  // an item's width beyond its title

void wlib_menubar_paint(u64 widget);
void wlib_dropdown_paint(u64 widget);
void wlib_divider_paint(u64 widget);
void wlib_card_paint(u64 widget);

// The menu bar item under window x, 8 when none; its left x and width.
u64 wlib_menubar_item_at(u64 widget, u64 x);
u64 wlib_menubar_item_x(u64 widget, u64 item);
u64 wlib_menubar_item_width(u64 widget, u64 item);  // 0 for a missing title
