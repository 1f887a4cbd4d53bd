// The display page's view and actions: the driver's state loaded into the
// page's fields, mode list and dropdowns, the keep-or-revert countdown while
// the page is shown, its buttons and its layout.
#pragma once
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/page_rows.h"
#include "kernel/user/settings/pages/display/display_data.h"
#include "lib/base/types.h"

constexpr u64 DISPLAY_COUNTDOWN_LOOK_MS = 100;  // an idle loop's sleep while a display test runs

// 1 after "keep" was pressed for the display mode under test.
extern u64 display_kept;

// Rows of the page table.
void display_load();
void display_page_build(i64 left, i64 right);
inline constexpr TraceName DISPLAY_TRACE_NAMES[] = {{"dbright", ID_DISPLAY_BRIGHTNESS}, {"dapply", ID_DISPLAY_APPLY}};

// The driver's display state into the display page's fields, mode list and
// dropdowns, when a display adapter answers.
void display_state_load();
// After a language switch: the saved-mode line composed again.
void display_retext();
// One look at the countdown (the page's tick): its line follows the seconds,
// and a test that ended without "keep" reports that the driver went back.
void display_countdown_poll();

// Routes of the dispatch: apply, set or check the custom mode, keep, revert.
void display_apply(i32 id);
void display_custom_mode(i32 id);
void display_keep(i32 id);
void display_revert(i32 id);
