// The bidirectional text path: preparing, widths without right-to-left
// kerning, mixed-direction layout, hit testing in logical order, breaking
// at spaces and paragraph separators, the ellipsis at the reading end of a
// right-to-left line, Arabic forms from the presentation forms (block font)
// and from GSUB (DejaVu Sans against hb-shape), and bullets for secret text.
//
// rtlblocks.ttf (tools/make_bidi_fixtures.py) at size 10: Latin letters 6 px
// (ink 1..5 from the pen), Hebrew letters 7 (ink 1..6), space 3, '.' 4
// (ink 1..3, 2 px high), digits 5; Arabic isolated 8, final 7, initial 5,
// medial 4, lam-alef 9 isolated and 10 final; embedding codes are .notdef, 5.
// Kerning pairs: A V -1, Hebrew alef bet -1.5, initial beh final beh -1.2.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lib/base/mem.h"
#include "lib/qex/text/layout/bidi_text.h"
#include "lib/qex/text/unicode/chardata.h"
#include "lib/qex/text/font/font.h"
#include "lib/qex/text/draw/text_draw.h"
#include "lib/qex/text/layout/text_measure.h"
#include "lib/qex/text/layout/bidi_text.h"
#include "lib/qex/text/layout/text_wrap.h"
#include "tests/qex/text/text_test_util.h"

#define ALEF "\u05D0"
#define BET "\u05D1"
#define GIMEL "\u05D2"
#define DALET "\u05D3"
#define HE "\u05D4"
#define BEH "\u0628"
#define LAM "\u0644"
#define ALIF "\u0627"
#define MEEM "\u0645"
#define REH "\u0631"
#define HAH "\u062D"
#define RLE "\u202B"
#define PDF "\u202C"

namespace {

constexpr Colour INK = 0xFF000000;

inline Bytes rtl_blocks_bytes() {
  return file_bytes(std::string(IVRA_SOURCE_DIR) + "/tests/qex/text/bidi_fixtures/rtlblocks.ttf");
}

// The character data and text arena a bound context holds; taken here when
// the bind did not provide them.
void attach_text_memory(DrawContext* dc) {
  if (dc->char_props && dc->text_arena) return;
  dc->char_props = char_props_create();
  dc->text_arena = (TextArena*)mem_alloc_pages(text_arena_size());
  ASSERT_NE(dc->char_props, nullptr);
  ASSERT_NE(dc->text_arena, nullptr);
}

struct BidiText : ::testing::Test {
  TestFont rtl{rtl_blocks_bytes()};
  TextScene scene{200, 40, &rtl.font};
  DrawContext* dc = &scene.dc;
  TextStyle s = style_of(10);
  void SetUp() override { attach_text_memory(dc); }

  TextStyle dir(u32 d) const {
    TextStyle st = s;
    st.direction = d;
    return st;
  }
  u64 prep(const std::string& t, u32 d = TEXT_DIRECTION_AUTO) {
    TextStyle st = dir(d);
    return text_bidi_prepare(dc, &st, t.data(), t.size());
  }
  TextArena* arena() const { return dc->text_arena; }
  u32 glyph(u32 cp) const { return font_glyph_index(font_face(&rtl.font), cp); }
  // Every line of the prepared text as [start, end) and the next start.
  std::vector<std::pair<u64, u64>> lines(double width, std::vector<u64>* nexts = nullptr) {
    std::vector<std::pair<u64, u64>> out;
    u64 n = dc->code_point_count;
    for (u64 h = 0; h < n && out.size() < 50;) {
      u64 next;
      u64 r = text_bidi_break_line(dc, &s, h, n, &next, width);
      out.push_back({h, r});
      if (nexts) nexts->push_back(next);
      h = next;
    }
    return out;
  }
  std::vector<u32> visual_glyph_list() const {
    return std::vector<u32>(arena()->visual_glyphs, arena()->visual_glyphs + dc->visual_count);
  }
  // Renders the laid-out line with its left edge at x, as a run would.
  void draw_laid_out(double x, double y) {
    i64 ox, oy;
    ASSERT_TRUE(draw_raster_begin(dc, &ox, &oy, false, x, y - 14, 150, 20, 10));
    text_bidi_glyphs(dc, &s, x, y, 0, 0);
    raster_finish(&dc->raster);
    text_fill_raster(dc, INK, (double)ox, (double)oy);
  }
  // Inked columns of one pixel row, as a string of '#' and '.' from x0.
  std::string row(u64 y, u64 x0, u64 x1) const {
    std::string r;
    for (u64 x = x0; x < x1; x++) r += scene.alpha(x, y) ? '#' : '.';
    return r;
  }
};

}  // namespace

// ---------------------------------------------------------------- the arena and preparing

TEST(BidiTextArena, SizeHoldsTheArraysAndTheWorkArea) {
  EXPECT_EQ(text_arena_size(), 279488u);
  EXPECT_EQ(bidi_work_size(TEXT_ARENA_CAPACITY), TEXT_ARENA_WORK_BYTES);
}

TEST_F(BidiText, PrepareTakesOnlyTextThatNeedsReordering) {
  struct Case {
    const char* text;
    u32 direction;
    u64 n;
  } cases[] = {
      {"abc", TEXT_DIRECTION_AUTO, 0},  {"abc", TEXT_DIRECTION_LTR, 0}, {"abc", TEXT_DIRECTION_RTL, 3},
      {ALEF BET, TEXT_DIRECTION_AUTO, 2}, {"a" ALEF, TEXT_DIRECTION_LTR, 2}, {"12", TEXT_DIRECTION_AUTO, 0},
      {"12", TEXT_DIRECTION_RTL, 2},    {"\u0661", TEXT_DIRECTION_AUTO, 1},  // Arabic-Indic digit: AN
      {RLE "a" PDF, TEXT_DIRECTION_AUTO, 3}, {"\u2067" "a", TEXT_DIRECTION_AUTO, 2},  // RLI
      {"\u2066" "a", TEXT_DIRECTION_AUTO, 0},                                        // LRI alone
      {"a" BEH, 7, 2},  // any other direction acts as left to right
  };
  for (const Case& c : cases) {
    EXPECT_EQ(prep(c.text, c.direction), c.n) << c.text << " direction " << c.direction;
    EXPECT_EQ(dc->code_point_count, c.n) << c.text;
  }
}

TEST_F(BidiText, PrepareRefusesAndClearsTheCount) {
  ASSERT_EQ(prep(ALEF BET), 2u);
  EXPECT_EQ(prep(""), 0u);
  EXPECT_EQ(dc->code_point_count, 0u);

  std::string longest, too_long;
  for (int i = 0; i < 4096; i++) longest += ALEF;
  too_long = longest + ALEF;
  EXPECT_EQ(prep(longest), 4096u);
  EXPECT_EQ(prep(too_long), 0u);
  EXPECT_EQ(dc->code_point_count, 0u);

  Font unloaded = rtl.font;
  unloaded.loaded = 0;
  draw_set_font(dc, &unloaded);
  EXPECT_EQ(prep(ALEF), 0u);
  draw_set_font(dc, &rtl.font);

  TextArena* held = dc->text_arena;
  dc->text_arena = nullptr;
  EXPECT_EQ(prep(ALEF), 0u);
  dc->text_arena = held;
  CharPropsTable* table = dc->char_props;
  dc->char_props = nullptr;
  EXPECT_EQ(prep(ALEF), 0u);
  dc->char_props = table;
  EXPECT_EQ(prep(ALEF), 1u);
}

TEST_F(BidiText, ByteOffsetsOfCodePoints) {
  std::string t = "a" ALEF "\xC3\xA9\xFF" BET;  // a, alef, e-acute, a stray byte, bet
  ASSERT_EQ(prep(t), 5u);
  const u64 want[] = {0, 1, 3, 5, 6, 8};
  for (u64 i = 0; i <= 5; i++) EXPECT_EQ(text_bidi_byte_offset(dc, i), want[i]) << i;
  EXPECT_EQ(text_bidi_byte_offset(dc, 99), t.size());
  EXPECT_EQ(arena()->code_points[3], 0xFFFDu);
}

TEST_F(BidiText, ParagraphLevelsAndTheShapingFont) {
  ASSERT_EQ(prep("abc\n" ALEF), 5u);
  EXPECT_EQ(dc->paragraph_level, 0u);
  EXPECT_EQ(arena()->paragraph_levels[4], 1);
  ASSERT_EQ(prep(ALEF "\nabc"), 5u);
  EXPECT_EQ(dc->paragraph_level, 1u);
  EXPECT_EQ(arena()->paragraph_levels[2], 0);
  // The block font has no GSUB: the plan is built once and stays not ready.
  EXPECT_EQ(dc->shape_font, &rtl.font);
  EXPECT_FALSE(shape_plan_ready(text_bidi_shape_plan(dc)));
}

// ---------------------------------------------------------------- widths

TEST_F(BidiText, WidthsWithSpacingAndWithoutRightToLeftKerning) {
  struct Case {
    const char* text;
    double letter, word;
    u32 direction;
    double width;
  } cases[] = {
      {ALEF BET GIMEL, 0, 0, TEXT_DIRECTION_AUTO, 21},  // alef bet is a kerning pair, unused
      {ALEF BET GIMEL, 2, 0, TEXT_DIRECTION_AUTO, 25},  // spacing between visible letters only
      {ALEF " " BET, 0, 4, TEXT_DIRECTION_AUTO, 21},    // word spacing widens the space
      {"AV", 0, 0, TEXT_DIRECTION_RTL, 11},              // left to right at level 2: kerned
      {BEH BEH, 0, 0, TEXT_DIRECTION_AUTO, 12},          // initial 5 + final 7, the pair not kerned
      {RLE ALEF BET PDF, 2, 0, TEXT_DIRECTION_AUTO, 16},  // embedding codes are hidden
      {ALEF, 3, 0, TEXT_DIRECTION_AUTO, 7},              // no spacing after the last letter
  };
  for (const Case& c : cases) {
    s.letter_spacing = c.letter;
    s.word_spacing = c.word;
    u64 n = prep(c.text, c.direction);
    ASSERT_NE(n, 0u) << c.text;
    EXPECT_DOUBLE_EQ(text_bidi_width(dc, &s, 0, n), c.width) << c.text;
  }
  s.letter_spacing = s.word_spacing = 0;
  s.kerning = 0;
  ASSERT_EQ(prep("AV", TEXT_DIRECTION_RTL), 2u);
  EXPECT_DOUBLE_EQ(text_bidi_width(dc, &s, 0, 2), 12);
}

TEST_F(BidiText, AdvanceAndHiddenCodePoints) {
  s.letter_spacing = 2;
  ASSERT_EQ(prep(RLE ALEF BET PDF), 4u);
  EXPECT_TRUE(text_bidi_hidden(dc, 0));
  EXPECT_FALSE(text_bidi_hidden(dc, 1));
  EXPECT_TRUE(text_bidi_hidden(dc, 3));
  EXPECT_DOUBLE_EQ(text_bidi_advance(dc, &s, 0, 4), 0);
  EXPECT_DOUBLE_EQ(text_bidi_advance(dc, &s, 1, 4), 9);
  EXPECT_DOUBLE_EQ(text_bidi_advance(dc, &s, 2, 3), 7);  // last of its range
  // Indexes and ranges past the prepared text read nothing of the arena.
  EXPECT_TRUE(text_bidi_hidden(dc, 4));
  EXPECT_DOUBLE_EQ(text_bidi_advance(dc, &s, 5000, 6000), 0);
  EXPECT_DOUBLE_EQ(text_bidi_width(dc, &s, 2, 5000), 7);
  EXPECT_EQ(text_bidi_fit(dc, &s, 3, 9999, 1).index, 4u);
}

// ---------------------------------------------------------------- hit testing

TEST_F(BidiText, FitWalksTheLogicalOrder) {
  ASSERT_EQ(prep(ALEF BET GIMEL), 3u);
  struct Case {
    double x;
    u64 index;
    double width;
  } cases[] = {{-1, 0, 7}, {0, 0, 7}, {6.9, 0, 7}, {7, 1, 14}, {20.9, 2, 21}, {21, 3, 21}, {500, 3, 21}};
  for (const Case& c : cases) {
    TextBidiFit f = text_bidi_fit(dc, &s, 0, 3, c.x);
    EXPECT_EQ(f.index, c.index) << c.x;
    EXPECT_DOUBLE_EQ(f.width, c.width) << c.x;
  }
  ASSERT_EQ(prep(RLE ALEF), 2u);
  EXPECT_EQ(text_bidi_fit(dc, &s, 0, 2, 0).index, 1u);  // a hidden code point never answers
}

// ---------------------------------------------------------------- layout

TEST_F(BidiText, MixedDirectionLayout) {
  // Hebrew, a space and a Latin word. Left to right: the Hebrew letters
  // right to left at the left end, the Latin word after them.
  ASSERT_EQ(prep(ALEF BET " cd", TEXT_DIRECTION_LTR), 5u);
  EXPECT_EQ(dc->paragraph_level, 0u);
  EXPECT_DOUBLE_EQ(text_bidi_line_layout(dc, &s, 0, 5), 29);
  EXPECT_EQ(visual_glyph_list(), (std::vector<u32>{1, 0, 2, 3, 4}));
  const double left_to_right[] = {7, 0, 14, 17, 23};
  for (u64 i = 0; i < 5; i++) EXPECT_DOUBLE_EQ(arena()->x_positions[i], left_to_right[i]) << i;

  // Automatic: the paragraph takes the Hebrew's direction and the Latin
  // word comes first from the left.
  ASSERT_EQ(prep(ALEF BET " cd"), 5u);
  EXPECT_EQ(dc->paragraph_level, 1u);
  EXPECT_DOUBLE_EQ(text_bidi_line_layout(dc, &s, 0, 5), 29);
  EXPECT_EQ(visual_glyph_list(), (std::vector<u32>{3, 4, 2, 1, 0}));
  const double automatic[] = {22, 15, 12, 0, 6};
  for (u64 i = 0; i < 5; i++) EXPECT_DOUBLE_EQ(arena()->x_positions[i], automatic[i]) << i;

  // The glyphs land where the layout put them: c, d, space, bet, alef from x = 10.
  draw_laid_out(10, 20);
  EXPECT_EQ(row(15, 10, 42), ".####..####.....#####..#####....");
}

TEST_F(BidiText, NumbersAndMirroredBrackets) {
  ASSERT_EQ(prep(ALEF BET " 12"), 5u);
  text_bidi_line_layout(dc, &s, 0, 5);
  EXPECT_EQ(visual_glyph_list(), (std::vector<u32>{3, 4, 2, 1, 0}));  // digits read left to right

  // Brackets in a right-to-left run take their mirrored glyphs.
  ASSERT_EQ(prep(ALEF "(" BET ")"), 4u);
  EXPECT_EQ(arena()->glyphs[1], glyph(')'));
  EXPECT_EQ(arena()->glyphs[3], glyph('('));
  text_bidi_line_layout(dc, &s, 0, 4);
  EXPECT_EQ(visual_glyph_list(), (std::vector<u32>{3, 2, 1, 0}));
}

TEST_F(BidiText, LetterSpacingBetweenVisibleGlyphsOfTheLine) {
  s.letter_spacing = 1;
  ASSERT_EQ(prep(ALEF RLE BET PDF), 4u);
  EXPECT_DOUBLE_EQ(text_bidi_line_layout(dc, &s, 0, 4), 15);
  EXPECT_EQ(visual_glyph_list(), (std::vector<u32>{2, 0}));
  EXPECT_DOUBLE_EQ(arena()->x_positions[2], 0);
  EXPECT_DOUBLE_EQ(arena()->x_positions[0], 8);
  EXPECT_DOUBLE_EQ(text_bidi_line_layout(dc, &s, 2, 2), 0);
  EXPECT_EQ(dc->visual_count, 0u);
}

// ---------------------------------------------------------------- Arabic

TEST_F(BidiText, ArabicFormsAndLigaturesFromThePresentationForms) {
  struct Case {
    const char* text;
    std::vector<u32> forms;  // presentation form of each code point, 0 for hidden
    double width;
  } cases[] = {
      {BEH, {0x0628}, 8},
      {BEH BEH BEH, {0xFE91, 0xFE92, 0xFE90}, 16},
      {ALIF BEH, {0x0627, 0x0628}, 16},
      {LAM ALIF, {0xFEFB, 0}, 9},
      {BEH LAM ALIF, {0xFE91, 0xFEFC, 0}, 15},
      {LAM MEEM MEEM, {0xFEDF, 0xFEE4, 0xFEE2}, 16},  // no lam-meem ligature glyph in this font
      {BEH "\u0640" BEH, {0xFE91, 0x0640, 0xFE90}, 14},  // tatweel joins
      {BEH "a" BEH, {0x0628, 'a', 0x0628}, 22},
  };
  for (const Case& c : cases) {
    u64 n = prep(c.text);
    ASSERT_EQ(n, c.forms.size()) << c.text;
    for (u64 i = 0; i < n; i++) {
      if (c.forms[i] == 0) {
        EXPECT_TRUE(text_bidi_hidden(dc, i)) << c.text << " " << i;
        EXPECT_DOUBLE_EQ(arena()->advances[i], 0);
      } else {
        EXPECT_EQ(arena()->glyphs[i], glyph(c.forms[i])) << c.text << " " << i;
      }
    }
    EXPECT_DOUBLE_EQ(text_bidi_width(dc, &s, 0, n), c.width) << c.text;
  }
  // beh lam alef: the lam-alef ligature at the left, the initial beh right of it.
  ASSERT_EQ(prep(BEH LAM ALIF), 3u);
  EXPECT_DOUBLE_EQ(text_bidi_line_layout(dc, &s, 0, 3), 15);
  EXPECT_EQ(visual_glyph_list(), (std::vector<u32>{1, 0}));
  EXPECT_DOUBLE_EQ(arena()->x_positions[0], 10);
  double at = -1;
  EXPECT_EQ(text_bidi_visual_count(dc), 2u);
  EXPECT_EQ(text_bidi_visual_glyph(dc, 0, &at), glyph(0xFEFC));
  EXPECT_DOUBLE_EQ(at, 0);
  EXPECT_EQ(text_bidi_visual_glyph(dc, 1, &at), glyph(0xFE91));
  EXPECT_DOUBLE_EQ(at, 10);
  EXPECT_EQ(text_bidi_visual_glyph(dc, 2, &at), 0u);
  EXPECT_DOUBLE_EQ(at, 0);
}

// DejaVu Sans shapes through its GSUB lookups; the glyphs and their visual
// order are HarfBuzz's (hb-shape 6.0.0 of each Arabic word).
TEST(BidiTextDejaVu, ShapedGlyphsInVisualOrder) {
  Bytes bytes = dejavu("DejaVuSans.ttf");
  if (bytes.empty()) GTEST_SKIP() << "DejaVu Sans missing";
  TestFont font(std::move(bytes));
  TextScene scene(100, 40, &font.font);
  attach_text_memory(&scene.dc);
  DrawContext* dc = &scene.dc;
  TextStyle s = style_of(20.48);  // 2048 units per em: a unit is 0.01 px
  const FontFace* face = font_face(&font.font);

  struct Case {
    std::string text;
    std::vector<u32> visual;  // glyph ids from the left
    bool kerned;              // Latin pairs may kern: the width is not the plain sum
  } cases[] = {
      {BEH LAM ALIF, {5366, 5259}, false},
      {MEEM REH HAH BEH ALIF, {5256, 5260, 5277, 5288, 5341}, false},
      {ALIF LAM "\u0633" LAM ALIF MEEM, {1390, 5366, 5294, 5337, 1365}, false},
      {"abc " MEEM REH HAH BEH ALIF, {68, 69, 70, 3, 5256, 5260, 5277, 5288, 5341}, true},
  };
  for (const Case& c : cases) {
    u64 n = text_bidi_prepare(dc, &s, c.text.data(), c.text.size());
    ASSERT_NE(n, 0u) << c.text;
    double w = text_bidi_line_layout(dc, &s, 0, n);
    std::vector<u32> got;
    double sum = 0;
    for (u64 k = 0; k < dc->visual_count; k++) {
      u32 g = dc->text_arena->glyphs[dc->text_arena->visual_glyphs[k]];
      got.push_back(g);
      sum += font_glyph_advance(face, g) * 0.01;
    }
    EXPECT_EQ(got, c.visual) << c.text;
    if (!c.kerned) {
      EXPECT_NEAR(w, sum, 1e-9) << c.text;  // the width is that of the shaped glyphs
    }
    EXPECT_NEAR(text_bidi_width(dc, &s, 0, n), w, 1e-9) << c.text;
  }
  EXPECT_EQ(dc->shape_font, &font.font);
  EXPECT_TRUE(shape_plan_ready(text_bidi_shape_plan(dc)));
}

// ---------------------------------------------------------------- breaking

TEST_F(BidiText, BreaksAtSpacesAndInsideWords) {
  struct Case {
    const char* text;
    double width;
    std::vector<std::pair<u64, u64>> lines;
    std::vector<u64> nexts;
  } cases[] = {
      // No spaces: before the first code point that overflows.
      {ALEF BET GIMEL DALET HE, 15, {{0, 2}, {2, 4}, {4, 5}}, {2, 4, 5}},
      // The breaking space is left out of both lines.
      {ALEF BET " " GIMEL DALET, 20, {{0, 2}, {3, 5}}, {3, 5}},
      // A space at the line's start is no break.
      {" " ALEF BET GIMEL, 10, {{0, 2}, {2, 3}, {3, 4}}, {2, 3, 4}},
      // One code point wider than the width still forms a line, with the
      // hidden code points right after it.
      {ALEF PDF BET, 3, {{0, 2}, {2, 3}}, {2, 3}},
      // Spaces may overflow; earlier spaces stay in the line.
      {ALEF "  " BET, 10, {{0, 2}, {3, 4}}, {3, 4}},
      {ALEF BET, 0, {{0, 1}, {1, 2}}, {1, 2}},
  };
  for (const Case& c : cases) {
    ASSERT_NE(prep(c.text), 0u) << c.text;
    std::vector<u64> nexts;
    EXPECT_EQ(lines(c.width, &nexts), c.lines) << c.text;
    EXPECT_EQ(nexts, c.nexts) << c.text;
  }
}

TEST_F(BidiText, ParagraphSeparatorsEndLines) {
  struct Case {
    const char* text;
    std::vector<std::pair<u64, u64>> lines;
    std::vector<u64> nexts;
  } cases[] = {
      {ALEF BET "\n" GIMEL, {{0, 2}, {3, 4}}, {3, 4}},
      {ALEF "\r\n" BET, {{0, 1}, {3, 4}}, {3, 4}},          // CR LF is one separator
      {ALEF "\u2028" BET, {{0, 1}, {2, 3}}, {2, 3}},        // line separator
      {ALEF "\u2029" BET, {{0, 1}, {2, 3}}, {2, 3}},        // paragraph separator
      {ALEF " \n" BET, {{0, 2}, {3, 4}}, {3, 4}},           // the space before stays
      {"\n\n" ALEF, {{0, 3}}, {3}},                          // no empty lines: kept as content
      {ALEF "\n\n" BET, {{0, 1}, {2, 4}}, {2, 4}},          // the second one starts the next line
  };
  for (const Case& c : cases) {
    ASSERT_NE(prep(c.text), 0u) << c.text;
    std::vector<u64> nexts;
    EXPECT_EQ(lines(500, &nexts), c.lines) << c.text;
    EXPECT_EQ(nexts, c.nexts) << c.text;
  }
}

TEST_F(BidiText, CountingLines) {
  struct Case {
    const char* text;
    double width;
    u64 max, lines;
  } cases[] = {
      {ALEF BET GIMEL DALET HE, 15, 10, 3}, {ALEF BET GIMEL DALET HE, 15, 2, 2},
      {ALEF BET "\n" GIMEL DALET, 500, 10, 2}, {ALEF "\n   ", 500, 10, 1},
      {ALEF "\n\n" BET, 500, 10, 2},          {ALEF BET GIMEL, 0, 10, 3},
      {ALEF "    ", 8, 10, 1},  // a rest of only spaces ends the count
  };
  for (const Case& c : cases) {
    u64 n = prep(c.text);
    ASSERT_NE(n, 0u) << c.text;
    EXPECT_EQ(text_bidi_lines(dc, &s, 0, n, 0, c.max, 0, 0, c.width, 0, false), c.lines) << c.text;
  }
}

// ---------------------------------------------------------------- the ellipsis

TEST_F(BidiText, EllipsisAtTheReadingEnd) {
  struct Case {
    const char* text;
    u32 direction;
    u64 align;
    double width;
    double result;
    u64 dots_from;  // pen of the first period
  } cases[] = {
      // Right to left: 35 px into 30 keeps alef bet (14 px) after the 12 px
      // ellipsis, which stands at the left.
      {ALEF BET GIMEL DALET HE, TEXT_DIRECTION_AUTO, 0, 30, 36, 10},
      {ALEF BET GIMEL DALET HE, TEXT_DIRECTION_AUTO, 2, 30, 40, 14},
      {ALEF BET GIMEL DALET HE, TEXT_DIRECTION_AUTO, 1, 30, 38, 12},
      // Left to right: "a" alef kept (13 px), the ellipsis at the right.
      {"a" ALEF BET GIMEL DALET, TEXT_DIRECTION_LTR, 0, 30, 35, 23},
  };
  for (const Case& c : cases) {
    scene.clear();
    TextStyle st = dir(c.direction);
    u64 n = text_bidi_prepare(dc, &st, c.text, strlen(c.text));
    ASSERT_NE(n, 0u);
    EXPECT_DOUBLE_EQ(text_bidi_draw_ellipsis(dc, &st, INK, 0, n, c.align, 10, 20, c.width), c.result) << c.text;
    // The three periods are 2 px high: ink 1..3 px from each pen.
    std::string dots = "." + std::string(".##.") + ".##." + ".##.";
    EXPECT_EQ(row(19, c.dots_from - 1, c.dots_from + 12), dots) << c.text << " align " << c.align;
  }
}

TEST_F(BidiText, EllipsisEdges) {
  ASSERT_EQ(prep(ALEF BET GIMEL DALET HE), 5u);
  EXPECT_DOUBLE_EQ(text_bidi_draw_ellipsis(dc, &s, INK, 0, 5, 0, 10, 20, 11), 10);  // not even "..." fits
  EXPECT_DOUBLE_EQ(text_bidi_draw_ellipsis(dc, &s, INK, 0, 5, 0, 10, 20, 16), 10);  // "..." but no letter
  EXPECT_TRUE(scene.blank());
  EXPECT_DOUBLE_EQ(text_bidi_draw_ellipsis(dc, &s, INK, 0, 5, 2, 10, 20, 40), 50);  // fits: the whole line, right-aligned
}

// Five words of 14 px in lines of 20: three lines are drawn, the last shows
// the start of the whole rest after "...", at the left of this right-to-left text.
TEST_F(BidiText, WrappedLinesEndInAnEllipsis) {
  ASSERT_EQ(prep(ALEF BET " " GIMEL DALET " " HE ALEF " " BET GIMEL " " DALET HE), 14u);
  EXPECT_EQ(text_bidi_lines(dc, &s, INK, 14, 0, 10, 10, 10, 20, 10, false), 5u);
  ASSERT_EQ(prep(ALEF BET " " GIMEL DALET " " HE ALEF " " BET GIMEL " " DALET HE), 14u);
  EXPECT_EQ(text_bidi_lines(dc, &s, INK, 14, 0, 3, 10, 10, 20, 10, true), 3u);
  EXPECT_EQ(row(29, 9, 23), "..##..##..##..");
  // No periods on the lines above: their two lowest rows look like rows
  // higher up, where only letters reach.
  EXPECT_EQ(row(18, 0, 60), row(14, 0, 60));
  EXPECT_EQ(row(8, 0, 60), row(4, 0, 60));
}

// Three right-to-left paragraphs into two lines: the second shows its own
// paragraph and "...", and the third paragraph does not run into it.
TEST_F(BidiText, LastLineStopsAtTheParagraphEnd) {
  const std::string text = ALEF BET "\n" GIMEL DALET "\n" HE ALEF;
  ASSERT_EQ(prep(text), 8u);
  EXPECT_EQ(text_bidi_lines(dc, &s, INK, 8, 0, 10, 10, 10, 100, 10, false), 3u);
  // Alone, one Hebrew letter inks this many pixels of the second line.
  ASSERT_EQ(prep(GIMEL), 1u);
  text_bidi_draw_line(dc, &s, INK, 0, 1, 0, 10, 20, 100);
  u64 gimel = scene.ink(0, 11, 200, 21);
  scene.clear();
  ASSERT_EQ(prep(DALET), 1u);
  text_bidi_draw_line(dc, &s, INK, 0, 1, 0, 10, 20, 100);
  u64 dalet = scene.ink(0, 11, 200, 21);
  scene.clear();

  ASSERT_EQ(prep(text), 8u);
  EXPECT_EQ(text_bidi_lines(dc, &s, INK, 8, 0, 2, 10, 10, 100, 10, true), 2u);
  // "..." first at the left (pen 10), then gimel and dalet (14 px) from 22.
  EXPECT_EQ(row(19, 9, 23), "..##..##..##..");
  EXPECT_EQ(scene.ink(0, 11, 200, 21), gimel + dalet + 3 * 2 * 2);
  EXPECT_EQ(scene.ink(36, 11, 200, 21), 0u);  // nothing of he and alef
  // The same paragraphs in a line too narrow for the second: cut before "...".
  scene.clear();
  const std::string wide = ALEF "\n" GIMEL DALET HE ALEF BET "\n" HE;
  ASSERT_EQ(prep(wide), 9u);
  EXPECT_EQ(text_bidi_lines(dc, &s, INK, 9, 0, 2, 10, 10, 40, 10, true), 2u);
  EXPECT_EQ(row(19, 9, 23), "..##..##..##..");
  EXPECT_EQ(scene.ink(50, 11, 200, 21), 0u);
}

// ---------------------------------------------------------------- bullets

TEST(BidiTextBullets, OneBulletPerCharacter) {
  const std::string b = "\xE2\x80\xA2";
  struct Case {
    std::string text;
    u64 capacity;
    std::string out;
  } cases[] = {
      {"ab\xC3\xA9", 64, b + b + b},
      {"ab\xC3\xA9", 8, b + b},
      {"ab\xC3\xA9", 9, b + b + b},
      {"", 64, ""},
      {"a", 2, ""},
      {"\xFF\x80" "a", 64, b + b},  // a stray lead byte is a character, a continuation byte is not
      {ALEF BET "\xF0\x9F\x98\x80", 64, b + b + b},
  };
  for (const Case& c : cases) {
    char out[64] = {};
    u64 n = text_mask_bullets(c.text.data(), c.text.size(), out, c.capacity);
    EXPECT_EQ(std::string(out, n), c.out) << c.text << " capacity " << c.capacity;
  }
}

// A masked PIN shows bullets only: four of them, as wide as four bullet
// glyphs, and none of the digits' ink.
TEST(BidiTextBullets, SecretTextDrawsAsBullets) {
  Bytes bytes = dejavu("DejaVuSans.ttf");
  if (bytes.empty()) GTEST_SKIP() << "DejaVu Sans missing";
  TestFont font(std::move(bytes));
  TextScene scene(120, 40, &font.font);
  TextStyle s = style_of(16);
  std::string pin = "1234";
  char masked[32];
  u64 m = text_mask_bullets(pin.data(), pin.size(), masked, sizeof masked);
  ASSERT_EQ(m, 12u);
  double bullet = font_advance_px(&font.font, 0x2022, 16);
  ASSERT_GT(bullet, 0);
  EXPECT_NEAR(text_measure(&scene.dc, &s, masked, m), 4 * bullet + 3 * font_kern_px(&font.font, 0x2022, 0x2022, 16),
              1e-9);
  text_draw_line(&scene.dc, &s, INK, masked, m, 0, 10, 24, 0);
  u64 x0, y0, x1, y1;
  ASSERT_TRUE(scene.ink_box(&x0, &y0, &x1, &y1));
  // Bullets sit around the middle of the x-height, far above the baseline,
  // where digits would reach down to it.
  EXPECT_LT(y1, 22u);
  EXPECT_GT(y0, 12u);
}

// ---------------------------------------------------------------- through the text operations

// The measuring, breaking and drawing operations hand right-to-left text to
// this path.
TEST_F(BidiText, TextOperationsTakeThePath) {
  std::string t = ALEF BET GIMEL;
  EXPECT_DOUBLE_EQ(text_measure(dc, &s, t.data(), t.size()), 21);
  EXPECT_EQ(text_hit_index(dc, &s, t.data(), t.size(), 7), 2u);  // bytes of alef
  EXPECT_EQ(text_hit_index(dc, &s, t.data(), t.size(), 30), t.size());

  std::string p = ALEF BET "\n" GIMEL;
  u64 next = 0;
  EXPECT_EQ(text_break_line(dc, &s, p.data(), p.size(), &next, 500), 4u);
  EXPECT_EQ(next, 5u);
  EXPECT_EQ(text_count_lines(dc, &s, p.data(), p.size(), 10, 500), 2u);

  // Longer texts take the plain path: measured in logical order, unshaped.
  std::string big;
  for (int i = 0; i < 5000; i++) big += BEH;
  EXPECT_DOUBLE_EQ(text_measure(dc, &s, big.data(), big.size()), 5000 * 8);
}

TEST_F(BidiText, DrawingMixedDirectionAndTheEllipsis) {
  std::string t = ALEF BET " cd";
  EXPECT_DOUBLE_EQ(text_draw_line(dc, &s, INK, t.data(), t.size(), 0, 10, 20, 0), 39);
  EXPECT_EQ(row(15, 10, 42), ".####..####.....#####..#####....");  // c d, space, bet alef

  scene.clear();
  std::string r = ALEF BET GIMEL DALET HE;
  EXPECT_DOUBLE_EQ(text_draw_ellipsis(dc, &s, INK, r.data(), r.size(), 0, 10, 20, 30), 36);
  // "..." from x 10, then bet and alef from x 22.
  EXPECT_EQ(row(19, 10, 37), ".##..##..##..#####..#####..");
  EXPECT_EQ(row(15, 10, 37), ".............#####..#####..");

}
