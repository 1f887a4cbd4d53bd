// Colours, the toolkit theme record and colour references.
#include <gtest/gtest.h>

#include "lib/qex/gfx/colour.h"
#include "lib/qex/gfx/theme_record.h"

// The weight t runs in thousandths. Rounding applies to the size of the step away from a, not to
// the finished channel, so swapping the two ends at 500 gives 0x80 one way and 0x7F the other.
TEST(Colour, MixRoundsHalfUpOnTheStep) {
  struct Case {
    Colour a, b;
    u64 t;
    Colour want;
  } cases[] = {
      {0x000000, 0xFFFFFF, 500, 0x808080},   // 127.5 rounds up
      {0xFFFFFF, 0x000000, 500, 0x7F7F7F},   // 255 - 128
      {0x102030, 0xF0E0D0, 2000, 0xF0E0D0},  // above 1000 counts as 1000
      {0x102030, 0xF0E0D0, 0, 0x102030},
      {0xFF112233, 0x80FFFFFF, 0, 0x112233},  // alpha is 0 in the result
  };
  for (const Case& c : cases) EXPECT_EQ(colour_mix(c.a, c.b, c.t), c.want) << std::hex << c.a << " " << c.b;
}

// Only an alpha byte of exactly 0 is replaced by 0xFF; alpha 1 already counts as given.
// colour_opaque overwrites whatever alpha is there.
TEST(Colour, AlphaDefault) {
  EXPECT_EQ(colour_alpha_default(0x00123456), 0xFF123456u);
  EXPECT_EQ(colour_alpha_default(0x01123456), 0x01123456u);
  EXPECT_EQ(colour_opaque(0x80123456), 0xFF123456u);
}

TEST(UiTheme, InitAndPalettes) {
  UiTheme t;
  uitheme_init(&t, 0);
  EXPECT_FALSE(uitheme_is_dark(&t));
  EXPECT_EQ(uitheme_colour(&t, 0), 0xF3F3F3u);
  EXPECT_EQ(uitheme_colour(&t, 14), 0x0067C0u);
  EXPECT_EQ(uitheme_colour(&t, 20), 0x1B1B1Bu);  // out of range: entry 10
  EXPECT_EQ(uitheme_colour(&t, -1), 0x1B1B1Bu);
  EXPECT_EQ(t.scale, 1000u);
  const i64 defaults[21] = {8, 8, 4, 4, 1, 2, 20, 4, 8, 16, 24, 16, 8, 12, 32, 32, 14, 160, 64, 8, 0};
  for (int i = 0; i < 21; i++) EXPECT_EQ(uitheme_metrics(&t)[i], defaults[i]) << i;

  // A changed metric and a changed scale are set before the palette switches, to show that
  // switching replaces the colours alone.
  uitheme_metrics(&t)[11] = 99;
  uitheme_set_scale(&t, 1500);
  uitheme_set_palette(&t, 0x100);  // only the low byte counts: light
  EXPECT_FALSE(uitheme_is_dark(&t));
  uitheme_set_palette(&t, 1);
  EXPECT_TRUE(uitheme_is_dark(&t));
  EXPECT_EQ(uitheme_palette(&t)[19], 0x6CCB5Fu);
  EXPECT_EQ(uitheme_metrics(&t)[11], 99);  // metrics and scale stay
  EXPECT_EQ(t.scale, 1500u);
}

TEST(UiTheme, Scale) {
  UiTheme t;
  uitheme_init(&t, 0);
  // Scaling is v * scale / 1000 with halves rounded up: 3 at 1500 is 4.5 and gives 5, 1 at 500 is
  // 0.5 and gives 1.
  struct Case {
    u64 scale, v, want;
  } cases[] = {{1000, 7, 7}, {500, 1, 1}, {500, 3, 2}, {1500, 3, 5}, {1500, 0, 0}, {4000, 2, 8}};
  for (const Case& c : cases) {
    t.scale = c.scale;
    EXPECT_EQ(uitheme_scaled(&t, c.v), c.want) << c.scale << " " << c.v;
  }
  // The setter clamps to 500..4000, whereas the loop above writes the field directly.
  uitheme_set_scale(&t, 100);
  EXPECT_EQ(t.scale, 500u);
  uitheme_set_scale(&t, 5000);
  EXPECT_EQ(t.scale, 4000u);
}

// Levels above 4 read as level 4, and the drop is half the spread.
TEST(UiTheme, Elevation) {
  const u32 alpha[] = {0, 40, 56, 72, 88, 88, 88};
  const u64 spread[] = {0, 4, 8, 16, 32, 32, 32};
  for (u64 l = 0; l < 7; l++) {
    EXPECT_EQ(uitheme_elevation_alpha(l), alpha[l]);
    EXPECT_EQ(uitheme_elevation_spread(l), spread[l]);
    EXPECT_EQ(uitheme_elevation_drop(l), spread[l] >> 1);
  }
  EXPECT_EQ(uitheme_elevation_drop(9), 16u);
}

TEST(UiTheme, ResolveColourRefs) {
  UiTheme t;
  uitheme_init(&t, 1);
  // The top byte of a reference is its kind and the low 24 bits its value. Index 0x20 is 32, past
  // the palette's end, so it falls back to entry 10, white in the dark palette, as do the last
  // three rows.
  struct Case {
    ColourRef ref;
    Colour want;
  } cases[] = {
      {0x00ABCDEF, 0xABCDEF},         // literal
      {0x0100000E, 0x4CC2FF},         // palette 14 (dark accent)
      {0x01000020, 0xFFFFFF},         // palette index out of range: entry 10
      {0x02000000, 0xFFFFFF},         // none
      {0x03000000, 0xFFFFFF},         // unset
      {0x7F123456, 0xFFFFFF},         // unknown kind
  };
  for (const Case& c : cases) EXPECT_EQ(uitheme_resolve(&t, c.ref), c.want) << std::hex << c.ref;
  EXPECT_EQ(colour_ref_kind(0x02ABCDEF), 2u);
  EXPECT_EQ(colour_ref_value(0x02ABCDEF), 0xABCDEFu);
}
