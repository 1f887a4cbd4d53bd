// The quad kinds the renderer's own drawing does not queue (the frost steps,
// the box passes, the background, the photo), and the edges of the others,
// drawn on Mesa's software rasteriser and checked against the processor's
// passes where there is one (box2), else against their rules.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "lib/qex/gfx/frost_passes.h"
#include "lib/qex/gpu/gpu_shaders.h"
#include "tests/qex/gfx/gfx_test_util.h"
#include "tests/support/gpu_egl.h"

namespace {

// Canvas size in pixels. The checks index sc.px with W as the row length, and the images drawn one
// to one from (0, 0) stay within these bounds.
constexpr u64 W = 48, H = 32;

// Byte c of a canvas pixel, lowest first: 0 red, 1 green, 2 blue, 3 alpha. Quad colours are packed
// the other way round, with blue in the lowest byte, so 0xFF0000FF is a blue quad but reads back
// as 0xFFFF0000.
u32 channel(u32 p, int c) { return (p >> (8 * c)) & 0xFF; }

// Each test queues quads on the rig's context, fills in their parameters and calls finish(), after
// which sc.px holds what the GPU drew. Nothing can be checked before that.
class GpuKinds : public testing::Test {
 protected:
  Scene sc{W, H};
  GpuRig rig;
  // The texture that quad() hands to each batch; 0 while a test has set no image.
  u32 source = 0;
  i32 source_w = 0, source_h = 0;

  void SetUp() override {
    std::string why;
    // A skip here still leads to TearDown, so gpu_rig_stop is also called on a rig that failed to
    // start.
    if (!gpu_rig_start(&rig, &sc.canvas, &why)) GTEST_SKIP() << "no GPU renderer here: " << why;
  }
  void TearDown() override {
    if (source) gpu_rig_delete_texture(source);
    gpu_rig_stop(&rig);
  }

  // An image read through u_src, held bottom up as a render target would be.
  void set_source(const std::vector<u32>& img, i32 w, i32 h) {
    std::vector<u32> flipped(img.size());
    // Row y goes to row h - 1 - y: in an image 24 rows high, row 0 lands in row 23. The tests can
    // then compare with img top down.
    for (i32 y = 0; y < h; y++)
      for (i32 x = 0; x < w; x++) flipped[(u64)((h - 1 - y) * w + x)] = img[(u64)(y * w + x)];
    // The old texture goes at once, so quads that sample it have to be drawn by finish() before
    // the next image is set.
    if (source) gpu_rig_delete_texture(source);
    source = gpu_rig_texture(flipped.data(), w, h, false);
    source_w = w;
    source_h = h;
  }

  // Opens a batch on the canvas with the current source and appends one quad, clipped to the whole
  // canvas. The caller fills in the returned quad before queueing anything else. With blend false
  // the quad replaces the pixels below it.
  GpuQuad* quad(u32 kind, double x0, double y0, double x1, double y1, bool blend) {
    gpu_batch(&rig.ctx, &rig.ctx.own, blend, source, source_w, source_h);
    return gpu_quad_append(&rig.ctx, kind, x0, y0, x1, y1, 0, 0, W, H);
  }

  void finish() {
    // The queued quads must be drawn before the read, or sc.px would receive the picture from
    // before them.
    gpu_flush(&rig.ctx);
    gpu_rig_read_all(&rig);
  }
  u32 at(u64 x, u64 y) const { return sc.px[y * W + x]; }
};

std::vector<u32> random_image(u32 seed, i64 w, i64 h) {
  std::mt19937 rng(seed);
  std::vector<u32> v((u64)(w * h));
  for (u32& p : v) {
    u32 a = rng() % 256;
    // Premultiplied colour: no colour byte may exceed alpha, hence the modulus a + 1. An alpha of
    // 90 gives bytes from 0 to 90, and an alpha of 0 gives a wholly zero pixel.
    p = (a ? rng() % (a + 1) : 0) | (a ? rng() % (a + 1) : 0) << 8 | (a ? rng() % (a + 1) : 0) << 16 | a << 24;
  }
  return v;
}

}  // namespace

TEST_F(GpuKinds, TheShadersBuild) {
  std::string why;
  // Program 0 means that the build failed, and the reason is then in why.
  unsigned p = gpu_rig_program(gpu_fs_photo, &why);
  EXPECT_NE(p, 0u) << why;
  gpu_rig_delete_program(p);
  EXPECT_NE(gpu_rig_renderer_name(), "");
}

// Both sides must agree in each byte with no tolerance, so a change of rounding in either one
// shows up here.
TEST_F(GpuKinds, Box2PassesMatchTheProcessors) {
  const i32 w = 40, h = 24;
  std::vector<u32> img = random_image(3, w, h);
  set_source(img, w, h);
  // Radius 0 is the degenerate window; 9 reaches past the edges for many pixels of a 40 by 24
  // image, which exercises the edge rule.
  for (i64 r : {0, 1, 3, 9}) {
    for (bool vertical : {false, true}) {
      // Unblended, so each pass overwrites the result of the round before and the canvas needs no
      // clearing.
      GpuQuad* q = quad(vertical ? GPU_KIND_BOX2_V : GPU_KIND_BOX2_H, 0, 0, w, h, false);
      gpu_quad_vec4(q, GPU_QUAD_P, (double)r, w, h, 0);
      finish();
      std::vector<u32> want(img.size());
      // Working sums for the vertical pass, one per column; the horizontal pass takes none.
      std::vector<u64> sums((u64)w);
      if (vertical)
        box2_vertical(img.data(), want.data(), sums.data(), w, h, r);
      else
        box2(img.data(), want.data(), w, h, r);
      for (i32 y = 0; y < h; y++)
        for (i32 x = 0; x < w; x++)
          ASSERT_EQ(at((u64)x, (u64)y), want[(u64)(y * w + x)]) << "r " << r << " vertical " << vertical << " at " << x
                                                                << "," << y;
    }
  }
}

TEST_F(GpuKinds, RoundedBoxPassesAndTint) {
  const i32 w = 30, h = 20;
  std::vector<u32> img = random_image(4, w, h);
  set_source(img, w, h);
  const i64 r = 2;
  for (bool vertical : {false, true}) {
    // Both directions read the original texture, not each other's output, so each is checked as a
    // single pass.
    GpuQuad* q = quad(vertical ? GPU_KIND_BLUR_V : GPU_KIND_BLUR_H, 0, 0, w, h, false);
    gpu_quad_vec4(q, GPU_QUAD_P, (double)r, w, h, 0);
    finish();
    for (i32 y = 0; y < h; y++)
      for (i32 x = 0; x < w; x++)
        for (int c = 0; c < 4; c++) {
          u32 sum = 0;
          for (i64 j = -r; j <= r; j++) {
            // Beyond the edge the border pixel repeats: at x = 0 the five samples come from
            // columns 0, 0, 0, 1 and 2.
            i32 xx = vertical ? x : std::clamp<i32>(x + (i32)j, 0, w - 1);
            i32 yy = vertical ? std::clamp<i32>(y + (i32)j, 0, h - 1) : y;
            sum += channel(img[(u64)(yy * w + xx)], c);
          }
          // The window has 2r + 1 = 5 samples, and adding r = 2 rounds to nearest: a sum of 12
          // gives 2 and a sum of 13 gives 3.
          ASSERT_EQ(channel(at((u64)x, (u64)y), c), (sum + 2) / 5) << x << "," << y;
        }
  }
  // The tint: each byte (v (255 - ta) + t ta + 128) / 255 exactly rounded.
  GpuQuad* q = quad(GPU_KIND_TINT, 0, 0, w, h, false);
  gpu_quad_colour(q, GPU_QUAD_C0, 0x5A0E121A);  // alpha 90 over (14, 18, 26)
  finish();
  // The tint's own alpha byte counts as 255, so a fully transparent source pixel comes out with
  // alpha 90.
  const u32 t[4] = {14, 18, 26, 255};
  for (i32 y = 0; y < h; y++)
    for (i32 x = 0; x < w; x++)
      for (int c = 0; c < 4; c++) {
        u32 v = channel(img[(u64)(y * w + x)], c) * (255 - 90) + t[c] * 90 + 128;
        // Division by 255 without a divide. A red of 255 gives v = 42075 + 1260 + 128 = 43463,
        // then (43463 + 169) >> 8 = 170, the rounded value of 169.94.
        ASSERT_EQ(channel(at((u64)x, (u64)y), c), (v + (v >> 8)) >> 8);
      }
}

TEST_F(GpuKinds, UpscaleByIntegerLerp) {
  const i32 sw = 7, sh = 5, f = 4;
  std::vector<u32> small = random_image(5, sw, sh);
  set_source(small, sw, sh);
  GpuQuad* q = quad(GPU_KIND_UPSCALE, 2, 1, 2 + 28, 1 + 20, false);
  // The quad's origin, so that sampling counts from its corner and not from the canvas corner.
  gpu_quad_vec4(q, GPU_QUAD_G, 2, 1, 0, 0);
  gpu_quad_vec4(q, GPU_QUAD_P, f, sw, sh, 0);
  finish();
  auto axis = [](i32 v, i32 n, i32* cell, i32* weight) {
    // Source position of the pixel's centre in 1/256 of a cell, held at 0 before the first centre.
    // With f = 4, v = 0 gives -96 and so 0; v = 5 gives 224, cell 0 with weight 224; v = 6 gives
    // 288, cell 1 with weight 32.
    i32 fv = std::max(((2 * v + 1) * 128) / f - 128, 0);
    *cell = fv >> 8;
    *weight = fv & 255;
    // The last cell has no right neighbour, so its value is held: v = 27 with n = 7 gives 1632,
    // cell 6 with weight 96, and the weight is dropped.
    if (*cell >= n - 1) {
      *cell = n - 1;
      *weight = 0;
    }
  };
  auto lerp = [](i32 a, i32 b, i32 t) { return (a * (256 - t) + b * t + 128) >> 8; };
  for (i32 yy = 0; yy < 20; yy++)
    for (i32 xx = 0; xx < 28; xx++) {
      i32 c, wx, r, wy;
      axis(xx, sw, &c, &wx);
      axis(yy, sh, &r, &wy);
      i32 r1 = std::min(r + 1, sh - 1), c1 = std::min(c + 1, sw - 1);
      for (int ch = 0; ch < 4; ch++) {
        auto s = [&](i32 x, i32 y) { return (i32)channel(small[(u64)(y * sw + x)], ch); };
        // Vertical first, then horizontal, with rounding after each step; the other order could
        // differ by one.
        i32 a0 = lerp(s(c, r), s(c, r1), wy);
        i32 want = wx == 0 ? a0 : lerp(a0, lerp(s(c1, r), s(c1, r1), wy), wx);
        ASSERT_EQ((i32)channel(at((u64)(2 + xx), (u64)(1 + yy)), ch), want) << xx << "," << yy;
      }
    }
}

TEST_F(GpuKinds, BackgroundWithoutSpotsIsADitheredOpaqueGradient) {
  GpuQuad* q = quad(GPU_KIND_BACKGROUND, 0, 0, W, H, true);
  gpu_quad_colour(q, GPU_QUAD_C0, 0x00102030);  // alpha 0: the output is opaque all the same
  gpu_quad_colour(q, GPU_QUAD_C1, 0x00F0E0D0);
  // Here the vector is x, y, width and height: the gradient runs over rows 4 to 28, and the rows
  // outside hold the end colours.
  gpu_quad_vec4(q, GPU_QUAD_G, 0, 4, W, 24);
  finish();
  const double m[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
  const double c0[3] = {0x10, 0x20, 0x30}, c1[3] = {0xF0, 0xE0, 0xD0};
  for (u64 y = 0; y < H; y++)
    for (u64 x = 0; x < W; x++) {
      u32 p = at(x, y);
      ASSERT_EQ(p >> 24, 255u);
      double t = std::clamp(((double)y + 0.5 - 4) / 24, 0.0, 1.0);
      // The 4 by 4 matrix holds 0 to 15 once each, so the offset runs from -0.46875 to 0.46875 and
      // stays below half a step.
      double d = (m[(y & 3) * 4 + (x & 3)] + 0.5) / 16 - 0.5;
      for (int c = 0; c < 3; c++) {
        double want = std::floor(c0[c] + (c1[c] - c0[c]) * t + d + 0.5);
        // One step of slack, since the shader may round differently from doubles close to a whole
        // number.
        ASSERT_NEAR((double)channel(p, c), want, 1.0) << x << "," << y;
      }
    }
}

TEST_F(GpuKinds, EdgesOfTheRules) {
  // Kind 0 wholly outside its clip draws nothing, though its box covers pixels.
  gpu_batch(&rig.ctx, &rig.ctx.own, true, 0, 0, 0);
  GpuQuad* q = gpu_quad_append(&rig.ctx, GPU_KIND_RECT, 0, 0, 10, 10, 20, 20, 30, 30);
  gpu_quad_colour(q, GPU_QUAD_C0, 0xFFFF0000);
  gpu_quad_vec4(q, GPU_QUAD_G, 0, 0, 10, 10);
  // Kind 16 with a zero-width geometry is discarded everywhere.
  std::vector<u32> img(4 * 4, 0xFFFFFFFF);
  set_source(img, 4, 4);
  q = quad(GPU_KIND_PHOTO, 12, 0, 20, 8, true);
  gpu_quad_colour(q, GPU_QUAD_C0, 0xFF000000);
  // Left and right are both 14, although the quad itself covers columns 12 to 20.
  gpu_quad_vec4(q, GPU_QUAD_G, 14, 0, 14, 8);
  gpu_quad_vec4(q, GPU_QUAD_T, 0, 0, 4, 4);
  finish();
  // One pass over the canvas checks both quads, as an opaque colour from either would leave a
  // nonzero pixel.
  for (u64 y = 0; y < H; y++)
    for (u64 x = 0; x < W; x++) ASSERT_EQ(at(x, y), 0u) << x << "," << y;
  // Kinds 11 to 14 with r = 0 copy the source pixel.
  std::vector<u32> src = random_image(9, 8, 8);
  set_source(src, 8, 8);
  for (u32 k : {GPU_KIND_BLUR_H, GPU_KIND_BLUR_V, GPU_KIND_BOX2_H, GPU_KIND_BOX2_V}) {
    // Each kind should give the same picture, so without clearing, a kind that drew nothing would
    // pass on the pixels of the one before. The write-back carries the cleared pixels to the GPU
    // side.
    std::fill(sc.px.begin(), sc.px.end(), 0u);
    gpu_write_back(&rig.ctx, &sc.canvas, 0, 0, W, H);
    q = quad(k, 0, 0, 8, 8, false);
    gpu_quad_vec4(q, GPU_QUAD_P, 0, 8, 8, 0);
    finish();
    for (u64 y = 0; y < 8; y++)
      for (u64 x = 0; x < 8; x++) ASSERT_EQ(at(x, y), src[y * 8 + x]) << "kind " << k << " at " << x << "," << y;
  }
}

TEST_F(GpuKinds, CoverageGradientOnOneRow) {
  // A full block in the stream, drawn with a gradient whose rows coincide:
  // colour 0 down to that row, colour 1 below it.
  i32 sx, sy;
  ASSERT_TRUE(gpu_stream_alloc(&rig.ctx, 10, 20, &sx, &sy));
  for (i32 j = 0; j < 20; j++)
    for (i32 i = 0; i < 10; i++) rig.ctx.stream_pixels[(u64)(sy + j) * GPU_STREAM_WIDTH + (u64)(sx + i)] = 255;
  // The bytes were written straight into the stream's memory, so the changed rows are reported
  // before the draw; the end row is exclusive.
  gpu_stream_mark_rows(&rig.ctx, sy, sy + 20);
  // The block covers columns 5 to 14 and rows 5 to 24, and both gradient rows are 12, so the
  // gradient has no length to divide by.
  gpu_coverage_quad(&rig.ctx, true, 0xFF0000FF, true, 0xFFFF0000, sx, sy, 5, 5, 10, 20, 12, 12);
  finish();
  EXPECT_EQ(at(8, 5), 0xFFFF0000u);   // blue (bytes R, G, B, A: 0, 0, 255, 255)
  EXPECT_EQ(at(8, 12), 0xFFFF0000u);  // the row itself: tt = 0
  EXPECT_EQ(at(8, 13), 0xFF0000FFu);  // red below
  EXPECT_EQ(at(8, 24), 0xFF0000FFu);
  EXPECT_EQ(at(4, 12), 0u);
}
