#include "kernel/user/settings/pages/package_page.h"

#include "kernel/user/settings/shell_traces.h"

u64 package_page_count = 0;

PageCategory package_page_category(u64) { return CAT_PACKAGES; }

const char* package_page_status(u64) { return ""; }

void package_page_trace_state() {
  trace_bracket(" pkg=[", package_page_status(page_table.current - PAGE_PACKAGE_FIRST));
}

// The discovery, the pages' values, their layout, their field traces and the
// field actions come with the package pages' content.
void package_pages_load() {}
void package_page_titles() {}
void package_page_enter_row(SettingsPage) {}
void package_page_build_current(i64, i64) {}
bool package_page_two_columns() { return false; }
void package_page_trace_fields() {}
void package_field_apply_id(i32) {}
