// Element traces: lines in the window library's own trace format ("wlib: ")
// that an automated UI tester reads to find elements on screen: the corner
// radii by widget kind, the rectangles of push buttons, and every text with
// its position, baseline, colours and width. They print only in trace mode
// (caret blinking off), so a traced run has no blinking caret.
#pragma once
#include "lib/base/types.h"

constexpr u64 TRACE_LINE_BYTES = 344;  // 320 and room for a last number and the newline
constexpr u64 TRACE_TEXT_STOP = 300;  // text appends stop here
constexpr u64 TRACE_T_STOP = 316;     // the " t=" text is copied below this
// The window frame's border and title bar: the canvas origin on screen.
constexpr u64 TRACE_FRAME_X = 2;
constexpr u64 TRACE_FRAME_Y = 22;
constexpr i64 TRACE_DRAWN_ROW_INSET = 18;  // times the UI scale

bool ui_trace_mode();
// Appends to a line buffer of TRACE_LINE_BYTES: texts stop at byte 300,
// numbers only at the buffer's end; both write a NUL after them.
u64 trace_append_text(char* buffer, u64 position, const char* text);
u64 trace_append_number(char* buffer, u64 position, u64 n);
// Window-library kind of a toolkit widget type (0 for types without one).
u64 trace_kind_of_type(u64 widget_type);

void trace_radius_line(u64 role, u64 radius, const char* kind_name);
void trace_radius_roles();
void trace_button_elements();
void trace_text_elements();
