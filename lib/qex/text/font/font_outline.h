// Glyph outlines into coverage: a glyph's TrueType outline (simple glyphs of
// quadratic contours, composite glyphs of transformed components) is added
// to a coverage Raster as lines and quadratic curves. Outlines are used as
// they are: TrueType instructions are skipped, never run.
//
// Points are decoded into a caller-supplied buffer of 32-bit words: 4 bytes
// per contour end point and 12 per point (x, y, flags); components of a
// composite reuse it one after another. Nothing is allocated.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/raster.h"
#include "lib/qex/text/font/font_face.h"

constexpr u64 FONT_COMPOSITE_DEPTH_MAX = 6;  // deepest component level drawn
// Component visits one top-level draw may make; guards hostile composites
// that fan out at every level.
constexpr u64 FONT_COMPONENTS_MAX = 256;
constexpr double FONT_SLANT = 0.21;  // m2 of slanted text

// Adds the glyph's outline to the raster. (x, y) is the pen in raster path
// coordinates (y the baseline), scale converts font units to pixels, and the
// affine map (m0, m1, m2, m3, tx, ty) works in font units before scaling:
//   raster x = x + (px * m0 + py * m2 + tx) * scale
//   raster y = y - (px * m1 + py * m3 + ty) * scale
// Callers pass depth 0. False when the buffer is too small for one of the
// glyph's simple glyphs or composites nest deeper than the limit; what was
// added before the failure stays. A glyph without data counts as drawn.
bool font_glyph_rasterize(const FontFace* face, u32 glyph, Raster* raster, u32* points, u64 capacity, u64 depth,
                          double x, double y, double scale, double m0, double m1, double m2, double m3, double tx,
                          double ty);
// The same with the identity matrix.
bool font_glyph_draw(const FontFace* face, u32 glyph, Raster* raster, u32* points, u64 capacity, u64 depth, double x,
                     double y, double scale);
