// Syntax colouring of the code editors: lines of both languages cut into
// tokens, the keyword lists, and the small helpers of the painters.
#include <string>

#include "tests/qex/scene/editor_fixture.h"

using namespace editor_test;

namespace {

// The line's tokens as "K[let] P[ ] N[0x1F] ...": plain, keyword, string,
// comment, number.
std::string spans(const std::string& line, u64 language) {
  // Indexed by token kind, so the order of the letters must follow the kinds' values; a kind of 5
  // or more shows as '?'.
  const char KIND[] = "PKSCN";
  std::string out;
  const u8* text = (const u8*)line.data();
  for (u64 p = 0; p < line.size();) {
    u64 tok = editor_token_in(text, line.size(), p, language);
    u64 len = editor_token_length(tok), kind = editor_token_kind(tok);
    // A token of length 0 would keep p in place and loop forever, so it ends the walk with a
    // marker that no expected string contains.
    if (len == 0) return out + "<empty token>";
    // The text comes from the line itself, so a token too long, too short or misplaced changes the
    // result even if its kind is right.
    out += (out.empty() ? "" : " ") + std::string(1, kind < 5 ? KIND[kind] : '?') + "[" + line.substr(p, len) + "]";
    p += len;
  }
  return out;
}

struct SpanCase {
  u64 language;
  std::string line;
  std::string want;
};

TEST(EditorSyntax, LinesCutIntoTokens) {
  // The cases pin the edges: // starts a comment only in language 1 and # only in language 2, an
  // escaped quote does not end a string, an open string runs to the line's end even after a last
  // backslash, and keywords match as whole words. Languages 0, 7 and 255 give the line back as one
  // plain token.
  const SpanCase cases[] = {
      {1, "let x = 0x1F; // note", "K[let] P[ ] P[x] P[ ] P[=] P[ ] N[0x1F] P[;] P[ ] C[// note]"},
      {2, "let x = 0x1F; // note",
       "P[let] P[ ] P[x] P[ ] P[=] P[ ] N[0x1F] P[;] P[ ] P[/] P[/] P[ ] P[note]"},
      {2, "echo hi # done", "K[echo] P[ ] P[hi] P[ ] C[# done]"},
      {1, "a # b", "P[a] P[ ] P[#] P[ ] P[b]"},
      {1, "s = \"a\\\"b\" + 1", "P[s] P[ ] P[=] P[ ] S[\"a\\\"b\"] P[ ] P[+] P[ ] N[1]"},
      {1, "x = 'open", "P[x] P[ ] P[=] P[ ] S['open]"},
      {2, "x='a'b", "P[x] P[=] S['a'] P[b]"},
      {1, "12.5", "N[12] P[.] N[5]"},
      {1, "1e5 0xff 9lives", "N[1e5] P[ ] N[0xff] P[ ] N[9] P[lives]"},
      {1, "lets fnord fn", "P[lets] P[ ] P[fnord] P[ ] K[fn]"},
      {1, "pub fn main() -> u64 {", "K[pub] P[ ] K[fn] P[ ] P[main] P[(] P[)] P[ ] P[-] P[>] P[ ] K[u64] P[ ] P[{]"},
      {2, "if [ -f x ]; then fi", "K[if] P[ ] P[[] P[ ] P[-] P[f] P[ ] P[x] P[ ] P[]] P[;] P[ ] K[then] P[ ] K[fi]"},
      {1, "caf\xC3\xA9 := not", "P[caf\xC3\xA9] P[ ] P[:] P[=] P[ ] K[not]"},
      {1, "\"\\", "S[\"\\]"},
      {0, "let x // y", "P[let x // y]"},
      {255, "let x", "P[let x]"},
      {7, "let x", "P[let x]"},
  };
  for (const SpanCase& c : cases) EXPECT_EQ(spans(c.line, c.language), c.want) << c.language << ": " << c.line;
}

TEST(EditorSyntax, KeywordListsAndWholeWordMatches) {
  struct Count {
    u64 language, words;
  };
  for (Count c : {Count{1, 35}, Count{2, 26}}) {
    std::string list = editor_keywords(c.language);
    u64 words = 0;
    // Counts a word where a non-blank follows a blank or starts the list, so several blanks in a
    // row add nothing.
    for (u64 i = 0; i < list.size(); ++i) words += list[i] != ' ' && (i == 0 || list[i - 1] == ' ');
    EXPECT_EQ(words, c.words) << c.language;
  }
  // Languages without keywords give a null list, which the matcher has to accept as well.
  EXPECT_EQ(editor_keywords(0), nullptr);
  EXPECT_EQ(editor_keywords(3), nullptr);
  const char* list = "if  then else";
  EXPECT_TRUE(editor_keyword_match(list, (const u8*)"then", 4)) << "words apart by two blanks";
  EXPECT_TRUE(editor_keyword_match(list, (const u8*)"else", 4));
  // Neither the beginning of a listed word nor a longer word that begins with one may match.
  EXPECT_FALSE(editor_keyword_match(list, (const u8*)"th", 2));
  EXPECT_FALSE(editor_keyword_match(list, (const u8*)"elsewhere", 9));
  // The double blank in the list must not pass for an empty word.
  EXPECT_FALSE(editor_keyword_match(list, (const u8*)"", 0));
  EXPECT_FALSE(editor_keyword_match(nullptr, (const u8*)"if", 2));
}

TEST(EditorSyntax, MixNumbersAndGutterDigits) {
  EXPECT_EQ(editor_mix(0xFFFFFF, 0x000000, 6), 0x3F3F3Fu);  // a quarter of a
  // The third argument is the share of the second colour in eighths: 0 gives the first colour
  // unchanged and 8 the second.
  EXPECT_EQ(editor_mix(0x102030, 0x3070C0, 0), 0x102030u);
  EXPECT_EQ(editor_mix(0x102030, 0x3070C0, 8), 0x3070C0u);
  // Seven eighths of 0x80 are 112, or 0x70, in each channel.
  EXPECT_EQ(editor_mix(0x808080, 0x000000, 1), 0x707070u);

  char buf[EDITOR_NUMBER_DIGITS_MAX];
  struct Num {
    u64 n;
    const char* text;
  };
  // A number of 13 digits loses its leading one: the last twelve are kept.
  for (Num c : {Num{0, "0"}, Num{7, "7"}, Num{9999, "9999"}, Num{123456789012ull, "123456789012"},
                Num{1234567890123ull, "234567890123"}}) {
    u64 k = editor_format_number(c.n, buf);
    // The length comes from the return value; the test does not count on a closing NUL in buf.
    EXPECT_EQ(std::string(buf, k), c.text);
  }
  struct Gutter {
    u64 lines, digits;
  };
  // The count is held between 3 and 7: one line still reserves three digits, and 50000000, which
  // has eight, gets seven.
  for (Gutter g : {Gutter{1, 3}, Gutter{999, 3}, Gutter{1000, 4}, Gutter{9999, 4}, Gutter{10000, 5},
                   Gutter{1000000, 7}, Gutter{50000000, 7}})
    EXPECT_EQ(editor_gutter_digits(g.lines), g.digits) << g.lines;
}

TEST_F(EditorTest, TokensOfAnEditorLineAndTheirColours) {
  load_marked(0, "x\nlet y = \"s\" // c|");
  editor_set(0, EDITOR_LANGUAGE, EDITOR_LANG_SYSTEM);
  // A token packs its length above the low byte and its kind into it; "let" is 3 bytes long.
  EXPECT_EQ(editor_token(0, 1, 0), 3u << 8 | EDITOR_TOKEN_KEYWORD);
  EXPECT_EQ(editor_token(0, 1, 8), 3u << 8 | EDITOR_TOKEN_STRING);
  EXPECT_EQ(editor_token(0, 1, 12), 4u << 8 | EDITOR_TOKEN_COMMENT);
  // A packed value of 0 has length 0 and so means that there is no token.
  EXPECT_EQ(editor_token(0, 1, 16), 0u) << "at the line end";
  EXPECT_EQ(editor_token(0, 5, 0), 0u) << "past the last line";

  // Only the three entries that the colours are built from are set; the rest stay 0.
  u32 palette[20] = {};
  palette[UI_TEXT] = 0x202020;
  palette[UI_TEXT_MUTED] = 0x808080;
  palette[UI_ACCENT] = 0x0060C0;
  EXPECT_EQ(editor_token_colour(EDITOR_TOKEN_PLAIN, palette), 0x202020u);
  EXPECT_EQ(editor_token_colour(EDITOR_TOKEN_KEYWORD, palette), 0x0060C0u);
  // Strings and numbers have no palette entry of their own: six eighths of a fixed tint are mixed
  // into the text colour, so they follow the theme.
  EXPECT_EQ(editor_token_colour(EDITOR_TOKEN_STRING, palette), editor_mix(0x202020, 0x3070C0, 6));
  EXPECT_EQ(editor_token_colour(EDITOR_TOKEN_COMMENT, palette), 0x808080u);
  EXPECT_EQ(editor_token_colour(EDITOR_TOKEN_NUMBER, palette), editor_mix(0x202020, 0x906020, 6));
  // An unknown kind is painted as plain text.
  EXPECT_EQ(editor_token_colour(9, palette), 0x202020u);
}

}  // namespace
