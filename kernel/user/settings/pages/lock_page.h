// The screen lock's controls at the end of the password page: the idle-time
// dropdown (77) and its apply button (78).
#pragma once
#include "kernel/user/settings/pages.h"
#include "lib/base/types.h"

// The two controls and the dropdown's label, into the page's card.
void lock_section_build(i64 card);
// Route of the dispatch: store the chosen idle time.
void lock_apply(i32 id);
// Entering the password page: the dropdown shows the idle time in force
// again, so a change the service took late (or never) shows as it stands.
void lock_section_enter(SettingsPage page);
