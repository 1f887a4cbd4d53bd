// The main loop: watchers, shortcuts of the navigation, the input step and
// the dispatch of what it activated, once per pass until the window closes.
#pragma once
#include "lib/base/types.h"

constexpr u64 MAIN_LOOP_PASS_LIMIT = 1000000000000ull;  // 10^12 passes
constexpr u64 LAST_SEARCH_KEEP = 43;

// Set when the layout, the page elements and the state should be traced at
// the next quiet pass.
extern u64 trace_pending;

// Runs until the window is closed; the exit code (0).
i64 main_loop_run();
// One pass; false when the loop ends.
bool main_loop_pass();
// Ids the loop handles before the dispatch (routes.h): the back button of
// the narrow page view and Enter in the search field; 0, the dispatch has
// nothing to do.
i64 nav_back_pressed(i64 raw);
i64 search_enter_pressed(i64 raw);
// The clock in ticks when the loop began (0 before it runs): the timers of
// the pages start there.
u64 main_loop_start_ticks();
