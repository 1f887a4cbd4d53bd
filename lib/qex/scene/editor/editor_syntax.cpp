/*
 * Cuts a line into tokens one call at a time: the caller starts at an offset, adds the returned
 * length and calls again until the line ends. Comments are tried first, then strings, numbers and
 * words, and whatever is left becomes a plain token of one byte. A word is collected whole before
 * it is looked up in the language's list. The colour and number helpers below keep no state and do
 * not depend on the tokeniser.
 */
#include "lib/qex/scene/editor/editor_syntax.h"

#include "lib/qex/scene/editor/editor_model.h"

namespace {

constexpr const char KEYWORDS_SYSTEM[] =
    "fn let var const if else while return struct import export profile true false bool u8 u64 i64 usize as pub "
    "static mut match for in break continue type enum impl self and or not";
constexpr const char KEYWORDS_SHELL[] =
    "if then else elif fi for while do done case esac function return local export echo cd set unset read exit "
    "break continue in shift test";

bool digit(u8 c) { return c >= '0' && c <= '9'; }
// Accepts hex digits and x anywhere after the first digit, so 0x1F is one token; 1.5 gives a
// number, a plain dot and another number.
bool number_byte(u8 c) { return digit(c) || c == 'x' || c == 'X' || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
u64 token(u64 length, u64 kind) { return length << 8 | kind; }

}  // namespace

u64 editor_token_in(const u8* text, u64 n, u64 p, u64 language) {
  if (language == EDITOR_LANG_NONE || language > EDITOR_LANG_SHELL || p >= n) return token(p < n ? n - p : 0, 0);
  u8 c = text[p];
  bool comment = language == EDITOR_LANG_SYSTEM ? c == '/' && p + 1 < n && text[p + 1] == '/' : c == '#';
  if (comment) return token(n - p, EDITOR_TOKEN_COMMENT);
  if (c == '"' || c == '\'') {
    u64 i = p + 1;
    while (i < n) {
      if (text[i] == '\\') {
        // The skip may step past n when the backslash is the last byte; the loop then ends and the
        // length is taken from n, not from i.
        i += 2;
        continue;
      }
      if (text[i] == c) return token(i + 1 - p, EDITOR_TOKEN_STRING);
      ++i;
    }
    return token(n - p, EDITOR_TOKEN_STRING);
  }
  if (digit(c)) {
    u64 i = p;
    while (i < n && number_byte(text[i])) ++i;
    return token(i - p, EDITOR_TOKEN_NUMBER);
  }
  if (ed_word_byte(c)) {
    u64 i = p;
    while (i < n && ed_word_byte(text[i])) ++i;
    bool keyword = editor_keyword_match(editor_keywords(language), text + p, i - p);
    return token(i - p, keyword ? EDITOR_TOKEN_KEYWORD : EDITOR_TOKEN_PLAIN);
  }
  return token(1, EDITOR_TOKEN_PLAIN);
}

const char* editor_keywords(u64 language) {
  if (language == EDITOR_LANG_SYSTEM) return KEYWORDS_SYSTEM;
  if (language == EDITOR_LANG_SHELL) return KEYWORDS_SHELL;
  return nullptr;
}

bool editor_keyword_match(const char* list, const u8* bytes, u64 n) {
  if (!list || n == 0) return false;
  const char* w = list;
  while (*w) {
    while (*w == ' ') ++w;
    const char* e = w;
    while (*e && *e != ' ') ++e;
    // Comparing lengths first keeps a prefix such as "le" from matching "let".
    if ((u64)(e - w) == n) {
      u64 i = 0;
      while (i < n && (u8)w[i] == bytes[i]) ++i;
      if (i == n) return true;
    }
    w = e;
  }
  return false;
}

u64 editor_mix(u64 a, u64 b, u64 t) {
  u64 out = 0;
  for (u64 shift = 0; shift < 24; shift += 8) {
    u64 ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    // With a = 100, b = 200 and t = 2 a channel becomes (600 + 400) >> 3 = 125. t must not exceed
    // 8, or the unsigned 8 - t wraps.
    out |= ((ca * (8 - t) + cb * t) >> 3) << shift;
  }
  return out;
}

u64 editor_format_number(u64 n, char* buffer) {
  char rev[EDITOR_NUMBER_DIGITS_MAX];
  u64 k = 0;
  // Digits come out lowest first and are reversed below; testing at the end gives 0 its one digit.
  do {
    rev[k++] = (char)('0' + n % 10);
    n /= 10;
  } while (n && k < EDITOR_NUMBER_DIGITS_MAX);
  for (u64 i = 0; i < k; ++i) buffer[i] = rev[k - 1 - i];
  return k;
}

u64 editor_gutter_digits(u64 line_count) {
  u64 digits = EDITOR_GUTTER_DIGITS_MIN;
  for (u64 step = 1000; step <= 1000000; step *= 10)
    if (line_count >= step) ++digits;
  return digits;
}
