// Text style and measuring: builders, lenient decoding, spacing and kerning
// between characters only, hit testing on exact edges, the ellipsis fit and
// the vertical metrics, on the block font whose advances are whole pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/qex/text/layout/text_measure.h"
#include "tests/qex/text/text_test_util.h"

namespace {

struct TextMeasure : ::testing::Test {
  TestFont blocks{blocks_font_bytes()};
  TextScene scene{64, 32, &blocks.font};
  DrawContext* dc = &scene.dc;
  double width(const TextStyle& s, const std::string& t) { return text_measure(dc, &s, t.data(), t.size()); }
  u64 hit(const TextStyle& s, const std::string& t, double x) { return text_hit_index(dc, &s, t.data(), t.size(), x); }
};

}  // namespace

TEST(TextStyle, DefaultsAndBuildersLeaveTheSourceAlone) {
  TextStyle base;
  text_style_init(&base, 15);
  EXPECT_EQ(base.size, 15);
  EXPECT_EQ(base.kerning, 1);
  EXPECT_EQ(base.weight, 400u);
  EXPECT_EQ(base.italic, 0);
  EXPECT_EQ(base.outline_on + base.shadow_on + base.gradient_on, 0);
  EXPECT_EQ(base.direction, 0u);
  EXPECT_EQ(base.letter_spacing + base.word_spacing + base.line_height, 0);

  TextStyle copy = base, out;
  text_style_with_kerning(&out, &base, false);
  EXPECT_EQ(out.kerning, 0);
  text_style_with_italic(&out, &base, 5);
  EXPECT_EQ(out.italic, 5);  // kept as given
  text_style_with_outline(&out, &base, 0xFF112233, 1.5);
  EXPECT_EQ(out.outline_on, 1);
  EXPECT_EQ(out.outline_colour, 0xFF112233u);
  EXPECT_EQ(out.outline_width, 1.5);
  text_style_with_shadow(&out, &out, 0x80000000, -2, 3);  // result and source one record
  EXPECT_EQ(out.shadow_on, 1);
  EXPECT_EQ(out.shadow_dx, -2);
  EXPECT_EQ(out.outline_on, 1);  // earlier fields stay
  text_style_with_gradient(&out, &base, 0xFF0000FF);
  EXPECT_EQ(out.gradient_on, 1);
  text_style_with_direction(&out, &base, TEXT_DIRECTION_RTL);
  EXPECT_EQ(out.direction, 2u);
  text_style_with_weight(&out, &base, 700);
  text_style_with_letter_spacing(&out, &out, 2);
  text_style_with_word_spacing(&out, &out, 4);
  text_style_with_line_height(&out, &out, 18);
  EXPECT_EQ(out.weight, 700u);
  EXPECT_EQ(out.letter_spacing, 2);
  EXPECT_EQ(out.word_spacing, 4);
  EXPECT_EQ(out.line_height, 18);
  EXPECT_EQ(std::memcmp(&copy, &base, sizeof base), 0);
}

// Malformed input is one U+FFFD per maximal subpart, and a stray byte never
// takes the character after it.
TEST(TextDecode, Utf8WithReplacement) {
  struct Case {
    const char* bytes;
    u64 length;
    u32 cp;
    u64 len;
  } cases[] = {
      {"a", 1, 'a', 1},
      {"\xC3\xA9", 2, 0xE9, 2},
      {"\xE2\x80\xA8", 3, 0x2028, 3},
      {"\xF0\x9F\x98\x80", 4, 0x1F600, 4},
      {"\xC3", 1, 0xFFFD, 1},          // lead byte at the end
      {"\xE2\x82", 2, 0xFFFD, 2},      // three-byte form cut short
      {"\xC3\x41", 2, 0xFFFD, 1},      // the A stays a character of its own
      {"\x80", 1, 0xFFFD, 1},          // lone continuation byte
      {"\xC0\x80", 2, 0xFFFD, 1},      // overlong
      {"\xED\xA0\x80", 3, 0xFFFD, 1},  // surrogate
      {"\xF4\x90\x80\x80", 4, 0xFFFD, 1},  // above U+10FFFF
  };
  for (const Case& c : cases) {
    u64 len = 0;
    EXPECT_EQ(text_utf8_decode(c.bytes, c.length, 0, &len), c.cp) << c.bytes;
    EXPECT_EQ(len, c.len) << c.bytes;
  }
  EXPECT_EQ(text_byte_at("\xC3\xA9", 1), 0xA9);
  EXPECT_EQ(text_next_code_point("a\xC3\xA9", 3, 0, 1), 0xE9u);
  EXPECT_EQ(text_next_code_point("ab", 2, 1, 1), 0u);
  EXPECT_EQ(text_next_code_point("a\0b", 3, 0, 1), 0u);  // a NUL ends the look-ahead
}

// The character walk decodes each character once and hands its follower
// along: offsets, lengths and code points as decoding one by one gives them
// (Python's "replace" decoding agrees on the replacements).
TEST(TextDecode, CharsWalkEachCharacterWithItsFollower) {
  struct Step {
    u64 at, len;
    u32 c, next;
  };
  struct Case {
    std::string bytes;
    std::vector<Step> steps;
  } cases[] = {
      {"", {}},
      {"a\xC3\xA9\xF0\x9F\x98\x80", {{0, 1, 'a', 0xE9}, {1, 2, 0xE9, 0x1F600}, {3, 4, 0x1F600, 0}}},
      {"\xC3\x41\xE2\x82", {{0, 1, 0xFFFD, 'A'}, {1, 1, 'A', 0xFFFD}, {2, 2, 0xFFFD, 0}}},
      {std::string("x\0y", 3), {{0, 1, 'x', 0}, {1, 1, 0, 'y'}, {2, 1, 'y', 0}}},
  };
  for (const Case& c : cases) {
    std::vector<Step> seen;
    for (TextChars k = text_chars(c.bytes.data(), c.bytes.size()); k.at < c.bytes.size(); text_chars_step(&k))
      seen.push_back({k.at, k.len, k.c, k.next});
    ASSERT_EQ(seen.size(), c.steps.size()) << c.bytes;
    for (u64 i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].at, c.steps[i].at) << c.bytes << " step " << i;
      EXPECT_EQ(seen[i].len, c.steps[i].len) << c.bytes << " step " << i;
      EXPECT_EQ(seen[i].c, c.steps[i].c) << c.bytes << " step " << i;
      EXPECT_EQ(seen[i].next, c.steps[i].next) << c.bytes << " step " << i;
    }
  }
}

TEST_F(TextMeasure, MalformedBytesMeasureAsReplacement) {
  TextStyle s = style_of(10);
  EXPECT_EQ(width(s, "\xC3"), 9);
  EXPECT_EQ(width(s, "a\xC3"), 6 + 9);
  EXPECT_EQ(width(s, "\xC3" "A"), 9 + 6);
  EXPECT_EQ(width(s, "\xE2\x82"), 9);
  EXPECT_EQ(width(s, "\x80\x80"), 18);
  EXPECT_EQ(hit(s, "\xC3" "A", 10), 1u);  // the A begins right after the bad byte
}

TEST_F(TextMeasure, EmptyAndNoFont) {
  TextStyle s = style_of(15);
  EXPECT_EQ(width(s, ""), 0);
  EXPECT_EQ(hit(s, "", 3), 0u);
  draw_set_font(dc, nullptr);
  EXPECT_EQ(width(s, ""), 0);
  EXPECT_EQ(width(s, "abc"), 0);
  EXPECT_EQ(hit(s, "", 3), 0u);
  EXPECT_EQ(hit(s, "abc", 3), 3u);
  EXPECT_EQ(text_ascent(dc, 15), 12);
  EXPECT_EQ(text_descent(dc, 15), 3);
  EXPECT_EQ(text_line_height(dc, &s), 15);
  bool cut = true;
  EXPECT_EQ(text_fit_ellipsis(dc, &s, "abc", 3, &cut, 1), 3u);
  EXPECT_FALSE(cut);
}

// Spacing and kerning sit between characters, never after the last one.
TEST_F(TextMeasure, SpacingAndKerningBetweenCharacters) {
  TextStyle s = style_of(10), t;
  EXPECT_EQ(width(s, "a"), 6);
  text_style_with_letter_spacing(&t, &s, 2);
  EXPECT_EQ(width(t, "a"), 6);
  EXPECT_EQ(width(t, "aa"), 14);
  EXPECT_EQ(width(t, "aaa"), 22);

  EXPECT_EQ(width(s, "a b"), 15);
  text_style_with_word_spacing(&t, &s, 4);
  EXPECT_EQ(width(t, "a b"), 19);
  EXPECT_EQ(width(t, "a\xC2\xA0" "b"), 15);  // U+00A0 is not widened
  EXPECT_EQ(width(t, " "), 7);                // also the last character

  EXPECT_EQ(width(s, "AV"), 11);
  EXPECT_EQ(width(s, "VA"), 11.2);
  text_style_with_kerning(&t, &s, false);
  EXPECT_EQ(width(t, "AV"), 12);
  text_style_with_letter_spacing(&t, &s, 2);
  EXPECT_EQ(width(t, "AV"), 13);  // kerned width plus 2
  EXPECT_EQ(width(t, "A"), 6);
  EXPECT_EQ(text_kerning(dc, &s, 'A', 'V'), -1);
  EXPECT_EQ(text_advance(dc, &s, 'A', 'V'), 5);
  EXPECT_EQ(text_advance(dc, &s, 'A', 0), 6);
  EXPECT_EQ(text_width(dc, "AV", 2, 10), 11);
}

TEST_F(TextMeasure, HitIndexAtEdges) {
  TextStyle s = style_of(10);
  struct Case {
    double x;
    u64 index;
  } cases[] = {{-1, 0}, {0, 0}, {5.99, 0}, {6, 1}, {11.5, 1}, {12, 2}, {17.99, 2}, {18, 3}, {100, 3}};
  for (const Case& c : cases) EXPECT_EQ(hit(s, "abc", c.x), c.index) << c.x;
  // Kerning and spacing belong to the character before them.
  EXPECT_EQ(hit(s, "AVa", 5), 1u);
  TextStyle t;
  text_style_with_letter_spacing(&t, &s, 2);
  EXPECT_EQ(hit(t, "ab", 7.9), 0u);
  EXPECT_EQ(hit(t, "ab", 8), 1u);
  // Multi-byte characters give byte indexes of their starts.
  EXPECT_EQ(hit(s, "\xC3\xA9" "a", 10), 2u);
  EXPECT_EQ(text_index_at(dc, "abc", 3, 10, 12), 2u);
}

TEST_F(TextMeasure, EllipsisFit) {
  TextStyle s = style_of(10), t;
  EXPECT_EQ(text_ellipsis_width(dc, &s), 12);
  text_style_with_letter_spacing(&t, &s, 1);
  EXPECT_EQ(text_ellipsis_width(dc, &t), 14);

  struct Case {
    double width;
    u64 keep;
    bool cut;
  } cases[] = {
      {36, 6, false},  // fits exactly
      {100, 6, false},
      {35.9, 3, true},  // 23.9 left for the text: a, b, c
      {30, 3, true},
      {17.9, 0, true},  // 5.9: not even a
      {18, 1, true},
      {11, 0, true},    // narrower than the ellipsis
  };
  for (const Case& c : cases) {
    bool cut = !c.cut;
    EXPECT_EQ(text_fit_ellipsis(dc, &s, "abcdef", 6, &cut, c.width), c.keep) << c.width;
    EXPECT_EQ(cut, c.cut) << c.width;
  }
  bool cut = true;
  EXPECT_EQ(text_fit_ellipsis(dc, &s, "", 0, &cut, 5), 0u);
  EXPECT_FALSE(cut);
}

TEST_F(TextMeasure, VerticalMetrics) {
  TextStyle s = style_of(10), t;
  EXPECT_EQ(text_line_height(dc, &s), 10);  // ascent 8 + descent 2
  text_style_with_line_height(&t, &s, 18);
  EXPECT_EQ(text_line_height(dc, &t), 18);
  EXPECT_EQ(text_ascent(dc, 16), 13);  // 12.8 rounded
  EXPECT_EQ(text_descent(dc, 16), 3);
  EXPECT_EQ(text_baseline_centred(dc, 10, 20, 16), 25);  // 10 + (20 + 13 - 3) / 2
  EXPECT_EQ(text_baseline_centred(dc, 10, 21, 16), 26);  // 25.5 + 0.5 truncated
}

// DejaVu Sans against HarfBuzz: advances plus pair kerning, in font units.
TEST(TextMeasureDejaVu, WidthMatchesHarfBuzz) {
  Bytes bytes = dejavu("DejaVuSans.ttf");
  if (bytes.empty()) GTEST_SKIP() << "DejaVu Sans missing";
  TestFont sans(bytes);
  TextScene scene(8, 8, &sans.font);
  TextStyle s = style_of(2048);  // one pixel per font unit
  // hb-shape --features=-liga,-clig of each text: the sum of the x advances.
  struct Case {
    const char* text;
    double units;
  } cases[] = {
      {"AVATAR", 7698},
      {"Settings", 8400},
      {"To. Yo, Wa", 10105},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text_measure(&scene.dc, &s, c.text, std::strlen(c.text)), c.units) << c.text;
}

// Widths are kept by font, style and text: each answer must be the width
// the walk gives, in whatever order the same and nearly the same texts,
// styles and fonts are asked for.
TEST(TextMeasureKept, AnswersAreTheWalksWidths) {
  TestFont blocks(blocks_font_bytes());
  Bytes dejavu_bytes = dejavu("DejaVuSans.ttf");
  std::vector<TestFont*> fonts = {&blocks};
  TestFont* sans = dejavu_bytes.empty() ? nullptr : new TestFont(dejavu_bytes);
  if (sans) fonts.push_back(sans);
  TextScene scene(64, 32, &blocks.font);
  std::vector<TextStyle> styles;
  for (double size : {10.0, 13.0})
    for (double letter : {0.0, 1.5})
      for (double word : {0.0, 2.0})
        for (bool kerning : {true, false})
          for (u32 direction : {TEXT_DIRECTION_AUTO, TEXT_DIRECTION_RTL}) {
            TextStyle base, a, b, c, d;
            text_style_init(&base, size);
            text_style_with_letter_spacing(&a, &base, letter);
            text_style_with_word_spacing(&b, &a, word);
            text_style_with_kerning(&c, &b, kerning);
            d = c;
            d.direction = direction;
            styles.push_back(d);
          }
  std::vector<std::string> texts = {"AV AV", "AV AW", "AV AV ", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D AV",
                                    std::string(48, 'W'), std::string(49, 'W'), "i", "m"};
  // Texts of one length, more than there are places for them.
  for (int i = 0; i < 1500; i++) texts.push_back(std::string(1, "imW. "[i % 5]) + std::to_string(i % 10) + "aW" + "iWm. "[i / 5 % 5] + std::to_string(i / 25 % 60 + 100));
  std::vector<double> walked;
  text_measure_cache_enable(false);
  for (TestFont* f : fonts)
    for (const TextStyle& s : styles)
      for (const std::string& t : texts) {
        draw_set_font(&scene.dc, &f->font);
        walked.push_back(text_measure(&scene.dc, &s, t.data(), t.size()));
      }
  text_measure_cache_enable(true);
  for (int order = 0; order < 2; order++) {
    u64 n = walked.size();
    for (u64 k = 0; k < n; k++) {
      u64 i = order == 0 ? k : n - 1 - k, per_font = styles.size() * texts.size();
      const TestFont* f = fonts[i / per_font];
      const TextStyle& s = styles[i % per_font / texts.size()];
      const std::string& t = texts[i % texts.size()];
      draw_set_font(&scene.dc, const_cast<Font*>(&f->font));
      for (int again = 0; again < 2; again++)
        ASSERT_EQ(text_measure(&scene.dc, &s, t.data(), t.size()), walked[i]) << t << " style " << i % per_font;
    }
  }
  // Every pair of fonts and styles one right after the other on the same text.
  u64 per_font = styles.size() * texts.size(), pairs = fonts.size() * styles.size();
  for (u64 t = 0; t < 8; t++)
    for (u64 a = 0; a < pairs; a++)
      for (u64 b = 0; b < pairs; b++)
        for (u64 p : {a, b}) {
          u64 i = p / styles.size() * per_font + p % styles.size() * texts.size() + t;
          draw_set_font(&scene.dc, &fonts[p / styles.size()]->font);
          ASSERT_EQ(text_measure(&scene.dc, &styles[p % styles.size()], texts[t].data(), texts[t].size()), walked[i])
              << texts[t] << " after " << a << " " << b;
        }
  delete sans;
}

// A kept width is not the answer once the face's fallbacks changed: a glyph
// it lacks is then measured in the face that stands in for it.
TEST(TextMeasureKept, FallbacksSetLaterAreMeasured) {
  TestFont blocks(blocks_font_bytes());
  Bytes dejavu_bytes = dejavu("DejaVuSans.ttf");
  if (dejavu_bytes.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  TestFont sans(dejavu_bytes);
  TextScene scene(64, 32, &blocks.font);
  TextStyle s;
  text_style_init(&s, 13.0);
  const std::string text = "A\xC3\xA9\xE2\x82\xAC";  // A, e acute, euro sign
  text_measure_cache_enable(true);
  double before = text_measure(&scene.dc, &s, text.data(), text.size());
  // The stand-in names the sans face's glyph, tagged as the first fallback's.
  FontFallback stand_in{[](u32 cp, u32, void* user) -> u32 {
                          u32 g = font_glyph_index((const FontFace*)user, cp);
                          return g ? (1u << FONT_GLYPH_TAG_SHIFT) | g : 0;
                        },
                        &sans.font.face};
  font_set_fallbacks(&blocks.font.face, &sans.font.face, nullptr, stand_in);
  double after = text_measure(&scene.dc, &s, text.data(), text.size());
  text_measure_cache_enable(false);
  EXPECT_EQ(after, text_measure(&scene.dc, &s, text.data(), text.size()));
  text_measure_cache_enable(true);
  EXPECT_NE(after, before);
}
