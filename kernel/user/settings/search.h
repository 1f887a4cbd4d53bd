// The navigation's search: which pages pass the search text, and the order in
// which Up, Down and Enter step through the visible pages.
#pragma once
#include "kernel/user/settings/pages.h"
#include "lib/base/types.h"

constexpr u64 SEARCH_TEXT_SLOT = 48;
constexpr u64 SEARCH_FIELD_CAP = 44;  // the search field's registry capacity, NUL included
constexpr u64 SEARCH_WORD_MAX = 47;
// A page number that is never visible: stepping from it gives the first or
// the last visible page.
constexpr SettingsPage PAGE_STEP_OUTSIDE = 99;

// The text the navigation filters by; the search field's buffer.
extern char search_text[SEARCH_TEXT_SLOT];
extern u64 page_visible[PAGE_SLOTS];
extern u64 visible_count;

// Only A..Z are folded; every other byte must be equal.
bool text_contains_nocase(const char* text, const char* word, u64 word_len);
bool page_matches_search(SettingsPage page);
void search_filter_update();
// Number of categories with at least one visible page.
u64 visible_category_count();
// The next (down) or previous visible page in navigation order, without wrap.
SettingsPage page_step(SettingsPage page, bool down);
