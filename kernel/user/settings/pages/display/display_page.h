// The display page's view and actions: the driver's state loaded into the
// page's fields, mode list and dropdowns, and the keep-or-revert countdown
// while the page is shown.
#pragma once
#include "kernel/user/settings/pages/display/display_data.h"
#include "lib/base/types.h"

constexpr u64 DISPLAY_COUNTDOWN_LOOK_MS = 100;  // an idle loop's sleep while a display test runs

// 1 after "keep" was pressed for the display mode under test.
extern u64 display_kept;

// The driver's display state into the display page's fields, mode list and
// dropdowns, when a display adapter answers.
void display_state_load();
// One look at the countdown: its line follows the seconds, and a test that
// ended without "keep" reports that the driver went back.
void display_countdown_poll();
