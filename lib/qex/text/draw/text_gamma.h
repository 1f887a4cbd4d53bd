// Text gamma: glyph coverage corrected by the luminance of the text colour.
//
// The ground is assumed to be the complement of the text's luminance; text
// and ground are blended in a linear-light space given by the gamma, with a
// contrast boost, and the result is turned back into the coverage that gives
// the same colour when blended in gamma-encoded space. The correction is
// tabled once for 16 luminance levels and 257 coverage steps. A gamma of 0 or
// less switches it off (the window library's bridge sets 0).
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/raster.h"

constexpr u64 GAMMA_ROWS = 16;     // luminance levels; row i is luminance i / 15
constexpr u64 GAMMA_COLUMNS = 257;  // column j is coverage j / 256
constexpr double GAMMA_DEFAULT = 1.8;
constexpr double GAMMA_CONTRAST_DEFAULT = 0.5;

struct GammaTable {
  double rows[GAMMA_ROWS][GAMMA_COLUMNS];
};

// Stores both parameters; the table is rebuilt on its next use.
void text_gamma_set(double gamma, double contrast);
// Level 0..16 of a colour 0xAARRGGBB (alpha not looked at): 0 when the
// correction is off, else its luminance quantised to 1..16.
u64 text_gamma_level(u32 colour);
// Corrects the partly covered cells of a finished raster in place; level 0
// does nothing.
void text_gamma_apply(Raster* raster, u64 level);

// The pieces, exposed for the tests.
void text_gamma_table_build();
const GammaTable* text_gamma_table();  // null until built (or when memory is short)
double text_gamma_curve(double luminance, double coverage);
// The tabled value, interpolated between columns; level 1..16.
double text_gamma_lookup(u64 level, double coverage);
// x^y by series (e^(y ln x)); 0 for x of 0 or less.
double text_gamma_pow(double x, double y);
