// Text gamma: levels, the table's stated values, the series maths against
// the exact functions, and correcting a raster.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lib/qex/gfx/raster.h"
#include "lib/qex/text/draw/text_gamma.h"

namespace {

// Each case starts from the default parameters.
class TextGamma : public ::testing::Test {
 protected:
  // The parameters are shared by the whole program, so values set by one case would otherwise
  // carry over into the next.
  void SetUp() override { text_gamma_set(GAMMA_DEFAULT, GAMMA_CONTRAST_DEFAULT); }
};

// A level is the weighted brightness rounded to one of 16 steps, plus 1. The two greys sit on
// either side of a step: (128000 + 8500) / 17000 = 8 gives level 9, while (127000 + 8500) / 17000
// = 7 gives level 8.
TEST_F(TextGamma, LevelsOfColours) {
  struct Case {
    u32 colour;
    u64 level;
  } cases[] = {
      {0x000000, 1}, {0xFF000000, 1},  // alpha is not looked at
      {0xFFFFFF, 16}, {0xFF0000, 5},   // (299 * 255 + 8500) / 17000 = 4, plus 1
      {0x00FF00, 10}, {0x0000FF, 3}, {0x808080, 9}, {0x7F7F7F, 8},
  };
  for (auto& c : cases) EXPECT_EQ(text_gamma_level(c.colour), c.level) << std::hex << c.colour;
  // A gamma of zero or below switches correction off, and every colour then gets level 0.
  text_gamma_set(0, 0);
  for (auto& c : cases) EXPECT_EQ(text_gamma_level(c.colour), 0u);
  text_gamma_set(-1, 0.5);
  EXPECT_EQ(text_gamma_level(0xFFFFFF), 0u);
}

TEST_F(TextGamma, TableValuesWithTheDefaults) {
  text_gamma_table_build();
  const GammaTable* t = text_gamma_table();
  ASSERT_NE(t, nullptr);
  // Black text (row 0) and white text (row 15) at coverage 0.25, 0.5, 0.75.
  EXPECT_NEAR(t->rows[0][64], 0.2086, 5e-5);
  EXPECT_NEAR(t->rows[0][128], 0.4201, 5e-5);
  EXPECT_NEAR(t->rows[0][192], 0.6434, 5e-5);
  EXPECT_NEAR(t->rows[15][64], 0.4629, 5e-5);
  EXPECT_NEAR(t->rows[15][128], 0.6804, 5e-5);
  EXPECT_NEAR(t->rows[15][192], 0.8523, 5e-5);
  for (u64 i = 0; i < GAMMA_ROWS; i++) {
    EXPECT_NEAR(t->rows[i][0], 0, 1e-12) << i;
    EXPECT_NEAR(t->rows[i][256], 1, 1e-12) << i;
  }
  // Rows 7 and 8 are near mid-grey but still corrected.
  EXPECT_NE(t->rows[7][77], 77 / 256.0);
  EXPECT_NE(t->rows[8][77], 77 / 256.0);
}

// The same curve with the library's exact logarithm and exponential.
double exact_curve(double L, double a, double g, double k) {
  double bg = 1 - L, d = L - bg;
  // Avoids dividing by almost zero at mid-grey. No table row gets here: the nearest, 7 and 8, have
  // d = -1/15 and 1/15.
  if (d > -0.0001 && d < 0.0001) return a;
  auto pw = [](double x, double y) { return x <= 0 ? 0.0 : std::exp(y * std::log(x)); };
  double pb = pw(bg, g), pf = pw(L, g);
  double a2 = a + (1 - a) * k * a * pb;
  double v = (pw(a2 * pf + (1 - a2) * pb, 1 / g) - bg) / d;
  return v < 0 ? 0 : v > 1 ? 1 : v;
}

TEST_F(TextGamma, SeriesMathsMatchesExactFunctions) {
  text_gamma_table_build();
  const GammaTable* t = text_gamma_table();
  double worst = 0;
  // Row i stands for lightness i/15 and column j for coverage j/256. The 1.8 and 0.5 passed below
  // must stay equal to the default parameters that the table was built with.
  for (u64 i = 0; i < GAMMA_ROWS; i++)
    for (u64 j = 0; j < GAMMA_COLUMNS; j++)
      worst = std::max(worst, std::fabs(t->rows[i][j] - exact_curve(i / 15.0, j / 256.0, 1.8, 0.5)));
  EXPECT_LT(worst, 1e-14);
  // The tolerance scales with the result, which ranges up to about 1e27 for 1e-9 to the power -3.
  for (double x : {1e-9, 0.001, 0.3, 0.5, 0.99, 1.0, 2.5, 1e6})
    for (double y : {1.8, 1 / 1.8, -3.0, 0.0}) EXPECT_NEAR(text_gamma_pow(x, y), std::pow(x, y), 1e-13 * std::pow(x, y)) << x << "^" << y;
  EXPECT_EQ(text_gamma_pow(0, 1.8), 0);
  EXPECT_EQ(text_gamma_pow(-1, 1.8), 0);
  // Extreme exponents end (underflow to 0, overflow to infinity).
  EXPECT_EQ(text_gamma_pow(0.5, 1e300), 0);
  EXPECT_TRUE(std::isinf(text_gamma_pow(2, 1e300)));
}

TEST_F(TextGamma, LookupInterpolatesBetweenColumns) {
  text_gamma_table_build();
  const GammaTable* t = text_gamma_table();
  EXPECT_DOUBLE_EQ(text_gamma_lookup(1, 0.5), t->rows[0][128]);
  double mid = (128.5) / 256;
  EXPECT_DOUBLE_EQ(text_gamma_lookup(16, mid), t->rows[15][128] + (t->rows[15][129] - t->rows[15][128]) * 0.5);
  // Full coverage is read just short of column 256, at 255.9999, so interpolation needs no column
  // beyond the last.
  EXPECT_NEAR(text_gamma_lookup(1, 1.0), t->rows[0][255] + (t->rows[0][256] - t->rows[0][255]) * 0.9999, 1e-12);
  EXPECT_EQ(text_gamma_lookup(1, -0.2), 0);
}

struct RasterFixture {
  std::vector<double> cells = std::vector<double>(raster_buffer_size(8, 4) / 8);
  Raster r;
  RasterFixture(std::initializer_list<double> row0) {
    raster_init(&r);
    raster_bind(&r, cells.data(), cells.size() * 8);
    raster_begin(&r, 8, 4, 0, 0);
    u64 x = 0;
    // Cells are written directly instead of being drawn, so the touched rectangle has to be
    // reported by hand afterwards.
    for (double v : row0) raster_row(&r, 0)[x++] = v;
    raster_touch_rect(&r, 0, 0, x, 1);
  }
};

TEST_F(TextGamma, ApplyChangesOnlyPartlyCoveredCells) {
  RasterFixture f({0, 1, 0.9999995, 0.5, 0.25});
  text_gamma_apply(&f.r, 1);  // black text
  const GammaTable* t = text_gamma_table();
  ASSERT_NE(t, nullptr);
  double* row = raster_row(&f.r, 0);
  EXPECT_EQ(row[0], 0);
  EXPECT_EQ(row[1], 1);
  EXPECT_EQ(row[2], 0.9999995);
  // Exact equality holds because 0.5 and 0.25 fall on columns 128 and 64, with nothing to
  // interpolate.
  EXPECT_EQ(row[3], t->rows[0][128]);
  EXPECT_EQ(row[4], t->rows[0][64]);
  RasterFixture g({0.5});
  // Level 0 means no correction, so even a partly covered cell stays as it was.
  text_gamma_apply(&g.r, 0);
  EXPECT_EQ(raster_row(&g.r, 0)[0], 0.5);
}

TEST_F(TextGamma, NewParametersRebuildTheTable) {
  RasterFixture a({0.5});
  text_gamma_apply(&a.r, 1);
  double with_defaults = raster_row(&a.r, 0)[0];
  text_gamma_set(2.2, 0);
  EXPECT_EQ(text_gamma_table(), nullptr);  // not built for these yet
  RasterFixture b({0.5});
  // Applying builds the table for the new parameters itself, with no separate build call. Black at
  // 0.5 now gives 1 - 0.5^(1/2.2), about 0.270.
  text_gamma_apply(&b.r, 1);
  double after = raster_row(&b.r, 0)[0];
  EXPECT_NE(after, with_defaults);
  EXPECT_NEAR(after, exact_curve(0, 0.5, 2.2, 0), 1e-12);
}

}  // namespace
