// Byte arithmetic on whole canvas pixels: the four bytes of a pixel word
// spread over four 16-bit lanes of a 64-bit word, so one multiply serves
// every channel. Results divide by 255 exactly rounded:
// with t = v + 128, (t + (t >> 8)) >> 8.
#pragma once
#include "lib/base/types.h"

constexpr u64 LANE_MASK = 0x00FF00FF00FF00FFull;
constexpr u64 LANE_HALF = 0x0080008000800080ull;

// Bytes 0 and 2 into lanes 0 and 1, bytes 1 and 3 into lanes 2 and 3.
inline u64 lanes_spread(u32 p) { return (u64)(p & 0x00FF00FFu) | ((u64)(p & 0xFF00FF00u) << 24); }

inline u32 lanes_pack(u64 x) { return (u32)(x & 0x00FF00FFu) | (u32)((x >> 24) & 0xFF00FF00u); }

// Each lane (at most 255 * 255 + 127) divided by 255, rounded.
inline u64 lanes_div255(u64 t) {
  t += LANE_HALF;
  return ((t + ((t >> 8) & LANE_MASK)) >> 8) & LANE_MASK;
}

// Lanes above 255 become 255.
inline u64 lanes_saturate(u64 x) {
  u64 over = x & 0x0100010001000100ull;
  return (x | (over - (over >> 8))) & LANE_MASK;
}
