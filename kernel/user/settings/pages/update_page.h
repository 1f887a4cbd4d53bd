// The update page: the program's and the system's update state and the
// buttons that check, install, roll back and confirm. Its data is
// update_data.h's; the outcome of each button is the bus status line.
#pragma once
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/page_rows.h"
#include "lib/base/types.h"

// Rows of the page table: entry, layout, trace names.
void update_page_enter(SettingsPage page);
void update_page_build(i64 left, i64 right);
inline constexpr TraceName UPDATE_TRACE_NAMES[] = {
    {"ucheck", ID_UPDATE_CHECK},    {"uinst", ID_UPDATE_INSTALL},  {"uchan", ID_UPDATE_CHANNEL},
    {"uauto", ID_UPDATE_AUTO},      {"uback", ID_UPDATE_ROLLBACK}, {"uconf", ID_UPDATE_CONFIRM},
    {"schk", ID_UPDATE_SYSTEM_CHECK}, {"sinst", ID_UPDATE_SYSTEM_INSTALL}};

// Both states afresh and a rebuild to show them.
void update_pages_refresh();
// Route of the dispatch: every update button, then the states afresh.
void update_button(i32 id);
