/*
 * Integer helpers that default a colour's alpha and mix two colours channel by channel.
 */
#include "lib/qex/gfx/colour.h"

Colour colour_opaque(Colour c) { return c | 0xFF000000u; }

Colour colour_alpha_default(Colour c) { return (c >> 24) ? c : colour_opaque(c); }

Colour colour_mix(Colour a, Colour b, u64 t) {
  if (t > 1000) t = 1000;
  Colour out = 0;
  for (u32 shift = 0; shift <= 16; shift += 8) {
    u64 ca = (a >> shift) & 0xFF;
    u64 cb = (b >> shift) & 0xFF;
    // Subtracting the smaller channel keeps the unsigned difference from wrapping: 10 towards 5 at
    // t = 500 gives 10 - 3 = 7.
    u64 v = cb < ca ? ca - (t * (ca - cb) + 500) / 1000 : ca + (t * (cb - ca) + 500) / 1000;
    out |= (Colour)v << shift;
  }
  return out;
}
