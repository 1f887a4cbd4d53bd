// The build callback: the navigation column (search field, category headings,
// one row per visible page), the page column (header and the current page's
// cards) and the status line, laid out for the canvas size.
#pragma once
#include "kernel/user/settings/pages.h"
#include "lib/base/types.h"

// Element ids of the shell's own elements.
constexpr u64 ID_SEARCH = 98;
constexpr u64 ID_BACK = 197;
constexpr u64 ID_PAGE_HEADER = 199;
constexpr u64 ID_WALLPAPER_TILE = 191;
constexpr u64 ID_WALLPAPER_PATH = 9;
constexpr u64 ID_ACCENT_FIRST = 183;
constexpr u64 ID_ACCENT_LAST = 190;
constexpr u64 ID_MODE_FIRST = 180;
constexpr u64 ID_MODE_LAST = 182;

// Nodes + 1 of the page cards of the last build (0 none).
extern u64 card_left_node;
extern u64 card_right_node;

void settings_build();
bool page_has_two_columns(SettingsPage page);
// A label and, unless the window is short, a note under it.
void label_with_note(i64 parent, const char* label, const char* note);
// Kind 1 (value >> 8) paints navigation row value & 255.
void nav_paint(u64 value, i64 x, i64 y, i64 w, i64 h, u32 state);
void page_header_paint(u64 data, i64 x, i64 y, i64 w, i64 h);
void header_panel_paint(i64 x, i64 y, i64 w, i64 h, i64 r);
// The current page's layout into its cards (the same card twice for pages
// with one card).
void page_layout_build(SettingsPage page, i64 left, i64 right);
