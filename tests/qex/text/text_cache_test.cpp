// The cached paths of plain runs: the run cache keyed by the pen's sub-pixel
// fractions, the glyph masks by phase (eighths across, quarters down), the
// cases where each declines, and the pixels they give against the general
// path. Each test runs in its own process, so the caches start empty.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/qex/text/draw/glyph_mask_cache.h"
#include "lib/qex/text/draw/run_cache.h"
#include "lib/qex/text/draw/text_cache.h"
#include "lib/qex/text/draw/text_draw.h"
#include "lib/qex/text/layout/text_measure.h"
#include "tests/qex/text/text_test_util.h"

namespace {

constexpr Colour BLUE = 0xFF0000FF;

u64 bits_of(double v) {
  u64 b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

struct TextCache : ::testing::Test {
  TestFont blocks{blocks_font_bytes()};
  TextScene scene{120, 60, &blocks.font};
  DrawContext* dc = &scene.dc;
  TextStyle s = style_of(10);
  double run(const std::string& t, double x, double y, const TextStyle* st = nullptr) {
    const TextStyle* use = st ? st : &s;
    double w = text_measure(dc, use, t.data(), t.size());
    return text_draw_run(dc, use, BLUE, t.data(), t.size(), 0, x, y, w);
  }
  u64 entries() {
    RunCache* c = run_cache_get();
    return c ? c->count : 0;
  }
  // The key the run drawer makes for a plain run of this test's style.
  RunCacheKey key_at(double x, double y) {
    RunCacheKey k;
    run_cache_key_init(&k, 1);
    k.words[1] = (u64)(uintptr_t)&blocks.font;
    k.words[2] = bits_of(10);
    k.words[3] = 400 | (u64)1 << 24;  // weight, kerning on; gamma off
    k.words[6] = bits_of(x - draw_floor(x));
    k.words[7] = bits_of(y - draw_floor(y));
    return k;
  }
  u32 glyph(u32 cp) { return font_glyph_index(&blocks.font.face, cp); }
  GlyphMaskEntry* mask(u32 cp, u64 phase) {
    return glyph_mask_cache_find((u64)(uintptr_t)&blocks.font, glyph(cp), bits_of(10), 400, phase);
  }
};

}  // namespace

TEST_F(TextCache, SameLabelTwiceComesFromTheRunCache) {
  EXPECT_EQ(run("abc", 30, 30), 48);
  ASSERT_EQ(entries(), 1u);
  RunCacheKey k = key_at(30, 30);
  RunCacheEntry* e = run_cache_find(&k, (const u8*)"abc", 3);
  ASSERT_NE(e, nullptr);
  std::vector<u32> first = scene.px;
  u64 stamp = e->stamp;
  scene.clear();
  EXPECT_EQ(run("abc", 30, 30), 48);
  EXPECT_EQ(entries(), 1u);
  EXPECT_GT(e->stamp, stamp);  // found again
  EXPECT_EQ(scene.px, first);

  // Another whole-pixel pen is the same entry, drawn shifted.
  scene.clear();
  run("abc", 50, 40);
  EXPECT_EQ(entries(), 1u);
  u64 x0, y0, x1, y1;
  ASSERT_TRUE(scene.ink_box(&x0, &y0, &x1, &y1));
  EXPECT_EQ(x0, 51u);
  EXPECT_EQ(y0, 33u);
}

TEST_F(TextCache, SubPixelFractionsAreOtherEntries) {
  run("abc", 30, 30);
  run("abc", 30.3, 30);
  EXPECT_EQ(entries(), 2u);
  run("abc", 30, 30.25);
  EXPECT_EQ(entries(), 3u);
  RunCacheKey k = key_at(30.3, 30);
  EXPECT_NE(run_cache_find(&k, (const u8*)"abc", 3), nullptr);
  // The plain line rounds its start, so 0.3 further right is the same run.
  text_draw_line(dc, &s, BLUE, "abc", 3, 0, 30.3, 30, 0);
  EXPECT_EQ(entries(), 3u);
}

// Slant, weight, kerning and spacing are key words; runs with effects never
// reach the caches.
TEST_F(TextCache, StyleWordsAndEffects) {
  TextStyle italic, bold, spaced;
  text_style_with_italic(&italic, &s, 256);  // any non-zero flag is one key
  text_style_with_weight(&bold, &s, 65536 + 400);
  text_style_with_letter_spacing(&spaced, &s, 1);
  run("AV", 30, 30);
  run("AV", 30, 30, &italic);
  run("AV", 30, 30, &bold);
  run("AV", 30, 30, &spaced);
  EXPECT_EQ(entries(), 4u);
  text_style_with_italic(&italic, &s, 1);
  run("AV", 30, 30, &italic);
  EXPECT_EQ(entries(), 4u);

  TextStyle outlined, shadowed, gradient;
  text_style_with_outline(&outlined, &s, 0xFFFF0000, 1);
  text_style_with_shadow(&shadowed, &s, 0xFF00FF00, 1, 1);
  text_style_with_gradient(&gradient, &s, 0xFF00FF00);
  u64 used = glyph_mask_cache_used();
  for (const TextStyle* st : {&outlined, &shadowed, &gradient}) run("xyz", 30, 50, st);
  EXPECT_EQ(entries(), 4u);
  EXPECT_EQ(glyph_mask_cache_used(), used);
}

// A run whose box grown by the size leaves the canvas (a label at the
// window's edge) is rendered as the general path renders it, at its exact
// pen position, and kept under a key of its own: drawn again, whole or under
// a clip, it is composited from the run cache, pixel for pixel the general
// path's rendering.
TEST_F(TextCache, AtTheCanvasEdgeRenderedOnceAsTheGeneralPathThenKept) {
  struct Case {
    const char* name;
    double x, y;
  } cases[] = {{"left", 2.3, 20.2}, {"bottom", 30.6, 55.5}, {"top", 40.1, 4.7}, {"right", 100.45, 30}};
  const char* t = "abc";
  double w = text_measure(dc, &s, t, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The general path's steps, on a scene of its own.
    double bx = c.x, by = c.y - TEXT_RUN_TOP * 10, bh = TEXT_RUN_HEIGHT * 10;
    auto general = [&](const double* clip) {
      TextScene g(120, 60, &blocks.font);
      if (clip) canvas_push_clip(&g.canvas, clip[0], clip[1], clip[2], clip[3]);
      i64 ox, oy;
      if (draw_raster_begin_clipped(&g.dc, &ox, &oy, bx, by, w, bh, 10)) {
        text_run_glyphs(&g.dc, &s, t, 3, c.x, c.y, 0, 0);
        raster_finish(&g.dc.raster);
        text_fill_raster(&g.dc, BLUE, (double)ox, (double)oy);
      }
      return g.px;
    };
    u64 before = entries();
    scene.clear();
    run(t, c.x, c.y);
    EXPECT_EQ(entries(), before + 1) << "kept";
    EXPECT_FALSE(scene.blank());
    EXPECT_EQ(scene.px, general(nullptr)) << "rendered as the general path";
    RunCacheKey k = key_at(c.x, c.y);
    k.words[0] = TEXT_RUN_KEY_EDGE;
    RunCacheEntry* e = run_cache_find(&k, (const u8*)t, 3);
    ASSERT_NE(e, nullptr);
    u64 stamp = e->stamp;
    scene.clear();
    run(t, c.x, c.y);
    EXPECT_GT(e->stamp, stamp) << "found again";
    EXPECT_EQ(entries(), before + 1);
    EXPECT_EQ(scene.px, general(nullptr)) << "composited from the cache";
    const double clip[4] = {bx + 3, by + 2, bx + 9, by + 13};
    scene.clear();
    ASSERT_EQ(canvas_push_clip(&scene.canvas, clip[0], clip[1], clip[2], clip[3]), 1u);
    run(t, c.x, c.y);
    canvas_pop_clip(&scene.canvas);
    EXPECT_EQ(scene.px, general(clip)) << "under a clip";
  }
  // An edge run never stands in for the same run composed inside the canvas.
  RunCacheKey inside = key_at(2.3, 20.2);
  EXPECT_EQ(run_cache_find(&inside, (const u8*)t, 3), nullptr);
}

TEST_F(TextCache, WhollyOutsideTheClipCountsAsDrawn) {
  ASSERT_EQ(canvas_push_clip(&scene.canvas, 80, 0, 120, 60), 1u);
  double w = text_measure(dc, &s, "abc", 3);
  EXPECT_EQ(text_draw_cached_run(dc, &s, BLUE, "abc", 3, 30, 30, 30, 16, w, 20), 1u);
  EXPECT_TRUE(scene.blank());
  EXPECT_EQ(entries(), 0u);
}

TEST_F(TextCache, MasksDeclineLargeSizesAndLongTexts) {
  double fy;
  TextStyle big = style_of(97), one = style_of(96);
  EXPECT_EQ(text_glyph_masks(dc, &big, "a", 1, &fy, 10, 100), 0u);
  TextScene large(600, 400, &blocks.font);
  EXPECT_EQ(text_glyph_masks(&large.dc, &big, "a", 1, &fy, 10, 100), 0u);
  EXPECT_EQ(text_glyph_masks(&large.dc, &one, "a", 1, &fy, 10, 100), 1u);
  TextStyle tiny = style_of(0.5);
  EXPECT_EQ(text_glyph_masks(dc, &tiny, "a", 1, &fy, 10, 20), 0u);
  std::string t(256, 'i');
  EXPECT_EQ(text_glyph_masks(dc, &s, t.data(), 256, &fy, 0, 20), 256u);
  t += 'i';
  EXPECT_EQ(text_glyph_masks(dc, &s, t.data(), 257, &fy, 0, 20), 0u);
  // The cell (4s + 6) x (3s + 6) must fit the largest raster (128 x 68 here).
  TextStyle s20 = style_of(20), s21 = style_of(21);
  EXPECT_EQ(text_glyph_masks(dc, &s20, "a", 1, &fy, 10, 40), 1u);
  EXPECT_EQ(text_glyph_masks(dc, &s21, "a", 1, &fy, 10, 40), 0u);
}

TEST_F(TextCache, MaskPhases) {
  double fy;
  ASSERT_EQ(text_glyph_masks(dc, &s, "a", 1, &fy, 10.0, 20), 1u);
  EXPECT_NE(mask('a', 0), nullptr);
  u64 used = glyph_mask_cache_used();
  ASSERT_EQ(text_glyph_masks(dc, &s, "a", 1, &fy, 10.06, 20), 1u);  // 0.48 + 0.5 truncated: phase 0
  EXPECT_EQ(glyph_mask_cache_used(), used);
  ASSERT_EQ(text_glyph_masks(dc, &s, "a", 1, &fy, 10.07, 20), 1u);  // 1.06: phase 1
  EXPECT_NE(mask('a', 1), nullptr);
  EXPECT_GT(glyph_mask_cache_used(), used);
  used = glyph_mask_cache_used();
  ASSERT_EQ(text_glyph_masks(dc, &s, "a", 1, &fy, 10.97, 20), 1u);  // 8.26: the next pixel, phase 0
  EXPECT_EQ(glyph_mask_cache_used(), used);
  // 20.9 is drawn on baseline 21 with phase 0; 20.4 on 20 with phase 2.
  ASSERT_EQ(text_glyph_masks(dc, &s, "b", 1, &fy, 10, 20.9), 1u);
  EXPECT_EQ(fy, 21);
  EXPECT_NE(mask('b', 0), nullptr);
  ASSERT_EQ(text_glyph_masks(dc, &s, "b", 1, &fy, 10, 20.4), 1u);
  EXPECT_EQ(fy, 20);
  EXPECT_NE(mask('b', 2 << 8), nullptr);
  // Weight and slant are part of the mask's key.
  TextStyle bold;
  text_style_with_weight(&bold, &s, 700);
  ASSERT_EQ(text_glyph_masks(dc, &bold, "c", 1, &fy, 10, 20), 1u);
  EXPECT_EQ(mask('c', 0), nullptr);
  EXPECT_NE(glyph_mask_cache_find((u64)(uintptr_t)&blocks.font, glyph('c'), bits_of(10), 700, 0), nullptr);
}

// A run composed from masks matches the outline rasterised directly. On the
// block font every pen lies on the phase grid and no glyphs overlap, so only
// the byte storage of the masks differs.
TEST_F(TextCache, MasksMatchTheGeneralPath) {
  TextStyle bold, italic;
  text_style_with_weight(&bold, &s, 700);
  text_style_with_italic(&italic, &s, 1);
  const char* t = "AVa.m";
  for (const TextStyle* st : {&s, &bold, &italic}) {
    TextScene other(120, 60, &blocks.font);
    scene.clear();
    double w = text_measure(dc, st, t, 5);
    ASSERT_EQ(text_draw_from_masks(dc, st, BLUE, t, 5, true, 20.25, 30.5, 20, 10, w, 20, nullptr), 1u);
    i64 ox, oy;
    ASSERT_TRUE(draw_raster_begin(&other.dc, &ox, &oy, true, 20, 10, w, 20, 10));
    text_run_glyphs(&other.dc, st, t, 5, 20.25, 30.5, 0, 0);
    raster_finish(&other.dc.raster);
    text_fill_raster(&other.dc, BLUE, (double)ox, (double)oy);
    for (u64 y = 0; y < 60; y++)
      for (u64 x = 0; x < 120; x++) ASSERT_NEAR(scene.alpha(x, y), other.alpha(x, y), 1) << x << "," << y;
    EXPECT_GT(scene.ink(), 100u);
  }
}

// DejaVu Sans: pens off the phase grid move by up to 1/16 pixel, and
// overlapping glyphs combine as a union; the ink stays the same within 2%.
TEST(TextCacheDejaVu, MasksCloseToTheGeneralPath) {
  Bytes bytes = dejavu("DejaVuSans.ttf");
  if (bytes.empty()) GTEST_SKIP() << "DejaVu Sans missing";
  TestFont sans(bytes);
  TextScene a(200, 60, &sans.font), b(200, 60, &sans.font);
  TextStyle s = style_of(15);
  const char* t = "Kerning, Wave & fjord";
  u64 n = std::strlen(t);
  double w = text_measure(&a.dc, &s, t, n);
  ASSERT_EQ(text_draw_from_masks(&a.dc, &s, BLUE, t, n, true, 20.3, 30.2, 5, 5, w + 30, 40, nullptr), 1u);
  i64 ox, oy;
  ASSERT_TRUE(draw_raster_begin(&b.dc, &ox, &oy, true, 5, 5, w + 30, 40, 15));
  text_run_glyphs(&b.dc, &s, t, n, 20.3, 30.2, 0, 0);
  raster_finish(&b.dc.raster);
  text_fill_raster(&b.dc, BLUE, (double)ox, (double)oy);
  double ink_a = 0, ink_b = 0;
  for (u64 y = 0; y < 60; y++)
    for (u64 x = 0; x < 200; x++) {
      ink_a += a.alpha(x, y);
      ink_b += b.alpha(x, y);
      EXPECT_NEAR(a.alpha(x, y), b.alpha(x, y), 40) << x << "," << y;
    }
  EXPECT_GT(ink_a, 255.0 * 200);
  EXPECT_NEAR(ink_a / ink_b, 1, 0.02);
}

// A run drawn again over pixels of one word is copied in from the words its
// first composite there gave; every pixel must be the one the composite
// gives. Labels as the pages draw them (plain lines, ellipsized, clipped,
// whole-pixel and fractional pens, a wide character, a right-to-left word),
// in opaque and translucent colours, over two flat backdrops (where the
// copies serve) and a striped one (where they do not), drawn with the
// copies and without.
TEST(TextCacheDejaVu, KeptWordsMatchTheComposite) {
  Bytes bytes = dejavu("DejaVuSans.ttf");
  if (bytes.empty()) GTEST_SKIP() << "DejaVu Sans missing";
  TestFont sans(bytes);
  struct Case {
    const char* name;
    const char* text;
    double x, y;
    double width;    // > 0: ellipsized to this width
    double clip_x1;  // > 0: a clip ending here
  };
  const Case cases[] = {
      {"latin", "bench0 - CPU 6% - net 10/20", 10, 20, 0, 0},
      {"fractional pen", "Installed apps", 10.375, 20.5, 0, 0},
      {"wide", "W\xE6\xBC\xA2\xEF\xBC\xB7 wide", 12, 22, 0, 0},
      {"right to left", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc", 10, 20, 0, 0},
      {"clipped", "Refresh the list of apps", 10, 20, 0, 70.5},
      {"clipped, the label inside", "Refresh", 10, 20, 0, 170},
      {"ellipsized", "What each app uses, and the rights it holds.", 10, 20, 120, 0},
  };
  const Colour colours[] = {0xFF202020, 0x80C02040};
  for (const Case& c : cases) {
    for (Colour colour : colours) {
      u64 kept_before = run_cache_kept_draws();
      std::vector<u32> with, without;
      // A first pass puts the runs in the cache, so that both scenes draw
      // every run from it: with the copies, and with the composite alone.
      for (int pass = 0; pass < 3; pass++) {
        bool kept = pass == 1;
        run_cache_kept_enable(kept);
        TextScene scene(480, 120, &sans.font);
        for (u64 y = 0; y < 120; y++)
          for (u64 x = 0; x < 480; x++)
            scene.px[y * 480 + x] = y < 40 ? 0xFFEEEEEEu : y < 80 ? 0xFF503830u : (x / 3) % 2 ? 0xFF808080u : 0xFF406080u;
        TextStyle s = style_of(13);
        // Over two flat backdrops and the stripes; on the right in a colour one step of blue apart.
        for (double dy : {0.0, 40.0, 80.0}) {
          for (double dx : {0.0, 240.0}) {
            Colour use = dx > 0 ? colour ^ 1 : colour;
            if (c.clip_x1 > 0) canvas_push_clip(&scene.canvas, dx, 0, dx + c.clip_x1, 120);
            if (c.width > 0)
              text_draw_ellipsis(&scene.dc, &s, use, c.text, std::strlen(c.text), TEXT_ALIGN_LEFT, c.x + dx,
                                 c.y + dy, c.width);
            else
              text_draw_line(&scene.dc, &s, use, c.text, std::strlen(c.text), TEXT_ALIGN_LEFT, c.x + dx, c.y + dy, 0);
            if (c.clip_x1 > 0) canvas_pop_clip(&scene.canvas);
          }
        }
        if (pass == 1) with = scene.px;
        if (pass == 2) without = scene.px;
      }
      run_cache_kept_enable(true);
      u64 differing = 0;
      for (u64 i = 0; i < with.size(); i++) differing += with[i] != without[i];
      EXPECT_EQ(differing, 0u) << c.name << " colour " << std::hex << colour;
      // Plain runs inside the clip come from the copies the second time.
      if (std::strcmp(c.name, "latin") == 0 || std::strcmp(c.name, "ellipsized") == 0) {
        EXPECT_GT(run_cache_kept_draws(), kept_before) << c.name;
      }
    }
  }
}
