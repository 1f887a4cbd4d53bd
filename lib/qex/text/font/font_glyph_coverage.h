// A simple glyph's coverage bytes in one pass: its glyf points decoded once
// into a small fixed array, scaled and placed in the pixel box as they are
// read, checked against the box, then drawn through the glyph rasteriser and
// finished straight into bytes. Composite glyphs, glyphs larger than the
// arrays, data that runs short and points outside the box are left to the
// general outline path (font_glyph_draw into a Raster), which the caller
// then takes.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/raster_glyph.h"
#include "lib/qex/text/font/font_face.h"

constexpr u64 FONT_COVERAGE_POINTS_MAX = 512;
constexpr u64 FONT_COVERAGE_CONTOURS_MAX = 128;
// How far, in pixels, a point may lie outside the box and still count as
// inside (the rounding of the scale).
constexpr float FONT_COVERAGE_BOX_SLACK = 1.0f / 1024;

enum FontCoverage : u64 {
  FONT_COVERAGE_DONE = 0,      // w * h bytes written to out
  FONT_COVERAGE_GENERAL = 1,   // nothing written: take the general path
};

// The glyph at `scale` pixels per font unit in the w x h box whose top-left
// pixel corner is (left, top) in pixels, y up (as the glyph bitmap's header
// gives them).
FontCoverage font_glyph_coverage(const FontFace* face, u32 glyph, double scale, i64 left, i64 top, u64 w, u64 h,
                                 GlyphRaster* raster, u8* out);
// The same for the outline data of a glyph already located (the `len` bytes
// at `data` that font_glyph_location gives).
FontCoverage font_glyph_coverage_data(const u8* data, u64 len, double scale, i64 left, i64 top, u64 w, u64 h,
                                      GlyphRaster* raster, u8* out);
