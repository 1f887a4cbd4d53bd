// The pixel passes of the frosted backdrop, over small images of premultiplied
// RGBA8 pixels (bytes R, G, B, A, as on the canvas; read as a little-endian
// word R is bits 0-7): a block-mean downscale of the canvas, box or Gaussian
// blurs, a saturation change, an integer bilinear upscale that applies the
// refraction offsets and the glass overlay, and the composite into the canvas.
//
// Most of the arithmetic is on unpacked pixels: one 64-bit word with the
// four bytes in 16-bit lanes, lane 0 = R, 1 = G, 2 = B, 3 = A. A lane holds
// the sum of up to 257 pixels (255 * 257 = 65535).
//
// Images live in growable buffers: page memory that grows as needed and never
// carries its contents over when it grows.
#pragma once
#include "lib/base/types.h"

struct Canvas;
struct FrostState;

constexpr i64 FROST_BOX_MAX_RADIUS = 60;    // larger radii blur as this one
constexpr i64 FROST_GAUSS_MAX_RADIUS = 64;  // kernel taps on each side
constexpr u64 SWAR_LANES = 0x00FF00FF00FF00FFull;  // every lane's low byte

struct FrostBuf {
  u8* data;
  u64 capacity;  // bytes
};

// Buffers.
void frost_buf_init(FrostBuf* b);
// True when the buffer holds at least n bytes: kept as it is when it does
// already, else replaced by n fresh bytes (contents lost); false, and an
// empty buffer, without memory.
bool frost_buf_reserve(FrostBuf* b, u64 n);
void frost_buf_free(FrostBuf* b);

// Lane operations, wrapping 64-bit arithmetic.
inline u64 swar_unpack(u32 p) {
  u64 v = p;
  v = (v | v << 16) & 0x0000FFFF0000FFFFull;
  return (v | v << 8) & SWAR_LANES;
}
// Lanes must be <= 255.
inline u32 swar_pack(u64 u) {
  u64 v = u & SWAR_LANES;
  v = (v | v >> 8) & 0x0000FFFF0000FFFFull;
  return (u32)(v | v >> 16);
}
// Byte i = (lane_i * inv + 0x8000) >> 16 cut to 8 bits; lanes 0 and 2 are
// multiplied in one word, lanes 1 and 3 in another.
inline u32 swar_mean(u64 sums, u64 inv) {
  constexpr u64 PAIR = 0x0000FFFF0000FFFFull, HALF = 0x0000800000008000ull;
  u64 even = ((sums & PAIR) * inv + HALF) >> 16;
  u64 odd = (((sums >> 16) & PAIR) * inv + HALF) >> 16;
  return (u32)((even & 0xFF) | (odd & 0xFF) << 8 | ((even >> 32) & 0xFF) << 16 | ((odd >> 32) & 0xFF) << 24);
}
// Each lane * b / 255 exactly rounded: (t + (t >> 8)) >> 8, t = lane * b + 128.
inline u64 swar_scale(u64 u, u64 b) {
  u64 t = u * b + 0x0080008000800080ull;
  return ((t + ((t >> 8) & SWAR_LANES)) >> 8) & SWAR_LANES;
}
// Each lane (a * (256 - t) + b * t) >> 8, t in 0..256, truncating.
inline u64 swar_lerp(u64 a, u64 b, u64 t) { return ((a * (256 - t) + b * t) >> 8) & SWAR_LANES; }

// Passes.
// Block means of 2^level x 2^level source pixels from (sx, sy) on; source
// coordinates outside the canvas are clamped into it (the edge repeats).
// Levels 0..4.
void frost_downscale(const Canvas* c, i64 sx, i64 sy, i64 out_w, i64 out_h, i64 level, u32* out);
// 2 x 2 means, the last column and row repeated past the input's edge.
void frost_halve(const u32* in, i64 in_w, i64 in_h, u32* out, i64 out_w, i64 out_h);
// One box pass of radius r along each row (box2) or down each column
// (box2_vertical, with one running sum per column); the edge pixel repeats.
void box2(const u32* in, u32* out, i64 w, i64 h, i64 r);
void box2_vertical(const u32* in, u32* out, u64* column_sums, i64 w, i64 h, i64 r);
// Three box passes each way; the result is back in image. Nothing for r <= 0.
void frost_box_blur(u32* image, u32* temp, u64* column_sums, i64 w, i64 h, i64 r);

// Gaussian blur of the same variance, in 16.16 fixed-point weights.
struct FrostGaussKernel {
  i64 radius;                                 // 1..64
  i64 weight[2 * FROST_GAUSS_MAX_RADIUS + 1];  // add up to exactly 65536
};
double frost_sqrt(double x);
double frost_exp_neg(double x);
void frost_gauss_kernel(FrostGaussKernel* k, double sigma);
void frost_gauss_pass(const u32* in, u32* out, i64 w, i64 h, const FrostGaussKernel* k, bool vertical);
// False only when its temporary image cannot be had.
bool frost_gauss_blur(u32* image, i64 w, i64 h, double sigma);

// Saturation s in 1/256 around the luma (54 R + 183 G + 19 B) >> 8; each
// channel kept within 0..A.
void frost_saturate(u32* pixels, u64 count, i64 s);
// Bilinear sample at (x, y) in sixteenths of a full-resolution pixel of an
// image downscaled by 2^level.
u64 frost_sample(const u32* image, i64 w, i64 h, i64 level, i64 x, i64 y);
// Premultiplied source-over of an overlay pixel on an unpacked backdrop.
u64 frost_overlay(u64 backdrop, u32 overlay);
// Builds the state's w x h result from its small image (sw x sh) of the
// region that starts margin pixels above and left of the box. With a fine
// image (refraction scale > 0) refracted pixels mix in its sharper sample.
void frost_upscale(FrostState* s, i64 w, i64 h, i64 margin, i64 level, i64 sw, i64 sh, i64 fine_level, i64 fine_w,
                   i64 fine_h, i64 refraction_scale);
// The state's result over the canvas at (x, y), inside the canvas and the
// whole pixels of its current clip rectangle; the interior run of each row is
// copied, the rest composited.
void frost_composite(const FrostState* s, Canvas* c, i64 x, i64 y, i64 w, i64 h);

// Small routines.
double frost_clampf(double v, double lo, double hi);
double frost_absf(double v);
i64 frost_absi(i64 v);
