// The Settings application: start-up and main loop.
#pragma once
#include "lib/base/types.h"

// Runs the application with the argument block at the given address; the
// exit code: 1 when the window cannot be opened, 0 when it was closed.
i64 settings_main(u64 arg_block_address);
// Start-up up to the first painted frame; false (with the exit code) when
// the window cannot be opened.
bool settings_start(u64 arg_block_address, i64* exit_code);
// One-time set-up of the page state, after the window is open: what the
// first frame shows (the start page's data).
void settings_state_init();
// The rest of the page state, right after the first frame.
void settings_state_rest();
