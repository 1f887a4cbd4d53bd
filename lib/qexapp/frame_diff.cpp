#include "lib/qexapp/frame_diff.h"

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

SpanDiff diff_span(u8* dst, const u8* src, u64 from, u64 to) {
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
  for (u64 y = y0; y < y1; ++y)
    diff_box_row(&box, diff_span(dst + y * row_bytes, src + y * row_bytes, from, to), y * row_bytes);
  return box;
}
