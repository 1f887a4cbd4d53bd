// Strict UTF-8 decoding, one character at a time.
//
// The packed result is (code point << 3) | byte length. Malformed input gives
// U+FFFD with the length of the bad part: one replacement per maximal subpart.
// 0 means the offset is at or past the end of the text.
#pragma once
#include "lib/base/types.h"

using Utf8Decoded = u64;

constexpr u32 UTF8_REPLACEMENT = 0xFFFD;

Utf8Decoded utf8_decode(const void* text, u64 len, u64 offset);
inline u32 utf8_cp(Utf8Decoded d) { return (u32)(d >> 3); }
inline u64 utf8_len(Utf8Decoded d) { return d & 7; }
inline Utf8Decoded utf8_pack(u32 cp, u64 len) { return ((u64)cp << 3) | len; }
inline bool utf8_is_continuation(u8 b) { return (b & 0xC0) == 0x80; }
// Expected length of the character a lead byte starts; 1 for anything that
// does not start a multi-byte sequence.
inline u64 utf8_lead_length(u8 lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}
inline u8 utf8_byte_at(const void* text, u64 index) { return ((const u8*)text)[index]; }
u64 utf8_char_len(const void* text, u64 len, u64 offset);
u64 utf8_count(const void* text, u64 len);
// Length of the longest prefix of at most max bytes that ends on a character
// boundary: a text cut to it never ends inside a multi-byte sequence.
u64 utf8_fit(const void* text, u64 len, u64 max);
