// Neutral answers for the element kinds of ui_parts.h. They are weak: the
// kind's own file, when linked in, defines the real operation and takes their
// place, so the core runs the same whether a kind is present or not.
#include "lib/qexapp/ui_parts.h"

#define UI_FALLBACK [[gnu::weak]]

UI_FALLBACK i64 text_field_index_of_node(i64) { return UI_NONE; }
UI_FALLBACK void text_edit_key(u8*, u64, u64*, i64, bool) {}
UI_FALLBACK void text_entry_copy(i64, bool) {}
UI_FALLBACK void text_entry_paste(i64) {}
UI_FALLBACK void text_entry_click(i64, i64) {}

UI_FALLBACK i64 control_value_changed() { return 0; }
UI_FALLBACK void slider_labels_paint() {}

UI_FALLBACK void scroll_area_reveal(i64) {}
UI_FALLBACK void scroll_areas_detach() {}

UI_FALLBACK i64 table_index_of_node(i64) { return UI_NONE; }
UI_FALLBACK u64 table_visible_rows(u64) { return 0; }
UI_FALLBACK i64 table_press(u64, i64, i64, i64) { return 0; }
UI_FALLBACK i64 table_key(u64, i64) { return 0; }
UI_FALLBACK i64 table_pointer_move(i64, i64, i64) { return 0; }
UI_FALLBACK void table_hover_update(i64, i64) {}
UI_FALLBACK void table_drop_target_update(i64, i64) {}
UI_FALLBACK void table_column_drag_end() {}
UI_FALLBACK i64 table_row_at_point(i64, i64, i64) { return UI_NONE; }
UI_FALLBACK void ui_pointer_shape_update(i64, i64) {}

UI_FALLBACK u32 ui_role_colour(i64) { return 0xFF000000u; }

UI_FALLBACK u64 a11y_snapshot(void*, A11yNode*, u64, u64) { return 0; }
UI_FALLBACK void a11y_activate(void*, u64) {}
