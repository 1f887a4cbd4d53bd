#include "lib/qexapp/frame_diff.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define FRAME_DIFF_AVX2 1
#endif

namespace {

// Changed words of one span of a buffer: bytes [from, to), from a multiple of
// 8; 8-byte words, and a 4-byte tail when the span ends 4 bytes past a word.
// Equal runs of four words are skipped with one test.
struct SpanDiff {
  u64 n;            // words (and tail) that differed and were copied
  u64 first, end;   // byte offsets of the first change and the end of the last
};

inline u64 load64(const u8* p) {
  u64 v;
  __builtin_memcpy(&v, p, 8);
  return v;
}

bool equal32(const u8* dst, const u8* src) {
  u64 x = (load64(src) ^ load64(dst)) | (load64(src + 8) ^ load64(dst + 8)) | (load64(src + 16) ^ load64(dst + 16)) |
          (load64(src + 24) ^ load64(dst + 24));
  return x == 0;
}

// The words of [o, to) after the vector steps: as below, from o on.
SpanDiff diff_words(u8* dst, const u8* src, u64 o, u64 to, SpanDiff d);

#if defined(FRAME_DIFF_AVX2)
bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

// One 32-byte step: its differing words are counted and the step is copied
// whole (its equal words stay as they are).
[[gnu::target("avx2")]] inline void diff_step_avx2(SpanDiff* d, u8* dst, u64 at, __m256i a, __m256i b) {
  u32 equal = (u32)_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(a, b)));
  u32 differ = ~equal & 0xF;
  if (!differ) return;
  _mm256_storeu_si256((__m256i*)(dst + at), a);
  if (d->n == 0) d->first = at + 8 * (u64)__builtin_ctz(differ);
  d->end = at + 8 * (u64)(32 - __builtin_clz(differ));
  d->n += (u64)__builtin_popcount(differ);
}

// Two 32-byte steps at a time: an equal pair costs one test.
[[gnu::target("avx2")]] SpanDiff diff_span_avx2(u8* dst, const u8* src, u64 from, u64 to) {
  SpanDiff d = {0, to, from};
  u64 o = from;
  for (; o + 64 <= to; o += 64) {
    __m256i a0 = _mm256_loadu_si256((const __m256i*)(src + o)), b0 = _mm256_loadu_si256((const __m256i*)(dst + o));
    __m256i a1 = _mm256_loadu_si256((const __m256i*)(src + o + 32)),
            b1 = _mm256_loadu_si256((const __m256i*)(dst + o + 32));
    __m256i x = _mm256_or_si256(_mm256_xor_si256(a0, b0), _mm256_xor_si256(a1, b1));
    if (_mm256_testz_si256(x, x)) continue;
    diff_step_avx2(&d, dst, o, a0, b0);
    diff_step_avx2(&d, dst, o + 32, a1, b1);
  }
  for (; o + 32 <= to; o += 32)
    diff_step_avx2(&d, dst, o, _mm256_loadu_si256((const __m256i*)(src + o)),
                   _mm256_loadu_si256((const __m256i*)(dst + o)));
  return diff_words(dst, src, o, to, d);
}
#endif

SpanDiff diff_span(u8* dst, const u8* src, u64 from, u64 to) {
#if defined(FRAME_DIFF_AVX2)
  if (to - from >= 64 && has_avx2()) return diff_span_avx2(dst, src, from, to);
#endif
  SpanDiff d = {0, to, from};
  u64 o = from;
  while (o + 8 <= to) {
    if (o + 32 <= to && equal32(dst + o, src + o)) {
      o += 32;
      continue;
    }
    u64 a = load64(src + o);
    if (a != load64(dst + o)) {
      __builtin_memcpy(dst + o, &a, 8);
      if (d.n == 0) d.first = o;
      d.end = o + 8;
      ++d.n;
    }
    o += 8;
  }
  return diff_words(dst, src, o, to, d);
}

SpanDiff diff_words(u8* dst, const u8* src, u64 o, u64 to, SpanDiff d) {
  for (; o + 8 <= to; o += 8) {
    u64 a = load64(src + o);
    if (a != load64(dst + o)) {
      __builtin_memcpy(dst + o, &a, 8);
      if (d.n == 0) d.first = o;
      d.end = o + 8;
      ++d.n;
    }
  }
  if (o + 4 <= to) {
    u32 a, b;
    __builtin_memcpy(&a, src + o, 4);
    __builtin_memcpy(&b, dst + o, 4);
    if (a != b) {
      __builtin_memcpy(dst + o, &a, 4);
      if (d.n == 0) d.first = o;
      d.end = o + 4;
      ++d.n;
    }
  }
  return d;
}

// The bounding box of changes, gathered row by row.
void diff_box_row(FrameDiff* box, const SpanDiff& d, u64 row_start) {
  if (d.n == 0) return;
  if (box->n == 0) box->first = row_start + d.first;
  box->end = row_start + d.end;
  if (d.first < box->col_first) box->col_first = d.first;
  if (d.end > box->col_end) box->col_end = d.end;
  box->n += d.n;
}

// Rows that do not start on word boundaries (an odd width): the words of the
// whole buffer, their columns followed as the offset moves on.
void diff_words_across_rows(FrameDiff* box, u8* dst, const u8* src, u64 count, u64 r) {
  u64 c = 0;
  u64 o = 0;
  for (; o + 8 <= count; o += 8) {
    if (o + 32 <= count && equal32(dst + o, src + o)) {
      // Three more equal words move on with this one.
      o += 24;
      c += 24;
      while (c >= r) c -= r;
    } else {
      SpanDiff d = diff_span(dst, src, o, o + 8);
      if (d.n) {
        if (box->n == 0) box->first = o;
        box->end = o + 8;
        if (c < box->col_first) box->col_first = c;
        if (c + 8 > box->col_end) box->col_end = c + 8;
        ++box->n;
      }
    }
    c += 8;
    while (c >= r) c -= r;
  }
  if (o + 4 <= count && diff_span(dst, src, o, count).n) {
    if (box->n == 0) box->first = o;
    box->end = count;
    box->col_first = 0;
    box->col_end = r;
    ++box->n;
  }
}

}  // namespace

FrameDiff frame_diff_copy(u8* dst, const u8* src, u64 count, u64 row_bytes) {
  u64 r = row_bytes ? row_bytes : count;
  FrameDiff box = {0, count, 0, r, 0};
  if (r % 8 == 0 && count % r == 0) {
    // Rows start on word boundaries: row by row, no division per change.
    for (u64 y = 0; y < count / r; ++y) diff_box_row(&box, diff_span(dst + y * r, src + y * r, 0, r), y * r);
  } else {
    diff_words_across_rows(&box, dst, src, count, r);
  }
  return box;
}

FrameDiff frame_diff_copy_rows(u8* dst, const u8* src, u64 total, u64 row_bytes, u64 y0, u64 y1, u64 from, u64 to) {
  FrameDiff box = {0, total, 0, row_bytes, 0};
  for (u64 y = y0; y < y1; ++y) {
    // The rows of a rectangle lie a whole buffer row apart, too far for the
    // processor to fetch the next one ahead by itself: it is asked to.
    if (y + 1 < y1)
      for (u64 o = from; o < to; o += 64) {
        __builtin_prefetch(src + (y + 1) * row_bytes + o);
        __builtin_prefetch(dst + (y + 1) * row_bytes + o, 1);
      }
    diff_box_row(&box, diff_span(dst + y * row_bytes, src + y * row_bytes, from, to), y * row_bytes);
  }
  return box;
}
