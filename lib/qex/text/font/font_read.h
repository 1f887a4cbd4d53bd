// The one way font data is read: big-endian values through a cursor that
// knows where the data ends.
//
// Reading rule: a byte at or beyond the end reads as 0; a 16-bit value is
// two byte reads and a 32-bit value two 16-bit reads, so a value that runs
// past the end is completed with zero bytes. Damaged offsets therefore never
// read outside the file; they read zeros.
#pragma once
#include "lib/base/types.h"

struct FontCursor {
  const u8* data;
  u64 length;  // bytes of data
  u64 pos;     // where the next sequential read starts
};

inline FontCursor font_cursor(const u8* data, u64 length, u64 pos) { return FontCursor{data, length, pos}; }

// Reads at an absolute offset.
inline u8 font_bytes_u8(const u8* data, u64 length, u64 offset) { return offset < length ? data[offset] : 0; }

inline u16 font_bytes_u16(const u8* data, u64 length, u64 offset) {
  if (offset < length && length - offset >= 2) return (u16)((data[offset] << 8) | data[offset + 1]);
  u8 hi = font_bytes_u8(data, length, offset);
  u8 lo = offset + 1 > offset ? font_bytes_u8(data, length, offset + 1) : 0;
  return (u16)((hi << 8) | lo);
}

inline u32 font_bytes_u32(const u8* data, u64 length, u64 offset) {
  if (offset < length && length - offset >= 4)
    return ((u32)data[offset] << 24) | ((u32)data[offset + 1] << 16) | ((u32)data[offset + 2] << 8) |
           (u32)data[offset + 3];
  u16 hi = font_bytes_u16(data, length, offset);
  u16 lo = offset + 2 > offset ? font_bytes_u16(data, length, offset + 2) : 0;
  return ((u32)hi << 16) | lo;
}

inline i32 font_s16_from(u16 v) { return v > 0x7FFF ? (i32)v - 0x10000 : (i32)v; }
inline i32 font_s8_from(u8 v) { return v >= 128 ? (i32)v - 256 : (i32)v; }
// F2Dot14: a signed 16-bit value with 14 fraction bits.
inline double font_f2dot14_from(u16 v) { return (double)font_s16_from(v) / 16384.0; }

inline u8 font_cursor_u8_at(const FontCursor* c, u64 offset) { return font_bytes_u8(c->data, c->length, offset); }
inline u16 font_cursor_u16_at(const FontCursor* c, u64 offset) { return font_bytes_u16(c->data, c->length, offset); }
inline u32 font_cursor_u32_at(const FontCursor* c, u64 offset) { return font_bytes_u32(c->data, c->length, offset); }

// Sequential reads: the value at pos, then pos moves past it.
inline u8 font_cursor_next_u8(FontCursor* c) {
  u8 v = font_bytes_u8(c->data, c->length, c->pos);
  c->pos += 1;
  return v;
}
inline u16 font_cursor_next_u16(FontCursor* c) {
  u16 v = font_bytes_u16(c->data, c->length, c->pos);
  c->pos += 2;
  return v;
}
inline i32 font_cursor_next_s16(FontCursor* c) { return font_s16_from(font_cursor_next_u16(c)); }
inline i32 font_cursor_next_s8(FontCursor* c) { return font_s8_from(font_cursor_next_u8(c)); }
inline double font_cursor_next_f2dot14(FontCursor* c) { return font_f2dot14_from(font_cursor_next_u16(c)); }
