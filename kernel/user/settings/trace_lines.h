// The shell's buffered trace lines: composed in one shared line buffer and
// written whole, whether or not the UI trace is on.
#pragma once
#include "lib/base/types.h"

constexpr u64 LINE_BUF_SIZE = 160;
constexpr u64 TRACE_NOT_PLACED_ABOVE = 0x7FFFFFFFFF;  // 2^39 - 1: larger coordinates are "not placed"

extern char line_buf[LINE_BUF_SIZE];

// Appends while position + 2 is below the buffer size, never splitting a
// character; the new position.
u64 line_buf_append(u64 pos, const char* text);
u64 line_buf_append_decimal(u64 pos, u64 value);
// A key with its "=" and the number after it, as in " w=60".
u64 line_buf_append_pair(u64 pos, const char* key, u64 value);
// " x= y= w= h= ax= ay=" of a rectangle and its screen offset (cx, cy).
u64 line_buf_append_rect(u64 pos, u64 x, u64 y, u64 w, u64 h, u64 cx, u64 cy);
// Writes the first n bytes of the buffer and a line feed.
void line_buf_write(u64 n);

// "settings: rect name=..." with the screen offset (cx, cy) of the client
// area; false (and nothing written) for a coordinate that is not placed.
bool trace_rect_at(const char* name, u64 x, u64 y, u64 w, u64 h, u64 cx, u64 cy);
// How many bytes of a title of nv bytes and tw pixels fit beside the 16
// pixels of inset of a row w pixels wide.
u64 nav_title_fit(u64 nv, u64 tw, u64 w);
// The trace name of element id 1..199: "w" and two letters.
void trace_id_name(char out[4], u64 id);
