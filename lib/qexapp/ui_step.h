// The input step: once per pass of the application's main loop. Follows a
// resize, paints the first frame, runs the tooltip timer, routes every pending
// window event, blinks the caret, polls changed controls, rebuilds when asked
// and paints when anything needs it.
//
// Result: the ElementId activated in this pass (its unsigned 32-bit value),
// 0, or a negative code (UI_STEP_POPUP_CHOICE, UI_STEP_DIALOG_CLOSED,
// UI_STEP_SECONDARY_PRESS, UI_STEP_DROP).
#pragma once
#include "lib/base/types.h"
#include "lib/qexapp/ui_state.h"

i64 ui_step();
// One record through the dispatch (the step's loop body); the carried result in, the new one out.
i64 ui_step_record(const InputRecord& record, i64 result);
// The wheel of a record: tables under the pointer first, else the router.
void ui_step_wheel(const InputRecord& record);
// The first table slot whose node contains the point, -1 none.
i64 table_at_point(i64 x, i64 y);
// Router navigation code of a key, 0 none.
i64 ui_nav_code(i64 key);
// Where the last secondary press and drop were.
i64 ui_secondary_x();
i64 ui_secondary_y();
