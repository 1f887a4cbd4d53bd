/*
 * Turns packed colours into contrast ratios and mixes them, with integers alone. A contrast runs
 * both colours through the luminance, which linearises each channel by a power of 2.4 built on the
 * fifth root. No state is kept between calls.
 */
#include "lib/theme/colour.h"

namespace {
constexpr u64 FIFTH_ROOT_STEPS = 60;
constexpr u64 SRGB_LINEAR_LAST = 10;  // channels up to 10 lie below the 0.04045 threshold
constexpr u64 FX_0_055 = 922746;      // 0.055, truncated
constexpr u64 FX_0_05 = 838860;       // 0.05, truncated
}  // namespace

u64 theme_fx_mul(u64 a, u64 b) { return (a * b) >> 24; }

u64 theme_fifth_root(u64 a) {
  if (a == 0) return 0;
  u64 r = THEME_FX_ONE;
  for (u64 i = 0; i < FIFTH_ROOT_STEPS; i++) {
    u64 r2 = theme_fx_mul(r, r);
    u64 q = theme_fx_mul(r2, r2);
    if (q == 0) break;
    // Newton's step for r^5 = a. The shift keeps the quotient in 8.24; the check above prevents
    // division by a fourth power truncated to 0.
    u64 next = ((a << 24) / q + 4 * r) / 5;
    if (next == r) break;
    r = next;
  }
  return r;
}

u64 theme_channel_linear(u64 c) {
  u64 b = c * THEME_FX_ONE / 255;
  if (c <= SRGB_LINEAR_LAST) return b * 10000 / 129200;
  u64 x = (b + FX_0_055) * 1000 / 1055;
  u64 x2 = theme_fx_mul(x, x);
  // x^2.4 is x^2 times the fifth root of x^2.
  return theme_fx_mul(x2, theme_fifth_root(x2));
}

u64 theme_luminance(u64 colour) {
  u64 r = theme_channel_linear((colour >> 16) & 0xFF);
  u64 g = theme_channel_linear((colour >> 8) & 0xFF);
  u64 b = theme_channel_linear(colour & 0xFF);
  return (2126 * r + 7152 * g + 722 * b) / 10000;
}

u64 theme_contrast(u64 a, u64 b) {
  u64 la = theme_luminance(a);
  u64 lb = theme_luminance(b);
  u64 hi = la > lb ? la : lb;
  u64 lo = la > lb ? lb : la;
  // Scaling by 100 before dividing keeps two decimals: white on black gives 17616073 * 100 /
  // 838860 = 2100.
  return (hi + FX_0_05) * 100 / (lo + FX_0_05);
}

u64 theme_mix(u64 a, u64 b, u64 p) {
  if (p > 100) p = 100;
  u64 out = 0;
  for (u64 shift = 0; shift <= 16; shift += 8) {
    u64 ca = (a >> shift) & 0xFF;
    u64 cb = (b >> shift) & 0xFF;
    out |= (((ca * (100 - p) + cb * p) / 100) & 0xFF) << shift;
  }
  return out;
}
