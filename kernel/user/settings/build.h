// The build callback: the navigation column (search field, category headings,
// one row per visible page), the page column (header and the current page's
// cards) and the status line, laid out for the canvas size.
#pragma once
#include "kernel/user/settings/pages.h"
#include "lib/base/types.h"

// Nodes + 1 of the page cards of the last build (0 none).
extern u64 card_left_node;
extern u64 card_right_node;
// The room inside each page card of the build that runs (logical pixels):
// what an element of a fixed width may take there. The right one is the left
// one's for a page of one card.
extern u64 card_left_room;
extern u64 card_right_room;

void settings_build();
// By the page's row: the page's own rule, else one card.
bool page_has_two_columns(SettingsPage page);
// A label and, unless the window is short, a note under it.
void label_with_note(i64 parent, const char* label, const char* note);
// A label that wraps over up to `lines` lines within its card and is as high
// as its lines, but never lower than a label: a text that fits stands as a
// label does, and a long text in a narrow column is neither cut nor drawn
// over what follows it.
constexpr u64 LABEL_WRAP_LINES = 4;
i64 label_wrapped_create(i64 parent, const char* text, u64 lines = LABEL_WRAP_LINES);
// A label of a fixed width (a slider's in its row) that takes a second line
// rather than cut its text.
i64 label_sized_create(i64 parent, const char* text, i64 w);
// A button (primary: the accent face) of a fixed size in a column: a column
// stretches its children across, so the button stands in a row of its own.
// The button's node, or -1.
i64 button_sized_create(i64 parent, const char* text, i32 id, i64 w, i64 h, bool primary);
// A button of width w in a row of its own, 28 high, or 46 with its caption
// on two lines when the column is too narrow for it (element_size_for_text).
i64 button_text_sized_create(i64 parent, const char* text, i32 id, u64 w);
// A text field of a fixed size in a row of its own (see button_sized_create).
i64 text_field_sized_create(i64 parent, i32 id, const char* buffer, i64 w, i64 h);
// The draw callback of the application-drawn buttons: the painter of kind
// value >> 8 (the drawn kinds of routes.h) with the index value & 255.
void nav_paint(u64 value, i64 x, i64 y, i64 w, i64 h, u32 state);
// A navigation row of page index.
void nav_row_paint(u64 index, i64 x, i64 y, i64 w, i64 h, u32 state);
void page_header_paint(u64 data, i64 x, i64 y, i64 w, i64 h);
void header_panel_paint(i64 x, i64 y, i64 w, i64 h, i64 r);
