// The multi-line text area: one plain-text box per state block, with lines
// separated by line feeds, a caret, keyboard editing, caret placement by
// click and a view that scrolls line by line to follow the caret. Its text,
// caret and first visible line live in the state block (TextArea), not in
// the scene; the scene only holds the element that shows it, linked to the
// area by text_area_create on every build. It shares the caret-visible flag,
// the blink time and the select-all flag with the single-line text entries.
//
// Geometry in whole canvas pixels, s the UI scale: rows 22 x s high from the
// node's y + 6 x s, 12 x s of vertical margin in all, the text cut 6 pixels
// (not scaled) before the right edge, and only the first 318 bytes of a line
// drawn or reachable by a click.
#pragma once
#include "lib/base/types.h"
#include "lib/qexapp/ui_state.h"

struct PaintContext;
struct WidgetNode;

constexpr u64 TEXT_AREA_CAPACITY = UI_TEXT_AREA_BYTES - 1;  // text bytes; a NUL follows
constexpr u64 TEXT_AREA_LINE_BYTES = 318;  // bytes of a line that are drawn
constexpr i64 TEXT_AREA_ROW = 22;          // row height before the UI scale
constexpr i64 TEXT_AREA_TOP = 6;           // margin above the first row
constexpr i64 TEXT_AREA_MARGINS = 12;      // vertical margins in all
constexpr i64 TEXT_AREA_RIGHT_INSET = 6;   // pixels, not scaled

// ---- The element and its text ---------------------------------------------------
// A text field of width x height design units that shows the area; it takes
// the keyboard focus like any text field. The area's node becomes the new
// node (every rebuild unlinks it). id may be 0: the area never reports one.
i64 text_area_create(i64 parent, ElementId id, i64 width, i64 height);
// Replaces the text (at most 4095 bytes, cut back to a character start);
// caret and view go to the start.
void text_area_set_text(const char* text);
// The NUL-terminated text.
const char* text_area_text();

// ---- Lines ----------------------------------------------------------------------
i64 text_area_line_height();  // 22 x s
u64 text_area_line_count();   // 1 + line feeds
// Offset after the n-th line feed; the end of the text when there are fewer.
u64 text_area_line_start(u64 n);
// Bytes from the offset up to the next line feed or the end.
u64 text_area_line_length(u64 offset);
u64 text_area_caret_line();
// Rows that fit a node of height h: 1 below 12 x s + 22 x s.
u64 text_area_visible_lines(i64 h);

// ---- Caret, keys and clicks -------------------------------------------------------
// The first visible line moves so the caret's line shows in a node of height h.
void text_area_reveal_caret(i64 h);
// The caret onto line n at a byte column, limited to the line and moved back
// to the start of the character it falls into.
void text_area_caret_to_line(u64 n, u64 column);
// One key for the focused area; h is its node's arranged height. Enter, Up,
// Down, Home and End are the area's own; every other key goes through the
// entries' editing step.
void text_area_key(i64 key, i64 h);
// A primary press at a canvas point: the caret to the nearest character
// boundary of the row under it (the view stays).
void text_area_click(i64 x, i64 y);

// ---- Painting ---------------------------------------------------------------------
// The element's paint callback: box, visible rows and caret.
void text_area_paint(u64 value, PaintContext* pc, WidgetNode* w);
