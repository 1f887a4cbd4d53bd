// Draw context: shapes at chosen pixels, the shared straight rows, clip and
// buffer limits, and binding.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/text_hooks.h"
#include "tests/qex/gfx/gfx_test_util.h"

namespace {


bool in_rrect(double px, double py, double x, double y, double w, double h, double r) {
  r = std::max(0.0, std::min(r, std::min(w, h) / 2));
  if (px < x || px > x + w || py < y || py > y + h) return false;
  double cx = std::clamp(px, x + r, x + w - r), cy = std::clamp(py, y + r, y + h - r);
  return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
}

// Share of pixel (i, j) inside a shape, by 64 x 64 samples.
double sampled(std::function<bool(double, double)> inside, int i, int j) {
  int n = 0;
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++) n += inside(i + (a + 0.5) / 64, j + (b + 0.5) / 64);
  return n / 4096.0;
}

}  // namespace

TEST(Draw, RoundedRectangleAtChosenPixels) {
  Scene s(64, 48);
  draw_fill_rrect(&s.dc, 0xFFFFFF, 10.5, 10.5, 40, 20, 6);  // alpha 0 reads as opaque
  EXPECT_EQ(s.at(30, 20), 0xFFFFFFFFu);                       // inside
  EXPECT_EQ(s.at(10, 20), 0x80808080u);                       // half of the left edge
  EXPECT_NEAR(s.alpha(30, 10), 128, 1);                        // half of the top edge
  EXPECT_EQ(s.at(50, 20), 0x80808080u);
  EXPECT_EQ(s.at(51, 20), 0u);
  EXPECT_EQ(s.at(10, 10), 0u);  // the corner is cut away
  auto shape = [](double x, double y) { return in_rrect(x, y, 10.5, 10.5, 40, 20, 6); };
  for (auto [i, j] : {std::pair{12, 12}, {11, 13}, {13, 11}, {48, 28}, {49, 26}}) {
    EXPECT_NEAR(s.alpha(i, j) / 255.0, sampled(shape, i, j), 0.05) << i << "," << j;
  }
}

TEST(Draw, StadiumAndRadiusZero) {
  Scene a(64, 40), b(64, 40);
  draw_fill_rrect(&a.dc, 0xFF00FF00, 10, 10, 40, 20, 100);  // radius above half the height
  draw_fill_rrect(&b.dc, 0xFF00FF00, 10, 10, 40, 20, 10);
  EXPECT_EQ(a.px, b.px);
  EXPECT_EQ(a.alpha(12, 11), 0u);
  EXPECT_EQ(a.at(30, 20), 0xFF00FF00u);
  auto pill = [](double x, double y) { return in_rrect(x, y, 10, 10, 40, 20, 10); };
  for (auto [i, j] : {std::pair{10, 19}, {10, 20}, {49, 19}, {14, 11}, {45, 28}})
    EXPECT_NEAR(a.alpha(i, j) / 255.0, sampled(pill, i, j), 0.05) << i << "," << j;
  EXPECT_EQ(a.alpha(10, 19), a.alpha(49, 19));  // mirrored ends

  Scene c(64, 40), d(64, 40);
  draw_fill_rrect(&c.dc, 0x80FF0000, 3.25, 4.75, 30.5, 20.25, 0);
  draw_fill_rect(&d.dc, 0x80FF0000, 3.25, 4.75, 30.5, 20.25);
  EXPECT_EQ(c.px, d.px);
}

TEST(Draw, SharedRowsGiveTheSamePixels) {
  // The straight middle rows are finished once; the result must equal a
  // raster finished row by row.
  const double boxes[][5] = {{3.3, 2.7, 50.2, 40.1, 7.5}, {0.5, 0.5, 20, 44, 3}, {-5.2, -8.4, 40, 60, 12},
                             {10, 10, 30, 5, 2},          {7.9, 1.1, 44.4, 43.3, 30}};
  for (const auto& b : boxes) {
    for (int ring = 0; ring < 2; ring++) {
      Scene fast(64, 48), ref(64, 48);
      Colour colour = 0xC0336699;
      if (ring)
        draw_stroke_rrect(&fast.dc, colour, b[0], b[1], b[2], b[3], b[4], 2.5);
      else
        draw_fill_rrect(&fast.dc, colour, b[0], b[1], b[2], b[3], b[4]);
      i64 ox, oy;
      ASSERT_TRUE(draw_raster_begin_clipped(&ref.dc, &ox, &oy, b[0], b[1], b[2], b[3], 1));
      draw_rrect_path(&ref.dc.raster, b[0], b[1], b[2], b[3], b[4]);
      if (ring)
        draw_rrect_path_reverse(&ref.dc.raster, b[0] + 2.5, b[1] + 2.5, b[2] - 5, b[3] - 5, std::max(0.0, b[4] - 2.5));
      raster_finish(&ref.dc.raster);
      canvas_fill_raster(&ref.canvas, &ref.dc.raster, ox, oy, colour);
      EXPECT_EQ(fast.px, ref.px) << b[0] << " ring " << ring;
    }
  }
  // The rows themselves.
  DrawRows rows = draw_rrect_inner_rows(0, 10.5, 10, 30, 4, 9);
  EXPECT_EQ(rows.a, 6u);   // straight part from 14.5 - 9 = 5.5
  EXPECT_EQ(rows.b, 27u);  // to 36.5 - 9 = 27.5
  rows = draw_rrect_inner_rows(0, 0, 10, 4, 2, 0);  // a pill has no straight rows
  EXPECT_EQ(rows.a, 0u);
  EXPECT_EQ(rows.b, 0u);
  rows = draw_rrect_inner_rows(0, -20, 10, 40, 2, 0);  // straight part above the raster
  EXPECT_EQ(rows.a, 0u);
  EXPECT_EQ(rows.b, 17u);
}

TEST(Draw, ClippedColumnsGiveTheSamePixels) {
  // Fills and rings cut their raster to the clip's columns; every pixel must
  // equal the whole-width raster composited under the same clip. Random
  // shapes (some wider than the canvas) over a grey backdrop, random
  // fractional clips, opaque and translucent colours.
  std::mt19937 rng(27);
  std::uniform_real_distribution<double> pos(-30, 90), size(1, 110), rad(0, 30), frac(0, 1);
  for (int k = 0; k < 300; k++) {
    double x = pos(rng), y = pos(rng) * 0.6, w = size(rng), h = size(rng) * 0.6, r = rad(rng);
    double cx0 = pos(rng) + frac(rng), cy0 = pos(rng) * 0.6, cx1 = cx0 + size(rng) * 0.5 + frac(rng);
    double cy1 = cy0 + size(rng) * 0.4;
    Colour colour = k % 3 == 0 ? 0xFF2040E0 : 0x7FE0A020 + (u32)k;
    bool ring = k % 4 == 3;
    Scene fast(96, 64, 0xFF808080), ref(96, 64, 0xFF808080);
    canvas_push_clip(&fast.canvas, cx0, cy0, cx1, cy1);
    canvas_push_clip(&ref.canvas, cx0, cy0, cx1, cy1);
    if (ring)
      draw_stroke_rrect(&fast.dc, colour, x, y, w, h, r, 3.5);
    else
      draw_fill_rrect(&fast.dc, colour, x, y, w, h, r);
    i64 ox, oy;
    if (r > 0 && draw_raster_begin_clipped(&ref.dc, &ox, &oy, x, y, w, h, 1)) {
      draw_rrect_path(&ref.dc.raster, x, y, w, h, r);
      if (ring && w > 7 && h > 7)
        draw_rrect_path_reverse(&ref.dc.raster, x + 3.5, y + 3.5, w - 7, h - 7, std::max(0.0, r - 3.5));
      raster_finish(&ref.dc.raster);
      canvas_fill_raster(&ref.canvas, &ref.dc.raster, ox, oy, colour);
    } else if (!ring && !(r > 0)) {
      draw_fill_rect(&ref.dc, colour, x, y, w, h);
    }
    ASSERT_EQ(fast.px, ref.px) << "shape " << k;
  }
}

// A long run of shapes in one context (each finished while composited,
// the raster left for the next) against every shape rasterised over the
// same box, finished whole and composited by canvas_fill_raster:
// quarter-pixel positions, fills and rings, opaque and translucent colours,
// fractional clips that change on the way, shapes past the canvas's edges.
TEST(Draw, ShapeSequenceMatchesTheWholeRaster) {
  std::mt19937 rng(2027);
  std::uniform_int_distribution<int> quarter(-80, 640), size(1, 130), rad(0, 26), channel(0, 255);
  Scene fast(160, 120, 0xFFF0F0F0), ref(160, 120, 0xFFF0F0F0);
  bool clipped = false;
  for (int k = 0; k < 600; k++) {
    if (k % 75 == 0) {
      if (clipped) {
        canvas_pop_clip(&fast.canvas);
        canvas_pop_clip(&ref.canvas);
      }
      clipped = k % 150 == 0;
      if (clipped) {
        double x0 = quarter(rng) / 8.0, y0 = quarter(rng) / 10.0;
        double x1 = x0 + size(rng) * 0.75, y1 = y0 + size(rng) * 0.6;
        canvas_push_clip(&fast.canvas, x0, y0, x1, y1);
        canvas_push_clip(&ref.canvas, x0, y0, x1, y1);
      }
    }
    double x = quarter(rng) / 4.0 - 10, y = quarter(rng) / 5.0 - 10;
    double w = size(rng) + (k % 3 == 0 ? 0.25 : 0), h = size(rng) * 0.8, r = rad(rng) + (k % 4 == 1 ? 0.5 : 0);
    u32 alpha = k % 2 ? 255 : k % 3 ? 128 : (u32)channel(rng) | 1;
    Colour colour = alpha << 24 | (u32)channel(rng) << 16 | (u32)channel(rng) << 8 | (u32)channel(rng);
    bool ring = k % 5 == 4;
    double lw = 1.5 + k % 4;
    if (ring)
      draw_stroke_rrect(&fast.dc, colour, x, y, w, h, r, lw);
    else
      draw_fill_rrect(&fast.dc, colour, x, y, w, h, r);
    i64 ox, oy;
    if (!ring && !(r > 0)) {
      draw_fill_rect(&ref.dc, colour, x, y, w, h);
    } else if (draw_raster_begin_narrow(&ref.dc, &ox, &oy, x, y, w, h, 1)) {
      draw_rrect_path(&ref.dc.raster, x, y, w, h, r);
      if (ring && w > 2 * lw && h > 2 * lw)
        draw_rrect_path_reverse(&ref.dc.raster, x + lw, y + lw, w - 2 * lw, h - 2 * lw, std::max(0.0, r - lw));
      raster_finish(&ref.dc.raster);
      canvas_fill_raster(&ref.canvas, &ref.dc.raster, ox, oy, colour);
    }
    ASSERT_EQ(fast.px, ref.px) << "shape " << k;
  }
}

// Filled rounded rectangles against the slowest reference: the same outline
// finished whole, every cell blended on its own with canvas_plot (which
// applies the clip). A striped backdrop, so that no blend can be reused from
// a neighbour by mistake; sizes from a few pixels to wider than the canvas,
// radii from a hair to a pill, quarter-pixel positions, clips on whole and
// fractional pixels, opaque and translucent colours.
TEST(Draw, FilledRRectMatchesPlottedCells) {
  const double sizes[][2] = {{3, 5}, {17.5, 9}, {41, 33.25}, {70, 12}, {120, 80}};
  const double radii[] = {0.5, 3, 7.25, 24};
  const double clips[][4] = {{0, 0, 96, 64}, {10, 6, 70, 50}, {12.5, 7.25, 40.75, 31.5}};
  const Colour colours[] = {0xFF2050C0, 0x80E0A020, 0x1F10FF70, 0xFEFFFFFF};
  for (const auto& sz : sizes) {
    for (double r : radii) {
      for (int q = 0; q < 4; q++) {
        double x = 4 + q * 0.25 - (sz[0] > 96 ? 20 : 0), y = 3 + q * 0.5 + q * 0.25;
        for (const auto& cl : clips) {
          for (Colour colour : colours) {
            Scene fast(96, 64, 0, 140, 100), ref(96, 64, 0, 140, 100);
            for (Scene* s : {&fast, &ref}) {
              for (u64 i = 0; i < s->px.size(); i++) s->px[i] = (i / 3) % 2 ? 0xFF808080 : 0xC0402010 + (u32)(i % 7);
              canvas_push_clip(&s->canvas, cl[0], cl[1], cl[2], cl[3]);
            }
            draw_fill_rrect(&fast.dc, colour, x, y, sz[0], sz[1], r);
            i64 ox, oy;
            // The raster over the same box as the fill's (the cells' values depend on its origin).
            // (None when the clip leaves nothing of the shape.)
            if (draw_raster_begin_narrow(&ref.dc, &ox, &oy, x, y, sz[0], sz[1], 1)) {
              Raster* ras = &ref.dc.raster;
              draw_rrect_path(ras, x, y, sz[0], sz[1], r);
              raster_finish(ras);
              for (u64 j = 0; j < raster_height(ras); j++)
                for (u64 i = 0; i < raster_width(ras); i++)
                  if (raster_coverage(ras, i, j) > 0)
                    canvas_plot(&ref.canvas, (u64)(ox + (i64)i), (u64)(oy + (i64)j), colour,
                                raster_coverage(ras, i, j));
            }
            ASSERT_EQ(fast.px, ref.px) << sz[0] << "x" << sz[1] << " r " << r << " q " << q << " clip " << cl[0]
                                       << " colour " << std::hex << colour;
          }
        }
      }
    }
  }
}

// The finishing composite at origins that put the raster partly off the
// canvas on every side (above and left of it too), with copy rows and gap
// columns declared, against a plain finish and canvas_fill_raster.
TEST(Draw, FinishingCompositeAtAnyOrigin) {
  const i64 origins[][2] = {{-7, -5}, {3, 2}, {50, 30}, {-20, 40}, {60, -12}};
  for (const auto& o : origins) {
    for (Colour colour : {0xFF3366CCu, 0x80CC6633u}) {
      Scene fast(72, 48, 0xFF909090), ref(72, 48, 0xFF909090);
      for (Scene* s : {&fast, &ref}) {
        Raster* r = &s->dc.raster;
        ASSERT_TRUE(raster_begin(r, 40, 30, 0, 0));
        if (s == &fast) {
          DrawRows rows = draw_rrect_inner_rows(2.25, 1.5, 35, 27, 8, 0);
          DrawRows gap = draw_rrect_gap_columns(2.25, 35, 27, 8, 0);
          raster_copy_rows(r, rows.a, rows.b);
          raster_gap_columns(r, gap.a, gap.b);
        }
        draw_rrect_path(r, 2.25, 1.5, 35, 27, 8);
        if (s == &fast) {
          canvas_fill_raster_finishing(&s->canvas, r, o[0], o[1], colour);
          EXPECT_EQ(raster_bottom(r), 0u);  // left empty
        } else {
          raster_finish(r);
          canvas_fill_raster(&s->canvas, r, o[0], o[1], colour);
        }
      }
      EXPECT_EQ(fast.px, ref.px) << o[0] << "," << o[1];
    }
  }
}

TEST(Draw, Ring) {
  Scene s(64, 48);
  draw_stroke_rrect(&s.dc, 0xFFFFFFFF, 10, 10, 40, 30, 8, 2);
  EXPECT_EQ(s.at(30, 25), 0u);  // inside the ring stays empty
  EXPECT_EQ(s.at(10, 25), 0xFFFFFFFFu);
  EXPECT_EQ(s.at(11, 25), 0xFFFFFFFFu);
  EXPECT_EQ(s.at(12, 25), 0u);
  EXPECT_EQ(s.at(30, 39), 0xFFFFFFFFu);
  auto ring = [](double x, double y) {
    return in_rrect(x, y, 10, 10, 40, 30, 8) && !in_rrect(x, y, 12, 12, 36, 26, 6);
  };
  for (auto [i, j] : {std::pair{11, 14}, {12, 12}, {13, 11}, {14, 13}, {47, 37}})
    EXPECT_NEAR(s.alpha(i, j) / 255.0, sampled(ring, i, j), 0.05) << i << "," << j;

  // A line at least half the smaller side wide fills the shape.
  Scene a(64, 48), b(64, 48);
  draw_stroke_rrect(&a.dc, 0xFF123456, 10.5, 10, 20, 10, 3, 5);
  draw_fill_rrect(&b.dc, 0xFF123456, 10.5, 10, 20, 10, 3);
  EXPECT_EQ(a.px, b.px);
}

TEST(Draw, Gradient) {
  Scene s(128, 40);
  draw_fill_rrect_gradient(&s.dc, 0xFF000000, 0xFFFFFFFF, 0, 0, 100, 10, 2, 1, 0);
  for (int i : {5, 20, 49, 50, 90})
    EXPECT_EQ(s.at(i, 5) & 0xFF, (u32)std::floor(255 * (i + 0.5) / 100 + 0.5)) << i;
  draw_fill_rrect_gradient(&s.dc, 0xFF0000FF, 0xFFFF0000, 0, 12, 100, 10, 0, -1, 0);  // from the right
  EXPECT_EQ((s.at(99, 17) >> 16) & 0xFF, 0xFFu - 1);  // t = 0.005: blue byte barely moved
  EXPECT_EQ(s.at(0, 17) & 0xFF, 0xFEu);                // t = 0.995: red byte
  draw_fill_rrect_gradient(&s.dc, 0xFF00FF00, 0xFF0000FF, 0, 24, 40, 10, 3, 0, 1);  // vertical
  for (int j = 0; j < 10; j++) EXPECT_EQ((s.at(20, 24 + j) >> 8) & 0xFF, (u32)(255 - std::floor(255 * (j + 0.5) / 10 + 0.5))) << j;
  draw_fill_rrect_gradient(&s.dc, 0xFF112233, 0xFFFFFFFF, 104, 0, 20, 20, 4, 0, 0);  // no direction: colour0
  EXPECT_EQ(s.at(114, 10), 0xFF332211u);
  EXPECT_EQ(s.at(123, 19) >> 24, 0u);  // the corner is rounded
  EXPECT_EQ(draw_colour_lerp(0.5, 0x00000000, 0xFFFFFFFF), 0x80808080u);
}

TEST(Draw, GradientTooLargeFallsBackToThePlainBox) {
  Scene s(64, 32, 0, 16, 16);
  draw_fill_rrect_gradient(&s.dc, 0xFF000000, 0xFFFFFFFF, 0, 0, 64, 32, 8, 1, 0);
  EXPECT_EQ(s.at(0, 0), 0xFF000000u | 0x010101u * (u32)std::floor(255 * 0.5 / 64 + 0.5));  // no rounded corner
  EXPECT_EQ(s.at(63, 31) & 0xFF, 0xFFu - (u32)std::floor(255 * 0.5 / 64 + 0.5));
}

TEST(Draw, Spot) {
  Scene s(64, 48);
  double rx = 5 * std::sqrt(2.0);  // a pixel 5 to the side lies at d = 0.5
  draw_spot(&s.dc, 0xC8FFFFFF, 0, 0, 64, 48, 4, 20.5, 20.5, rx, 10);
  EXPECT_EQ(s.at(20, 20), 0xC8C8C8C8u);  // alpha 200 at the centre
  EXPECT_EQ(s.at(25, 20), 0x32323232u);  // 200 * (1 - 0.5)^2 = 50
  EXPECT_EQ(s.at(15, 20), 0x32323232u);
  EXPECT_EQ(s.at(20 + 8, 20), 0u);  // d >= 1: untouched
  EXPECT_EQ(s.at(20, 31), 0u);
  Scene p(64, 48);  // radius 0: the plain spot gives the same inner pixels
  draw_spot(&p.dc, 0xC8FFFFFF, 0, 0, 64, 48, 0, 20.5, 20.5, rx, 10);
  EXPECT_EQ(p.px, s.px);
  Scene q(64, 48);  // the rounded box cuts the spot
  draw_spot(&q.dc, 0xFFFFFFFF, 18, 18, 10, 10, 5, 18, 18, 20, 20);
  EXPECT_EQ(q.at(18, 18), 0u);
  EXPECT_GT(q.alpha(23, 23), 0u);
}

TEST(Draw, ClipAndBufferLimits) {
  Scene s(64, 48);
  canvas_push_clip(&s.canvas, 30, 0, 64, 48);
  draw_fill_rrect(&s.dc, 0xFFFFFFFF, 2, 2, 20, 20, 4);  // wholly left of the clip
  draw_stroke_rrect(&s.dc, 0xFFFFFFFF, 2, 2, 20, 20, 4, 2);
  EXPECT_TRUE(s.blank());
  draw_fill_rrect(&s.dc, 0xFFFFFFFF, 20, 2, 20, 20, 4);  // cut at the clip
  EXPECT_EQ(s.at(29, 10), 0u);
  EXPECT_EQ(s.at(30, 10), 0xFFFFFFFFu);
  canvas_pop_clip(&s.canvas);

  Scene small(64, 48, 0, 20, 20);
  draw_fill_rrect(&small.dc, 0xFFFFFFFF, 2, 2, 40, 30, 4);  // larger than the raster buffer
  draw_stroke_rrect(&small.dc, 0xFFFFFFFF, 2, 2, 40, 30, 4, 2);
  EXPECT_TRUE(small.blank());
  draw_fill_rrect(&small.dc, 0xFFFFFFFF, 2, 2, 17, 17, 4);  // fits
  EXPECT_FALSE(small.blank());
}

TEST(Draw, ColoursAndReadiness) {
  Scene s(32, 32);
  DrawContext none;
  draw_init(&none);
  draw_fill_rect(&none, 0xFFFFFFFF, 0, 0, 10, 10);
  draw_fill_rrect(&none, 0xFFFFFFFF, 0, 0, 10, 10, 2);
  EXPECT_EQ(draw_ready(&none), 0u);

  // Alpha 0 is opaque for shapes, yet draws nothing through draw_fill_raster.
  draw_fill_rect(&s.dc, 0x00102030, 0, 0, 4, 4);
  EXPECT_EQ(s.at(1, 1), 0xFF302010u);
  std::vector<double> cov(4, 1.0);
  Raster r;
  raster_init(&r);
  raster_wrap(&r, cov.data(), 2, 2);
  draw_fill_raster(&s.dc, &r, 10, 10, 0x00FFFFFF);
  EXPECT_EQ(s.at(10, 10), 0u);
  draw_fill_raster(&s.dc, &r, 10, 10, 0xFFFFFFFF);
  EXPECT_EQ(s.at(11, 11), 0xFFFFFFFFu);
  draw_fill_rect(&s.dc, 0xFFFFFFFF, 20, 20, 0, 5);  // empty
  EXPECT_EQ(s.at(20, 20), 0u);
}

namespace {
// Stands in for the text code's working memory: counts the tables alive.
i64 g_tables = 0;
CharPropsTable* fake_tables_create() {
  g_tables++;
  return reinterpret_cast<CharPropsTable*>(&g_tables);
}
void fake_tables_free(CharPropsTable*) { g_tables--; }
u64 fake_arena_size() { return 4096; }
}  // namespace

TEST(Draw, RebindFreesTheEarlierBuffers) {
  draw_text_hooks_set({fake_tables_create, fake_tables_free, fake_arena_size});
  Scene s(40, 30);
  void* first = s.dc.raster_buffer;
  u8* glyphs = s.dc.glyph_buffer;
  for (int i = 0; i < 50; i++) ASSERT_EQ(draw_bind(&s.dc, &s.canvas, 44, 34), 1u);
  // The page allocator hands the freed blocks out again.
  EXPECT_EQ(s.dc.raster_buffer, first);
  EXPECT_EQ(s.dc.glyph_buffer, glyphs);
  draw_fill_rrect(&s.dc, 0xFFFFFFFF, 5, 5, 20, 10, 3);
  EXPECT_EQ(s.at(15, 10), 0xFFFFFFFFu);
  // The text working memory is bound too and comes back as well.
  EXPECT_NE(s.dc.char_props, nullptr);
  EXPECT_NE(s.dc.text_arena, nullptr);
  EXPECT_EQ(g_tables, 1);
  draw_text_hooks_set({});
  // Without the text code a context binds with no text working memory.
  Scene bare(40, 30);
  EXPECT_TRUE(draw_ready(&bare.dc));
  EXPECT_EQ(bare.dc.char_props, nullptr);
  EXPECT_EQ(bare.dc.text_arena, nullptr);
}

TEST(Draw, Scalars) {
  EXPECT_EQ(draw_floor(-2.5), -3);
  EXPECT_EQ(draw_floor(2.5), 2);
  EXPECT_EQ(draw_clamp(5, 0, 3), 3);
  EXPECT_EQ(draw_clamp01(-1), 0);
  EXPECT_EQ(draw_clamp01(NAN), 0);
  EXPECT_NEAR(draw_sqrt(2), std::sqrt(2.0), 1e-15);
  EXPECT_EQ(draw_sqrt(-3), 0);
  EXPECT_EQ(draw_kappa(), 0.5522847498307933);
  DrawContext dc;
  draw_init(&dc);
  Canvas a, b;
  dc.canvas = &a;
  EXPECT_EQ(draw_swap_canvas(&dc, &b), &a);
  EXPECT_EQ(draw_canvas(&dc), &b);
  EXPECT_EQ(draw_font_slot(&dc, 0), nullptr);
  EXPECT_EQ(draw_font_slot(&dc, 4), nullptr);
}
