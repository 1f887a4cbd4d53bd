// A translucent colour over a span of whole pixels at full coverage: the
// inner loop of every translucent fill. Per channel the result is what
// pixel_over_int gives, round((s * a + d * (255 - a)) / 255) half up, in
// 16-bit lanes: with t = s * a + d * (255 - a) + 128 (at most 65,153) the
// quotient is (t + (t >> 8)) >> 8, which equals the high half of t * 257.
// Eight pixels a step where the processor has AVX2, four on SSE2, one at a
// time elsewhere.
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

// The premultiplied source of each byte in memory order r, g, b, a, plus
// the rounding half.
inline u16 span_source(Colour colour, u32 shift) { return (u16)(((colour >> shift) & 0xFF) * (colour >> 24) + 128); }

#if defined(CANVAS_SPAN_AVX2)
[[gnu::target("avx2")]] u64 span_over_avx2(u32* px, u64 n, Colour colour) {
  const u16 r = span_source(colour, 16), g = span_source(colour, 8), b = span_source(colour, 0);
  const u16 a = (u16)(255 * (colour >> 24) + 128);
  const __m256i src = _mm256_setr_epi16((short)r, (short)g, (short)b, (short)a, (short)r, (short)g, (short)b, (short)a,
                                        (short)r, (short)g, (short)b, (short)a, (short)r, (short)g, (short)b, (short)a);
  const __m256i ia = _mm256_set1_epi16((short)(255 - (colour >> 24)));
  const __m256i zero = _mm256_setzero_si256(), k257 = _mm256_set1_epi16(257);
  u64 i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i d = _mm256_loadu_si256((const __m256i*)(px + i));
    __m256i lo = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), ia), src), k257);
    __m256i hi = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), ia), src), k257);
    _mm256_storeu_si256((__m256i*)(px + i), _mm256_packus_epi16(lo, hi));
  }
  return i;
}

bool span_has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

}  // namespace

void canvas_span_over_int(u32* px, u64 n, Colour colour) {
  u64 i = 0;
#if defined(CANVAS_SPAN_AVX2)
  if (n >= 8 && span_has_avx2()) i = span_over_avx2(px, n, colour);
#endif
#if defined(__SSE2__)
  const u16 r = span_source(colour, 16), g = span_source(colour, 8), b = span_source(colour, 0);
  const u16 a = (u16)(255 * (colour >> 24) + 128);
  const __m128i src = _mm_setr_epi16((short)r, (short)g, (short)b, (short)a, (short)r, (short)g, (short)b, (short)a);
  const __m128i ia = _mm_set1_epi16((short)(255 - (colour >> 24)));
  const __m128i zero = _mm_setzero_si128(), k257 = _mm_set1_epi16(257);
  for (; i + 4 <= n; i += 4) {
    __m128i d = _mm_loadu_si128((const __m128i*)(px + i));
    __m128i lo = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), ia), src), k257);
    __m128i hi = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), ia), src), k257);
    _mm_storeu_si128((__m128i*)(px + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; i++) pixel_over_int((u8*)(px + i), colour);
}
