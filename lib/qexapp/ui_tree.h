// Start of the element layer, the element tree and its rebuild. The tree is
// immediate-mode: every rebuild empties the scene and calls the application's
// build callback, which adds every element again; text-entry texts, control
// values, table slots, focus and a held press are carried across by ElementId.
#pragma once
#include "lib/base/types.h"
#include "lib/qexapp/ui_state.h"

// Passed unchanged to wlib_init.
void ui_set_init_flags(bool a, bool b);
bool ui_init();
// Logical pixels before the display scale.
bool ui_start(u64 x, u64 y, u64 w, u64 h, const char* title, UiBuildFn build);
bool ui_tree_init(UiBuildFn build);
bool ui_window_open();
void ui_set_app_name(const char* text);

// The next frame paints what changed since the one on screen (frame_damage.h).
void ui_request_repaint();
// The next frame is painted whole, whatever changed.
void ui_request_repaint_whole();
// The tree is rebuilt at the end of the next input step, before it paints.
void ui_request_rebuild();
void ui_rebuild_if_requested();
void ui_rebuild();
void ui_repress_after_rebuild();

// The caret-old switch ("/etc/caretold" when the tree was set up).
bool ui_caret_old();
// The id pressed when the last rebuild began, 0 none.
i64 ui_pending_repress();
// Tests: the layer back to never started.
void ui_reset_for_tests();
