// Spans of whole pixels at full coverage, the inner loops of every fill: an
// opaque colour's word stored, a translucent colour blended over. Per channel the result is what
// pixel_over_int gives, round((s * a + d * (255 - a)) / 255) half up, in
// 16-bit lanes: with t = s * a + d * (255 - a) + 128 (at most 65,153) the
// quotient is (t + (t >> 8)) >> 8, which equals the high half of t * 257.
// Eight pixels a step where the processor has AVX2, four on SSE2, one at a
// time elsewhere and in spans shorter than a step.
#include "lib/qex/gfx/canvas_pixel.h"
#include "lib/qex/gfx/canvas_steps.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define CANVAS_SPAN_AVX2 1
#endif

namespace {

// The premultiplied source plus the rounding half of each byte in memory
// order r, g, b, a, as four 16-bit lanes.
inline u64 span_source(Colour colour) {
  u64 a = colour >> 24;
  u64 r = ((colour >> 16) & 0xFF) * a + 128, g = ((colour >> 8) & 0xFF) * a + 128, b = (colour & 0xFF) * a + 128;
  return r | g << 16 | b << 32 | (255 * a + 128) << 48;
}

// A span of at least one step: the last step overlaps the one before, its
// pixels read before any was written, so each pixel gets its own blend once
// whatever it was overwritten with in between.
#if defined(CANVAS_SPAN_AVX2)
#define SPAN_BLEND_AVX2(d)                                                                                      \
  _mm256_packus_epi16(                                                                                          \
      _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), ia), src), k257), \
      _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), ia), src), k257))

[[gnu::target("avx2")]] void span_over_avx2(u32* px, u64 n, Colour colour) {
  const __m256i src = _mm256_set1_epi64x((long long)span_source(colour));
  const __m256i ia = _mm256_set1_epi16((short)(255 - (colour >> 24)));
  const __m256i zero = _mm256_setzero_si256(), k257 = _mm256_set1_epi16(257);
  const __m256i tail = _mm256_loadu_si256((const __m256i*)(px + n - 8));
  for (u64 i = 0; i + 8 <= n; i += 8) {
    const __m256i d = _mm256_loadu_si256((const __m256i*)(px + i));
    _mm256_storeu_si256((__m256i*)(px + i), SPAN_BLEND_AVX2(d));
  }
  _mm256_storeu_si256((__m256i*)(px + n - 8), SPAN_BLEND_AVX2(tail));
}
#undef SPAN_BLEND_AVX2

bool span_has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

#if defined(CANVAS_SPAN_AVX2)
[[gnu::target("avx")]] void span_store_avx(u32* px, u64 n, u32 word) {
  const __m256i v = _mm256_set1_epi32((int)word);
  for (u64 i = 0; i + 8 <= n; i += 8) _mm256_storeu_si256((__m256i*)(px + i), v);
  _mm256_storeu_si256((__m256i*)(px + n - 8), v);
}
#endif

#if defined(__SSE2__)
void span_over_sse2(u32* px, u64 n, Colour colour) {
  const __m128i src = _mm_set1_epi64x((long long)span_source(colour));
  const __m128i ia = _mm_set1_epi16((short)(255 - (colour >> 24)));
  const __m128i zero = _mm_setzero_si128(), k257 = _mm_set1_epi16(257);
  auto blend = [&](__m128i d) {
    __m128i lo = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), ia), src), k257);
    __m128i hi = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), ia), src), k257);
    return _mm_packus_epi16(lo, hi);
  };
  const __m128i tail = _mm_loadu_si128((const __m128i*)(px + n - 4));
  for (u64 i = 0; i + 4 <= n; i += 4)
    _mm_storeu_si128((__m128i*)(px + i), blend(_mm_loadu_si128((const __m128i*)(px + i))));
  _mm_storeu_si128((__m128i*)(px + n - 4), blend(tail));
}
#endif

}  // namespace

void canvas_span_over_int(u32* px, u64 n, Colour colour) {
#if defined(CANVAS_SPAN_AVX2)
  if (n >= 8 && span_has_avx2()) {
    span_over_avx2(px, n, colour);
    return;
  }
#endif
#if defined(__SSE2__)
  if (n >= 4) {
    span_over_sse2(px, n, colour);
    return;
  }
#endif
  for (u64 i = 0; i < n; i++) pixel_over_int((u8*)(px + i), colour);
}

// Whole steps, the last one overlapping the one before.
void canvas_span_store(u32* px, u64 n, u32 word) {
#if defined(CANVAS_SPAN_AVX2)
  if (n >= 8 && span_has_avx2()) {
    span_store_avx(px, n, word);
    return;
  }
#endif
#if defined(__SSE2__)
  if (n >= 4) {
    const __m128i v = _mm_set1_epi32((int)word);
    for (u64 i = 0; i + 4 <= n; i += 4) _mm_storeu_si128((__m128i*)(px + i), v);
    _mm_storeu_si128((__m128i*)(px + n - 4), v);
    return;
  }
#endif
  for (u64 i = 0; i < n; i++) px[i] = word;
}
