// What the window library's painters share: sizes from the shape metrics,
// lines and tab-separated cells of item texts, aligned and cut text, the
// widget state for the toolkit's control painters, the keyboard focus with
// its ring, and the vertical scroll bar (also widget kind 11).
//
// Lengths are window pixels; differences that could go negative saturate at 0.
#pragma once
#include "lib/base/types.h"

constexpr u64 WLIB_ELLIPSIS_BYTES = 192;
constexpr u64 WLIB_ELLIPSIS_KEEP = 188;  // text bytes before the "..."
constexpr u64 WLIB_THUMB_MIN = 12;

// Sizes.
u64 wlib_row_height();
u64 wlib_control_height();
u64 wlib_pad_half();
u64 wlib_text_inset();
u64 wlib_scrollbar_width();
u64 wlib_thumb_width();
u64 wlib_checkbox_size();

// Lines and cells.
const char* wlib_line_at(const char* text, u64 n);
u64 wlib_line_length(const char* line);
const char* wlib_tab_field(const char* line, u64 len, u64 k);
u64 wlib_tab_field_length(const char* cell, u64 len);

// Text.
enum TextAlign : u64 { ALIGN_LEFT = 0, ALIGN_CENTRE = 1, ALIGN_RIGHT = 2 };
void wlib_text_draw_aligned(u64 font, u64 size, u64 x, u64 baseline, u64 width, const char* text, u64 len,
                            u64 colour, u64 align);
u64 wlib_text_last_x();
u64 wlib_text_fit(u64 font, u64 size, const char* text, u64 len, u64 width);
u64 wlib_text_ellipsis(u64 font, u64 size, const char* text, u64 len, u64 width);
const char* wlib_ellipsis_buffer();
u64 wlib_text_wrap_break(u64 font, u64 size, const char* text, u64 len, u64 width);
// Baselines: centred in a box of height h at top, and on a control.
u64 wlib_baseline_in_box(u64 top, u64 h);
u64 wlib_baseline_on_control(u64 y, u64 h);

// Widget state for the toolkit: 3 disabled, 2 pressed, 1 hovered, 0 none.
u64 wlib_widget_state(u64 widget);

// Focus.
u64 wlib_focus_get();  // 224 when none
void wlib_focus_set(u64 widget);
u64 wlib_last_event_code();
void wlib_focus_ring(u64 widget);
void wlib_focus_ring_rect(u64 widget, u64 x, u64 y, u64 w, u64 h);

void wlib_scrollbar_paint(u64 x, u64 y, u64 h, u64 first, u64 visible, u64 total);
