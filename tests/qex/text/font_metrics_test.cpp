// Pixel metrics of a Font, loaded or not.
#include <gtest/gtest.h>

#include <cmath>

#include "lib/qex/text/font/font.h"
#include "tests/qex/text/font_test_util.h"

namespace {

// Checks the pixel metrics of a Font in three states: absent or unloaded, parsed with its loaded
// flag set, and parsed with the flag cleared again. The tests parse into the Font's embedded face
// and set the flag themselves, since the metric calls consult both. The last test pins down the
// rounding that ascent and descent go through.
TEST(FontMetrics, WithoutALoadedFontFixedProportionsStandIn) {
  Font initialised;
  font_init(&initialised);
  for (const Font* f : {(const Font*)nullptr, (const Font*)&initialised}) {
    EXPECT_FALSE(font_loaded(f));
    EXPECT_EQ(font_ascent_px(f, 15), 12);
    EXPECT_EQ(font_descent_px(f, 15), 3);
    EXPECT_EQ(font_advance_px(f, 'W', 15), 15);
    EXPECT_EQ(font_advance_px(f, 0x4E2D, 15), 15);
    EXPECT_EQ(font_kern_px(f, 'A', 'V', 15), 0);
    EXPECT_EQ(font_units_per_em(f), 1000u);
  }
}

TEST(FontMetrics, LoadedFontScalesItsUnits) {
  Bytes sans = dejavu("DejaVuSans.ttf");
  Font f;
  font_init(&f);
  ASSERT_TRUE(font_face_parse(font_face(&f), sans.data(), sans.size()));
  f.loaded = 1;
  // ascent 1900, descent 500 in 2048 units at 16 px: 14.84 and 3.91.
  f.face.ascent = 1900;
  f.face.descent = 500;
  EXPECT_EQ(font_ascent_px(&f, 16), 15);
  EXPECT_EQ(font_descent_px(&f, 16), 4);
  EXPECT_EQ(font_units_per_em(&f), 2048u);
  // Advances and kerning stay fractional: 'A' is 1401 units, A-V -131.
  EXPECT_DOUBLE_EQ(font_advance_px(&f, 'A', 16), 1401 * 16 / 2048.0);
  EXPECT_DOUBLE_EQ(font_kern_px(&f, 'A', 'V', 16), -131 * 16 / 2048.0);
  EXPECT_EQ(font_ascent_px(&f, NAN), 0);
  // A loaded flag of 0 hides the face.
  f.loaded = 0;
  EXPECT_EQ(font_ascent_px(&f, 16), 13);
  // A full em again, not the 10.9 px of the parsed 'A'.
  EXPECT_EQ(font_advance_px(&f, 'A', 16), 16);
}

TEST(FontMetrics, NoKerningDataMeansNoKerning) {
  Bytes mono = dejavu("DejaVuSansMono.ttf");
  Font f;
  font_init(&f);
  ASSERT_TRUE(font_face_parse(font_face(&f), mono.data(), mono.size()));
  f.loaded = 1;
  EXPECT_EQ(font_kern_px(&f, 'A', 'V', 16), 0);
}

TEST(FontMetrics, RoundingHalvesUp) {
  struct Case {
    // Halves go towards positive infinity, so -2.5 gives -2; non-finite or too large values give
    // 0.
    double in, out;
  } cases[] = {{2.5, 3},     {-2.5, -2},   {-0.5, 0},          {0.49999, 0},   {-2.51, -3},
               {14.84, 15},  {3.91, 4},    {1e15, 1e15},       {9e15, 9e15},   {9.1e15, 0},
               {-9.1e15, 0}, {NAN, 0},     {INFINITY, 0},      {-INFINITY, 0}, {-7, -7}};
  for (auto& c : cases) EXPECT_EQ(font_round_px(c.in), c.out) << c.in;
}

}  // namespace
