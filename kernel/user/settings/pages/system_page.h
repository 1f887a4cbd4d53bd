// The system page: the settings service's keys in eight areas, a value to set
// the picked key to, confirm and undo. Its requests are bus_requests.h's.
#pragma once
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/page_rows.h"
#include "kernel/user/settings/pages/bus_requests.h"
#include "lib/base/types.h"

// Rows of the page table: entry (the list last read at once; the keys are
// asked for once that frame is drawn, in the tick), layout, the trace names
// and the list's row height line after them.
void system_page_enter(SettingsPage page);
void system_page_tick();
void system_page_build(i64 left, i64 right);
inline constexpr TraceName SYSTEM_TRACE_NAMES[] = {{"stab", ID_SYSTEM_LIST},
                                                   {"sent", ID_SYSTEM_VALUE},
                                                   {"sset", ID_SYSTEM_SET},
                                                   {"sconf", ID_SYSTEM_CONFIRM},
                                                   {"sundo", ID_SYSTEM_UNDO}};
void system_trace_row_height();

// The key of the row selected in the list; false when none is (or the row
// is past the listed keys).
bool system_page_picked_key(char key[BUS_KEY_SLOT]);
// The set button: the picked key to the typed value.
void bus_set_picked();
// Route of the dispatch: set, confirm, undo; then the list afresh with the
// same row selected.
void system_button(i32 id);
