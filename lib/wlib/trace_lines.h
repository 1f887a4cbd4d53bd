// Trace lines of the window library's painters and state changes, read by the
// automated UI tester while the library trace is on. Painter lines are built
// in one 320-byte buffer and written whole; the focus and eye lines go
// through the 180-character state trace line (window.h).
//
// Colours print as the decimal value of 0xRRGGBB; ax/ay are the client
// area's screen position (plus the widget-relative x or y where a line says).
#pragma once
#include "lib/base/types.h"

constexpr u64 WLIB_TRACE_BUF = 320;

// Appending stops where a newline would no longer fit; the new position.
u64 wlib_trace_buf_append(u64 pos, const char* text);
u64 wlib_trace_buf_decimal(u64 pos, u64 value);
u64 wlib_trace_buf_bytes(u64 pos, const char* bytes, u64 len);
// Ends the line with a newline and writes it in one piece.
void wlib_trace_buf_flush(u64 pos);
const char* wlib_trace_buf();

void wlib_trace_font(u64 px, u64 ascent, u64 line_height);
void wlib_trace_window(u64 handle, u64 x, u64 y, u64 w, u64 h, u64 cx, u64 cy);

void wlib_trace_text(u64 window, u64 kind, u64 baseline, u64 fg, u64 bg, const char* text, u64 len);
void wlib_trace_text_cut(u64 window, u64 kind, u64 baseline, u64 fg, u64 bg, const char* text, u64 len, u64 kept,
                         u64 full);
void wlib_trace_text_line(u64 window, u64 kind, u64 baseline, u64 fg, u64 bg, const char* text, u64 len, u64 kept,
                          u64 full, u64 size, bool second);
void wlib_trace_knopf(u64 window, u64 x, u64 y, u64 w, u64 h, u64 r);
void wlib_trace_tile_bar(u64 window, u64 x, u64 y, u64 w, u64 h, u64 tx, u64 ty, u64 tw, u64 th, u64 inset);
void wlib_trace_tab(u64 window, u64 i, u64 x, u64 y, u64 w, u64 h, const char* label, u64 kept, u64 full);
void wlib_trace_anim(u64 kind, u64 widget, u64 progress, u64 duration);
void wlib_trace_radius_line(u64 variant, u64 shown, const char* type_name);
void wlib_trace_focus(u64 widget, u64 kind);
void wlib_trace_eye(u64 widget, bool shown);
void wlib_trace_eyerect(u64 x, u64 y, u64 w, bool shown);
