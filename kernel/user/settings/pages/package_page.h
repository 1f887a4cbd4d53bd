// The package pages: pages that installed apps add with a settings manifest,
// 19 and up in the page index, at most eight.
#pragma once
#include "kernel/user/settings/pages.h"
#include "lib/base/types.h"

// Package pages found by the manifest discovery (none until it runs).
extern u64 package_page_count;
PageCategory package_page_category(u64 j);
// The status line of package page j (empty until a page action sets it).
const char* package_page_status(u64 j);
// The package pages' titles into the page table's slots 19 and up.
void package_page_titles();

// The package row of the page table: the discovery at start-up (before every
// other page's start data), entry (with the page's index), the
// current package page's layout and its right card, its fields in the
// page-element trace and the state line's pkg bracket.
void package_pages_load();
void package_page_enter_row(SettingsPage page);
void package_page_build_current(i64 left, i64 right);
bool package_page_two_columns();
void package_page_trace_fields();
void package_page_trace_state();

// Route of the dispatch: the field of manifest record r (ids 620 + r).
void package_field_apply_id(i32 id);
