// Measuring text: the advance of one character with spacing and kerning, the
// width of a text, hit testing, the three-period ellipsis and how much of a
// text fits before it, and the vertical metrics that place a line.
//
// Texts are UTF-8 bytes with a byte length, never NUL-terminated. Positions
// are floating-point pixels. Every operation works on a DrawContext whose
// current font supplies advances, kerning, ascent and descent. A text that
// needs the bidirectional algorithm is measured by that path instead of the
// plain loop (bidi_text.h); every operation asks it first.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/text/layout/text_style.h"

constexpr char TEXT_ELLIPSIS[] = "...";  // three U+002E, not U+2026
constexpr u64 TEXT_ELLIPSIS_BYTES = 3;

// Characters.
u8 text_byte_at(const char* text, u64 index);
// The code point at a byte position and its byte length (1 to 4). Malformed
// input gives U+FFFD with the length of the bad part, one replacement per
// maximal subpart, so a stray byte never swallows the character after it.
u32 text_utf8_decode(const char* text, u64 length, u64 position, u64* out_length);
// The code point starting at position + char_length, or 0 at or past the end.
u32 text_next_code_point(const char* text, u64 length, u64 position, u64 char_length);

// Walks a text a character at a time with the one after it already decoded,
// so each character is decoded once:
//   for (TextChars k = text_chars(text, length); k.at < length; text_chars_step(&k))
// k.c is the character at byte k.at (k.len bytes), k.next the one after it
// (0 after the last).
struct TextChars {
  const char* text;
  u64 length;
  u64 at;
  u64 len;
  u32 c;
  u32 next;
  u64 next_len;
};

inline void text_chars_look_ahead(TextChars* k) {
  k->next_len = 0;
  k->next = k->at + k->len < k->length ? text_utf8_decode(k->text, k->length, k->at + k->len, &k->next_len) : 0;
}

inline TextChars text_chars(const char* text, u64 length) {
  TextChars k{text, length, 0, 0, 0, 0, 0};
  if (length == 0) return k;
  k.c = text_utf8_decode(text, length, 0, &k.len);
  text_chars_look_ahead(&k);
  return k;
}

inline void text_chars_step(TextChars* k) {
  k->at += k->len;
  k->c = k->next;
  k->len = k->next_len;
  text_chars_look_ahead(k);
}

// Horizontal measuring, in pixels.
// The font's pair kerning at the style's size; 0 with kerning off.
double text_kerning(DrawContext* ctx, const TextStyle* style, u32 left, u32 right);
// The advance of c followed by next (0: c is last). Word spacing widens
// U+0020 only; kerning and letter spacing sit between characters, never
// after the last one.
double text_advance(DrawContext* ctx, const TextStyle* style, u32 c, u32 next);
// 0 without a loaded font or for an empty text. Widths of texts up to 48
// bytes are kept and answered again for the same font, style and text.
double text_measure(DrawContext* ctx, const TextStyle* style, const char* text, u64 length);
// Test hook: the kept widths on or off (on at start).
void text_measure_cache_enable(bool on);
// Byte index of the character under x, measured from the text's start. An x
// exactly on a character's right edge belongs to the next character; past
// the end, and without a font, the text length.
u64 text_hit_index(DrawContext* ctx, const TextStyle* style, const char* text, u64 length, double x);
double text_ellipsis_width(DrawContext* ctx, const TextStyle* style);
// Bytes to keep in `width`; *cut tells whether they must be followed by "...".
u64 text_fit_ellipsis(DrawContext* ctx, const TextStyle* style, const char* text, u64 length, bool* cut,
                      double width);

// Vertical metrics, in whole pixels.
double text_line_height(DrawContext* ctx, const TextStyle* style);
double text_ascent(DrawContext* ctx, double size);
double text_descent(DrawContext* ctx, double size);

// Shorthands in the default style of a size.
double text_width(DrawContext* ctx, const char* text, u64 length, double size);
u64 text_index_at(DrawContext* ctx, const char* text, u64 length, double size, double x);
// The baseline that centres one line of `size` in a box of `height` at y.
double text_baseline_centred(DrawContext* ctx, double y, double height, double size);
