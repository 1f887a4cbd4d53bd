/*
 * Compares, searches and copies NUL-terminated strings, reads decimal numbers and composes text in
 * buffers that the caller owns. Most appends wrap the buffer in a LineBuf and hand it to the
 * line_append functions; a few write their bytes directly. Each append returns the new end of the
 * text, which the caller passes as the position of the next one. Nothing is kept between calls.
 */
#include "lib/base/text.h"

#include "lib/base/line_compose.h"
#include "lib/base/msg.h"

namespace {

constexpr u64 UNBOUNDED = ~0ull;

// A plain append: the caller guarantees the room.
LineBuf plain(char* buf) { return LineBuf{buf, UNBOUNDED, UNBOUNDED, UNBOUNDED, LINE_NUL}; }
// A bounded append: at most cap - 1 bytes of text, then the NUL.
LineBuf bounded(char* buf, u64 cap, u32 flags = 0) {
  return LineBuf{buf, cap, UNBOUNDED, UNBOUNDED, LINE_NUL | flags};
}

}  // namespace

u64 str_len(const char* text) {
  u64 n = 0;
  while (text[n]) n++;
  return n;
}

u8 str_byte_at(const char* text, u64 index) { return (u8)text[index]; }

bool str_equal(const char* a, const char* b) {
  u64 i = 0;
  // Stops at the first difference or at the NUL of a. The comparison after it holds only when both
  // strings ended together: "ab" against "abc" compares a NUL with 'c'.
  for (; a[i] && a[i] == b[i]; i++) {
  }
  return a[i] == b[i];
}

bool str_starts_with(const char* text, const char* prefix) {
  // A text shorter than the prefix differs at its own NUL, so nothing beyond that is read.
  for (u64 i = 0; prefix[i]; i++)
    if (text[i] != prefix[i]) return false;
  return true;
}

bool text_bytes_equal(const char* bytes, u64 n, const char* word) {
  // The word's NUL is tested first: the bytes may hold a NUL too, and a match there would carry
  // the loop past the word's end.
  for (u64 i = 0; i < n; i++)
    if (word[i] == 0 || word[i] != bytes[i]) return false;
  return word[n] == 0;
}

i64 str_find(const char* text, const char* needle) {
  for (u64 i = 0;; i++) {
    // Tried before the end check, so an empty needle is found at 0 even in an empty text.
    if (str_starts_with(text + i, needle)) return (i64)i;
    if (!text[i]) return -1;
  }
}

u64 str_copy_bounded(char* dst, const char* src, u64 cap) {
  if (cap == 0) return 0;
  u64 n = 0;
  // One byte is kept for the NUL: with cap 4, "abcdef" is cut to "abc" and 3 is returned.
  if (src)
    while (src[n] && n + 1 < cap) {
      dst[n] = src[n];
      n++;
    }
  dst[n] = 0;
  return n;
}

u64 text_list_index(const char* list, u64 len, const char* word) {
  u64 wlen = str_len(word);
  if (wlen == 0) return 0xFFFFFFFFu;  // only non-empty lines can match
  u64 line = 0, start = 0;
  for (u64 i = 0; i <= len; i++) {
    if (i == len || list[i] == '\n' || list[i] == 0) {
      if (i - start == wlen) {
        bool same = true;
        for (u64 k = 0; k < wlen && same; k++) same = list[start + k] == word[k];
        if (same) return line;
      }
      line++;
      start = i + 1;
    }
  }
  return 0xFFFFFFFFu;
}

u64 text_append(char* buf, u64 pos, const char* text) {
  u64 i = 0;
  for (; text[i]; i++) buf[pos + i] = text[i];
  buf[pos + i] = 0;
  return pos + i;
}

u64 text_parse_decimal(const char* text) {
  u64 v = 0;
  for (u64 i = 0; text[i] >= '0' && text[i] <= '9'; i++) v = v * 10 + (u64)(text[i] - '0');
  return v;
}

u64 str_to_uint(const char* text) {
  // From a value below 10^18 one more digit gives at most 10^19 - 1, which still fits in 64 bits.
  constexpr u64 LIMIT = 1000000000000000000ull;
  u64 v = 0;
  for (u64 i = 0; text[i] >= '0' && text[i] <= '9'; i++)
    if (v < LIMIT) v = v * 10 + (u64)(text[i] - '0');
  return v;
}

bool text_decimal_fits(const char* text, u64 n, u64* value, u64* digits) {
  u64 v = 0, i = 0;
  bool fits = true;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; i++) {
    u64 d = (u64)(text[i] - '0');
    // Tested before multiplying, as a wrapped product could not be told from a good one. At v =
    // 1844674407370955161 the digit 5 still passes and 6 fails. Once false, fits stays false while
    // the loop goes on counting digits.
    fits = fits && v <= (~0ull - d) / 10;
    if (fits) v = v * 10 + d;
  }
  if (digits) *digits = i;
  *value = fits ? v : 0;
  return fits;
}

u64 text_decimal_prefix(const char* text, u64 n, u64* digits) {
  u64 v = 0;
  return text_decimal_fits(text, n, &v, digits) ? v : ~0ull;
}

u64 text_append_decimal(char* buf, u64 pos, u64 value) { return line_append_decimal(plain(buf), pos, value); }

u64 text_append_two_digits(char* buf, u64 pos, u64 value) {
  // Only the last two digits are kept: 7 gives "07" and 123 gives "23".
  buf[pos] = (char)('0' + (value / 10) % 10);
  buf[pos + 1] = (char)('0' + value % 10);
  buf[pos + 2] = 0;
  return pos + 2;
}

u64 text_append_ipv4(char* buf, u64 pos, u32 address) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    pos = text_append_decimal(buf, pos, (address >> shift) & 0xFF);
    if (shift) pos = text_append(buf, pos, ".");
  }
  return pos;
}

u64 text_append_decimal_comma(char* buf, u64 pos, u64 whole, u64 fraction) {
  pos = text_append_decimal(buf, pos, whole);
  pos = text_append(buf, pos, ",");
  return text_append_decimal(buf, pos, fraction);
}

u64 text_append_bytes_bounded(char* buf, u64 pos, u64 cap, const void* bytes, u64 count) {
  return line_append_bytes(bounded(buf, cap), pos, bytes, count);
}

u64 text_append_bounded(char* buf, u64 pos, u64 cap, const char* text) {
  return line_append(bounded(buf, cap), pos, text);
}

u64 text_append_fit(char* buf, u64 pos, u64 cap, const char* text) {
  return line_append(bounded(buf, cap, LINE_WHOLE_CHARS), pos, text);
}

u64 text_append_char_bounded(char* buf, u64 pos, u64 cap, u8 byte) {
  char c = (char)byte;
  return line_append_bytes(bounded(buf, cap), pos, &c, 1);
}

u64 text_append_int_bounded(char* buf, u64 pos, u64 cap, i64 value) {
  return line_append_int(bounded(buf, cap), pos, value);
}

u64 status_line_set(char* line, const char* key, const char* detail) {
  u64 n = text_append_bounded(line, 0, STATUS_LINE_CAP, msg_text(key));
  // An empty detail still adds its blank; only null leaves it out.
  if (detail) {
    n = text_append_char_bounded(line, n, STATUS_LINE_CAP, ' ');
    n = text_append_bounded(line, n, STATUS_LINE_CAP, detail);
  }
  return n;
}
