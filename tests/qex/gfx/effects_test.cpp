// Effects: the soft shadow, group opacity layers and the blob union.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "lib/qex/gfx/blob.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/layer.h"
#include "lib/qex/gfx/shadow.h"
#include "tests/qex/gfx/gfx_test_util.h"

// ---------------------------------------------------------------- shadow

TEST(Shadow, OverRoundsEveryChannelExactly) {
  std::mt19937 rng(1);
  for (int n = 0; n < 2000; n++) {
    u32 pixel = rng(), colour = rng();
    double f = (rng() % 1001) / 1000.0;
    u32 before = pixel;
    effect_over(&pixel, colour, f);
    i64 b = (i64)((colour >> 24) * f + 0.5);
    const u32 src[4] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF, 255};
    for (int ch = 0; ch < 4; ch++) {
      u32 p = (before >> (8 * ch)) & 0xFF;
      u32 want = b <= 0 ? p : b >= 255 ? src[ch] : (u32)std::lround((src[ch] * b + p * (255 - b)) / 255.0 - 1e-9);
      ASSERT_EQ((pixel >> (8 * ch)) & 0xFF, want) << n << " channel " << ch;
    }
  }
  u32 p = 0;
  effect_over(&p, 0x80FFFFFF, 0.5);  // b = trunc(64.5) = 64
  EXPECT_EQ(p >> 24, 64u);
}

TEST(Shadow, Properties) {
  // No blur, no shadow.
  for (double blur : {0.0, -3.0}) {
    Scene s(64, 64);
    effect_shadow(&s.dc, 0xFF000000, 10, 10, 30, 20, 4, 6, blur);
    EXPECT_TRUE(s.blank());
  }
  // The upper half of the box is never drawn, however large the blur.
  Scene big(80, 80);
  effect_shadow(&big.dc, 0xFF000000, 20, 20, 30, 20, 4, 2, 40);
  for (u64 y = 0; y < 30; y++)
    for (u64 x = 0; x < 80; x++) ASSERT_EQ(big.at(x, y), 0u) << x << "," << y;
  EXPECT_NE(big.at(35, 45), 0u);
  // Below the box, deep inside the moved box (t = 0): the opaque colour.
  Scene deep(80, 80);
  effect_shadow(&deep.dc, 0xFF102030, 10, 10, 40, 20, 4, 30, 4);
  EXPECT_EQ(deep.at(30, 45), 0xFF302010u);
  // A radius beyond half the smaller side draws as that half.
  Scene a(64, 64), b(64, 64);
  effect_shadow(&a.dc, 0xC0000000, 10, 10, 30, 20, 50, 6, 8);
  effect_shadow(&b.dc, 0xC0000000, 10, 10, 30, 20, 10, 6, 8);
  EXPECT_EQ(a.px, b.px);
  // Alpha 0 draws nothing.
  Scene none(64, 64);
  effect_shadow(&none.dc, 0x00000000, 10, 10, 30, 20, 4, 6, 8);
  EXPECT_TRUE(none.blank());
}

TEST(Shadow, LiftZeroLeavesTheBoxMiddleAlone) {
  Scene s(64, 64);
  effect_shadow(&s.dc, 0xFF000000, 10, 10, 40, 30, 6, 0, 8);
  for (u64 y = 25; y < 39; y++)
    for (u64 x = 17; x < 43; x++) ASSERT_EQ(s.at(x, y), 0u) << x << "," << y;  // more than a pixel inside
  // A ring fading from its strength at the edge to nothing a blur outside.
  double t = (-0.5 + 4) / 12;  // pixel centre half a pixel inside the bottom edge
  EXPECT_EQ(s.at(30, 39) >> 24, (u32)(255 * (1 - t * t * (3 - 2 * t)) + 0.5));
  EXPECT_GT(s.at(30, 42) >> 24, 0u);
  EXPECT_LT(s.at(30, 44) >> 24, 255u);
  EXPECT_EQ(s.at(30, 48), 0u);
}

TEST(Shadow, FractionalClipEdgeLeavesThePartialPixel) {
  Scene s(64, 64);
  canvas_push_clip(&s.canvas, 20.5, 0, 40.25, 64);
  effect_shadow(&s.dc, 0xFF000000, 10, 10, 40, 20, 4, 10, 8);
  for (u64 y = 0; y < 64; y++) {
    EXPECT_EQ(s.at(20, y), 0u);
    EXPECT_EQ(s.at(40, y), 0u);
  }
  EXPECT_NE(s.at(21, 37), 0u);
  EXPECT_NE(s.at(39, 37), 0u);
  canvas_pop_clip(&s.canvas);

  EffectBox box;
  EXPECT_TRUE(effect_clip_box(&s.canvas, &box, -5.5, 2.4, 100, 10));
  EXPECT_EQ(box.x0, 0);
  EXPECT_EQ(box.y0, 2);
  EXPECT_EQ(box.x1, 64);
  EXPECT_EQ(box.y1, 12);
  EXPECT_EQ(effect_round(-2.5), -3);
  EXPECT_EQ(effect_round(2.5), 3);
  EXPECT_EQ(effect_floor(-0.5), -1);
  EXPECT_EQ(effect_ceil(-0.5), 0);
  EXPECT_NEAR(effect_box_distance(13, 4, 0, 0, 10, 0, 0), 4 + 0.414 * 3, 1e-12);
  EXPECT_NEAR(effect_box_distance(3, 1, 0, 0, 10, 5, 2), -4 - 2, 1e-12);
}

// ---------------------------------------------------------------- layers

TEST(Layer, FiveDeepNestingAgainstFourAllowed) {
  Scene s(32, 32, 0xFF000000);
  EXPECT_EQ(layer_canvas(4), nullptr);
  Canvas* target = draw_canvas(&s.dc);
  for (int i = 0; i < 4; i++) EXPECT_TRUE(layer_begin(&s.dc, 0, 0, 32, 32, 0)) << i;
  Canvas* fourth = draw_canvas(&s.dc);
  EXPECT_EQ(fourth, layer_canvas(3));
  u64 failures = layer_failures();
  EXPECT_FALSE(layer_begin(&s.dc, 0, 0, 32, 32, 0));
  EXPECT_EQ(layer_failures(), failures + 1);
  EXPECT_EQ(layer_depth(), 5u);
  EXPECT_EQ(draw_canvas(&s.dc), fourth);  // drawn unfaded into the fourth layer
  draw_fill_rect(&s.dc, 0xFFFFFFFF, 0, 0, 4, 4);
  EXPECT_EQ(((u32*)canvas_pixels(fourth))[0], 0xFFFFFFFFu);
  layer_end(&s.dc, 128);  // only pops the failed level
  EXPECT_EQ(draw_canvas(&s.dc), fourth);
  for (int i = 0; i < 4; i++) layer_end(&s.dc, 255);
  EXPECT_EQ(draw_canvas(&s.dc), target);
  EXPECT_EQ(layer_depth(), 0u);
  EXPECT_EQ(s.at(1, 1), 0xFFFFFFFFu);
  layer_end(&s.dc, 255);  // without a begin: ignored
  EXPECT_EQ(layer_depth(), 0u);
}

TEST(Layer, OpacityAndCompositing) {
  // Half-transparent white over opaque black at layer alpha 255.
  Scene s(16, 16, 0xFF000000);
  ASSERT_TRUE(layer_begin(&s.dc, 0, 0, 16, 16, 0));
  draw_fill_rect(&s.dc, 0x80FFFFFF, 0, 0, 8, 8);
  layer_end(&s.dc, 255);
  EXPECT_EQ(s.at(2, 2), 0xFF808080u);
  EXPECT_EQ(s.at(10, 10), 0xFF000000u);  // transparent layer pixels leave the parent

  // Overlapping shapes fade as one picture: the overlap shows no double coat.
  ASSERT_TRUE(layer_begin(&s.dc, 0, 0, 16, 16, 0));
  draw_fill_rect(&s.dc, 0xFFFFFFFF, 0, 8, 10, 4);
  draw_fill_rect(&s.dc, 0xFFFFFFFF, 5, 8, 10, 4);
  layer_end(&s.dc, 102);
  EXPECT_EQ(s.at(2, 9), s.at(7, 9));
  EXPECT_EQ(s.at(7, 9), 0xFF666666u);

  // Alpha 0 drops the layer.
  Scene d(16, 16, 0xFF000000);
  ASSERT_TRUE(layer_begin(&d.dc, 0, 0, 16, 16, 0));
  draw_fill_rect(&d.dc, 0xFFFFFFFF, 0, 0, 16, 16);
  layer_end(&d.dc, 0);
  for (u32 v : d.px) EXPECT_EQ(v, 0xFF000000u);
}

TEST(Layer, BoundsOutsideTheTargetDrawNothing) {
  Scene s(16, 16, 0xFF0000FF);
  ASSERT_TRUE(layer_begin(&s.dc, -100, -100, 10, 10, 2));  // clamps to an empty box
  draw_fill_rect(&s.dc, 0xFFFFFFFF, 0, 0, 16, 16);
  layer_end(&s.dc, 255);
  for (u32 v : s.px) EXPECT_EQ(v, 0xFF0000FFu);
  // Only the bounds and the parent's clip are composited.
  ASSERT_TRUE(layer_begin(&s.dc, 2, 2, 4, 4, 1));  // bounds 1..8
  draw_fill_rect(&s.dc, 0xFFFFFFFF, 0, 0, 16, 16);
  canvas_push_clip(&s.canvas, 0, 0, 5.4, 16);  // the layer composites inside x < 5
  layer_end(&s.dc, 255);
  canvas_pop_clip(&s.canvas);
  EXPECT_EQ(s.at(0, 3), 0xFF0000FFu);
  EXPECT_EQ(s.at(1, 3), 0xFFFFFFFFu);
  EXPECT_EQ(s.at(4, 3), 0xFFFFFFFFu);
  EXPECT_EQ(s.at(5, 3), 0xFF0000FFu);
  EXPECT_EQ(s.at(3, 9), 0xFF0000FFu);
}

TEST(Layer, ResizeRecreatesTheLevelsCanvas) {
  Scene small(16, 8), large(40, 30);
  ASSERT_TRUE(layer_begin(&small.dc, 0, 0, 16, 8, 0));
  layer_end(&small.dc, 255);
  EXPECT_EQ(canvas_width(layer_canvas(0)), 16u);
  ASSERT_TRUE(layer_begin(&large.dc, 0, 0, 40, 30, 0));
  EXPECT_EQ(canvas_width(layer_canvas(0)), 40u);
  EXPECT_EQ(canvas_height(layer_canvas(0)), 30u);
  draw_fill_rect(&large.dc, 0xFF00FF00, 30, 20, 5, 5);
  layer_end(&large.dc, 255);
  EXPECT_EQ(large.at(32, 22), 0xFF00FF00u);
}

// ---------------------------------------------------------------- blob union

TEST(Blob, SceneBuilding) {
  BlobScene s;
  blob_init(&s, 6);
  EXPECT_EQ(s.mode, (u32)BLOB_NORMAL_WEIGHTED);
  EXPECT_FALSE(blob_add(&s, 0, 0, 0, 10, 2));
  EXPECT_FALSE(blob_add(&s, 0, 0, 10, NAN, 2));
  for (int i = 0; i < 16; i++) EXPECT_TRUE(blob_add(&s, i, 0, 10, 4, 9));
  EXPECT_FALSE(blob_add(&s, 0, 0, 10, 10, 2));
  EXPECT_EQ(blob_count(&s), 16u);
  EXPECT_EQ(s.radius[0], 2);  // cut to half the smaller side
  BlobScene t;
  blob_init(&t, 0);
  blob_add(&t, 0, 0, 10, 10, -3);
  EXPECT_EQ(t.radius[0], 0);
  blob_set_colour(&t, 0, 0x00123456);
  EXPECT_EQ(t.colour[0], 0xFF123456u);
  blob_set_colour(&t, 1, 0xFFFFFFFF);  // beyond the count: ignored
  EXPECT_EQ(t.colour[1], 0xFF000000u);
}

TEST(Blob, FieldCases) {
  BlobScene s;
  blob_init(&s, 6);  // mode 3: k = 12
  blob_add(&s, 0, 0, 10, 10, 0);
  blob_add(&s, 14, 0, 10, 10, 0);  // 4 apart, side by side
  EXPECT_DOUBLE_EQ(blob_blend_radius(&s), 12);
  EXPECT_DOUBLE_EQ(blob_distance(&s, 12, 5), -1);  // 2 - 3: the gap is bridged
  // Square boxes touching side by side: above the joint the top edge stays straight.
  BlobScene t;
  blob_init(&t, 6);
  blob_add(&t, 0, 0, 10, 10, 0);
  blob_add(&t, 10, 0, 10, 10, 0);
  EXPECT_DOUBLE_EQ(blob_distance(&t, 10, -1), 1);
  EXPECT_DOUBLE_EQ(blob_distance(&t, 10, -0.5), 0.5);
  EXPECT_DOUBLE_EQ(blob_distance(&t, 10, -3), 3);
  // Blend size 0: the plain union in every mode.
  for (u32 mode : {0u, 1u, 2u, 3u}) {
    BlobScene u;
    blob_init(&u, 0);
    u.mode = mode;
    blob_add(&u, 0, 0, 10, 10, 2);
    blob_add(&u, 14, 0, 10, 10, 2);
    EXPECT_DOUBLE_EQ(blob_distance(&u, 12, 5), 2) << mode;
  }
  BlobScene e;
  blob_init(&e, 3);
  EXPECT_EQ(blob_distance(&e, 0, 0), 1e9);
  EXPECT_DOUBLE_EQ(blob_smin_quadratic(1, 1, 4), 0);
  EXPECT_DOUBLE_EQ(blob_smin_cubic(1, 1, 6), 0);
  EXPECT_DOUBLE_EQ(blob_smin_quadratic(1, 9, 4), 1);
  blob_add(&e, 0, 0, 10, 10, 4);
  EXPECT_NEAR(blob_shape_distance(&e, 0, 12, 12), std::sqrt(2.0) * 6 - 4, 1e-12);  // exact at the corner
  EXPECT_DOUBLE_EQ(blob_shape_distance(&e, 0, 5, 5), -5);
  double nx, ny;
  EXPECT_DOUBLE_EQ(blob_shape_distance_normal(&e, 0, 5, 13, &nx, &ny), 3);
  EXPECT_EQ(nx, 0);
  EXPECT_EQ(ny, 1);
  EXPECT_EQ(blob_coverage(-3), 1);
  EXPECT_EQ(blob_coverage(0), 0.5);
  EXPECT_EQ(blob_coverage(2), 0);
}

TEST(Blob, ColoursMixNearTheSeams) {
  BlobScene s;
  blob_init(&s, 6);  // k = 12
  blob_add(&s, 0, 0, 10, 10, 0);
  blob_add(&s, 30, 0, 10, 10, 0);
  blob_set_colour(&s, 0, 0xFFFF0000);
  blob_set_colour(&s, 1, 0xFF0000FF);
  EXPECT_EQ(blob_colour_at(&s, 20, 5), 0xFF800080u);  // equal distance: the mean, half up
  EXPECT_EQ(blob_colour_at(&s, 5, 5), 0xFFFF0000u);   // closer to red by more than k
  EXPECT_EQ(blob_sole_shape(&s, 5, 5, 1), 0);
  EXPECT_EQ(blob_sole_shape(&s, 20, 5, 1), -1);
}

TEST(Blob, FarApartBoxesDrawAsLoneBoxes) {
  Scene merged(96, 40), lone(96, 40);
  BlobScene s;
  blob_init(&s, 4);
  blob_add(&s, 5.5, 6, 30, 24, 6);
  blob_add(&s, 60, 6.5, 28, 24, 6);
  blob_draw(&merged.dc, &s, 0xFF2040A0);
  BlobScene a, b;
  blob_init(&a, 4);
  blob_add(&a, 5.5, 6, 30, 24, 6);
  blob_init(&b, 4);
  blob_add(&b, 60, 6.5, 28, 24, 6);
  blob_draw(&lone.dc, &a, 0xFF2040A0);
  blob_draw(&lone.dc, &b, 0xFF2040A0);
  EXPECT_EQ(merged.px, lone.px);
}

TEST(Blob, TilesMatchEveryPixelEvaluated) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> pos(-10, 90), size(3, 40), rad(0, 14);
  int cases = 0;
  for (u32 mode : {0u, 1u, 2u, 3u}) {
    for (int k = 0; k < 6; k++) {
      BlobScene s;
      blob_init(&s, k % 3 == 0 ? 0 : 2 + k);
      s.mode = mode;
      int n = 1 + (int)(rng() % 7);
      for (int i = 0; i < n; i++) blob_add(&s, pos(rng), pos(rng) * 0.7, size(rng), size(rng), rad(rng));
      const Colour palette[] = {0xFFE04020, 0xFF2080E0, 0xFF30C060, 0x80FFFFFF};
      for (int i = 0; i < n; i++) blob_set_colour(&s, i, palette[(i + k) % 4]);
      for (bool per_box : {false, true}) {
        Scene tiled(96, 64, 0xFF101010), every(96, 64, 0xFF101010);
        canvas_push_clip(&tiled.canvas, 3.5, 2, 90.25, 61.5);
        canvas_push_clip(&every.canvas, 3.5, 2, 90.25, 61.5);
        blob_render(&tiled.dc, &s, 0xC0A0B0C0, true, per_box);
        u64 solid = s.tiles_solid, skipped = s.tiles_skipped, evaluations = s.evaluations;
        blob_render(&every.dc, &s, 0xC0A0B0C0, false, per_box);
        EXPECT_LT(evaluations, s.evaluations) << cases;
        EXPECT_EQ(tiled.px, every.px) << "mode " << mode << " scene " << k << " per box " << per_box;
        if (k == 1 && !per_box) {
          EXPECT_GT(solid + skipped, 0u);
        }
        canvas_pop_clip(&tiled.canvas);
        canvas_pop_clip(&every.canvas);
        cases++;
      }
    }
  }
}
