#include "lib/qex/gfx/corner.h"

namespace {
u64 g_corner_aa = 0;
}

u64 corner_coverage(u64 x, u64 y, u64 r) {
  if (r == 0) return 255;
  if ((x + 1) * (x + 1) + (y + 1) * (y + 1) <= r * r) return 255;
  if (x * x + y * y >= r * r) return 0;
  // The arc crosses the pixel, so x < r and y < r here.
  g_corner_aa++;
  return corner_supersample(r - x - 1, r - y - 1, r, r, r);
}

u64 corner_supersample(u64 px, u64 py, u64 cx, u64 cy, u64 r) {
  if (r == 0) return 255;
  // Units of 1/8 pixel; signed, since samples lie on either side of the centre.
  const i64 limit = 64 * (i64)r * (i64)r;
  u64 inside = 0;
  for (i64 j = 0; j < 4; j++) {
    i64 dy = 8 * (i64)py + 2 * j + 1 - 8 * (i64)cy;
    for (i64 i = 0; i < 4; i++) {
      i64 dx = 8 * (i64)px + 2 * i + 1 - 8 * (i64)cx;
      if (dx * dx + dy * dy <= limit) inside++;
    }
  }
  return (inside * 255) >> 4;
}

u64 corner_aa_count() { return g_corner_aa; }

void corner_aa_reset() { g_corner_aa = 0; }
