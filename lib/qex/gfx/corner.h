// Coverage of the pixels of a quarter-circle corner, for rounded boxes drawn
// straight into pixel memory without the rasteriser.
//
// Pixels wholly inside or outside the circle are answered exactly; pixels the
// arc crosses are supersampled 4 x 4 and counted in a process-wide counter
// (the appearance engine reads it for its shape trace and clears it on load).
#pragma once
#include "lib/base/types.h"

// Coverage 0..255 of the pixel (x, y) of a circle of radius r, x and y its
// distance from the centre in whole pixels (the pixel spans [x, x + 1] and
// [y, y + 1] outward). A box walked from its top-left corner with column j and
// row i passes x = r - j - 1, y = r - i - 1. r = 0 gives 255.
u64 corner_coverage(u64 x, u64 y, u64 r);

// Coverage 0..255 of the pixel whose top-left corner is (px, py) for a circle
// of radius r centred at (cx, cy), by 16 samples at 1/8, 3/8, 5/8 and 7/8 of
// the pixel; a sample on the circle counts as inside. 255 when r = 0.
u64 corner_supersample(u64 px, u64 py, u64 cx, u64 cy, u64 r);

// Pixels supersampled by corner_coverage since the last reset.
u64 corner_aa_count();
void corner_aa_reset();
