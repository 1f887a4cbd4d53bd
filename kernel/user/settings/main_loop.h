// The main loop: watchers, shortcuts of the navigation, the input step and
// the dispatch of what it activated, once per pass until the window closes.
#pragma once
#include "lib/base/types.h"

constexpr u64 MAIN_LOOP_PASS_LIMIT = 1000000000000ull;  // 10^12 passes
constexpr u64 LAST_SEARCH_KEEP = 43;
constexpr u64 NET_SAMPLE_TICKS = 100;  // 1 s of 10 ms ticks
constexpr u64 NET_PING_TICKS = 500;    // 5 s
constexpr u64 DISPLAY_COUNTDOWN_LOOK_MS = 100;  // an idle loop's sleep while a display test runs

// Set when the layout, the page elements and the state should be traced at
// the next quiet pass.
extern u64 trace_pending;
// 1 after "keep" was pressed for the display mode under test.
extern u64 display_kept;

// Runs until the window is closed; the exit code (0).
i64 main_loop_run();
// One pass; false when the loop ends.
bool main_loop_pass();
