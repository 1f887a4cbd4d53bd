// What the core of the element layer (rebuild, frame paint, input step) calls
// of the element kinds that live in their own files: text entries, controls,
// scroll areas, tables, colour roles and the screen-reader export. Each kind
// defines these in its own file.
#pragma once
#include "lib/base/types.h"
#include "lib/qexapp/ui_state.h"
#include "lib/wlib/a11y_export.h"

// ---- Text entries -----------------------------------------------------------------
i64 text_field_index_of_node(i64 node);  // entry index, -1 none
u64 text_entry_capacity(i64 entry);      // bytes of text the entry takes
// One editing key on a text of a capacity; the caret is read and written.
void text_edit_key(u8* text, u64 capacity, u64* caret, i64 key, bool secret);
void text_entry_copy(i64 entry, bool cut);
void text_entry_paste(i64 entry);
void text_entry_click(i64 x, i64 y);  // caret by a primary press
void text_caret_restart();             // caret shown now, blink from now

// ---- Controls ---------------------------------------------------------------------
// The change poll: stores every value the toolkit changed, each control then
// waiting to be reported. The id the step reports anyway (an activated
// toggle; 0 none) counts as reported. With nothing else to report (reported
// 0) the result is the last waiting control's id, which counts as reported
// now; else 0. A control still waiting is reported by a later pass, so that
// every change is reported once.
i64 control_value_changed(i64 reported);
bool control_value_waiting();
// After a rebuild re-pressed a held widget: the widget shows its stored
// value again (a re-press is no move of a slider).
void control_value_reshow(i64 node);
void slider_labels_paint();
// Where slider value label i is drawn (canvas pixels); false when it is not.
bool slider_label_box(u64 index, i64* x, i64* y, i64* w, i64* h);

// ---- Scroll areas -----------------------------------------------------------------
void scroll_area_reveal(i64 node);
void scroll_areas_detach();  // both content nodes to none (every rebuild)
// True once after a paint in which an area's content size changed; the frame
// paint then lays the frame out again (and asks for one more frame when the
// second layout changed it once more).
bool scroll_areas_take_resized();

// ---- Tables -----------------------------------------------------------------------
i64 table_index_of_node(i64 node);  // slot, -1 none
u64 table_visible_rows(u64 slot);
i64 table_press(u64 slot, i64 x, i64 y, i64 flags);
i64 table_key(u64 slot, i64 key);
i64 table_pointer_move(i64 x, i64 y, i64 flags);
void table_hover_update(i64 x, i64 y);
void table_drop_target_update(i64 x, i64 y);
void table_column_drag_end();
i64 table_row_at_point(i64 id, i64 x, i64 y);
void ui_pointer_shape_update(i64 x, i64 y);

// ---- Colour roles -----------------------------------------------------------------
u32 ui_role_colour(i64 role);  // 0xAARRGGBB in the draw calls' byte order

// ---- Screen readers ---------------------------------------------------------------
// The window library's extension: appends the scene's nodes after its own,
// and carries out a reader's action on one of them.
u64 a11y_snapshot(void* user, A11yNode* first, u64 used, u64 room);
void a11y_activate(void* user, u64 id);
