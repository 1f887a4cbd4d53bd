// Frame diff: a finished frame is copied into the window's shared surface
// only where it differs, eight bytes at a time, and the box of what changed
// is kept so that only that rectangle is committed. Buffers are rows of
// row_bytes bytes (4 bytes a pixel).
#pragma once
#include "lib/base/types.h"

struct FrameDiff {
  u64 n;                   // words (and 4-byte tails) that differed and were copied
  u64 first, end;          // byte offsets of the first change and the end of the last
  u64 col_first, col_end;  // byte offsets within a row of the leftmost and rightmost change
};

// The whole of count bytes. Rows that do not start on 8-byte boundaries (an
// odd width) are diffed as one run of words whose columns are followed. With
// nothing changed: n 0, first count, end 0, col_first row_bytes, col_end 0.
FrameDiff frame_diff_copy(u8* dst, const u8* src, u64 count, u64 row_bytes);
// Byte columns [from, to) (from a multiple of 8) of rows y0 .. y1 - 1 of a
// buffer of total bytes; the defaults as above with total for count.
FrameDiff frame_diff_copy_rows(u8* dst, const u8* src, u64 total, u64 row_bytes, u64 y0, u64 y1, u64 from, u64 to);
