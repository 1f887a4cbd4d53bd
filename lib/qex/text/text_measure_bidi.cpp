// The hand-over points to the bidirectional path, answering for the
// left-to-right path until that path is part of the program.
#include "lib/qex/text/text_measure_bidi.h"

// Gives each bidirectional hand-over point a fixed answer that involves no layout or drawing:
// prepare clears the context's code point count and returns 0, the plain-path signal, and the
// others return neutral values.
u64 text_route_bidi_prepare(DrawContext* ctx, const TextStyle*, const char*, u64) {
  ctx->code_point_count = 0;
  return 0;
}

u64 text_route_bidi_byte_offset(const DrawContext*, u64) { return 0; }

double text_route_bidi_width(DrawContext*, const TextStyle*, u64, u64) { return 0; }

u64 text_route_bidi_fit(DrawContext*, const TextStyle*, u64, u64 end, double) { return end; }

// Treats the range as one line: with end 10, both the result and *next are 10, whatever the width.
u64 text_route_bidi_break_line(DrawContext*, const TextStyle*, u64, u64 end, u64* next, double) {
  *next = end;
  return end;
}

u64 text_route_bidi_lines(DrawContext*, const TextStyle*, Colour, u64, u64, u64, double, double, double, double,
                          bool) {
  return 0;
}

// Adds no advance: x 12.5 comes back as 12.5.
double text_route_bidi_draw_line(DrawContext*, const TextStyle*, Colour, u64, u64, u64, double x, double, double) {
  return x;
}

double text_route_bidi_draw_ellipsis(DrawContext*, const TextStyle*, Colour, u64, u64, u64, double x, double,
                                     double) {
  return x;
}

u64 text_route_bidi_visual_count(const DrawContext*) { return 0; }

// x_position must be valid, as it is written for whatever index is passed.
u32 text_route_bidi_visual_glyph(const DrawContext*, u64, double* x_position) {
  *x_position = 0;
  return 0;
}

void text_route_bidi_glyphs(DrawContext*, const TextStyle*, double, double, double, double) {}
