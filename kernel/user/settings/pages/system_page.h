// The system page: the settings service's keys in eight areas, a value to set
// the picked key to, confirm and undo.
#pragma once
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/page_rows.h"
#include "lib/base/types.h"

constexpr u64 BUS_VALUE_CAP = 64;  // text field 32

extern char bus_value_text[BUS_VALUE_CAP];

// Rows of the page table: entry, layout, the trace names and the list's row
// height line after them.
void system_page_enter(SettingsPage page);
void system_page_build(i64 left, i64 right);
inline constexpr TraceName SYSTEM_TRACE_NAMES[] = {{"stab", ID_SYSTEM_LIST},
                                                   {"sent", ID_SYSTEM_VALUE},
                                                   {"sset", ID_SYSTEM_SET},
                                                   {"sconf", ID_SYSTEM_CONFIRM},
                                                   {"sundo", ID_SYSTEM_UNDO}};
void system_trace_row_height();

// The service's keys afresh (entry, and after each of the page's buttons).
void system_page_load();
// Route of the dispatch: set, confirm, undo.
void system_button(i32 id);
