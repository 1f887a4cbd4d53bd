// Syntax colouring of the code editors: a tokeniser without state (a token
// found from an offset does not depend on the text before it, and never
// continues across lines), the keyword lists of the two languages, and the
// small helpers their painters share.
#pragma once
#include "lib/base/types.h"

// Token kinds; a token is returned as length << 8 | kind.
enum EditorTokenKind : u64 {
  EDITOR_TOKEN_PLAIN = 0,
  EDITOR_TOKEN_KEYWORD = 1,
  EDITOR_TOKEN_STRING = 2,
  EDITOR_TOKEN_COMMENT = 3,
  EDITOR_TOKEN_NUMBER = 4,
};

constexpr u64 EDITOR_NUMBER_DIGITS_MAX = 12;
constexpr u64 EDITOR_GUTTER_DIGITS_MIN = 3;
constexpr u64 EDITOR_GUTTER_DIGITS_MAX = 7;

inline u64 editor_token_kind(u64 token) { return token & 0xFF; }
inline u64 editor_token_length(u64 token) { return token >> 8; }

// The token of a line's bytes at offset p in a language (the language field's
// value; 0, 255 and unknown values colour nothing).
u64 editor_token_in(const u8* text, u64 n, u64 p, u64 language);

// The keyword list of language 1 or 2 (words separated by blanks, NUL at the
// end), null for other values.
const char* editor_keywords(u64 language);
// True when the n bytes are a whole word of the list.
bool editor_keyword_match(const char* list, const u8* bytes, u64 n);

// Mixes two 0xRRGGBB colours in eighths: (a x (8 - t) + b x t) >> 3 per channel.
u64 editor_mix(u64 a, u64 b, u64 t);

// n in decimal into the buffer (room for 12 digits): its digit count; "0"
// for 0. A number of more than 12 digits keeps its last 12.
u64 editor_format_number(u64 n, char* buffer);

// Digits of the line-number gutter for a line count: 3, and one more for
// each of 1,000, 10,000, 100,000 and 1,000,000 that the count reaches.
u64 editor_gutter_digits(u64 line_count);
