// Line breaking: greedy lines at the Unicode opportunities, trimming, hard
// breaks, the 8192-byte scan limit, counting, and wrapped drawing with the
// ellipsis on the last visible line. Block font at size 10: letters 6 px,
// space 3, 'W' 30, '.' 4.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/qex/text/draw/text_draw.h"
#include "lib/qex/text/layout/text_measure.h"
#include "lib/qex/text/layout/text_wrap.h"
#include "lib/qex/text/unicode/linebreak_words.h"
#include "tests/qex/text/text_test_util.h"

namespace {

struct TextWrap : ::testing::Test {
  TestFont blocks{blocks_font_bytes()};
  TextScene scene{200, 80, &blocks.font};
  DrawContext* dc = &scene.dc;
  TextStyle s = style_of(10);
  // Content length and next start of the first line.
  std::pair<u64, u64> first(const std::string& t, double width) {
    u64 next = 12345;
    u64 r = text_break_line(dc, &s, t.data(), t.size(), &next, width);
    return {r, next};
  }
  u64 count(const std::string& t, double width, u64 max = 100) {
    return text_count_lines(dc, &s, t.data(), t.size(), max, width);
  }
  u64 draw(const std::string& t, double width, u64 max, u64 align = 0) {
    return text_draw_wrapped(dc, &s, 0xFF000000, t.data(), t.size(), align, 0, 20, width, 20, max);
  }
};

using Line = std::pair<u64, u64>;

}  // namespace

TEST(TextTrim, TrimAndSpaces) {
  EXPECT_EQ(text_trim_end("abc \n\r\t", 7), 7u);  // a tab is not trimmed
  EXPECT_EQ(text_trim_end("abc \n\r\x0B\x0C", 8), 3u);
  EXPECT_EQ(text_trim_end("   ", 3), 0u);
  EXPECT_EQ(text_trim_end("a\xE2\x80\xA8", 4), 4u);  // U+2028 stays
  EXPECT_TRUE(text_all_spaces("", 0));
  EXPECT_TRUE(text_all_spaces("   ", 3));
  EXPECT_FALSE(text_all_spaces("  \n", 3));
}

// The class table is built on the first call with every generated range, and
// each later call hands out that same table.
TEST(TextWrapTable, BuiltOnceWithEveryRange) {
  const LineBreakTable* first = linebreak_table();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(memcmp(first->ranges, LINEBREAK_RANGES, sizeof first->ranges), 0);
  for (int call = 0; call < 3; call++) EXPECT_EQ(linebreak_table(), first) << call;
  EXPECT_EQ(linebreak_class(first, 0x4E00), LB_ID);  // past the direct answers: the ranges
}

TEST_F(TextWrap, GreedyBreaks) {
  struct Case {
    const char* text;
    double width;
    Line line;
  } cases[] = {
      {"aaa bbb", 21, {3, 4}},       // aaa and the space fit, b does not: space trimmed
      {"aaa bbb", 100, {7, 7}},      // fits
      {"aaa   bbb", 30, {3, 6}},     // spaces hang beyond the width
      {"aaaaaaaa", 18, {3, 3}},      // inside a word when there is no opportunity
      {"abc\ndef", 100, {3, 4}},     // a required break ends the line at once
      {"abc\r\ndef", 100, {3, 5}},
      {"\n\nabc", 100, {5, 5}},      // no empty line: the line feeds lead the content
      {"abc   ", 100, {6, 6}},       // a text that fits stays untrimmed
      {"a\xE2\x80\xA8" "b", 100, {4, 4}},  // U+2028 stays in the content
      {"a aa-1", 26, {1, 2}},        // a hyphen and a digit stay together
      {"a aa-b", 26, {5, 5}},        // after a hyphen before a letter: a break
      {"aW", 20, {1, 1}},
      {"Wa", 20, {1, 1}},            // a character wider than the line takes it alone
      {"ab", 0, {1, 1}},             // width 0: one character per line
      {"", 10, {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(first(c.text, c.width), c.line) << c.text << " @" << c.width;
}

TEST_F(TextWrap, WithoutFontTheTextIsOneLine) {
  draw_set_font(dc, nullptr);
  EXPECT_EQ(first("aaa bbb ccc", 5), Line(11, 11));
}

// Opportunities are worked out over at most 8192 bytes from each line start.
TEST_F(TextWrap, ScanLimit) {
  std::string early = std::string(100, 'a') + " " + std::string(9000, 'b');
  EXPECT_EQ(first(early, 6 * 200), Line(100, 101));

  // The space at byte 8300 lies beyond the limit: the line breaks where the
  // width runs out, inside the b's.
  std::string late = std::string(8300, 'a') + " " + std::string(100, 'b');
  EXPECT_EQ(first(late, 6 * 8350), Line(8350, 8350));
  // From a line start past the limit's reach the space is seen again.
  EXPECT_EQ(first(late.substr(8200), 6 * 150), Line(100, 101));

  // The limit moves back to a character start: two-byte characters.
  std::string wide;
  for (int i = 0; i < 4200; i++) wide += "\xC3\xA9";
  wide += " x";
  u64 next;
  u64 r = text_break_line(dc, &s, wide.data(), wide.size(), &next, 1e9);
  EXPECT_EQ(r, wide.size());
}

TEST_F(TextWrap, CountLines) {
  EXPECT_EQ(count("", 100), 0u);
  EXPECT_EQ(count("abc", 0), 0u);
  EXPECT_EQ(count("aaaaaaaa", 18), 3u);  // 3, 3 and 2 letters
  EXPECT_EQ(count("abc\ndef", 100), 2u);
  EXPECT_EQ(count("\n\nabc", 100), 1u);
  EXPECT_EQ(count("abc\n   ", 100), 1u);  // a rest of spaces ends the count
  EXPECT_EQ(count("aa aa aa aa aa aa aa aa aa aa", 30), 5u);
  EXPECT_EQ(count("aa aa aa aa aa aa aa aa aa aa", 30, 3), 3u);
  EXPECT_EQ(count("aWa", 20), 3u);
  EXPECT_EQ(count("Wa", 20), 2u);
}

TEST_F(TextWrap, DrawEmptyOrNarrow) {
  EXPECT_EQ(draw("", 100, 5), 0u);
  EXPECT_EQ(draw("abc", 0, 5), 0u);
  EXPECT_EQ(draw("abc", 100, 0), 0u);
  EXPECT_TRUE(scene.blank());
}

TEST_F(TextWrap, DrawLinesAtTheirBaselines) {
  EXPECT_EQ(draw("ab cd\nef", 100, 5), 2u);
  // Line 1 at baseline 20 (ink rows 13..19), line 2 at 40 (33..39).
  u64 x0, y0, x1, y1;
  ASSERT_TRUE(scene.ink_box(&x0, &y0, &x1, &y1));
  EXPECT_EQ(x0, 1u);
  EXPECT_EQ(y0, 13u);
  EXPECT_EQ(y1, 40u);
  EXPECT_EQ(scene.ink(0, 13, 200, 20), 4u * 7 * 4);  // a, b, c, d: 4 x 7 each
  EXPECT_EQ(scene.ink(0, 33, 200, 40), 2u * 7 * 4);
  EXPECT_EQ(scene.ink(0, 20, 200, 33), 0u);
}

// Leading line feeds and a trailing line feed have no glyph: nothing is
// drawn for them (the block font would show its missing-glyph box).
TEST_F(TextWrap, LineEndsAreNotDrawn) {
  EXPECT_EQ(draw("\n\nab", 100, 5), 1u);
  EXPECT_EQ(scene.ink(), 2u * 7 * 4);
  u64 x0, y0, x1, y1;
  scene.ink_box(&x0, &y0, &x1, &y1);
  EXPECT_EQ(x0, 1u);
  scene.clear();
  EXPECT_EQ(draw("ab\n", 100, 5), 1u);  // fits whole; the line feed is left out
  EXPECT_EQ(scene.ink(), 2u * 7 * 4);
}

// Five lines into three: the third shows the start of the rest and "...".
TEST_F(TextWrap, EllipsisOnTheLastLine) {
  EXPECT_EQ(draw("aa aa aa aa aa aa aa aa aa aa", 30, 3), 3u);
  // Line 3: 12 px left for "aa a..." minus the ellipsis: "aa " then "...".
  EXPECT_EQ(scene.ink(0, 53, 200, 60), 2u * 7 * 4 + 3 * 2 * 2);
  // The periods sit right after the kept text (pen at 15): x 16-17, 20-21, 24-25.
  for (u64 x : {16u, 17u, 20u, 21u, 24u, 25u}) EXPECT_NE(scene.alpha(x, 59), 0u) << x;
  EXPECT_EQ(scene.alpha(18, 59), 0u);
}

// A hard break on the last visible line ends it before the ellipsis; the
// text after the break does not run into it.
TEST_F(TextWrap, HardBreakHonouredBeforeTheEllipsis) {
  EXPECT_EQ(draw("ab\ncd\nef", 100, 2), 2u);
  // Line 2: c, d, then "..." at pen 12: periods at 13-14, 17-18, 21-22.
  EXPECT_EQ(scene.ink(0, 33, 200, 40), 2u * 7 * 4 + 3 * 2 * 2);
  EXPECT_NE(scene.alpha(13, 39), 0u);
  EXPECT_NE(scene.alpha(22, 39), 0u);
  EXPECT_EQ(scene.ink(23, 33, 200, 40), 0u);  // neither a missing-glyph box nor e, f
}

// A glyph wider than the line is drawn on a line of its own, not dropped.
TEST_F(TextWrap, WideGlyphStillDrawn) {
  EXPECT_EQ(draw("aWa", 20, 5), 3u);
  EXPECT_EQ(scene.ink(0, 13, 200, 20), 4u * 7);       // a
  EXPECT_EQ(scene.ink(0, 33, 200, 40), 28u * 7);      // W: ink x 1..29
  EXPECT_EQ(scene.ink(0, 53, 200, 60), 4u * 7);       // a
  scene.clear();
  // Right-aligned in the width 40..60, the glyph's advance ends at 60.
  EXPECT_EQ(text_draw_wrapped(dc, &s, 0xFF000000, "W", 1, TEXT_ALIGN_RIGHT, 40, 20, 20, 20, 1), 1u);
  u64 x0, y0, x1, y1;
  ASSERT_TRUE(scene.ink_box(&x0, &y0, &x1, &y1));
  EXPECT_EQ(x0, 31u);
  EXPECT_EQ(x1, 59u);
}

TEST_F(TextWrap, AlignedLines) {
  EXPECT_EQ(draw("ab cd", 20, 5, TEXT_ALIGN_RIGHT), 2u);
  // "ab" and "cd" are 12 wide: pen at 8, ink from 9 to 18.
  u64 x0, y0, x1, y1;
  ASSERT_TRUE(scene.ink_box(&x0, &y0, &x1, &y1));
  EXPECT_EQ(x0, 9u);
  EXPECT_EQ(x1, 19u);
  EXPECT_EQ(y1, 40u);
  scene.clear();
  EXPECT_EQ(draw("ab   ", 30, 5, TEXT_ALIGN_CENTRE), 1u);  // trailing spaces do not shift it
  ASSERT_TRUE(scene.ink_box(&x0, &y0, &x1, &y1));
  EXPECT_EQ(x0, 10u);  // pen (30 - 12) / 2 = 9
}
