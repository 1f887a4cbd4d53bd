// The per-window state swap and the hook slots. The state block serves the
// window it is hosted in; to serve several, the layer keeps a saved copy of
// the block's per-window part (from the UI scale to the dialog) for each
// window, together with the canvas host's words, and swaps copies in and
// out. The screen-reader export and its actions visit every window this way.
//
// Each window's copy is made on its first save (from the page allocator,
// never given back); a window never saved cannot be switched to. A window
// added with ui_state_window_add starts from the block's start values with a
// scene of its own and no canvas host: the caller opens its window
// (canvas_host_open) and sets its tree up (ui_tree_init) while it is current.
//
// Two hook slots run for one chosen window (none at start): the input hook
// sees every input record first and may consume it; the paint hook runs
// right after the scene is painted, before the overlays.
#pragma once
#include "lib/base/types.h"
#include "lib/qexapp/ui_state.h"

// ---- The swap ------------------------------------------------------------------------
// Saves the current window's state into its copy; false when no copy can be had.
bool ui_state_save();
// The window's copy over the block, and its canvas host back; the copy must exist.
void ui_state_restore(u64 window);
// False for an index not below the window count, or (after saving the
// current state) for a window never saved; true at once for the current one.
bool ui_state_switch_window(u64 window);
u64 ui_state_current_window();
u64 ui_state_window_count();
// The windows the swap accepts (1..UI_STATE_WINDOWS); indexes at or above refused.
void ui_state_window_count_set(u64 count);
bool ui_state_window_saved(u64 window);
// Saves the current window and makes a new one current, as described above;
// the new index, or -1 when UI_STATE_WINDOWS exist or the save fails.
i64 ui_state_window_add();

// ---- Hooks ----------------------------------------------------------------------------
// The window the hooks run for; -1 none.
void ui_hooks_window_set(i64 window);
void ui_input_hook_set(UiInputHookFn hook, u64 data);
void ui_paint_hook_set(UiPaintHookFn hook, u64 data);
// Called by the hook to keep the record from the rest of the input step.
void ui_input_hook_consume();
// The input step, for every record: true when the hook consumed it.
bool ui_input_hook_run(const InputRecord& record);
// The frame paint, right after the scene.
void ui_paint_hook_run();

// Tests: one window, no copies, no hooks.
void ui_state_swap_reset_for_tests();
