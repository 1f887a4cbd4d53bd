// Where the text operations hand a text to the bidirectional path (right-to-
// left or Arabic content, or a right-to-left base direction). That path is
// not part of the program yet: text_route_bidi_prepare answers 0 for every
// text, so measuring, breaking and drawing take the left-to-right path, and
// the other hand-over points are never reached. When the path arrives, these
// bodies forward to it; their callers stay as they are.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/text/text_style.h"

// Code points prepared in the context's text arena, or 0 for the plain path.
u64 text_route_bidi_prepare(DrawContext* ctx, const TextStyle* style, const char* text, u64 length);
// Byte offset of prepared code point i (the text length for i = n).
u64 text_route_bidi_byte_offset(const DrawContext* ctx, u64 i);
double text_route_bidi_width(DrawContext* ctx, const TextStyle* style, u64 start, u64 end);
// Index of the code point under x.
u64 text_route_bidi_fit(DrawContext* ctx, const TextStyle* style, u64 start, u64 end, double x);
// Line end as a code-point index; writes the next line's start.
u64 text_route_bidi_break_line(DrawContext* ctx, const TextStyle* style, u64 start, u64 end, u64* next,
                               double width);
u64 text_route_bidi_lines(DrawContext* ctx, const TextStyle* style, Colour colour, u64 n, u64 align,
                          u64 max_lines, double x, double y, double width, double line_step, bool draw);
double text_route_bidi_draw_line(DrawContext* ctx, const TextStyle* style, Colour colour, u64 start, u64 end,
                                 u64 align, double x, double y, double width);
double text_route_bidi_draw_ellipsis(DrawContext* ctx, const TextStyle* style, Colour colour, u64 start, u64 end,
                                     u64 align, double x, double y, double width);
// The laid-out visual line: its number of drawn glyphs, and entry k's glyph
// id with its x position from the line's left edge.
u64 text_route_bidi_visual_count(const DrawContext* ctx);
u32 text_route_bidi_visual_glyph(const DrawContext* ctx, u64 k, double* x_position);
// Adds the laid-out visual line's glyphs to the context's raster.
void text_route_bidi_glyphs(DrawContext* ctx, const TextStyle* style, double x, double y, double dx, double dy);
