/*
 * Decodes one character at a time by checking each following byte against what the lead byte
 * permits, then packs the code point with the bytes consumed. Measuring and counting go through
 * the same decode, so a malformed part counts as one character of exactly the length the decoder
 * skips. Cutting a text to a limit only looks for continuation bytes and decodes nothing.
 */
#include "lib/base/utf8.h"

namespace {

inline Utf8Decoded bad(u64 len) { return utf8_pack(UTF8_REPLACEMENT, len); }

}  // namespace

Utf8Decoded utf8_decode(const void* text, u64 n, u64 i) {
  if (i >= n) return 0;
  const u8* s = (const u8*)text;
  u8 b = s[i];
  if (b < 0x80) return utf8_pack(b, 1);
  // Stray continuation bytes land here, with 0xC0 and 0xC1, which could only start overlong forms,
  // and leads above 0xF4, which would pass U+10FFFF.
  if (b < 0xC2 || b > 0xF4) return bad(1);
  if (b <= 0xDF) {
    if (i + 1 < n && utf8_is_continuation(s[i + 1])) return utf8_pack(((b & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu), 2);
    return bad(1);
  }
  if (i + 1 >= n) return bad(1);
  u8 c = s[i + 1];
  // The second byte's range excludes overlong forms, surrogates and values
  // above U+10FFFF.
  u8 lo = 0x80, hi = 0xBF;
  if (b == 0xE0) lo = 0xA0;
  else if (b == 0xED) hi = 0x9F;
  else if (b == 0xF0) lo = 0x90;
  else if (b == 0xF4) hi = 0x8F;
  if (c < lo || c > hi) return bad(1);
  if (i + 2 >= n || !utf8_is_continuation(s[i + 2])) return bad(2);
  u8 t = s[i + 2];
  if (b <= 0xEF) return utf8_pack(((b & 0x0Fu) << 12) | ((c & 0x3Fu) << 6) | (t & 0x3Fu), 3);
  if (i + 3 >= n || !utf8_is_continuation(s[i + 3])) return bad(3);
  u8 u = s[i + 3];
  return utf8_pack(((b & 0x07u) << 18) | ((c & 0x3Fu) << 12) | ((t & 0x3Fu) << 6) | (u & 0x3Fu), 4);
}

u64 utf8_char_len(const void* text, u64 len, u64 offset) { return utf8_len(utf8_decode(text, len, offset)); }

u64 utf8_count(const void* text, u64 len) {
  u64 off = 0, count = 0;
  while (off < len) {
    u64 l = utf8_char_len(text, len, off);
    if (l == 0) break;
    off += l;
    count++;
  }
  return count;
}

u64 utf8_fit(const void* text, u64 len, u64 max) {
  if (len <= max) return len;
  const u8* s = (const u8*)text;
  // s[n] is the first byte cut off, readable because len > max. For E2 82 AC with max 2, n steps
  // from 2 to 0.
  u64 n = max;
  while (n > 0 && utf8_is_continuation(s[n])) n--;
  return n;
}
