/*
 * Runs the glyph cache, the text calls and the icons on a stub font whose sizes follow from the
 * code point, so widths and pixels can be worked out by hand. Glyphs installs render and kern as
 * the cache's callbacks; a lookup that misses calls render, and the text and icon calls draw from
 * the resulting slots. The two counters show whether an answer came from a table or from a
 * callback, so they are zeroed before a test's own calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/theme/theme.h"
#include "lib/wlib/icons.h"
#include "lib/wlib/text.h"
#include "tests/wlib/wlib_fixture.h"

namespace {

// Private-use code points, so the special cases cannot collide with letters used in the tests.
constexpr u32 CP_UNRENDERABLE = 0xE000;
// 300 x 2 is 600 bytes, fewer than the 2025 of CP_LARGE, so it is the width that gets it refused,
// not the size of the bitmap.
constexpr u32 CP_TOO_WIDE = 0xE001;
constexpr u32 CP_LARGE = 0xE002;  // 45 x 45
constexpr u32 CP_ICON = 0xE010;   // 10 tall, top 9

u64 g_render_calls;
// Counts calls of the callback, so a pair asked for twice counts twice.
u64 g_kern_pairs;

void put_word(u8* at, u64 v) { memcpy(at, &v, 8); }

// Block glyphs: width 3 + cp % 5, height 8, top 7, left 1, advance width + 1;
// a space is empty.
u64 render(u64, u64 size, u32 cp, u8* buf, u64 cap, void*) {
  // Counted before any refusal, so a failed request shows up as well.
  g_render_calls++;
  u64 w = 3 + cp % 5, h = 8, top = 7, adv = (w + 1) * 64;
  if (cp == CP_UNRENDERABLE) return 0;
  if (cp == ' ') w = h = 0, adv = 4 * 64;
  if (cp == CP_TOO_WIDE) w = 300, h = 2;
  if (cp == CP_LARGE) w = h = 45;
  if (cp == CP_ICON) w = 6, h = 10, top = 9;
  if (cp == '0') adv = 608;  // 9.5 pixels
  if (cp == 'l') top = size - 3;
  if (48 + w * h > cap) return 0;
  // The header is six 8-byte words: width, height, left, top, advance in 1/64 pixel and bitmap
  // size. One coverage byte per pixel follows from offset 48, and the return value is the total
  // length, 0 meaning no glyph.
  u64 words[6] = {w, h, 1, top, adv, w * h};
  for (int i = 0; i < 6; i++) put_word(buf + 8 * i, words[i]);
  memset(buf + 48, 255, w * h);
  return 48 + w * h;
}

i64 kern(u64, u64, u32 left, u32 right, void*) {
  g_kern_pairs++;
  // Also in 1/64 pixel: -64 draws the pair one pixel closer.
  return left == 'A' && right == 'V' ? -64 : 0;
}

struct Glyphs : WlibRoot {
  Glyphs() {
    EXPECT_TRUE(fb_init(false));
    fb_set_clip(0, 0, fb_stride(), fb_band_rows());
    fb_fill_rect(0, 0, fb_stride(), fb_band_rows(), 0);
    wlib_glyph_renderer_set(GlyphRenderCallback{render, nullptr}, GlyphKernCallback{kern, nullptr});
    g_render_calls = g_kern_pairs = 0;
  }
};

// Encodes up to three bytes, so cp must stay below 0x10000. 0x400 becomes D0 80.
std::string utf8(u32 cp) {
  std::string s;
  if (cp < 0x80) s += (char)cp;
  else if (cp < 0x800) s += (char)(0xC0 | cp >> 6), s += (char)(0x80 | (cp & 63));
  else s += (char)(0xE0 | cp >> 12), s += (char)(0x80 | ((cp >> 6) & 63)), s += (char)(0x80 | (cp & 63));
  return s;
}

}  // namespace

TEST(WlibGlyph, KeyAndHash) {
  u64 k = wlib_glyph_key(0, 15, 0x41);
  // Bit 63 keeps the key from being 0, the value an emptied slot holds. The size has eight bits,
  // so 271, which is 256 + 15, yields the key of 15.
  EXPECT_EQ(k, (1ull << 63) | (15ull << 24) | 0x41);
  EXPECT_EQ(wlib_glyph_key(0, 271, 0x41), k);
  u64 h = k * 0x100000001B3ull;
  EXPECT_EQ(wlib_glyph_hash(k), (h ^ (h >> 29)) & 511);
}

TEST(WlibGlyph, FillsOnceAndRefusesWhatItCannotHold) {
  Glyphs g;
  u64 a = wlib_glyph_lookup(0, 15, 'A');
  ASSERT_NE(a, GLYPH_NO_SLOT);
  EXPECT_EQ(wlib_glyph_lookup(0, 15, 'A'), a);
  EXPECT_EQ(g_render_calls, 1u);
  EXPECT_EQ(wlib_glyph_slot(a)->width, 3u + 'A' % 5);
  // No source delivers: no slot, asked again next time.
  EXPECT_EQ(wlib_glyph_lookup(0, 15, CP_UNRENDERABLE), GLYPH_NO_SLOT);
  // A failure is not remembered: with 'A' rendered once, these two requests bring the count to 3.
  EXPECT_EQ(wlib_glyph_lookup(0, 15, CP_UNRENDERABLE), GLYPH_NO_SLOT);
  EXPECT_EQ(g_render_calls, 3u);
  EXPECT_EQ(wlib_glyph_lookup(0, 15, CP_TOO_WIDE), GLYPH_NO_SLOT);
  // The transfer buffer holds the largest glyph accepted.
  u64 large = wlib_glyph_lookup(0, 15, CP_LARGE);
  ASSERT_NE(large, GLYPH_NO_SLOT);
  EXPECT_EQ(wlib_glyph_slot(large)->width, 45u);
  // A space is a valid empty glyph that still advances.
  u64 space = wlib_glyph_lookup(0, 15, ' ');
  ASSERT_NE(space, GLYPH_NO_SLOT);
  EXPECT_EQ(wlib_glyph_slot(space)->bitmap, nullptr);
  EXPECT_EQ(wlib_text_width(0, 15, "  ", 2), 8u);
}

TEST(WlibGlyph, PastTheTableKeepsDrawingText) {
  Glyphs g;
  // The hash has 512 values, so 600 different glyphs must push some out.
  for (u32 cp = 0x100; cp < 0x100 + 600; cp++) ASSERT_NE(wlib_glyph_lookup(0, 15, cp), GLYPH_NO_SLOT) << cp;
  EXPECT_GE(wlib_glyph_evictions(), 1u);
  EXPECT_LE(wlib_glyph_count(), GLYPH_CACHE_SLOTS);
  // Text of glyphs never seen still measures and draws after the table filled.
  std::string text = utf8(0x400) + utf8(0x401);
  // 0x400 % 5 is 4 and 0x401 % 5 is 0, so the advances are 8 and 4 and the pen ends at 10 + 12 =
  // 22.
  u64 want = (3 + 0x400 % 5 + 1) + (3 + 0x401 % 5 + 1);
  EXPECT_EQ(wlib_text_width(0, 15, text.data(), text.size()), want);
  EXPECT_EQ(wlib_text_draw(0, 15, 10, 20, text.data(), text.size(), 0xFFFFFF), (i64)(10 + want));
  EXPECT_EQ(fb_get(11, 13), 0xFFFFFFu);  // left 1, top 7 above the baseline
  // Many turns of the table reuse the arena instead of growing it.
  for (int round = 0; round < 20; round++)
    for (u32 cp = 0x1000; cp < 0x1000 + 600; cp++) wlib_glyph_lookup(0, 15, cp + round * 600);
  // A code point none of the rounds used, so it has to be rendered and find room for its bitmap.
  u64 s = wlib_glyph_lookup(0, 15, 0x20000);
  ASSERT_NE(s, GLYPH_NO_SLOT);
  EXPECT_NE(wlib_glyph_slot(s)->bitmap, nullptr);
}

TEST(WlibGlyph, MeasuresCaretAndHitTest) {
  Glyphs g;
  const char* t = "AVA";  // widths 3+0=... advance = 3 + 'A'%5 + 1 = 4, 'V' = 3 + 1 + 1 = 5
  u64 a = 3 + 'A' % 5 + 1, v = 3 + 'V' % 5 + 1;
  EXPECT_EQ(wlib_text_width(0, 15, t, 3), a + v - 1 + a);
  EXPECT_EQ(wlib_text_x_at(0, 15, t, 3, 0), 0u);
  // The carets of "AVA" stand at 0, 3, 8 and 12, as the kerning pulls V back from 4 to 3.
  EXPECT_EQ(wlib_text_x_at(0, 15, t, 3, 1), a - 1);  // the pair's kerning is included
  EXPECT_EQ(wlib_text_x_at(0, 15, t, 3, 3), wlib_text_width(0, 15, t, 3));
  EXPECT_EQ(wlib_text_index_at(0, 15, t, 3, 0), 0u);
  // x = 4 lies nearer to the caret at 3 than to the one at 8.
  EXPECT_EQ(wlib_text_index_at(0, 15, t, 3, a), 1u);
  EXPECT_EQ(wlib_text_index_at(0, 15, t, 3, 1000), 3u);
  EXPECT_EQ(wlib_text_width(0, 15, "\0A", 2), 0u);
  EXPECT_EQ(wlib_text_draw(0, 15, 5, 20, "\0A", 2, 0xFFFFFF), 5);
  EXPECT_EQ(wlib_text_cp_count("h\xC3\xA9", 3), 2u);
  EXPECT_EQ(wlib_line_height(15), 18u);
  EXPECT_EQ(wlib_line_height(16), 20u);
  // The stub's '0' advances 9.5 pixels, and the cell rounds that up.
  EXPECT_EQ(wlib_mono_cell_width(16), 10u);
  // Matches the stub's top for 'l', size - 3.
  EXPECT_EQ(wlib_font_ascent(0, 15), 12u);
  EXPECT_EQ(wlib_font_ascent(0, 0), 0u);
}

TEST(WlibIcons, GlyphIconsAtTheirPlace) {
  Glyphs g;
  // The bitmap's width, not the advance, which is 4 here.
  EXPECT_EQ(wlib_icon_width(CP_ICON, 16), 6u);
  ASSERT_TRUE(wlib_icon_draw_centred(CP_ICON, 20, 40, 24, 16, 0xFF0000));
  // Centring 10 rows in 24 leaves (24 - 10) / 2 = 7 above, so ink fills rows 47 to 56.
  EXPECT_EQ(fb_get(21, 46), 0u);  // starts 7 rows below y, one column in (left 1)
  EXPECT_EQ(fb_get(20, 47), 0u);
  EXPECT_EQ(fb_get(21, 47), 0xFF0000u);
  EXPECT_EQ(fb_get(21, 56), 0xFF0000u);
  EXPECT_EQ(fb_get(21, 57), 0u);
  // A box of 8 is lower than the glyph, so the icon starts at the box's top instead of above it.
  ASSERT_TRUE(wlib_icon_draw_centred(CP_ICON, 60, 40, 8, 16, 0xFF));
  EXPECT_EQ(fb_get(61, 40), 0xFFu);
  EXPECT_FALSE(wlib_icon_draw(' ', 0, 0, 16, 0xFF));
  EXPECT_FALSE(wlib_icon_draw(CP_UNRENDERABLE, 0, 0, 16, 0xFF));
}

TEST(WlibIcons, PixelIcons) {
  Glyphs g;
  auto icon = [](u32 w, u32 h, std::initializer_list<u32> px) {
    std::vector<u32> v = {0x43495A51, w, h};  // "QZIC"
    v.insert(v.end(), px.begin(), px.end());
    // Pixels not listed become 0, which is transparent.
    v.resize(3 + (size_t)w * h);
    return v;
  };
  // The top byte chooses: FF takes the colour as given, 0 draws nothing, and 3 and 2 take theme
  // tones, ignoring the lower 24 bits.
  std::vector<u32> i = icon(2, 2, {0x00FFFFFF, 0xFFFF0000, 0x03000000, 0x02123456});
  ASSERT_TRUE(wlib_pixel_icon_valid(i.data()));
  ASSERT_TRUE(wlib_pixel_icon_draw(i.data(), 10, 10, 0));  // scale 0 draws at 1
  EXPECT_EQ(fb_get(10, 10), 0u);                            // tone 0: transparent
  EXPECT_EQ(fb_get(11, 10), 0xFF0000u);
  EXPECT_EQ(fb_get(10, 11), (u32)(theme_role_colour(ROLE_ACCENT) & 0xFFFFFF));
  EXPECT_EQ(fb_get(11, 11), (u32)(theme_role_colour(ROLE_TEXT_MUTED) & 0xFFFFFF));
  EXPECT_EQ(wlib_icon_tone_colour(200), wlib_icon_tone_colour(1));
  ASSERT_TRUE(wlib_pixel_icon_draw(i.data(), 100, 100, 12));  // capped at 8
  // At scale 8 the second pixel covers columns 108 to 115, so 116 stays black.
  EXPECT_EQ(fb_get(108 + 7, 100 + 7), 0xFF0000u);
  EXPECT_EQ(fb_get(108 + 8, 100), 0u);
  std::vector<u32> wide = icon(65, 1, {});
  EXPECT_FALSE(wlib_pixel_icon_draw(wide.data(), 0, 0, 1));
  std::vector<u32> max = icon(64, 1, {0xFF00FF00});
  EXPECT_TRUE(wlib_pixel_icon_draw(max.data(), 0, 150, 1));
  EXPECT_EQ(fb_get(0, 150), 0x00FF00u);
  i[0] = 0x43495A52;
  EXPECT_EQ(wlib_pixel_icon_width(i.data()), 0u);
  EXPECT_FALSE(wlib_pixel_icon_valid(nullptr));
}

TEST(WlibGlyph, KerningPairsAskedOnce) {
  Glyphs g;
  EXPECT_EQ(wlib_glyph_kern(0, 15, 'A', 'V'), -64);
  EXPECT_EQ(wlib_glyph_kern(0, 15, 'A', 'V'), -64);
  // Order is part of the pair, so V before A is asked anew.
  EXPECT_EQ(wlib_glyph_kern(0, 15, 'V', 'A'), 0);
  EXPECT_EQ(g_kern_pairs, 2u);
  // Another size is another pair; a pair the table cannot key goes to the
  // callback every time.
  EXPECT_EQ(wlib_glyph_kern(0, 16, 'A', 'V'), -64);
  EXPECT_EQ(g_kern_pairs, 3u);
  // Key 0 means the pair cannot be stored. Size 300 is refused here, not cut to eight bits as in a
  // glyph key.
  EXPECT_EQ(wlib_kern_key(200, 15, 'A', 'V'), 0u);
  EXPECT_EQ(wlib_kern_key(0, 300, 'A', 'V'), 0u);
  wlib_glyph_kern(200, 15, 'A', 'V');
  wlib_glyph_kern(200, 15, 'A', 'V');
  EXPECT_EQ(g_kern_pairs, 5u);
  // New callbacks forget every pair.
  wlib_glyph_renderer_set(GlyphRenderCallback{render, nullptr}, GlyphKernCallback{kern, nullptr});
  wlib_glyph_kern(0, 15, 'A', 'V');
  EXPECT_EQ(g_kern_pairs, 6u);
}

TEST(WlibGlyph, PensOfOneWalkMatchTheCaretPositions) {
  Glyphs g;
  struct Case {
    std::string text;
    u64 chars;  // the walk stops at a NUL
  } cases[] = {{"AVA", 3}, {"h\xC3\xA9llo AV", 8}, {"", 0}, {"A\xFF" "V", 3}, {std::string("AV\0A", 4), 2}};
  for (const Case& c : cases) {
    const std::string& t = c.text;
    u64 offsets[16], pens[16];
    u64 n = wlib_text_pens(0, 15, t.data(), t.size(), offsets, pens, 16);
    EXPECT_EQ(n, c.chars) << t;
    // Offsets count bytes, so they can be passed straight to wlib_text_x_at even after a two-byte
    // character.
    for (u64 i = 0; i < n; ++i) EXPECT_EQ(pens[i], wlib_text_x_at(0, 15, t.data(), t.size(), offsets[i])) << t << i;
    // The last argument limits how many entries are written and returned.
    if (n > 1) { EXPECT_EQ(wlib_text_pens(0, 15, t.data(), t.size(), offsets, pens, 1), 1u); }
  }
}
