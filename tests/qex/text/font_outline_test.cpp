// Glyph outlines into coverage: composite transforms, the nesting limit, the
// point buffer, off-curve contours, slant, and glyphs that draw nothing.
//
// The fixture font (tools/make_fonts.py, 1000 units per em) maps letters to
// glyphs: A a 100-unit box at the origin, C a contour of four off-curve
// points, D..I composites of the box, J a circle, K box plus circle, L 32
// boxes in a grid, M..T a chain of composites reaching the box through
// 1..8 levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "lib/qex/gfx/raster.h"
#include "lib/qex/text/font/font_face.h"
#include "lib/qex/text/font/font_outline.h"
#include "tests/qex/text/font_test_util.h"

namespace {

struct Ink {
  double sum;
  u64 x0, y0, x1, y1;  // cells with coverage, ends exclusive
};

class Outline : public ::testing::Test {
 protected:
  static constexpr u64 W = 96, H = 64;
  Bytes bytes = fixture("outlines.ttf");
  FontFace face;
  std::vector<double> cells = std::vector<double>(raster_buffer_size(W, H) / 8);
  std::vector<u32> points = std::vector<u32>(1024);
  Raster r;

  void SetUp() override {
    font_face_init(&face);
    ASSERT_TRUE(font_face_parse(&face, bytes.data(), bytes.size()));
    raster_init(&r);
    raster_bind(&r, cells.data(), cells.size() * 8);
    ASSERT_TRUE(raster_begin(&r, W, H, 0, 0));
  }
  u32 glyph(char c) { return font_glyph_index(&face, (u8)c); }
  // Draws at pen (2, 40), 0.1 pixel per unit.
  bool draw(char c, u64 capacity = 4096) { return font_glyph_draw(&face, glyph(c), &r, points.data(), capacity, 0, 2, 40, 0.1); }
  Ink ink() {
    raster_finish(&r);
    Ink k{0, W, H, 0, 0};
    for (u64 y = 0; y < H; y++)
      for (u64 x = 0; x < W; x++) {
        double c = raster_coverage(&r, x, y);
        k.sum += c;
        if (c > 1e-6) k.x0 = std::min(k.x0, x), k.x1 = std::max(k.x1, x + 1), k.y0 = std::min(k.y0, y), k.y1 = std::max(k.y1, y + 1);
      }
    return k;
  }
};

#define EXPECT_BOX(k, X0, Y0, X1, Y1)                                                                    \
  do {                                                                                                   \
    EXPECT_EQ((k).x0, (u64)(X0));                                                                        \
    EXPECT_EQ((k).y0, (u64)(Y0));                                                                        \
    EXPECT_EQ((k).x1, (u64)(X1));                                                                        \
    EXPECT_EQ((k).y1, (u64)(Y1));                                                                        \
  } while (0)

TEST_F(Outline, SimpleGlyphLandsAtThePenWithYUp) {
  ASSERT_TRUE(draw('A'));
  Ink k = ink();
  EXPECT_NEAR(k.sum, 100, 1e-9);
  EXPECT_BOX(k, 2, 30, 12, 40);
  EXPECT_NEAR(raster_coverage(&r, 5, 35), 1, 1e-12);
}

TEST_F(Outline, CompositeTransforms) {
  struct Case {
    char glyph;
    const char* what;
    double area;
    u64 x0, y0, x1, y1;
  } cases[] = {
      {'D', "offset (300, 200)", 100, 32, 10, 42, 20},
      // xscale 0, scale01 1, scale10 -1, yscale 0 turns a quarter counter-
      // clockwise, then the offset (500, 0) in the parent's units applies.
      {'E', "quarter turn", 100, 42, 30, 52, 40},
      {'F', "one scale 0.5", 25, 2, 35, 7, 40},
      {'G', "x scale 1.5, y scale 0.5", 75, 2, 35, 17, 40},
      // Point matching (flag bit 1 clear) places the second box at offset 0.
      {'H', "point matching", 200, 2, 30, 62, 40},
      {'I', "box and a nested offset box", 200, 2, 10, 42, 40},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(raster_begin(&r, W, H, 0, 0));
    EXPECT_TRUE(draw(c.glyph));
    Ink k = ink();
    EXPECT_NEAR(k.sum, c.area, 1e-6);
    EXPECT_BOX(k, c.x0, c.y0, c.x1, c.y1);
  }
  // The matched pair: nothing between the boxes.
  ASSERT_TRUE(raster_begin(&r, W, H, 0, 0));
  draw('H');
  raster_finish(&r);
  EXPECT_EQ(raster_coverage(&r, 30, 35), 0);
}

TEST_F(Outline, QuarterTurnMovesPointOneZeroToZeroOne) {
  // The unit square (0,0)-(1,1) under the turn covers x in [-1, 0], y in
  // [0, 1]: drawn at 10 pixels per unit from pen (20, 40).
  EXPECT_TRUE(font_glyph_rasterize(&face, glyph('B'), &r, points.data(), 4096, 0, 20, 40, 10, 0, 1, -1, 0, 0, 0));
  Ink k = ink();
  EXPECT_NEAR(k.sum, 100, 1e-9);
  EXPECT_BOX(k, 10, 30, 20, 40);
}

TEST_F(Outline, NestingLimit) {
  // M..T reach the box through 1..8 composite levels: depth 6 is drawn,
  // depth 7 fails, and so does every composite above it.
  for (int levels = 1; levels <= 8; levels++) {
    SCOPED_TRACE(levels);
    ASSERT_TRUE(raster_begin(&r, W, H, 0, 0));
    bool ok = draw((char)('M' + levels - 1));
    Ink k = ink();
    EXPECT_EQ(ok, levels <= 6);
    EXPECT_NEAR(k.sum, levels <= 6 ? 100 : 0, 1e-9);
  }
  // A caller that starts deeper reaches the limit sooner.
  ASSERT_TRUE(raster_begin(&r, W, H, 0, 0));
  EXPECT_FALSE(font_glyph_draw(&face, glyph('M'), &r, points.data(), 4096, 6, 2, 40, 0.1));
  EXPECT_TRUE(font_glyph_draw(&face, glyph('A'), &r, points.data(), 4096, 6, 2, 40, 0.1));
  EXPECT_FALSE(font_glyph_draw(&face, glyph('A'), &r, points.data(), 4096, 7, 2, 40, 0.1));
}

TEST_F(Outline, CompositeThatFansOutIntoItselfStops) {
  // 32 boxes in a grid of 8 x 4.
  ASSERT_TRUE(draw('L'));
  Ink k = ink();
  EXPECT_NEAR(k.sum, 3200, 1e-6);
  EXPECT_BOX(k, 2, 0, 82, 40);
  // Point every component back at the glyph itself: without a bound on
  // component visits this would be 32^7 draws.
  u32 fan = glyph('L');
  u64 at = 0, len = 0;
  ASSERT_TRUE(font_glyph_location(&face, fan, &at, &len));
  u64 p = at + 10;
  for (int i = 0; i < 32; i++) {
    u16 flags = be16(bytes, p);
    put16(bytes, p + 2, (u16)fan);
    p += 4 + ((flags & 1) ? 4 : 2);
  }
  ASSERT_TRUE(raster_begin(&r, W, H, 0, 0));
  EXPECT_FALSE(draw('L'));
}

TEST_F(Outline, PointBufferTooSmall) {
  // The box needs 12 bytes for each of its 4 points and 4 for its contour.
  EXPECT_FALSE(draw('A', 51));
  EXPECT_NEAR(ink().sum, 0, 1e-12);
  ASSERT_TRUE(raster_begin(&r, W, H, 0, 0));
  EXPECT_TRUE(draw('A', 52));
  EXPECT_NEAR(ink().sum, 100, 1e-9);
  // Box then circle (16 points): the box is drawn, the circle adds nothing.
  ASSERT_TRUE(raster_begin(&r, W, H, 0, 0));
  EXPECT_FALSE(draw('K', 52));
  Ink k = ink();
  EXPECT_NEAR(k.sum, 100, 1e-9);
  EXPECT_BOX(k, 2, 30, 12, 40);
  ASSERT_TRUE(raster_begin(&r, W, H, 0, 0));
  EXPECT_TRUE(draw('K', 12 * 16 + 4));
  EXPECT_GT(ink().sum, 100 + 400);
}

TEST_F(Outline, ContourOfOffCurvePointsIsAChainOfCurves) {
  // Control points at the corners of a 400-unit square; the curves run
  // through the midpoints of its sides: a diamond of 80000 square units and
  // four parabolic caps of 2/3 * 20000 each.
  ASSERT_TRUE(draw('C'));
  Ink k = ink();
  const double area = (80000 + 4 * 20000 * 2.0 / 3) * 0.01;
  EXPECT_NEAR(k.sum, area, area * 0.005);  // curves are cut into chords
  EXPECT_BOX(k, 2, 0, 42, 40);
  EXPECT_LT(raster_coverage(&r, 2, 39), 0.05);  // corners stay outside
  EXPECT_NEAR(raster_coverage(&r, 22, 20), 1, 1e-9);
}

TEST_F(Outline, SlantMovesPointsByTheirHeight) {
  // m2 = 0.21: the top of the box (100 units up) moves 21 units right.
  EXPECT_TRUE(font_glyph_rasterize(&face, glyph('A'), &r, points.data(), 4096, 0, 2, 40, 0.1, 1, 0, FONT_SLANT, 1, 0, 0));
  Ink k = ink();
  EXPECT_NEAR(k.sum, 100, 1e-9);  // a shear keeps the area
  EXPECT_BOX(k, 2, 30, 15, 40);
  // Bottom row: the left side runs from x 2.0 to 2.21; top row: from 3.89
  // to 4.1 (cutting the corner of cell 3 off as a triangle 0.11 wide and
  // 0.11 / 0.21 high) and the right side from 13.89 to 14.1.
  EXPECT_NEAR(raster_coverage(&r, 2, 39), 1 - 0.105, 1e-9);
  EXPECT_EQ(raster_coverage(&r, 2, 30), 0);
  EXPECT_NEAR(raster_coverage(&r, 3, 30), 0.5 * 0.11 * (0.11 / 0.21), 1e-9);
  EXPECT_GT(raster_coverage(&r, 14, 30), 0);
}

TEST_F(Outline, GlyphsWithoutDataDrawNothing) {
  Bytes sans = dejavu("DejaVuSans.ttf");
  FontFace dv;
  font_face_init(&dv);
  ASSERT_TRUE(font_face_parse(&dv, sans.data(), sans.size()));
  EXPECT_TRUE(font_glyph_draw(&dv, font_glyph_index(&dv, ' '), &r, points.data(), 4096, 0, 2, 40, 0.1));
  // A tagged id whose fallback face is missing.
  EXPECT_TRUE(font_glyph_draw(&dv, 0x1000024, &r, points.data(), 4096, 0, 2, 40, 0.1));
  EXPECT_TRUE(font_glyph_draw(&dv, 0x7000024, &r, points.data(), 4096, 0, 2, 40, 0.1));
  // A glyph id beyond the face's glyphs.
  EXPECT_TRUE(font_glyph_draw(&dv, 60000, &r, points.data(), 4096, 0, 2, 40, 0.1));
  EXPECT_NEAR(ink().sum, 0, 1e-12);
}

TEST_F(Outline, TaggedIdDrawsFromItsFallbackFace) {
  Bytes sans = dejavu("DejaVuSans.ttf");
  FontFace dv;
  font_face_init(&dv);
  ASSERT_TRUE(font_face_parse(&dv, sans.data(), sans.size()));
  font_set_fallbacks(&dv, &face, nullptr, FontFallback{nullptr, nullptr});
  EXPECT_TRUE(font_glyph_draw(&dv, 0x1000000 | glyph('A'), &r, points.data(), 4096, 0, 2, 40, 0.1));
  Ink k = ink();
  EXPECT_NEAR(k.sum, 100, 1e-9);
  EXPECT_BOX(k, 2, 30, 12, 40);
}

}  // namespace
