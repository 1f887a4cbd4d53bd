// The apps page: the installed apps with their resource use, and each app's
// rights, stop and removal. Two views: the list, and the detail view of one
// app in two cards. The table and the tool runs are apps_data.h.
#pragma once
#include "kernel/user/settings/pages.h"
#include "lib/base/types.h"

// Rows of the page table: entry, layout, two cards while an app is open, the
// page's trace lines.
void apps_page_enter(SettingsPage page);
// Every pass while the page is current: the tool's list run once the page's
// frame is drawn, when the apps may have changed.
void apps_page_tick();
void apps_page_build(i64 left, i64 right);
bool apps_page_two_columns();
void trace_apps_page();

// Route of the dispatch, for ids 400..444 while the page is current.
void apps_click(i32 id);
// A rebuild of the element tree, with the page traces due at the end of the
// loop pass.
void page_relayout_request();
