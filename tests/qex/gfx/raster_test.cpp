// Coverage rasteriser: exact areas, the non-zero rule, clipping at the
// raster's edges, reuse of the buffer and identical rows.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <vector>

#include "lib/qex/gfx/raster.h"
#include "lib/qex/gfx/raster_steps.h"
#include "tests/qex/gfx/gfx_test_util.h"

namespace {

void add_polygon(Raster* r, const std::vector<Pt>& p) {
  for (size_t i = 0; i < p.size(); i++) {
    const Pt& a = p[i];
    const Pt& b = p[(i + 1) % p.size()];
    raster_line(r, a.x, a.y, b.x, b.y);
  }
}

void add_rect(Raster* r, double x0, double y0, double x1, double y1, bool clockwise = true) {
  if (clockwise)
    add_polygon(r, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
  else
    add_polygon(r, {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
}

}  // namespace

TEST(Raster, UnitSquareCoverage) {
  TestRaster t(3, 3);
  ASSERT_TRUE(raster_begin(&t.r, 3, 3, 0, 0));
  add_rect(&t.r, 0.25, 0.25, 1.25, 1.25);
  raster_finish(&t.r);
  EXPECT_DOUBLE_EQ(raster_coverage(&t.r, 0, 0), 0.5625);
  EXPECT_DOUBLE_EQ(raster_coverage(&t.r, 1, 0), 0.1875);
  EXPECT_DOUBLE_EQ(raster_coverage(&t.r, 0, 1), 0.1875);
  EXPECT_DOUBLE_EQ(raster_coverage(&t.r, 1, 1), 0.0625);
  EXPECT_EQ(raster_coverage(&t.r, 2, 2), 0);
  EXPECT_EQ(raster_coverage(&t.r, 3, 0), 0);  // outside the raster
  EXPECT_EQ(raster_left(&t.r), 0u);
  EXPECT_EQ(raster_right(&t.r), 2u);
  EXPECT_EQ(raster_bottom(&t.r), 2u);
}

TEST(Raster, NonZeroOverlapAndCancelling) {
  for (bool same : {true, false}) {
    TestRaster t(8, 8);
    raster_begin(&t.r, 8, 8, 0, 0);
    add_rect(&t.r, 1, 1, 5, 5);
    add_rect(&t.r, 3, 3, 7, 7, same);
    raster_finish(&t.r);
    EXPECT_EQ(raster_coverage(&t.r, 3, 3), same ? 1.0 : 0.0);  // overlap
    EXPECT_EQ(raster_coverage(&t.r, 1, 1), 1.0);
    EXPECT_EQ(raster_coverage(&t.r, 6, 6), 1.0);
    EXPECT_EQ(raster_coverage(&t.r, 1, 6), 0.0);
  }
}

TEST(Raster, OutlinePartlyOffTheRaster) {
  TestRaster t(6, 6);
  raster_begin(&t.r, 6, 6, 0, 0);
  add_rect(&t.r, -9, 1, -2, 3);  // wholly left: nothing
  raster_finish(&t.r);
  for (u64 y = 0; y < 6; y++)
    for (u64 x = 0; x < 6; x++) EXPECT_EQ(raster_coverage(&t.r, x, y), 0) << x << "," << y;

  raster_begin(&t.r, 6, 6, 0, 0);
  add_rect(&t.r, -5, -3, 2, 2.5);  // off the left and the top
  add_rect(&t.r, 4.5, 4, 30, 30);  // off the right and the bottom
  raster_finish(&t.r);
  for (u64 y = 0; y < 6; y++) {
    for (u64 x = 0; x < 6; x++) {
      double want = 0;
      if (x < 2 && y < 2) want = 1;
      if (x < 2 && y == 2) want = 0.5;
      if (x == 4 && y >= 4) want = 0.5;
      if (x == 5 && y >= 4) want = 1;
      EXPECT_DOUBLE_EQ(raster_coverage(&t.r, x, y), want) << x << "," << y;
    }
  }
}

TEST(Raster, OriginShiftsPathCoordinates) {
  TestRaster t(4, 4);
  raster_begin(&t.r, 4, 4, 100, 50);
  add_rect(&t.r, 101, 51, 103, 52);
  raster_finish(&t.r);
  EXPECT_EQ(raster_coverage(&t.r, 1, 1), 1);
  EXPECT_EQ(raster_coverage(&t.r, 2, 1), 1);
  EXPECT_EQ(raster_coverage(&t.r, 3, 1), 0);
  EXPECT_EQ(raster_coverage(&t.r, 1, 0), 0);
}

TEST(Raster, PolygonsMatchExactCellAreas) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(-3, 23);
  for (int k = 0; k < 40; k++) {
    TestRaster t(20, 16);
    double ox = k % 3 == 0 ? 0.0 : 0.5 * (k % 5);
    raster_begin(&t.r, 20, 16, ox, -1.25);
    std::vector<Pt> poly;
    if (k % 4 == 0) {
      poly = {{pos(rng), pos(rng)}, {pos(rng), pos(rng)}, {pos(rng), pos(rng)}};  // triangle
    } else {
      poly = star_polygon(rng, 10, 7, 1.5, 11, 3 + k % 9);
    }
    if (k % 2) std::reverse(poly.begin(), poly.end());  // the winding's sign must not matter
    add_polygon(&t.r, poly);
    raster_finish(&t.r);
    for (u64 j = 0; j < 16; j++) {
      for (u64 i = 0; i < 20; i++) {
        double x0 = ox + i, y0 = -1.25 + j;
        double want = clipped_area(poly, x0, y0, x0 + 1, y0 + 1);
        ASSERT_NEAR(raster_coverage(&t.r, i, j), want, 1e-9) << "polygon " << k << " cell " << i << "," << j;
      }
    }
  }
}

TEST(Raster, NoStaleCellsAfterALargerRaster) {
  TestRaster t(40, 40);
  raster_begin(&t.r, 40, 40, 0, 0);
  add_polygon(&t.r, {{0, 0}, {40, 3}, {37, 40}, {2, 33}});
  raster_finish_rows(&t.r, 5, 30);
  // A narrower raster: a different stride over the same cells.
  raster_begin(&t.r, 13, 9, 0, 0);
  raster_finish(&t.r);
  for (u64 j = 0; j < 9; j++)
    for (u64 i = 0; i < 13 + 2; i++) EXPECT_EQ(t.r.cells[j * 15 + i], 0.0) << i << "," << j;
  add_rect(&t.r, 2, 2, 4, 4);
  raster_finish(&t.r);
  raster_begin(&t.r, 40, 40, 0, 0);  // larger again: every cell of the buffer is 0
  for (double c : t.buf) ASSERT_EQ(c, 0.0);
  // An outline left open keeps filling toward the right edge; the next use clears that too.
  raster_begin(&t.r, 30, 3, 0, 0);
  raster_line(&t.r, 1, 0, 1, 3);
  raster_finish(&t.r);
  EXPECT_EQ(raster_coverage(&t.r, 29, 1), 1);
  raster_begin(&t.r, 30, 3, 0, 0);
  for (double c : t.buf) ASSERT_EQ(c, 0.0);
}

TEST(Raster, RefusedBeginDrawsNothing) {
  TestRaster t(4, 4);
  EXPECT_FALSE(raster_begin(&t.r, 10, 10, 0, 0));
  EXPECT_FALSE(raster_ok(&t.r));
  add_rect(&t.r, 0, 0, 3, 3);
  raster_finish(&t.r);
  EXPECT_EQ(raster_coverage(&t.r, 1, 1), 0);
  for (double c : t.buf) EXPECT_EQ(c, 0.0);
  EXPECT_TRUE(raster_begin(&t.r, 4, 4, 0, 0));  // the next use works again
  EXPECT_TRUE(raster_ok(&t.r));
}

TEST(Raster, CurveSegments) {
  EXPECT_EQ(raster_segments(0), 1u);
  EXPECT_EQ(raster_segments(NAN), 1u);
  EXPECT_EQ(raster_segments(INFINITY), 1u);
  EXPECT_EQ(raster_segments(1e9), RASTER_MAX_SEGMENTS);
  EXPECT_EQ(raster_segments(10), 6u);  // floor(sqrt(35) + 1)
  EXPECT_NEAR(raster_sqrt(35), std::sqrt(35.0), 1e-12);
  EXPECT_EQ(raster_sqrt(-4), 0);
  // The count is floor(raster_sqrt(3.5 L) + 1) whatever square root decides
  // it: lengths a few bits around each whole count (2.5714285714285707
  // reads 3 with a correctly rounded root, 4 through the Newton steps), and
  // lengths spread over many magnitudes.
  auto by_newton = [](double len) {
    double n = std::floor(raster_sqrt(3.5 * len) + 1);
    return n > (double)RASTER_MAX_SEGMENTS ? RASTER_MAX_SEGMENTS : (u64)n;
  };
  std::vector<double> lengths = {2.5714285714285707, 10.285714285714283, 164.57142857142853};
  for (u64 k = 1; k <= RASTER_MAX_SEGMENTS + 1; k++)
    for (double len = std::nextafter(k * k / 3.5, 0), i = 0; i < 6; i++, len = std::nextafter(len, INFINITY))
      lengths.push_back(len);
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> exponent(-12, 14);
  for (int i = 0; i < 20000; i++) lengths.push_back(std::exp(exponent(rng)));
  for (double len : lengths) ASSERT_EQ(raster_segments(len), by_newton(len)) << std::setprecision(17) << len;

  // A quadratic whose control polygon has length 0 is one (empty) segment.
  TestRaster t(8, 8);
  raster_begin(&t.r, 8, 8, 0, 0);
  raster_quad(&t.r, 3, 3, 3, 3, 3, 3);
  raster_finish(&t.r);
  EXPECT_EQ(raster_bottom(&t.r), 0u);

  // A closed curve shape: a half disc of radius 3 by two cubics and a line.
  // Its coverage sums to the area of the polygon through the curve points.
  raster_begin(&t.r, 8, 8, 0, 0);
  double k = 0.5522847498307933 * 3;
  double c[2][8] = {{1, 4, 1, 4 - k, 4 - k, 1, 4, 1}, {4, 1, 4 + k, 1, 7, 4 - k, 7, 4}};
  std::vector<Pt> poly;
  for (auto& q : c) {
    raster_cubic(&t.r, q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
    double len = 0;
    for (int i = 0; i < 3; i++) len += std::fabs(q[2 * i + 2] - q[2 * i]) + std::fabs(q[2 * i + 3] - q[2 * i + 1]);
    u64 n = raster_segments(len);
    for (u64 i = 0; i < n; i++) {
      double s = (double)i / n, u = 1 - s;
      double b0 = u * u * u, b1 = 3 * u * u * s, b2 = 3 * u * s * s, b3 = s * s * s;
      poly.push_back({b0 * q[0] + b1 * q[2] + b2 * q[4] + b3 * q[6], b0 * q[1] + b1 * q[3] + b2 * q[5] + b3 * q[7]});
    }
  }
  poly.push_back({7, 4});
  raster_line(&t.r, 7, 4, 1, 4);
  raster_finish(&t.r);
  double total = 0, area = 0;
  for (u64 y = 0; y < 8; y++)
    for (u64 x = 0; x < 8; x++) total += raster_coverage(&t.r, x, y);
  for (size_t i = 0; i < poly.size(); i++) {
    const Pt& p = poly[i];
    const Pt& q = poly[(i + 1) % poly.size()];
    area += p.x * q.y - q.x * p.y;
  }
  EXPECT_NEAR(total, std::fabs(area) / 2, 1e-9);
  EXPECT_NEAR(total, M_PI * 9 / 2, 0.3);  // the chords cut a little off the disc
}

TEST(Raster, IdenticalRowsReadTheirSource) {
  TestRaster t(10, 10);
  raster_begin(&t.r, 10, 10, 0, 0);
  add_rect(&t.r, 1.5, 0.5, 8.25, 9.5);
  raster_finish_rows(&t.r, 2, 6);
  EXPECT_FALSE(raster_row_aliased(&t.r, 2));
  for (u64 y : {3, 4, 5}) {
    EXPECT_TRUE(raster_row_aliased(&t.r, y));
    EXPECT_EQ(raster_row_source(&t.r, y), 2u);
    EXPECT_EQ(raster_row(&t.r, y), raster_row(&t.r, 2));
    EXPECT_EQ(raster_coverage(&t.r, 1, y), 0.5);
  }
  EXPECT_FALSE(raster_row_aliased(&t.r, 6));
  EXPECT_EQ(raster_coverage(&t.r, 8, 7), 0.25);
  EXPECT_EQ(raster_top(&t.r), 0u);
  EXPECT_EQ(raster_bottom(&t.r), 10u);
  EXPECT_EQ(raster_left(&t.r), 1u);
  EXPECT_EQ(raster_right(&t.r), 9u);
}

TEST(Raster, DeclaredCopyRowsTakeNoEdges) {
  TestRaster plain(12, 12), copied(12, 12);
  raster_begin(&plain.r, 12, 12, 0, 0);
  raster_begin(&copied.r, 12, 12, 0, 0);
  raster_copy_rows(&copied.r, 2, 9);
  for (TestRaster* t : {&plain, &copied}) {
    raster_line(&t->r, 1.5, 0.5, 10.25, 0.5);
    raster_line(&t->r, 10.25, 0.5, 10.25, 11.5);
    raster_line(&t->r, 10.25, 11.5, 1.5, 11.5);
    raster_line(&t->r, 1.5, 11.5, 1.5, 0.5);
  }
  raster_copy_rows(&copied.r, 3, 5);  // too late: edges were added
  EXPECT_EQ(copied.r.copy_start, 3u);
  raster_finish(&plain.r);
  raster_finish(&copied.r);  // shares row 2 whatever range it is given
  EXPECT_TRUE(raster_row_aliased(&copied.r, 8));
  for (u64 j = 0; j < 12; j++) {
    for (u64 i = 0; i < 12; i++) EXPECT_EQ(raster_coverage(&copied.r, i, j), raster_coverage(&plain.r, i, j)) << i << "," << j;
    if (j > 2 && j < 9) {
      EXPECT_EQ(copied.r.cells[j * 14 + 1], 0.0);  // never written
    }
  }
  EXPECT_EQ(raster_bottom(&copied.r), 12u);
  raster_begin(&copied.r, 12, 12, 0, 0);
  for (double c : copied.buf) ASSERT_EQ(c, 0.0);
}

TEST(Raster, WrapAndTouch) {
  std::vector<double> cov(6 * 4, 0.0);
  Raster r;
  raster_init(&r);
  raster_wrap(&r, cov.data(), 6, 4);
  EXPECT_EQ(raster_right(&r), 6u);
  EXPECT_EQ(raster_bottom(&r), 4u);
  cov[2 * 6 + 3] = 0.75;
  EXPECT_EQ(raster_coverage(&r, 3, 2), 0.75);

  TestRaster t(6, 4);
  raster_begin(&t.r, 6, 4, 0, 0);
  raster_touch_rect(&t.r, 1, 1, 3, 2);
  raster_touch_rect(&t.r, 4, 2, 9, 3);  // right end capped at the stride
  EXPECT_EQ(raster_left(&t.r), 1u);
  EXPECT_EQ(raster_top(&t.r), 1u);
  EXPECT_EQ(raster_right(&t.r), 6u);  // capped at the width when read
  EXPECT_EQ(raster_bottom(&t.r), 3u);
}

// Coverage to bytes, in the eight-cell steps and the tail alike: rounding
// half up, clamping to 0..1, NaN as 0.
TEST(Raster, RowOctets) {
  struct Case {
    double c;
    u8 want;
  } cases[] = {
      {0, 0},          {-0.25, 0},       {NAN, 0},         {-INFINITY, 0},   {1, 255},
      {1.5, 255},      {INFINITY, 255},  {0.5, 128},       {0.5 / 255, 1},   {0.49 / 255, 0},
      {254.5 / 255, 255}, {254.49 / 255, 254}, {0.25, 64}, {1e-300, 0},      {0.999, 255},
      {100.0 / 255, 100}, {0.75, 191},  {0.1, 26},        {0.9, 230},
  };
  constexpr size_t N = sizeof cases / sizeof cases[0];
  for (size_t shift = 0; shift < N; shift++) {
    std::vector<double> cells(N);
    for (size_t i = 0; i < N; i++) cells[i] = cases[(i + shift) % N].c;
    std::vector<u8> out(N + 1, 0xEE);
    raster_row_octets(cells.data(), N, out.data());
    for (size_t i = 0; i < N; i++) ASSERT_EQ(out[i], cases[(i + shift) % N].want) << cells[i];
    ASSERT_EQ(out[N], 0xEE);
  }
}

// Finishing straight into bytes gives what the finish and the row conversion
// give, with the whole raster marked up front or not, for closed polygons and
// curves, outlines reaching past every side,
// outlines left open (their fill carried to the right edge), declared copy
// rows, a refused raster and a raster reused after a larger one.
TEST(Raster, FinishIntoBytesMatchesFinishedCells) {
  std::mt19937 rng(27);
  std::uniform_real_distribution<double> pos(-6, 30), ctl(-10, 34);
  for (int k = 0; k < 200; k++) {
    u64 w = 4 + k % 23, h = 3 + k % 19;
    TestRaster a(26, 22), b(26, 22);
    for (TestRaster* t : {&a, &b}) {
      raster_begin(&t->r, 26, 22, 0, 0);
      add_rect(&t->r, -3, -2, 29, 25);  // a larger use first: its cells must not leak
      raster_finish(&t->r);
    }
    std::mt19937 shape(k);
    std::vector<Pt> poly = star_polygon(shape, w / 2.0, h / 2.0, 1, 0.7 * (double)(w + h), 3 + k % 7);
    for (TestRaster* t : {&a, &b}) {
      std::mt19937 cur(k * 31 + 1);
      std::uniform_real_distribution<double> c(-10, 34);
      if (!raster_begin(&t->r, w, h, 0.25 * (k % 4), -0.5 * (k % 3))) FAIL();
      if (k % 9 == 8) raster_copy_rows(&t->r, 1, h - 1);
      if (t == &a && k % 2 == 0) raster_mark_whole(&t->r);  // edges then skip their marks
      if (k % 5 == 1) {
        double px = poly[0].x, py = poly[0].y;
        for (size_t i = 1; i <= poly.size(); i++) {
          const Pt& q = poly[i % poly.size()];
          raster_quad(&t->r, px, py, c(cur), c(cur), q.x, q.y);
          px = q.x;
          py = q.y;
        }
      } else {
        add_polygon(&t->r, poly);
      }
      if (k % 7 == 3) raster_line(&t->r, 2.5, -1, 2.5 + 0.1 * k, (double)h + 1);  // left open
    }
    std::vector<u8> fused(w * h + 1, 0xEE), plain(w * h, 0xEE);
    raster_finish_octets(&a.r, fused.data());
    raster_finish(&b.r);
    for (u64 y = 0; y < h; y++) raster_row_octets(raster_row(&b.r, y), w, plain.data() + y * w);
    ASSERT_EQ(std::vector<u8>(fused.begin(), fused.end() - 1), plain) << "case " << k;
    ASSERT_EQ(fused.back(), 0xEE);
    // The raster is left empty: a new use starts from zeroed cells.
    raster_begin(&a.r, 26, 22, 0, 0);
    for (double v : a.buf) ASSERT_EQ(v, 0.0) << "case " << k;
  }
  TestRaster t(4, 4);
  EXPECT_FALSE(raster_begin(&t.r, 10, 10, 0, 0));
  std::vector<u8> out(100, 0xEE);
  raster_finish_octets(&t.r, out.data());
  for (u8 v : out) ASSERT_EQ(v, 0);
}
