// The rights page: the settings service's rules and clients, revoke, grant
// and block. Its data and requests are rights_data.h's.
#pragma once
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/page_rows.h"
#include "lib/base/types.h"

// Rows of the page table: entry, layout, trace names.
void rights_page_enter(SettingsPage page);
void rights_page_build(i64 left, i64 right);
inline constexpr TraceName RIGHTS_TRACE_NAMES[] = {{"rtab", ID_RIGHTS_RULES},
                                                   {"rctab", ID_RIGHTS_ACTIVITY},
                                                   {"rrev", ID_RIGHTS_REVOKE},
                                                   {"rqul", ID_RIGHTS_GRANT},
                                                   {"rblk", ID_RIGHTS_BLOCK}};

// Route of the dispatch: revoke, grant, block; then the rights afresh.
void rights_button(i32 id);
