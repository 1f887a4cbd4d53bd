/*
 * Each append works out the room below its stop, cuts or refuses what does not fit, and returns
 * the position for the next append. The copying and the optional NUL are left to one helper, which
 * applies the limits again. The buffer record itself is never changed, so the position is the only
 * state a caller carries along.
 */
#include "lib/base/line_compose.h"

#include "lib/base/mem.h"
#include "lib/base/print.h"
#include "lib/base/utf8.h"

namespace {

u64 last_index(const LineBuf& l) { return l.size - 1; }

// Copies at most count bytes below the stop; the NUL when asked for.
u64 put(const LineBuf& l, u64 pos, u64 stop, const char* src, u64 count) {
  // Must come first: with size 0 the last index would wrap to the highest u64 and lift every
  // limit.
  if (l.size == 0) return pos;
  if (stop > last_index(l)) stop = last_index(l);
  if (pos > stop) return pos;
  u64 room = stop - pos;
  if (count > room) count = room;
  mem_copy(l.bytes + pos, src, count);
  pos += count;
  // The position is at most size - 1 here, so the NUL fits. It is written even when no byte was
  // copied.
  if (l.flags & LINE_NUL) l.bytes[pos] = 0;
  return pos;
}

u64 room_below(const LineBuf& l, u64 pos, u64 stop) {
  if (l.size == 0) return 0;
  if (stop > last_index(l)) stop = last_index(l);
  return pos < stop ? stop - pos : 0;
}

}  // namespace

u64 line_append(const LineBuf& l, u64 pos, const char* text) {
  u64 room = room_below(l, pos, l.text_stop);
  // One byte past the room tells whether the text is cut there.
  u64 n = 0;
  while (n <= room && text[n]) n++;
  // With room 2, "a" followed by a two-byte character is cut after the "a", not inside the
  // character.
  if ((l.flags & LINE_WHOLE_CHARS) && n > room) n = utf8_fit(text, n, room);
  return put(l, pos, l.text_stop, text, n);
}

u64 line_append_bytes(const LineBuf& l, u64 pos, const void* bytes, u64 count) {
  const char* src = (const char*)bytes;
  u64 room = room_below(l, pos, l.text_stop);
  if ((l.flags & LINE_WHOLE_CHARS) && count > room) count = utf8_fit(src, count, room);
  return put(l, pos, l.text_stop, src, count);
}

u64 line_append_escaped(const LineBuf& l, u64 pos, const char* bytes, u64 count) {
  static constexpr char HEX[] = "0123456789abcdef";
  for (u64 i = 0; i < count; i++) {
    u8 c = (u8)bytes[i];
    bool plain = c >= 0x20 && c < 0x7F && c != '\\';
    char form[4] = {(char)c, 0, 0, 0};
    if (!plain) {
      form[0] = '\\';
      form[1] = 'x';
      form[2] = HEX[c >> 4];
      form[3] = HEX[c & 15];
    }
    u64 n = plain ? 1 : 4;
    // Ends the whole append, so no later, shorter form slips in behind a gap. With the stop at 10
    // and pos at 7, byte 0x1B needs the four characters \x1b and is left out.
    if (room_below(l, pos, l.text_stop) < n) break;
    pos = put(l, pos, l.text_stop, form, n);
  }
  return pos;
}

u64 line_digits(char out[20], u64 value) {
  char reversed[20];
  u64 n = 0;
  do {
    reversed[n++] = (char)('0' + value % 10);
    // The test comes after the first digit, so 0 gives "0". The largest u64 has 20 digits and
    // fills the array exactly.
    value /= 10;
  } while (value);
  for (u64 i = 0; i < n; i++) out[i] = reversed[n - 1 - i];
  return n;
}

u64 line_append_decimal(const LineBuf& l, u64 pos, u64 value) {
  char digits[20];
  return put(l, pos, l.number_stop, digits, line_digits(digits, value));
}

u64 line_append_int(const LineBuf& l, u64 pos, i64 value) {
  char digits[21];
  u64 n = 0;
  u64 magnitude = (u64)value;
  if (value < 0) {
    digits[n++] = '-';
    // Negated as unsigned, which also holds for the lowest i64, whose magnitude of 2^63 has no
    // signed form.
    magnitude = 0 - magnitude;
  }
  n += line_digits(digits + n, magnitude);
  return put(l, pos, l.number_stop, digits, n);
}

void line_write(const LineBuf& l, u64 pos) {
  if (l.size == 0) return;
  // A full line loses its last byte to the newline instead of running past the buffer.
  if (pos > last_index(l)) pos = last_index(l);
  l.bytes[pos] = '\n';
  print_bytes(l.bytes, pos + 1);
}
