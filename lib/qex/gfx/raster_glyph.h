// Glyph coverage rasteriser: the light sibling of Raster for an outline of
// lines and quadratic curves that lies inside its own pixel box (a glyph
// rendered into the box of its bounds), finished straight into bytes.
//
// Cells hold the signed area their edges sweep in single precision, one row
// of `stride` cells per pixel row (the two cells right of the box catch what
// edges on the right side leave) and one spare row below the box. A line walks its rows with one slope and
// one reciprocal, without a division per row or a check per cell; a curve is
// cut by flatness with one square root. The finish takes each row's running
// sum four cells at a time, stores trunc(min(|sum|, 1) * 255 + 0.5) and zeroes
// the cells behind it, so the next use starts on a clean buffer.
//
// Coordinates are clamped into [0, width] x [0, height], which keeps every
// write inside the buffer whatever it is given; callers that want the shape
// unchanged check first that their points lie in the box (and may then take
// the entry points that skip the clamp).
//
// Use: glyph_raster_bind once; then per glyph glyph_raster_begin, lines and
// curves forming closed outlines, glyph_raster_finish_octets.
#pragma once
#include "lib/base/types.h"

// Largest distance, in pixels, between a quadratic curve and the segments it
// is cut into.
constexpr float GLYPH_RASTER_FLATNESS = 1.0f / 32;
// Most segments a curve is cut into.
constexpr u64 GLYPH_RASTER_MAX_SEGMENTS = 64;

struct GlyphRaster {
  float* cells;
  u64 capacity;  // floats in the buffer
  u64 width;
  u64 height;
  u64 stride;    // cells per row: width + 2 rounded up to a multiple of 4
  float right;   // width and height as floats, the clamp limits
  float bottom;
  u64 dirty;     // cells from the start that may be non-zero
};

// Bytes a w x h glyph raster needs.
u64 glyph_raster_buffer_size(u64 w, u64 h);
// Any memory of `capacity` bytes, aligned to 4; it is zeroed as needed.
void glyph_raster_bind(GlyphRaster* r, float* buffer, u64 capacity);
// False (and nothing may be drawn) when w x h does not fit the buffer or is empty.
bool glyph_raster_begin(GlyphRaster* r, u64 w, u64 h);
void glyph_raster_line(GlyphRaster* r, float x0, float y0, float x1, float y1);
void glyph_raster_quad(GlyphRaster* r, float x0, float y0, float cx, float cy, float x1, float y1);
// The same for points the caller has checked to lie in [0, width] x
// [0, height] (where the clamp changes nothing), without the clamp.
void glyph_raster_line_inside(GlyphRaster* r, float x0, float y0, float x1, float y1);
void glyph_raster_quad_inside(GlyphRaster* r, float x0, float y0, float cx, float cy, float x1, float y1);
// Segments glyph_raster_quad cuts a curve into, given |dx| + |dy| of
// p0 - 2c + p1 (the curve's second difference): n segments stay within
// |p0 - 2c + p1| / (4 n^2) of the curve.
u64 glyph_raster_segments(float second_difference);
// Writes width * height coverage bytes, row after row, and leaves the cells zero.
void glyph_raster_finish_octets(GlyphRaster* r, u8* out);
