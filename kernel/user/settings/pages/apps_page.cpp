#include "kernel/user/settings/pages/apps_page.h"

// The apps table, its actions, its detail view and its trace lines come with
// the page's content; until then the list view shows and an app is never
// open.
void apps_page_enter(SettingsPage) {}
void apps_click(i32) {}
void apps_page_build(i64, i64) {}
bool apps_page_two_columns() { return false; }
void trace_apps_page() {}
