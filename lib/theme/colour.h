// Colour maths of the appearance engine: sRGB to linear light, relative
// luminance, contrast ratio and mixing, all in unsigned 64-bit integers.
//
// A colour is 0xRRGGBB in the low 24 bits of a u64. Fixed-point values are
// 8.24 (1.0 is 2^24). A contrast ratio is 100 times the ratio, truncated
// (450 is 4.5:1, 2100 is 21:1). Every division truncates, and the thresholds
// used elsewhere (450, 700, 300 ...) rely on exactly these results.
#pragma once
#include "lib/base/types.h"

constexpr u64 THEME_FX_ONE = 1ull << 24;
constexpr u64 THEME_WHITE = 0xFFFFFF;
constexpr u64 THEME_BLACK = 0x000000;

// (a x b) >> 24 of two 8.24 values.
u64 theme_fx_mul(u64 a, u64 b);
// Fifth root of an 8.24 value by at most 60 Newton steps; the value after the
// last step when it does not settle.
u64 theme_fifth_root(u64 a);
// Linear light of an 8-bit sRGB channel, 8.24 (0..16,777,213).
u64 theme_channel_linear(u64 c);
// Relative luminance of 0xRRGGBB, 8.24; bits above 23 are ignored.
u64 theme_luminance(u64 colour);
// Contrast ratio x100 of two colours (100..2100), symmetric.
u64 theme_contrast(u64 a, u64 b);
// a moved p per cent (0..100) toward b, channel by channel, truncated.
u64 theme_mix(u64 a, u64 b, u64 p);
