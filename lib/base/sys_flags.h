// The system's flags and the display scale, asked of the kernel.
#pragma once
#include "lib/base/sys_abi.h"  // the flag selectors
#include "lib/base/types.h"

constexpr u64 DISPLAY_SCALE_MAX = 4;

// Call 1914 with the selector; the raw answer.
i64 sys_flag_query(u64 selector);
// Asked anew on every call: true exactly when flag 7 answers 1.
bool sys_high_contrast();
// The integer display scale 1..4: call 1805 selector 6 on the first call,
// kept for the life of the process. A failure, 0 or a value above 4 gives 1.
u64 display_scale();
// Tests: ask the display again on the next call.
void display_scale_reset_for_tests();
