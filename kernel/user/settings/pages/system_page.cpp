#include "kernel/user/settings/pages/system_page.h"

#include "lib/base/print.h"
#include "lib/qexapp/table.h"

char bus_value_text[BUS_VALUE_CAP];

void system_page_enter(SettingsPage) { system_page_load(); }

// Written whether or not the UI trace is on, in three pieces.
void system_trace_row_height() {
  print_str("settings: rowh=");
  print_int((i64)table_row_height(ID_SYSTEM_LIST));
  print_newline();
}

// The service's requests, the list, the buttons' actions and the page's
// elements come with its content.
void system_page_load() {}
void system_button(i32) {}
void system_page_build(i64, i64) {}
