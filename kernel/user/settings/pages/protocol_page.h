// The protocol page: the settings service's audit log. Its data is
// audit_log.h's.
#pragma once
#include "kernel/user/settings/pages.h"
#include "lib/base/types.h"

// Rows of the page table: entry, layout.
void protocol_page_enter(SettingsPage page);
void protocol_page_build(i64 left, i64 right);
// Route of the dispatch: refresh.
void protocol_refresh(i32 id);
