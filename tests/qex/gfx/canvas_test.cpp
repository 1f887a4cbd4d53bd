// Canvas: compositing of one pixel, blend modes against the W3C compositing
// formulas, the clip stack, and the fast paths of rectangle and raster
// fills against blending every pixel on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "lib/base/mem.h"
#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/canvas_steps.h"
#include "lib/qex/gfx/raster.h"
#include "tests/qex/gfx/gfx_test_util.h"

namespace {

// A canvas over test-owned pixels.
struct TestCanvas {
  std::vector<u32> px;
  Canvas c;
  TestCanvas(u64 w, u64 h, u32 fill = 0) : px(w * h, fill) {
    canvas_init(&c);
    canvas_bind_pixels(&c, px.data(), w, h);
  }
  u8* at(u64 x, u64 y) { return (u8*)&px[y * c.width + x]; }
  ~TestCanvas() {
    while (c.clip_depth > 0) canvas_pop_clip(&c);
  }
};


void add_rect(Raster* r, double x0, double y0, double x1, double y1) {
  raster_line(r, x0, y0, x1, y0);
  raster_line(r, x1, y0, x1, y1);
  raster_line(r, x1, y1, x0, y1);
  raster_line(r, x0, y1, x0, y0);
}

void fill_background(std::vector<u32>& px, std::mt19937& rng, int kind) {
  std::uniform_int_distribution<u32> any(0, 0xFFFFFFFF);
  u32 uniform = 0xFF336699;
  for (size_t i = 0; i < px.size(); i++) {
    switch (kind) {
      case 0: px[i] = 0; break;
      case 1: px[i] = uniform; break;
      default: {
        // Premultiplied noise: no colour byte above the alpha.
        u32 v = any(rng), a = v >> 24;
        u32 r = (v & 0xFF) % (a + 1), g = ((v >> 8) & 0xFF) % (a + 1), b = ((v >> 16) & 0xFF) % (a + 1);
        px[i] = (i / 7) % 3 == 0 ? uniform : (r | g << 8 | b << 16 | a << 24);
      }
    }
  }
}

void set_mask(Canvas* c, std::mt19937& rng) {
  u64 plane = c->width * c->height;
  u8* m = (u8*)mem_alloc_pages(plane);
  ASSERT_NE(m, nullptr);
  for (u64 i = 0; i < plane; i++) m[i] = (i % 5 == 0) ? 0 : (i % 3 ? 255 : (u8)(rng() & 0xFF));
  c->clip_mask[c->clip_depth] = m;
}

// W3C Compositing and Blending Level 1: separable blend functions B(Cb, Cs).
double w3c_blend(u32 mode, double cb, double cs) {
  switch (mode) {
    case 1: return cb * cs;
    case 2: return cb + cs - cb * cs;
    case 3: {  // overlay(Cb, Cs) = hard-light(Cs, Cb)
      if (cb <= 0.5) return cs * 2 * cb;
      double c2 = 2 * cb - 1;
      return cs + c2 - cs * c2;
    }
    case 4: return std::min(cb, cs);
    case 5: return std::max(cb, cs);
    case 6: return std::fabs(cb - cs);
    case 7: return cb + cs - 2 * cb * cs;
    default: return cs;
  }
}

}  // namespace

TEST(Canvas, StraightColourOverOnePixel) {
  TestCanvas t(4, 1);
  canvas_blend_px(&t.c, t.at(0, 0), 0x80FF0000, 1.0);  // alpha 128 red over transparent black
  EXPECT_EQ(t.px[0], 0x80000080u);                     // bytes 128, 0, 0, 128
  canvas_blend_px(&t.c, t.at(1, 0), 0x00FFFFFF, 1.0);  // alpha 0 paints nothing
  canvas_blend_px(&t.c, t.at(1, 0), 0x00FFFFFF, 0.5);
  EXPECT_EQ(t.px[1], 0u);
  canvas_blend_px(&t.c, t.at(2, 0), 0xFF102030, 0.9999995);  // counts as full
  EXPECT_EQ(t.px[2], 0xFF302010u);
  canvas_blend_px(&t.c, t.at(3, 0), 0xFF102030, 1.7);  // counts as 1
  EXPECT_EQ(t.px[3], 0xFF302010u);
  u32 before = t.px[3];
  canvas_blend_px(&t.c, t.at(3, 0), 0xFFFFFFFF, NAN);
  canvas_blend_px(&t.c, t.at(3, 0), 0xFFFFFFFF, -1);
  EXPECT_EQ(t.px[3], before);

  // The integer over: ((s*a + d*(255-a))*2 + 255) / 510 per byte.
  u8 p[4] = {200, 100, 0, 255};
  canvas_over_int(p, 0x40FF8000);
  EXPECT_EQ(p[0], (u8)(((255 * 64 + 200 * 191) * 2 + 255) / 510));
  EXPECT_EQ(p[1], (u8)(((128 * 64 + 100 * 191) * 2 + 255) / 510));
  EXPECT_EQ(p[2], 0);
  EXPECT_EQ(p[3], 255);
  EXPECT_EQ(canvas_to_octet(-0.1), 0);
  EXPECT_EQ(canvas_to_octet(2), 255);
  EXPECT_EQ(canvas_to_octet(0.5), 128);
  EXPECT_EQ(canvas_to_octet(NAN), 0);
}

// The span form of the integer over gives each pixel's own blend: every
// alpha, every backdrop byte in every channel position, spans of every
// length around the four- and eight-pixel steps.
TEST(Canvas, SpanOverMatchesEachPixel) {
  // Pixels all different, then runs of equal pixels (equal groups of four
  // reuse the last result) broken at odd places.
  std::vector<u32> backdrop(256 + 7);
  for (u32 i = 0; i < backdrop.size(); i++)
    backdrop[i] = (i & 0xFF) | ((255 - (i & 0xFF)) << 8) | (((i * 37) & 0xFF) << 16) | (((i * 101) & 0xFF) << 24);
  for (u32 i = 0; i < 300; i++) backdrop.push_back(i % 97 == 5 ? 0x01020304u * (i & 7) : 0x80C0FF40u + (i / 40));
  for (u32 a = 0; a < 256; a++) {
    Colour colour = a << 24 | ((a * 7 + 3) & 0xFF) << 16 | ((255 - a) << 8) | ((a * 13) & 0xFF);
    std::vector<u32> got = backdrop, want = backdrop;
    canvas_span_over_int(got.data(), got.size(), colour);
    for (u32& w : want) canvas_over_int((u8*)&w, colour);
    ASSERT_EQ(got, want) << "alpha " << a;
  }
  // Every length up to a few steps of eight (the last step overlaps the one
  // before it: its pixels must still be blended once).
  for (u64 n = 0; n < 40; n++) {
    std::vector<u32> got(41, 0x80402010u), want = got;
    canvas_span_over_int(got.data() + 1, n, 0x7F123456);
    for (u64 i = 1; i <= n; i++) canvas_over_int((u8*)&want[i], 0x7F123456);
    ASSERT_EQ(got, want) << "length " << n;
  }
}

// A stored span of every length around the steps: its pixels and no other.
TEST(Canvas, SpanStoreWritesTheSpanOnly) {
  for (u64 n = 0; n < 40; n++) {
    std::vector<u32> got(42, 0x11223344u), want = got;
    canvas_span_store(got.data() + 1, n, 0xFF00FF80u);
    for (u64 i = 1; i <= n; i++) want[i] = 0xFF00FF80u;
    ASSERT_EQ(got, want) << "length " << n;
  }
}

// Every source channel, alpha and backdrop byte: the wide steps' quotient
// by 255 against the per-pixel one. Spans of 263 pixels reach the eight-,
// four- and one-pixel steps.
TEST(Canvas, SpanOverEveryByteTriple) {
  std::vector<u32> backdrop(263);
  for (u32 i = 0; i < backdrop.size(); i++) backdrop[i] = (i & 0xFF) * 0x01010101u;
  for (u32 a = 0; a < 256; a++) {
    for (u32 v = 0; v < 256; v++) {
      Colour colour = a << 24 | v << 16 | (255 - v) << 8 | ((v * 7) & 0xFF);
      std::vector<u32> got = backdrop, want = backdrop;
      canvas_span_over_int(got.data(), got.size(), colour);
      for (u32& w : want) canvas_over_int((u8*)&w, colour);
      ASSERT_EQ(got, want) << "alpha " << a << " channel " << v;
    }
  }
}

// The source-over of a colour at a coverage, byte for byte the formula:
// every backdrop byte in every channel, coverages across 0..1 and past it,
// channels at their ends.
TEST(Canvas, OverPxFollowsTheFormula) {
  auto octet = [](double v) -> u8 {
    double t = v * 255 + 0.5;
    if (!(t >= 0)) return 0;
    return t > 255 ? 255 : (u8)(u32)t;
  };
  const double ks[] = {0.0, 1e-9, 0.001953125, 0.25, 0.3333333333, 0.5, 0.75, 0.999998, 1.0, 1.5};
  const double cs[][3] = {{0, 0, 0}, {1, 1, 1}, {0.2, 0.6, 1.0}, {77 / 255.0, 29 / 255.0, 41 / 255.0}};
  for (double k : ks) {
    for (const auto& c : cs) {
      for (u32 d = 0; d < 256; d++) {
        u8 px[4] = {(u8)d, (u8)(255 - d), (u8)(d * 37), (u8)(d * 101)};
        u8 want[4];
        for (int i = 0; i < 3; i++) want[i] = octet(c[i] * k + px[i] / 255.0 * (1 - k));
        want[3] = octet(k + px[3] / 255.0 * (1 - k));
        canvas_over_px(px, c[0], c[1], c[2], k);
        for (int i = 0; i < 4; i++) ASSERT_EQ(px[i], want[i]) << "k " << k << " byte " << d << " channel " << i;
      }
    }
  }
}

TEST(Canvas, BlendModesFollowTheW3cFormula) {
  const u32 backdrops[] = {0xFF204080, 0x80401020, 0xC0B0A090, 0x00000000, 0xFFFFFFFF};
  const Colour sources[] = {0xFFC08040, 0x80FF2010, 0x30FFFFFF, 0xFF000000};
  const double coverages[] = {1.0, 0.6};
  for (u32 mode = 0; mode <= 7; mode++) {
    for (u32 back : backdrops) {
      for (Colour src : sources) {
        for (double cov : coverages) {
          TestCanvas t(1, 1, back);
          t.c.blend_mode = mode;
          canvas_blend_px(&t.c, t.at(0, 0), src, cov);
          const u8* got = t.at(0, 0);
          double ab = (back >> 24) / 255.0;
          double as = (src >> 24) / 255.0 * cov;
          for (int ch = 0; ch < 3; ch++) {
            double cbp = ((back >> (8 * ch)) & 0xFF) / 255.0;  // premultiplied backdrop byte
            double cb = ab > 0 ? cbp / ab : 0;
            double cs = ((src >> (16 - 8 * ch)) & 0xFF) / 255.0;
            double blended = mode == 0 ? cs : (1 - ab) * cs + ab * w3c_blend(mode, cb, cs);
            double co = as * blended + (1 - as) * cbp;
            EXPECT_NEAR(got[ch], co * 255, 0.5 + 1e-9) << "mode " << mode << " channel " << ch << std::hex
                                                       << " back " << back << " src " << src << " cov " << cov;
          }
          EXPECT_NEAR(got[3], (as + ab * (1 - as)) * 255, 0.5 + 1e-9) << "mode " << mode;
        }
      }
    }
  }
}

TEST(Canvas, FractionalEdgeFill) {
  TestCanvas t(6, 2);
  canvas_fill_rect(&t.c, 0xFFFFFFFF, 1.5, 0, 3.5, 1);
  EXPECT_EQ(t.px[0], 0u);
  EXPECT_EQ(t.px[1], 0x80808080u);  // half covered
  EXPECT_EQ(t.px[2], 0xFFFFFFFFu);
  EXPECT_EQ(t.px[3], 0x80808080u);
  EXPECT_EQ(t.px[4], 0u);
  for (int i = 6; i < 12; i++) EXPECT_EQ(t.px[i], 0u);  // the row below is untouched
  canvas_fill_rect(&t.c, 0xFF00FF00, 4, 0, 3, 2);       // empty: nothing
  canvas_fill_rect(&t.c, 0x00FFFFFF, 0, 0, 6, 2);       // alpha 0: nothing
  EXPECT_EQ(t.px[0], 0u);
}

TEST(Canvas, PlotOutsideDoesNothing) {
  TestCanvas t(4, 4);
  canvas_plot(&t.c, (u64)-1, 0, 0xFFFFFFFF, 1);
  canvas_plot(&t.c, 4, 0, 0xFFFFFFFF, 1);
  canvas_plot(&t.c, 0, 4, 0xFFFFFFFF, 1);
  for (u32 v : t.px) EXPECT_EQ(v, 0u);
  Canvas invalid;
  canvas_init(&invalid);
  canvas_plot(&invalid, 0, 0, 0xFFFFFFFF, 1);
  canvas_fill_rect(&invalid, 0xFFFFFFFF, 0, 0, 4, 4);
}

TEST(Canvas, ClipStack) {
  TestCanvas t(32, 12);
  EXPECT_EQ(canvas_clip_right(&t.c), 32);
  EXPECT_EQ(canvas_push_clip(&t.c, 10.5, 0, 20, 10), 1u);
  EXPECT_DOUBLE_EQ(canvas_clip_coverage(&t.c, 10, 0), 0.5);
  canvas_plot(&t.c, 10, 0, 0xFFFFFFFF, 1);  // blends at 0.5
  EXPECT_EQ(t.px[10], 0x80808080u);
  canvas_plot(&t.c, 9, 0, 0xFFFFFFFF, 1);
  canvas_plot(&t.c, 20, 0, 0xFFFFFFFF, 1);
  EXPECT_EQ(t.px[9], 0u);
  EXPECT_EQ(t.px[20], 0u);
  // A fill inside the clip keeps its fractional edges and the clip's.
  canvas_fill_rect(&t.c, 0xFFFFFFFF, 0, 2.75, 40, 3.25);
  EXPECT_EQ(t.at(10, 2)[0], canvas_to_octet(0.5 * 0.25));
  EXPECT_EQ(t.at(15, 3)[3], canvas_to_octet(0.25));
  EXPECT_EQ(t.px[2 * 32 + 20], 0u);

  // Nested levels intersect; an empty level draws nothing.
  EXPECT_EQ(canvas_push_clip(&t.c, 12, 1, 30.25, 11), 1u);
  EXPECT_EQ(canvas_clip_left(&t.c), 12);
  EXPECT_EQ(canvas_clip_right(&t.c), 20);
  EXPECT_EQ(canvas_clip_bottom(&t.c), 10);
  EXPECT_EQ(canvas_push_clip(&t.c, 25, 0, 26, 5), 1u);
  canvas_fill_rect(&t.c, 0xFFFFFFFF, 0, 0, 32, 12);
  EXPECT_EQ(t.px[5 * 32 + 25], 0u);
  canvas_pop_clip(&t.c);
  canvas_pop_clip(&t.c);
  canvas_pop_clip(&t.c);
  EXPECT_EQ(t.c.clip_depth, 0u);
  canvas_pop_clip(&t.c);  // at depth 0: nothing
  EXPECT_EQ(t.c.clip_depth, 0u);

  // Sixteen levels in all: the sixteenth push is refused and changes nothing.
  for (int i = 1; i <= 15; i++) EXPECT_EQ(canvas_push_clip(&t.c, i, 0, 32, 12), 1u) << i;
  EXPECT_EQ(canvas_push_clip(&t.c, 0, 0, 1, 1), 0u);
  EXPECT_EQ(t.c.clip_depth, 15u);
  EXPECT_EQ(canvas_clip_left(&t.c), 15);
}

TEST(Canvas, PopOfARefusedPushKeepsTheParentsClip) {
  TestCanvas t(32, 12);
  for (int i = 1; i <= 15; i++) ASSERT_EQ(canvas_push_clip(&t.c, i, 0, 32, 12), 1u) << i;
  // Two nested pushes past the top are refused; their pops leave level 15.
  EXPECT_EQ(canvas_push_clip(&t.c, 20, 0, 21, 1), 0u);
  EXPECT_EQ(canvas_push_clip(&t.c, 22, 0, 23, 1), 0u);
  canvas_pop_clip(&t.c);
  canvas_pop_clip(&t.c);
  EXPECT_EQ(t.c.clip_depth, 15u);
  EXPECT_EQ(canvas_clip_left(&t.c), 15);
  canvas_fill_rect(&t.c, 0xFFFFFFFF, 0, 0, 32, 12);
  EXPECT_EQ(t.px[14], 0u);
  EXPECT_EQ(t.px[15], 0xFFFFFFFFu);
  // The next pop is the caller's own and removes level 15.
  canvas_pop_clip(&t.c);
  EXPECT_EQ(t.c.clip_depth, 14u);
  EXPECT_EQ(canvas_clip_left(&t.c), 14);
  // Once there is room again a push is taken.
  EXPECT_EQ(canvas_push_clip(&t.c, 16, 0, 32, 12), 1u);
  EXPECT_EQ(canvas_clip_left(&t.c), 16);
}

TEST(Canvas, MaskedLevelsCopyTheirParentsMask) {
  std::mt19937 rng(3);
  TestCanvas t(16, 4);
  canvas_push_clip(&t.c, 0, 0, 16, 4);
  set_mask(&t.c, rng);
  t.c.clip_mask[1][5] = 0;
  t.c.clip_mask[1][6] = 255;
  canvas_push_clip(&t.c, 1, 0, 16, 4);
  ASSERT_NE(t.c.clip_mask[2], nullptr);
  EXPECT_NE(t.c.clip_mask[2], t.c.clip_mask[1]);
  EXPECT_EQ(std::memcmp(t.c.clip_mask[2], t.c.clip_mask[1], 64), 0);
  canvas_fill_rect(&t.c, 0xFFFFFFFF, 0, 0, 16, 1);
  EXPECT_EQ(t.px[5], 0u);
  EXPECT_EQ(t.px[6], 0xFFFFFFFFu);
  canvas_pop_clip(&t.c);
  canvas_pop_clip(&t.c);
}

TEST(Canvas, CreateAndFree) {
  Canvas c;
  canvas_init(&c);
  EXPECT_EQ(canvas_create(&c, 30, 20), 1u);
  EXPECT_EQ(c.size, 2400u);
  for (u64 i = 0; i < c.size; i++) ASSERT_EQ(c.pixels[i], 0);
  canvas_free(&c);
  EXPECT_EQ(canvas_valid(&c), 0u);
  EXPECT_EQ(canvas_pixels(&c), nullptr);
  EXPECT_EQ(canvas_create(&c, 0, 20), 0u);
  EXPECT_EQ(canvas_create(&c, (u64)1 << 40, (u64)1 << 40), 0u);  // the size cannot be had
}

TEST(Canvas, GpuRendererSkipsCpuDraws) {
  TestCanvas t(4, 4);
  canvas_set_gpu(&t.c, (GpuContext*)&t);
  u64 before = canvas_gpu_skipped();
  canvas_plot(&t.c, 1, 1, 0xFFFFFFFF, 1);
  canvas_fill_rect(&t.c, 0xFFFFFFFF, 0, 0, 4, 4);
  EXPECT_EQ(canvas_gpu_skipped(), before + 2);
  for (u32 v : t.px) EXPECT_EQ(v, 0u);
  canvas_set_gpu(&t.c, nullptr);
  EXPECT_EQ(canvas_gpu(&t.c), nullptr);
}

TEST(Canvas, RectFillMatchesPerPixelBlending) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> pos(-6, 50);
  const Colour colours[] = {0xFF3366CC, 0x80FF8040, 0x01FFFFFF, 0x00FFFFFF};
  int cases = 0;
  for (int bg = 0; bg < 3; bg++) {
    for (Colour colour : colours) {
      for (int clip = 0; clip < 3; clip++) {
        for (u32 mode : {0u, 2u}) {
          for (int k = 0; k < 4; k++) {
            double x0 = pos(rng), y0 = pos(rng) * 0.7;
            double x1 = x0 + pos(rng) + 6, y1 = y0 + pos(rng) * 0.7 + 6;
            if (k == 0) {  // whole-pixel edges
              x0 = std::floor(x0);
              y0 = std::floor(y0);
              x1 = std::floor(x1);
              y1 = std::floor(y1);
            }
            TestCanvas fast(44, 32), ref(44, 32);
            fill_background(fast.px, rng, bg);
            ref.px = fast.px;
            for (TestCanvas* t : {&fast, &ref}) {
              t->c.blend_mode = mode;
              if (clip) canvas_push_clip(&t->c, 3.25, 2.5, 40.75, 29.5);
            }
            if (clip == 2) {
              std::mt19937 same(5);
              set_mask(&fast.c, same);
              std::mt19937 same2(5);
              set_mask(&ref.c, same2);
            }
            canvas_fill_rect(&fast.c, colour, x0, y0, x1, y1);
            // Per pixel: the overlap with the rectangle cut by the clip, times the mask.
            double cx0 = std::max(x0, canvas_clip_left(&ref.c)), cx1 = std::min(x1, canvas_clip_right(&ref.c));
            double cy0 = std::max(y0, canvas_clip_top(&ref.c)), cy1 = std::min(y1, canvas_clip_bottom(&ref.c));
            for (u64 y = 0; y < 32; y++) {
              for (u64 x = 0; x < 44; x++) {
                double cov = canvas_overlap(x, x + 1.0, cx0, cx1) * canvas_overlap(y, y + 1.0, cy0, cy1);
                if (cov > 0) canvas_blend_masked(&ref.c, x, y, colour, cov);
              }
            }
            ASSERT_EQ(fast.px, ref.px) << "case " << cases;
            cases++;
          }
        }
      }
    }
  }
}

TEST(Canvas, RasterFillMatchesPerPixelBlending) {
  std::mt19937 rng(21);
  const Colour colours[] = {0xFFCC3366, 0x80FF8040, 0xFE102030, 0x00FFFFFF};
  int cases = 0;
  for (int shape = 0; shape < 4; shape++) {
    for (int bg = 0; bg < 3; bg++) {
      for (Colour colour : colours) {
        for (int clip = 0; clip < 3; clip++) {
          for (u32 mode : {0u, 6u}) {
            for (i64 ox : {-7, 0, 5, 30}) {
              i64 oy = ox / 2 - 3;
              TestRaster tr(40, 30);
              Raster* r = &tr.r;
              raster_begin(r, 40, 30, 0, 0);
              switch (shape) {
                case 0:  // a tall rectangle whose middle rows are shared
                  add_rect(r, 2.3, 1.6, 33.7, 27.2);
                  raster_finish_rows(r, 3, 26);
                  break;
                case 1:  // a comb: more than 64 runs in every shared row
                  for (int i = 0; i < 38; i++) add_rect(r, 0.5 + i, 2, 0.5 + i + 0.45 + 0.01 * (i % 3), 28);
                  raster_finish_rows(r, 3, 27);
                  break;
                case 2: {  // a slanted quadrilateral, no shared rows
                  raster_line(r, 3.2, 1.1, 38.9, 6.4);
                  raster_line(r, 38.9, 6.4, 30.5, 29.7);
                  raster_line(r, 30.5, 29.7, 0.2, 20.3);
                  raster_line(r, 0.2, 20.3, 3.2, 1.1);
                  raster_finish(r);
                  break;
                }
                default:  // a disc of curves with translucent runs of equal value
                  raster_cubic(r, 20, 2, 30, 2, 38, 10, 38, 15);
                  raster_cubic(r, 38, 15, 38, 25, 30, 28, 20, 28);
                  raster_cubic(r, 20, 28, 10, 28, 2, 25, 2, 15);
                  raster_cubic(r, 2, 15, 2, 5, 10, 2, 20, 2);
                  raster_finish(r);
                  break;
              }
              TestCanvas fast(48, 36), ref(48, 36);
              fill_background(fast.px, rng, bg);
              ref.px = fast.px;
              for (TestCanvas* t : {&fast, &ref}) {
                t->c.blend_mode = mode;
                if (clip) canvas_push_clip(&t->c, 4.5, 3.25, 44.5, 33.75);
              }
              if (clip == 2) {
                std::mt19937 a(9), b(9);
                set_mask(&fast.c, a);
                set_mask(&ref.c, b);
              }
              canvas_fill_raster(&fast.c, r, ox, oy, colour);
              for (u64 j = 0; j < 30; j++)
                for (u64 i = 0; i < 40; i++) {
                  double cov = raster_coverage(r, i, j);
                  if (cov > 0) canvas_plot(&ref.c, (u64)(ox + (i64)i), (u64)(oy + (i64)j), colour, cov);
                }
              ASSERT_EQ(fast.px, ref.px) << "case " << cases << " shape " << shape;
              cases++;
            }
          }
        }
      }
    }
  }
}

// Opaque blends at partial coverage are kept from draw to draw; a kept one
// answers only for its own colour, backdrop and coverage. Enough of them are
// drawn that every place of the table is met by several: many coverages over
// one backdrop, and one coverage over many backdrops.
TEST(Canvas, KeptBlendsMatchPerPixelBlending) {
  const u64 n = 3000;
  std::vector<double> sweep(n), half(n, 0.5);
  for (u64 i = 0; i < n; i++) sweep[i] = i % 7 == 3 ? sweep[i - 3] : (double)(i % 2999 + 1) / 3001.0;
  const Colour colours[] = {0xFF102030, 0xFFCC3366, 0xFF102031, 0xFFFFFFFF};
  for (int pass = 0; pass < 2; pass++)
    for (int backdrop = 0; backdrop < 5; backdrop++)
      for (Colour colour : colours) {
        // Four plain backdrops under the sweep, then one of many words under a half coverage.
        const u32 plain[] = {0xFF336699, 0xFFFFFFFF, 0xFF000000, 0xFF336698};
        const std::vector<double>& cells = backdrop < 4 ? sweep : half;
        TestCanvas fast(n, 1), ref(n, 1);
        for (u64 i = 0; i < n; i++)
          fast.px[i] = backdrop < 4 ? plain[backdrop] : 0xFF000000u | (u32)((i * 2654435761u) & 0xFFFFFF);
        ref.px = fast.px;
        canvas_fill_row(&fast.c, fast.px.data(), cells.data(), n, colour, canvas_opaque_word(colour), true);
        for (u64 i = 0; i < n; i++) canvas_plot(&ref.c, i, 0, colour, cells[i]);
        ASSERT_EQ(fast.px, ref.px) << "pass " << pass << " backdrop " << backdrop << " colour " << std::hex << colour;
      }
}

// The residues a finished row carries where an outline winds back to 0 (the
// hole of a ring) are skipped in normal mode: they must leave every pixel as
// blending it would, and a coverage that does move an octet must still be
// blended. Every octet of the backdrop, opaque and translucent colours.
TEST(Canvas, ResidueCoveragesLeaveThePixels) {
  const double residues[] = {5.551115123125783e-17, 1.6653345369377348e-16, 1e-9, 1.5e-5, 3e-3, 0.01};
  const Colour colours[] = {0xFFFFFFFF, 0xFF000000, 0xFF7F80FF, 0x80FF00FF, 0x01FFFFFF};
  for (double v : residues) {
    for (Colour colour : colours) {
      TestCanvas fast(256, 4), ref(256, 4);
      for (u32 i = 0; i < 256; i++)
        for (u32 y = 0; y < 4; y++) fast.px[y * 256 + i] = i << (8 * y) | (y == 3 ? 0 : 0xFF000000u) | (255 - i) << (8 * ((y + 1) % 3));
      ref.px = fast.px;
      RunList list;
      list.count = 1;
      list.runs[0] = CanvasRun{0, 256, v};
      for (u32 y = 0; y < 4; y++) {
        canvas_fill_runs(&fast.c, fast.px.data() + y * 256, &list, colour, canvas_opaque_word(colour),
                         (colour >> 24) == 255);
        for (u64 i = 0; i < 256; i++) canvas_plot(&ref.c, i, y, colour, v);
      }
      ASSERT_EQ(fast.px, ref.px) << v << " colour " << std::hex << colour;
    }
  }
}

TEST(Canvas, RunLists) {
  double cells[140];
  for (int i = 0; i < 140; i++) cells[i] = (i % 2) ? 0.5 : 0;  // 70 runs
  RunList list;
  canvas_row_runs(&list, cells, 140, true);
  EXPECT_EQ(list.count, CANVAS_RUNS_UNUSABLE);
  canvas_row_runs(&list, cells, 128, true);
  EXPECT_EQ(list.count, 64u);
  // Opaque: full cells join one run whatever their exact value; others must be equal.
  double row[] = {0, 0.3, 0.3, 1.0, 0.9999995, 1.0, 0.3, 0, -0.2, 0.7};
  canvas_row_runs(&list, row, 10, true);
  ASSERT_EQ(list.count, 4u);
  EXPECT_EQ(list.runs[0].start, 1u);
  EXPECT_EQ(list.runs[0].end, 3u);
  EXPECT_EQ(list.runs[1].start, 3u);
  EXPECT_EQ(list.runs[1].end, 6u);
  EXPECT_EQ(list.runs[3].start, 9u);
  canvas_row_runs(&list, row, 10, false);
  EXPECT_EQ(list.count, 6u);  // 0.3 0.3 | 1.0 | 0.9999995 | 1.0 | 0.3 | 0.7
}

TEST(Canvas, RasterCutAtTheCanvasEdges) {
  TestCanvas t(8, 4);
  TestRaster tr(12, 8);
  raster_begin(&tr.r, 12, 8, 0, 0);
  add_rect(&tr.r, 0, 0, 12, 8);
  raster_finish_rows(&tr.r, 0, 8);
  canvas_fill_raster(&t.c, &tr.r, 2, 1, 0xFF0000FF);
  for (u64 y = 0; y < 4; y++)
    for (u64 x = 0; x < 8; x++) EXPECT_EQ(t.px[y * 8 + x], (x >= 2 && y >= 1) ? 0xFFFF0000u : 0u) << x << "," << y;
}
