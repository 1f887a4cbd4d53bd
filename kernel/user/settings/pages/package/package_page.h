// The package pages: pages that installed apps add with a settings manifest,
// 19 and up in the page index, at most eight, each laid out from its
// manifest page with a field id of 620 + the record's index.
#pragma once
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/pages/package/package_data.h"
#include "lib/base/types.h"

// A package page is as long as its app's manifest makes it (up to 80
// records): its cards scroll at every window height, as a page taller than
// the window does.
constexpr u64 PACKAGE_SCROLL_BELOW = ~0ull;

// The status line of package page j (empty for a page beyond the count).
const char* package_page_status(u64 j);
// Lays out package page j into its cards.
void package_page_build(i64 left, i64 right, u64 j);
// Applies the field of manifest record r from its control.
void package_field_apply(u64 record);

// The package row of the page table: the discovery at start-up (before every
// other page's start data), entry (with the page's index), the
// current package page's layout and its right card, its fields in the
// page-element trace and the state line's pkg bracket.
void package_page_enter_row(SettingsPage page);
void package_page_build_current(i64 left, i64 right);
bool package_page_two_columns();
void package_page_trace_fields();
void package_page_trace_state();

// Route of the dispatch: the field of manifest record r (ids 620 + r).
void package_field_apply_id(i32 id);
