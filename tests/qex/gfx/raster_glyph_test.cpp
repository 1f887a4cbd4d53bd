// Glyph rasteriser: exact areas in single precision, the bytes of the
// finish, curve cutting by flatness, the clamp into the box and the reuse of
// one buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lib/qex/gfx/raster_glyph.h"
#include "tests/qex/gfx/gfx_test_util.h"

namespace {

// A glyph raster over a buffer with guard cells after it.
struct TestGlyphRaster {
  static constexpr u64 GUARD = 64;
  static constexpr float GUARD_VALUE = 12345.0f;
  std::vector<float> buf;
  u64 cells;
  GlyphRaster r;
  TestGlyphRaster(u64 w, u64 h) : cells(glyph_raster_buffer_size(w, h) / 4) {
    buf.assign(cells + GUARD, GUARD_VALUE);
    glyph_raster_bind(&r, buf.data(), cells * 4);
  }
  bool guards_intact() const {
    for (u64 i = cells; i < buf.size(); i++)
      if (buf[i] != GUARD_VALUE) return false;
    return true;
  }
  bool clean() const {
    for (u64 i = 0; i < cells; i++)
      if (buf[i] != 0) return false;
    return true;
  }
};

void add_polygon(GlyphRaster* r, const std::vector<Pt>& p) {
  for (size_t i = 0; i < p.size(); i++) {
    const Pt& a = p[i];
    const Pt& b = p[(i + 1) % p.size()];
    glyph_raster_line(r, (float)a.x, (float)a.y, (float)b.x, (float)b.y);
  }
}

// The byte of an exact coverage, as the finish rounds it.
double octet_of(double area) { return std::trunc(std::fmin(std::fabs(area), 1.0) * 255 + 0.5); }

}  // namespace

// Polygons inside the box: every byte is the exact cell area's byte, give or
// take the single precision's rounding at a half step (one level at most).
TEST(GlyphRaster, PolygonsMatchExactCellAreas) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> pos(0, 19);
  const u64 w = 19, h = 17;
  TestGlyphRaster t(w, h);
  std::vector<u8> out(w * h);
  u64 off_by_one = 0;
  for (int k = 0; k < 60; k++) {
    std::vector<Pt> poly;
    if (k % 4 == 0) {
      poly = {{pos(rng), pos(rng) * 17 / 19}, {pos(rng), pos(rng) * 17 / 19}, {pos(rng), pos(rng) * 17 / 19}};
    } else {
      poly = star_polygon(rng, 9.5, 8.5, 1.5, 8.4, 3 + k % 11);
    }
    if (k % 2) std::reverse(poly.begin(), poly.end());  // the winding's sign must not matter
    ASSERT_TRUE(glyph_raster_begin(&t.r, w, h));
    add_polygon(&t.r, poly);
    glyph_raster_finish_octets(&t.r, out.data());
    for (u64 j = 0; j < h; j++) {
      for (u64 i = 0; i < w; i++) {
        double want = octet_of(clipped_area(poly, i, j, i + 1.0, j + 1.0));
        ASSERT_NEAR(out[j * w + i], want, 1.0) << "polygon " << k << " cell " << i << "," << j;
        off_by_one += out[j * w + i] != want;
      }
    }
    ASSERT_TRUE(t.clean()) << "the finish leaves the cells zero";
  }
  EXPECT_LT(off_by_one, 20u);  // of 19,380 bytes
  EXPECT_TRUE(t.guards_intact());
}

// Rows whose width is not a multiple of four: the bytes stop at the width.
TEST(GlyphRaster, FinishWritesExactlyTheBox) {
  for (u64 w : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u}) {
    TestGlyphRaster t(w, 3);
    std::vector<u8> out(w * 3 + 8, 0xEE);
    ASSERT_TRUE(glyph_raster_begin(&t.r, w, 3));
    // A full box: every byte 255.
    add_polygon(&t.r, {{0, 0}, {(double)w, 0}, {(double)w, 3}, {0, 3}});
    glyph_raster_finish_octets(&t.r, out.data());
    for (u64 i = 0; i < w * 3; i++) ASSERT_EQ(out[i], 255) << "w " << w << " byte " << i;
    for (u64 i = w * 3; i < out.size(); i++) ASSERT_EQ(out[i], 0xEE) << "w " << w << " wrote past the box";
    EXPECT_TRUE(t.clean());
  }
}

// n segments keep a curve within |D| / (4 n^2) of its chords; the count is
// the least that meets the flatness, and capped.
TEST(GlyphRaster, CurveSegmentsByFlatness) {
  for (float d : {0.0f, 0.1f, 0.25f, 0.26f, 1.0f, 2.0f, 7.5f, 30.0f, 200.0f, 1e6f}) {
    u64 n = glyph_raster_segments(d);
    if (n == GLYPH_RASTER_MAX_SEGMENTS) {
      EXPECT_GT(d / (4.0 * (n - 1) * (n - 1)), GLYPH_RASTER_FLATNESS) << d;
      continue;
    }
    EXPECT_LE(d / (4.0 * n * n), GLYPH_RASTER_FLATNESS + 1e-6) << d;
    if (n > 1) {
      EXPECT_GT(d / (4.0 * (n - 1) * (n - 1)), GLYPH_RASTER_FLATNESS) << d;
    }
  }
  EXPECT_EQ(glyph_raster_segments(std::nanf("")), 1u);
  EXPECT_EQ(glyph_raster_segments(INFINITY), GLYPH_RASTER_MAX_SEGMENTS);
}

// The count is the single-precision root rounded up, found without the root
// wherever it can be: the same for every value at and around each whole
// number of the range, squares and their neighbours included, so curves are
// cut exactly as before.
TEST(GlyphRaster, CurveSegmentsAgreeWithTheRoot) {
  auto by_root = [](float q) -> u64 {
    if (!(q > 1)) return 1;
    if (q >= (float)(GLYPH_RASTER_MAX_SEGMENTS * GLYPH_RASTER_MAX_SEGMENTS)) return GLYPH_RASTER_MAX_SEGMENTS;
    float s = std::sqrt(q);
    u64 n = (u64)s;
    return n + ((float)n < s);
  };
  const float per = 1 / (4 * GLYPH_RASTER_FLATNESS);  // a power of two: q / per is exact
  for (u64 k = 0; k <= GLYPH_RASTER_MAX_SEGMENTS * GLYPH_RASTER_MAX_SEGMENTS; k++) {
    float whole = (float)k;
    for (float q : {whole, std::nextafter(whole, 1e9f), std::nextafter(std::nextafter(whole, 1e9f), 1e9f),
                    whole + 0.25f, whole + 0.5f, std::nextafter(whole + 1, 0.0f)})
      ASSERT_EQ(glyph_raster_segments(q / per), by_root(q)) << q;
  }
}

// A disc of quadratic arcs covers its area within what the flatness allows
// (each cut loses at most two thirds of flatness x chord), and every byte is
// within a few levels of the exact disc's.
TEST(GlyphRaster, CurvesFollowTheirShape) {
  const u64 w = 24, h = 24;
  const double cx = 12, cy = 12, R = 10;
  TestGlyphRaster t(w, h);
  std::vector<u8> out(w * h);
  ASSERT_TRUE(glyph_raster_begin(&t.r, w, h));
  // Eight arcs of 45 degrees; the control point sits where the end tangents meet.
  const int arcs = 8;
  double half = M_PI / arcs;
  for (int k = 0; k < arcs; k++) {
    double a0 = 2 * half * k, a1 = a0 + 2 * half, am = a0 + half;
    double rc = R / std::cos(half);
    glyph_raster_quad(&t.r, float(cx + R * std::cos(a0)), float(cy + R * std::sin(a0)), float(cx + rc * std::cos(am)),
                      float(cy + rc * std::sin(am)), float(cx + R * std::cos(a1)), float(cy + R * std::sin(a1)));
  }
  glyph_raster_finish_octets(&t.r, out.data());
  // The arcs' own area: the octagon of chords plus eight parabolic segments.
  // A parabolic segment is 2/3 of chord x height, and the curve rises half
  // as far above its chord as the control point.
  double chord = 2 * R * std::sin(half);
  double rise = 0.5 * (R / std::cos(half) - R * std::cos(half));
  double area = arcs * (0.5 * R * R * std::sin(2 * half) + (2.0 / 3.0) * chord * rise);
  double sum = 0;
  for (u8 b : out) sum += b / 255.0;
  double perimeter = 2 * M_PI * R;
  EXPECT_NEAR(sum, area, (2.0 / 3.0) * GLYPH_RASTER_FLATNESS * perimeter + 0.5 * w * h / 255.0);
  // Against the exact disc: the arcs stray from the circle by under 0.01 px.
  for (u64 j = 0; j < h; j++)
    for (u64 i = 0; i < w; i++) {
      double inside = 0;
      const int k = 16;
      for (int a = 0; a < k; a++)
        for (int b = 0; b < k; b++) {
          double x = i + (a + 0.5) / k - cx, y = j + (b + 0.5) / k - cy;
          inside += x * x + y * y <= R * R;
        }
      EXPECT_NEAR(out[j * w + i] / 255.0, inside / (k * k), 0.08) << i << "," << j;
    }
  EXPECT_TRUE(t.clean());
}

// Points outside the box are clamped into it: nothing is written past the
// buffer, and the bytes are those of the clamped shape.
TEST(GlyphRaster, OutsidePointsAreClamped) {
  TestGlyphRaster t(8, 6);
  std::vector<u8> out(48), want(48);
  ASSERT_TRUE(glyph_raster_begin(&t.r, 8, 6));
  add_polygon(&t.r, {{-50, -40}, {90, -3}, {60, 70}, {NAN, 2}});
  glyph_raster_quad(&t.r, -1e30f, 3, INFINITY, -INFINITY, 4, 1e9f);
  glyph_raster_quad(&t.r, 4, 1e9f, NAN, NAN, -1e30f, 3);
  glyph_raster_finish_octets(&t.r, out.data());
  EXPECT_TRUE(t.guards_intact());
  EXPECT_TRUE(t.clean());
  // A rectangle beyond every side comes out as the full box.
  ASSERT_TRUE(glyph_raster_begin(&t.r, 8, 6));
  add_polygon(&t.r, {{-5, -5}, {20, -5}, {20, 20}, {-5, 20}});
  glyph_raster_finish_octets(&t.r, out.data());
  for (u8 b : out) EXPECT_EQ(b, 255);
}

TEST(GlyphRaster, SizesAndReuse) {
  TestGlyphRaster t(10, 10);
  EXPECT_FALSE(glyph_raster_begin(&t.r, 0, 5));
  EXPECT_FALSE(glyph_raster_begin(&t.r, 5, 0));
  EXPECT_FALSE(glyph_raster_begin(&t.r, 11, 10));  // does not fit
  EXPECT_FALSE(glyph_raster_begin(&t.r, (u64)1 << 40, 1));
  glyph_raster_line(&t.r, 0, 0, 3, 3);  // after a refusal: nothing
  EXPECT_TRUE(t.guards_intact());
  // A use left unfinished is cleaned by the next begin.
  ASSERT_TRUE(glyph_raster_begin(&t.r, 10, 10));
  add_polygon(&t.r, {{1, 1}, {9, 1}, {9, 9}});
  ASSERT_TRUE(glyph_raster_begin(&t.r, 3, 2));
  std::vector<u8> out(6);
  glyph_raster_finish_octets(&t.r, out.data());
  for (u8 b : out) EXPECT_EQ(b, 0);
  EXPECT_TRUE(t.clean());
}
