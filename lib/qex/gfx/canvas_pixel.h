// The per-pixel compositing of the canvas, inline for its fill loops.
// canvas_blend.cpp gives these their public names.
#pragma once
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/canvas_steps.h"

inline u8 pixel_to_octet(double v) {
  double t = v * 255 + 0.5;
  if (!(t >= 0)) return 0;
  if (t > 255) return 255;
  return (u8)(u32)t;
}

inline void pixel_over_int(u8* p, Colour colour) {
  u32 a = colour >> 24;
  u32 ia = 255 - a;
  u32 r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  p[0] = (u8)(((r * a + p[0] * ia) * 2 + 255) / 510);
  p[1] = (u8)(((g * a + p[1] * ia) * 2 + 255) / 510);
  p[2] = (u8)(((b * a + p[2] * ia) * 2 + 255) / 510);
  p[3] = (u8)(((255 * a + p[3] * ia) * 2 + 255) / 510);
}

// Channels 0..1 with coverage k: each byte becomes pixel_to_octet(s * k +
// d / 255 * (1 - k)), the alpha byte with s = 1. On SSE2 two channels a
// step with the same operations in the same order, so the bytes are the same.
inline void pixel_over_px(u8* p, double r, double g, double b, double k) {
  double ik = 1 - k;
#if defined(__SSE2__)
  const __m128d kk = _mm_set1_pd(k), ikk = _mm_set1_pd(ik);
  const __m128d scale = _mm_set1_pd(255.0), half = _mm_set1_pd(0.5);
  const __m128d zero = _mm_setzero_pd(), top = _mm_set1_pd(255.0);
  // t * 255 + 0.5, NaN and below 0 read as 0 (maxpd answers its second
  // operand), above 255 as 255, then truncated.
  auto octets = [&](__m128d s, __m128d d) {
    __m128d t = _mm_add_pd(_mm_mul_pd(s, kk), _mm_mul_pd(d, ikk));
    t = _mm_add_pd(_mm_mul_pd(t, scale), half);
    return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(t, zero), top));
  };
  __m128i rg = octets(_mm_setr_pd(r, g), _mm_setr_pd(CANVAS_UNIT[p[0]], CANVAS_UNIT[p[1]]));
  __m128i ba = octets(_mm_setr_pd(b, 1.0), _mm_setr_pd(CANVAS_UNIT[p[2]], CANVAS_UNIT[p[3]]));
  __m128i w = _mm_packs_epi32(_mm_unpacklo_epi64(rg, ba), _mm_setzero_si128());
  u32 word = (u32)_mm_cvtsi128_si32(_mm_packus_epi16(w, w));
  std::memcpy(p, &word, 4);
#else
  double da = CANVAS_UNIT[p[3]];
  p[0] = pixel_to_octet(r * k + CANVAS_UNIT[p[0]] * ik);
  p[1] = pixel_to_octet(g * k + CANVAS_UNIT[p[1]] * ik);
  p[2] = pixel_to_octet(b * k + CANVAS_UNIT[p[2]] * ik);
  p[3] = pixel_to_octet(k + da * ik);
#endif
}

inline void pixel_blend(const Canvas* c, u8* p, Colour colour, double coverage) {
  if (!(coverage > 0)) return;  // NaN too
  if (coverage > 1) coverage = 1;
  u32 a = colour >> 24;
  u32 mode = c->blend_mode;
  if (coverage >= CANVAS_FULL && mode == CANVAS_BLEND_NORMAL) {
    if (a == 255) {
      u32 w = canvas_opaque_word(colour);
      std::memcpy(p, &w, 4);
    } else if (a != 0) {
      pixel_over_int(p, colour);
    }
    return;
  }
  double k = CANVAS_UNIT[a] * coverage;
  if (k <= 0) return;
  double dr = CANVAS_UNIT[p[0]], dg = CANVAS_UNIT[p[1]], db = CANVAS_UNIT[p[2]], da = CANVAS_UNIT[p[3]];
  double sr = CANVAS_UNIT[(colour >> 16) & 0xFF];
  double sg = CANVAS_UNIT[(colour >> 8) & 0xFF];
  double sb = CANVAS_UNIT[colour & 0xFF];
  if (mode == CANVAS_BLEND_NORMAL) {
    pixel_over_px(p, sr, sg, sb, k);
    return;
  }
  if (da > 0) {
    // Mixing with the backdrop's own colour as far as the backdrop is there.
    sr = (1 - da) * sr + da * canvas_blend_channel(mode, sr, dr / da);
    sg = (1 - da) * sg + da * canvas_blend_channel(mode, sg, dg / da);
    sb = (1 - da) * sb + da * canvas_blend_channel(mode, sb, db / da);
  }
  double ik = 1 - k;
  p[0] = pixel_to_octet(sr * k + dr * ik);
  p[1] = pixel_to_octet(sg * k + dg * ik);
  p[2] = pixel_to_octet(sb * k + db * ik);
  p[3] = pixel_to_octet(k + da * ik);
}
