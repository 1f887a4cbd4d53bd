// The frosted backdrop: presets, hashes (their values from an independent
// script), glass layers, caching, canvas edges and the clip, the levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "lib/qex/gfx/frost.h"
#include "lib/qex/gfx/theme_record.h"
#include "tests/qex/gfx/gfx_test_util.h"

namespace {

struct Slot {
  FrostState s;
  Slot() { frost_state_init(&s); }
  ~Slot() {
    FrostBuf* bufs[] = {&s.mask, &s.overlay, &s.offsets, &s.spans, &s.result, &s.small,
                        &s.fine, &s.temp, &s.column_sums, &s.row, &s.columns};
    for (FrostBuf* b : bufs) frost_buf_free(b);
  }
};

// A canvas whose colour changes across it, opaque.
void paint_backdrop(Scene& sc) {
  for (u64 y = 0; y < sc.h; y++)
    for (u64 x = 0; x < sc.w; x++) {
      u32 r = (u32)(x * 255 / (sc.w - 1)), g = (u32)((x / 8 + y / 8) % 2 ? 200 : 40), b = (u32)(y * 255 / (sc.h - 1));
      sc.px[y * sc.w + x] = r | g << 8 | b << 16 | 0xFF000000u;
    }
}

FrostParams plain_params(i64 level, i64 blur) {
  FrostParams p;
  frost_params_default(&p);
  p.style = 0;
  p.strength = 1;
  p.level = level;
  p.blur_radius = blur;
  return p;
}

}  // namespace

// ---------------------------------------------------------------- parameters

TEST(FrostParams, Presets) {
  struct Case {
    u64 style, strength;
    bool dark;
    i64 level, blur, tint_r, tint_g, tint_b, tint_a, saturation, grain, band, refraction, highlight, rim, sheen, step;
  };
  const Case cases[] = {
      {1, 1, false, 3, 4, 255, 255, 255, 80, 230, 5, 0, 0, 0, 0, 0, 4},
      {1, 2, true, 3, 8, 14, 18, 26, 137, 171, 5, 0, 0, 0, 0, 0, 4},
      {1, 9, false, 3, 8, 255, 255, 255, 125, 190, 5, 0, 0, 0, 0, 0, 4},
      {0, 1, true, 1, 3, 14, 18, 26, 108, 252, 7, 0, 0, 24, 0, 0, 1},
      {0, 2, false, 2, 3, 255, 255, 255, 102, 320, 8, 0, 0, 56, 0, 0, 1},
      {7, 1, false, 1, 3, 255, 255, 255, 34, 300, 5, 8, 4, 150, 70, 22, 1},
      {7, 2, true, 2, 3, 14, 18, 26, 78, 310, 6, 14, 10, 114, 54, 20, 1},
      {2, 0, true, 0, 1, 255, 255, 255, 0, 256, 0, 0, 0, 0, 0, 0, 1},  // strength 0 keeps the defaults
  };
  for (const Case& k : cases) {
    FrostParams p;
    frost_params_preset(&p, k.style, k.strength, k.dark);
    SCOPED_TRACE(testing::Message() << "style " << k.style << " strength " << k.strength << " dark " << k.dark);
    EXPECT_EQ(p.style, k.style);
    EXPECT_EQ(p.strength, k.strength);
    EXPECT_EQ(p.dark, k.dark ? 1 : 0);
    const i64 got[] = {p.level, p.blur_radius, p.tint_r, p.tint_g, p.tint_b, p.tint_a, p.saturation, p.grain,
                       p.refraction_band, p.refraction_strength, p.highlight, p.rim, p.sheen, p.hash_step};
    const i64 want[] = {k.level, k.blur, k.tint_r, k.tint_g, k.tint_b, k.tint_a, k.saturation, k.grain,
                        k.band, k.refraction, k.highlight, k.rim, k.sheen, k.step};
    for (int i = 0; i < 14; i++) EXPECT_EQ(got[i], want[i]) << "field " << i;
    EXPECT_EQ(p.gaussian, 0);
  }
}

TEST(FrostParams, HashAgreesWithTheScript) {
  FrostParams p;
  frost_params_default(&p);
  EXPECT_EQ(frost_params_hash(&p), 0x5d0d646e6c91c1bdull);
  frost_params_preset(&p, 0, 1, false);
  EXPECT_EQ(frost_params_hash(&p), 0x4696309bfa149334ull);
  p.hash_step = 9;  // takes no part
  EXPECT_EQ(frost_params_hash(&p), 0x4696309bfa149334ull);
  p.gaussian = 1;
  EXPECT_EQ(frost_params_hash(&p), 0x05c7d809f0f6340dull);
  FrostParams dark;
  frost_params_preset(&dark, 0, 1, true);
  EXPECT_NE(frost_params_hash(&dark), 0x4696309bfa149334ull);
}

TEST(FrostHash, ContentAndGrainAgreeWithTheScript) {
  const i64 W = 13, H = 5;
  std::vector<u32> px((u64)(W * H));
  for (i64 y = 0; y < H; y++)
    for (i64 x = 0; x < W; x++) px[(u64)(y * W + x)] = (u32)((u64)x * 2654435761u + (u64)y * 40503u);
  EXPECT_EQ(frost_content_hash(px.data(), W, 0, 0, 13, 5, 1), 0xa1865a1269d863daull);  // words, pairs, one left
  EXPECT_EQ(frost_content_hash(px.data(), W, 2, 1, 13, 4, 1), 0x259056905c8e39deull);
  EXPECT_EQ(frost_content_hash(px.data(), W, 1, 0, 12, 5, 3), 0xb681094ae91c7619ull);  // every third pixel and row
  const u64 grain[][3] = {{0, 0, 0}, {1, 0, 678}, {0, 1, 880}, {123, 456, 938}, {999, 3, 676}};
  for (const auto& g : grain) EXPECT_EQ(frost_grain_hash(g[0], g[1]), g[2]);
}

// ---------------------------------------------------------------- glass layers

TEST(FrostGlass, MaskSpansAndRadius) {
  Slot a, b;
  FrostParams p = plain_params(1, 2);
  ASSERT_TRUE(frost_build_glass(&a.s, 40, 20, 6, &p, 1));
  const u8* m = a.s.mask.data;
  const u32* spans = (const u32*)a.s.spans.data;
  EXPECT_EQ(m[10 * 40 + 20], 255);   // inside
  EXPECT_EQ(m[0], 0);                // the corner's outside
  EXPECT_EQ(m[10 * 40 + 0], 255);    // left edge, straight part: the pixel lies inside
  EXPECT_GT(m[1 * 40 + 2], 0);       // on the arc: partly
  EXPECT_LT(m[1 * 40 + 2], 255);
  // Straight rows run the whole width; rows through the corners are shorter.
  EXPECT_EQ(spans[2 * 10], 0u);
  EXPECT_EQ(spans[2 * 10 + 1], 40u);
  EXPECT_GT(spans[2 * 0], 0u);
  EXPECT_LT(spans[2 * 0 + 1], 40u);
  // A radius beyond half the smaller side is built with that half.
  ASSERT_TRUE(frost_build_glass(&a.s, 40, 20, 50, &p, 1));
  ASSERT_TRUE(frost_build_glass(&b.s, 40, 20, 10, &p, 1));
  EXPECT_TRUE(std::equal(a.s.mask.data, a.s.mask.data + 800, b.s.mask.data));
  EXPECT_EQ(a.s.glass_radius, 50);
}

TEST(FrostGlass, OverlayIsTheTintWithGrainAndLight) {
  Slot a;
  FrostParams p;
  frost_params_preset(&p, 1, 1, false);  // tint alpha 80, grain 5, no light
  ASSERT_TRUE(frost_build_glass(&a.s, 30, 30, 4, &p, 2));
  const u32* ov = (const u32*)a.s.overlay.data;
  for (u64 i = 0; i < 900; i++) {
    i64 alpha = ov[i] >> 24;
    ASSERT_GE(alpha, 80);
    for (int c = 0; c < 3; c++) {
      i64 v = (ov[i] >> (8 * c)) & 0xFF;
      ASSERT_LE(v, alpha);
      ASSERT_LE(std::abs(v - 80), 5) << i;  // 255 * 80 / 255 plus grain -5..5
    }
  }
  // Refraction: the other style's band bends the edge, the middle is left.
  frost_params_preset(&p, 7, 2, false);
  ASSERT_TRUE(frost_build_glass(&a.s, 60, 40, 12, &p, 3));
  const u32* off = (const u32*)a.s.offsets.data;
  EXPECT_EQ(off[20 * 60 + 30], 0u);
  u32 left = off[20 * 60 + 1];
  ASSERT_NE(left, 0u);
  EXPECT_LT((i64)(left & 0xFFFF) - 0x8000, 0);  // pulled outward, to the left
  EXPECT_EQ((i64)(left >> 16) - 0x8000, 0);
}

// ---------------------------------------------------------------- one box

TEST(FrostRect, NothingToDoLeavesEverything) {
  Scene sc(40, 30, 0xFF336699);
  Slot a;
  FrostParams p = plain_params(1, 2);
  std::vector<u32> before = sc.px;
  FrostParams off = p;
  off.strength = 0;
  EXPECT_TRUE(frost_rect(&a.s, &sc.canvas, &sc.canvas, 5, 5, 20, 10, 4, &off, 0));
  EXPECT_TRUE(frost_rect(&a.s, &sc.canvas, &sc.canvas, 5, 5, 0, 10, 4, &p, 0));
  EXPECT_TRUE(frost_rect(&a.s, &sc.canvas, &sc.canvas, 5, 5, 20, 0, 4, &p, 0));
  EXPECT_EQ(sc.px, before);
  EXPECT_EQ(a.s.glass_valid, 0);
  EXPECT_EQ(a.s.mask.data, nullptr);
  // A GPU canvas, and parameters beyond the lanes, fail drawing nothing.
  canvas_set_gpu(&sc.canvas, (GpuContext*)&sc);
  EXPECT_FALSE(frost_rect(&a.s, &sc.canvas, &sc.canvas, 5, 5, 20, 10, 4, &p, 0));
  canvas_set_gpu(&sc.canvas, nullptr);
  FrostParams deep = plain_params(5, 2);
  EXPECT_FALSE(frost_rect(&a.s, &sc.canvas, &sc.canvas, 5, 5, 20, 10, 4, &deep, 0));
  EXPECT_EQ(sc.px, before);
}

TEST(FrostRect, UniformBackdropIsTheOverlayOverTheSaturatedColour) {
  Scene sc(64, 48, 0xFF2080C0);
  Slot a;
  FrostParams p;
  frost_params_preset(&p, 0, 2, false);
  ASSERT_TRUE(frost_rect(&a.s, &sc.canvas, &sc.canvas, 10, 8, 40, 30, 6, &p, 0));
  u32 sat = 0xFF2080C0;
  frost_saturate(&sat, 1, p.saturation);
  const u32* ov = (const u32*)a.s.overlay.data;
  const u8* mask = a.s.mask.data;
  for (u64 y = 0; y < 30; y++)
    for (u64 x = 0; x < 40; x++) {
      u64 i = y * 40 + x;
      u64 h = frost_overlay(swar_unpack(sat), ov[i]);
      if (mask[i] < 255) h = swar_scale(h, mask[i]);
      u32 r = swar_pack(h), ra = r >> 24;
      u32 want = ra == 255 ? r : ra == 0 ? 0xFF2080C0 : swar_pack(h + swar_scale(swar_unpack(0xFF2080C0), 255 - ra));
      ASSERT_EQ(sc.at(10 + x, 8 + y), want) << x << "," << y;
    }
  EXPECT_EQ(sc.at(9, 20), 0xFF2080C0u);  // outside the box: untouched
  EXPECT_EQ(sc.at(50, 20), 0xFF2080C0u);
}

TEST(FrostRect, LinearRampSurvivesTheBlur) {
  // Box blurs, block means and bilinear upscaling keep a linear ramp linear:
  // without tint, grain, light or saturation the interior shows the ramp.
  Scene sc(160, 60);
  for (u64 y = 0; y < sc.h; y++)
    for (u64 x = 0; x < sc.w; x++) sc.px[y * sc.w + x] = (u32)(x + 40) | 0x80u << 8 | 0x40u << 16 | 0xFF000000u;
  std::vector<u32> ramp = sc.px;
  Slot a;
  for (i64 level : {0, 1, 2}) {
    sc.px = ramp;
    FrostParams p = plain_params(level, 3);
    ASSERT_TRUE(frost_rect(&a.s, &sc.canvas, &sc.canvas, 40, 10, 80, 40, 4, &p, 2));
    for (u64 y = 14; y < 46; y++)
      for (u64 x = 46; x < 114; x++) ASSERT_NEAR((double)(sc.at(x, y) & 0xFF), (double)x + 40, 1.0) << level << " " << x;
  }
}

TEST(FrostRect, ReusesWhileTheBackdropHashesTheSame) {
  Scene sc(120, 90);
  paint_backdrop(sc);
  std::vector<u32> backdrop = sc.px;
  Slot a;
  FrostParams p;
  frost_params_preset(&p, 0, 1, false);
  ASSERT_TRUE(frost_rect(&a.s, &sc.canvas, &sc.canvas, 30, 20, 50, 40, 8, &p, 0));
  std::vector<u32> first = sc.px;
  EXPECT_NE(first, backdrop);
  EXPECT_EQ(a.s.recomputations, 1u);
  // The frame is painted again: same backdrop, same box.
  sc.px = backdrop;
  ASSERT_TRUE(frost_rect(&a.s, &sc.canvas, &sc.canvas, 30, 20, 50, 40, 8, &p, 0));
  EXPECT_EQ(a.s.recomputations, 1u);
  EXPECT_EQ(a.s.reuses, 1u);
  EXPECT_EQ(sc.px, first);
  // A changed backdrop is hashed differently and computed again.
  backdrop[50 * sc.w + 40] ^= 0x00FFFFFF;
  sc.px = backdrop;
  ASSERT_TRUE(frost_rect(&a.s, &sc.canvas, &sc.canvas, 30, 20, 50, 40, 8, &p, 0));
  EXPECT_EQ(a.s.recomputations, 2u);
  // Mode 1 reuses on the key alone; any other mode always computes.
  sc.px[50 * sc.w + 41] ^= 0x00FFFFFF;
  ASSERT_TRUE(frost_rect(&a.s, &sc.canvas, &sc.canvas, 30, 20, 50, 40, 8, &p, 1));
  EXPECT_EQ(a.s.recomputations, 2u);
  EXPECT_EQ(a.s.reuses, 2u);
  ASSERT_TRUE(frost_rect(&a.s, &sc.canvas, &sc.canvas, 30, 20, 50, 40, 8, &p, 2));
  EXPECT_EQ(a.s.recomputations, 3u);
  // Another parameter set rebuilds the glass and computes.
  FrostParams dark;
  frost_params_preset(&dark, 0, 1, true);
  ASSERT_TRUE(frost_rect(&a.s, &sc.canvas, &sc.canvas, 30, 20, 50, 40, 8, &dark, 1));
  EXPECT_EQ(a.s.recomputations, 4u);
}

TEST(FrostRect, CrossingTheCanvasEdgeChangesTheKey) {
  Scene sc(100, 80, 0xFF808080);  // uniform: every region hashes alike
  Slot a;
  FrostParams p;
  frost_params_preset(&p, 0, 1, false);
  ASSERT_TRUE(frost_rect(&a.s, &sc.canvas, &sc.canvas, 40, 30, 20, 20, 4, &p, 0));
  sc.px.assign(sc.px.size(), 0xFF808080);
  ASSERT_TRUE(frost_rect(&a.s, &sc.canvas, &sc.canvas, 41, 30, 20, 20, 4, &p, 0));
  EXPECT_EQ(a.s.recomputations, 1u);  // moved inside: same key, same hash
  sc.px.assign(sc.px.size(), 0xFF808080);
  ASSERT_TRUE(frost_rect(&a.s, &sc.canvas, &sc.canvas, 3, 30, 20, 20, 4, &p, 0));
  EXPECT_EQ(a.s.recomputations, 2u);  // its region now crosses the left edge
  EXPECT_EQ(a.s.src_x0, 0);
}

TEST(FrostRect, EdgesAndClip) {
  // A box partly off the canvas draws only on it.
  Scene sc(80, 60);
  paint_backdrop(sc);
  Slot a;
  FrostParams p;
  frost_params_preset(&p, 7, 2, false);  // refraction, fine image
  ASSERT_TRUE(frost_rect(&a.s, &sc.canvas, &sc.canvas, -20, 40, 60, 40, 10, &p, 0));
  EXPECT_NE(sc.at(10, 55), 0u);
  // The clip rectangle keeps its outside, and a fractional edge its partial pixel.
  Scene clipped(80, 60);
  paint_backdrop(clipped);
  std::vector<u32> before = clipped.px;
  canvas_push_clip(&clipped.canvas, 20.5, 15, 50, 40.5);
  ASSERT_TRUE(frost_rect(&a.s, &clipped.canvas, &clipped.canvas, 10, 10, 60, 40, 8, &p, 2));
  canvas_pop_clip(&clipped.canvas);
  u64 changed = 0;
  for (u64 y = 0; y < 60; y++)
    for (u64 x = 0; x < 80; x++) {
      bool inside = x >= 21 && x < 50 && y >= 15 && y < 40;
      if (!inside) {
        ASSERT_EQ(clipped.at(x, y), before[y * 80 + x]) << x << "," << y;
      }
      changed += clipped.at(x, y) != before[y * 80 + x];
    }
  EXPECT_GT(changed, 29u * 25u / 2);
}

// ---------------------------------------------------------------- slots and levels

TEST(FrostDraw, LevelsSlotsAndTheDarkFlag) {
  UiTheme theme;
  uitheme_init(&theme, 0);
  const i64 metric[] = {0, 1, 2, 3, -1};
  const u64 level[] = {0, 1, 2, 2, 2};
  for (int i = 0; i < 5; i++) {
    uitheme_metrics(&theme)[UI_FROST_LEVEL] = metric[i];
    EXPECT_EQ(frost_level_of(&theme), level[i]) << metric[i];
  }
  EXPECT_EQ(frost_level_of(nullptr), 0u);

  Scene sc(64, 48);
  paint_backdrop(sc);
  std::vector<u32> before = sc.px;
  uitheme_metrics(&theme)[UI_FROST_LEVEL] = 0;
  EXPECT_FALSE(frost_draw_on(&theme, &sc.dc, 4, 0, 8, 8, 40, 30, 6));
  EXPECT_EQ(sc.px, before);
  uitheme_metrics(&theme)[UI_FROST_LEVEL] = 1;
  EXPECT_FALSE(frost_draw_on(&theme, &sc.dc, 5, 0, 8, 8, 40, 30, 6));
  EXPECT_EQ(frost_state(5), nullptr);
  EXPECT_TRUE(frost_draw_on(&theme, &sc.dc, 4, 0, 8.9, 8.2, 40.7, 30.5, 6));
  EXPECT_NE(sc.px, before);
  FrostState* s = frost_state(4);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->glass_w, 40);  // geometry truncated
  EXPECT_EQ(s->glass_h, 30);
  // Dark themes frost darker.
  std::vector<u32> light = sc.px;
  sc.px = before;
  uitheme_init(&theme, 1);
  uitheme_metrics(&theme)[UI_FROST_LEVEL] = 1;
  EXPECT_TRUE(frost_draw_on(&theme, &sc.dc, 4, 0, 8, 8, 40, 30, 6));
  u32 lp = light[24 * 64 + 28], dp = sc.at(28, 24);
  EXPECT_LT((dp & 0xFF) + (dp >> 8 & 0xFF) + (dp >> 16 & 0xFF), (lp & 0xFF) + (lp >> 8 & 0xFF) + (lp >> 16 & 0xFF));
}
