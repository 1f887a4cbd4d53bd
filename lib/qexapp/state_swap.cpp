// The per-window state swap and the hook slots.
#include "lib/qexapp/state_swap.h"

#include "lib/base/mem.h"
#include "lib/qexapp/canvas_host.h"

namespace {

// Outside the state block: the copies, how many windows there are, and the
// window the hooks run for.
struct Swap {
  // Indexed by window number. A copy is allocated at the window's first save and reused by later
  // ones; null means the window was never saved.
  u8* copies[UI_STATE_WINDOWS];
  u64 windows;
  // A negative number stops both hooks from running.
  i64 hook_window;
};
Swap g_swap = {{}, 1, -1};

// A copy: the block's per-window part, then the canvas host's words.
u64 copy_bytes() { return ui_state_saved_bytes() + sizeof(CanvasHost); }

}  // namespace

// ---- The swap ------------------------------------------------------------------------

bool ui_state_save() {
  // Saves under the number of the current window, so current_window must still name the window
  // whose state is live.
  u64 w = ui_state()->current_window;
  if (w >= UI_STATE_WINDOWS) return false;
  if (!g_swap.copies[w]) {
    g_swap.copies[w] = (u8*)mem_alloc_pages(copy_bytes());
    if (!g_swap.copies[w]) return false;
  }
  u8* copy = g_swap.copies[w];
  CanvasHost host;
  canvas_host_save(&host);
  // The canvas host's words follow directly after the block's saved part; ui_state_restore() reads
  // them with the same offset, so both must change together.
  mem_copy(copy, ui_state(), ui_state_saved_bytes());
  mem_copy(copy + ui_state_saved_bytes(), &host, sizeof host);
  return true;
}

void ui_state_restore(u64 window) {
  // Returns without a sign when there is no copy, which is why ui_state_switch_window() checks for
  // one itself.
  if (window >= UI_STATE_WINDOWS || !g_swap.copies[window]) return;
  const u8* copy = g_swap.copies[window];
  mem_copy(ui_state(), copy, ui_state_saved_bytes());
  CanvasHost host;
  mem_copy(&host, copy + ui_state_saved_bytes(), sizeof host);
  canvas_host_restore(&host);
}

bool ui_state_switch_window(u64 window) {
  if (window >= g_swap.windows) return false;
  UiState* s = ui_state();
  if (window == s->current_window) return true;
  // The live state is saved before the other window's copy overwrites it. If the save fails or the
  // target has no copy, the current window stays live.
  if (!ui_state_save() || !g_swap.copies[window]) return false;
  ui_state_restore(window);
  // Set after the restore, which writes over the block and could bring back an older number.
  s->current_window = window;
  return true;
}

u64 ui_state_current_window() { return ui_state()->current_window; }
u64 ui_state_window_count() { return g_swap.windows; }

void ui_state_window_count_set(u64 count) {
  // Held between 1 and UI_STATE_WINDOWS, so 0 becomes 1.
  g_swap.windows = count < 1 ? 1 : count > UI_STATE_WINDOWS ? UI_STATE_WINDOWS : count;
}
bool ui_state_window_saved(u64 window) { return window < UI_STATE_WINDOWS && g_swap.copies[window] != nullptr; }

i64 ui_state_window_add() {
  // Saving first keeps the current window's state, because the reset below clears the live block.
  // The count grows only after the save has worked.
  if (g_swap.windows >= UI_STATE_WINDOWS || !ui_state_save()) return -1;
  u64 window = g_swap.windows++;
  ui_state_reset_window();
  // No window and no buffers yet; the double-buffering switch carries over.
  CanvasHost host;
  canvas_host_save(&host);
  u8 double_buffer = host.double_buffer;
  host = CanvasHost{};
  host.window = -1;
  host.canvas_widget = -1;
  host.changed_words = CANVAS_HOST_CHANGED_NONE;
  host.double_buffer = double_buffer;
  canvas_host_restore(&host);
  // The new window is now the live one. It has no copy until the next save, which a switch away
  // from it makes.
  ui_state()->current_window = window;
  return (i64)window;
}

// ---- Hooks ----------------------------------------------------------------------------

void ui_hooks_window_set(i64 window) { g_swap.hook_window = window; }

void ui_input_hook_set(UiInputHookFn hook, u64 data) {
  ui_state()->input_hook = hook;
  ui_state()->input_hook_data = data;
}

void ui_paint_hook_set(UiPaintHookFn hook, u64 data) {
  ui_state()->paint_hook = hook;
  ui_state()->paint_hook_data = data;
}

void ui_input_hook_consume() { ui_state()->input_hook_consumed = 1; }

bool ui_input_hook_run(const InputRecord& r) {
  UiState* s = ui_state();
  // The negative case is tested before the cast, which would turn -1 into a huge window number.
  if (!s->input_hook || g_swap.hook_window < 0 || (u64)g_swap.hook_window != s->current_window) return false;
  // Cleared before the call, so the result tells whether the hook consumed this record and not an
  // earlier one; the hook answers through ui_input_hook_consume().
  s->input_hook_consumed = 0;
  s->input_hook(s->input_hook_data, r.type, r.x, r.y, r.flags, r.key);
  return s->input_hook_consumed != 0;
}

void ui_paint_hook_run() {
  UiState* s = ui_state();
  // As with input, the hook runs just while its own window is the current one.
  if (!s->paint_hook || g_swap.hook_window < 0 || (u64)g_swap.hook_window != s->current_window) return;
  s->paint_hook(s->paint_hook_data);
}

void ui_state_swap_reset_for_tests() {
  for (u8*& copy : g_swap.copies) {
    // The size must match the one used for allocation; both come from copy_bytes().
    if (copy) mem_free_pages(copy, copy_bytes());
    // The loop variable is a reference, so this clears the table entry itself and the next save
    // allocates anew.
    copy = nullptr;
  }
  g_swap.windows = 1;
  g_swap.hook_window = -1;
  ui_state()->current_window = 0;
  ui_state()->input_hook = nullptr;
  ui_state()->paint_hook = nullptr;
}
