// TEMPORARY: declarations of element-layer parts not merged yet.
#pragma once
#include "lib/qexapp/ui_state.h"
// The index passed here is also how the other scroll_area functions name the area.
i64 scroll_area_create(i64 parent, i64 index, i64 width, i64 height);
void scroll_area_reset(i64 index);
i64 scroll_area_offset(i64 index);
i64 scroll_area_content_height(i64 index);
i64 scroll_area_viewport_height(i64 index);
i64 note_create(i64 parent, const char* text);
i64 column_weighted_create(i64 parent, i64 weight);
// Columns count from 0 and the width is in logical pixels.
void table_set_column_width(i64 id, i64 column, i64 width);
void trace_button_elements();
void trace_radius_roles();
void trace_text_elements();
