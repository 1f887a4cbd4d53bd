// The run cache and the glyph mask cache: hits and misses, placement, the
// byte budgets and what happens when they are reached. Both caches are
// program-wide, so every case relies on running in its own process (as CTest
// runs them).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/raster.h"
#include "lib/qex/text/draw/glyph_mask_cache.h"
#include "lib/qex/text/draw/run_cache.h"

namespace {

// A raster with chosen cells written straight into it and declared finished.
struct Cells {
  std::vector<double> buffer;
  Raster r;
  Cells(u64 w, u64 h) : buffer(raster_buffer_size(w, h) / 8) {
    raster_init(&r);
    raster_bind(&r, buffer.data(), buffer.size() * 8);
    raster_begin(&r, w, h, 0, 0);
  }
  // Fills the box [x0, x1) x [y0, y1) with v.
  void fill(u64 x0, u64 y0, u64 x1, u64 y1, double v) {
    for (u64 y = y0; y < y1; y++)
      for (u64 x = x0; x < x1; x++) raster_row(&r, y)[x] = v;
    raster_touch_rect(&r, x0, y0, x1, y1);
  }
};

RunCacheKey key_with(double fraction_x) {
  RunCacheKey k;
  run_cache_key_init(&k, 1);
  k.words[1] = 0x1234;  // a font
  u64 bits;
  memcpy(&bits, &fraction_x, 8);
  k.words[6] = bits;
  return k;
}

const u8* text(const char* s) { return (const u8*)s; }

struct Surface {
  Canvas c;
  Surface() {
    canvas_init(&c);
    canvas_create(&c, 64, 64);
  }
  ~Surface() { canvas_free(&c); }
  u32 blue(u64 x, u64 y) const { return canvas_pixels(&c)[(y * 64 + x) * 4 + 2]; }
  u64 painted() const {
    u64 n = 0;
    for (u64 i = 0; i < 64 * 64; i++) n += canvas_pixels(&c)[i * 4 + 3] != 0;
    return n;
  }
};

constexpr Colour BLUE = 0xFF0000FF;

// ---------------------------------------------------------------- runs

TEST(RunCache, HitsMissesAndSubPixelKeys) {
  Cells run(16, 8);
  run.fill(2, 1, 6, 4, 1);
  RunCacheKey quarter = key_with(0.25), half = key_with(0.5);
  EXPECT_EQ(run_cache_find(&quarter, text("Hi"), 2), nullptr);
  run_cache_insert(&quarter, text("Hi"), 2, &run.r, 12, 24, 10, 20);
  run_cache_insert(&half, text("Hi"), 2, &run.r, 12, 24, 10, 20);
  EXPECT_EQ(run_cache_get()->count, 2u);
  RunCacheEntry* a = run_cache_find(&quarter, text("Hi"), 2);
  RunCacheEntry* b = run_cache_find(&half, text("Hi"), 2);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(run_cache_find(&quarter, text("Ho"), 2), nullptr);
  EXPECT_EQ(run_cache_find(&quarter, text("Hi!"), 3), nullptr);
  EXPECT_EQ(run_cache_find(&quarter, text("H"), 1), nullptr);
  // Block size: header, the text padded to 8, then the coverage doubles.
  EXPECT_EQ(a->size, 144u + 8 + 4 * 3 * 8);
  EXPECT_EQ(run_cache_get()->used, 2 * a->size);
  EXPECT_EQ(memcmp(run_cache_entry_text(a), "Hi", 2), 0);
  EXPECT_EQ(a->width, 4u);
  EXPECT_EQ(a->height, 3u);
}

TEST(RunCache, DrawnWhereThePenIs) {
  // Cells (2..5, 1..3) of a raster whose cell (0, 0) lies at canvas (10, 20);
  // the run was drawn with the pen at (12, 24).
  Cells run(16, 8);
  run.fill(2, 1, 6, 4, 1);
  RunCacheKey k = key_with(0);
  run_cache_insert(&k, text("x"), 1, &run.r, 12, 24, 10.7, 20.2);  // origins are truncated
  RunCacheEntry* e = run_cache_find(&k, text("x"), 1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->x_offset, 0);
  EXPECT_EQ(e->y_offset, -3);
  Surface s;
  EXPECT_TRUE(run_cache_draw(&s.c, e, 12, 24, BLUE));
  EXPECT_EQ(s.painted(), 12u);
  EXPECT_EQ(s.blue(12, 21), 255u);
  EXPECT_EQ(s.blue(15, 23), 255u);
  EXPECT_EQ(s.blue(16, 23), 0u);
  // The same entry at another integer pen position lands shifted.
  EXPECT_TRUE(run_cache_draw(&s.c, e, 40, 50, BLUE));
  EXPECT_EQ(s.painted(), 24u);
  EXPECT_EQ(s.blue(40, 47), 255u);
  EXPECT_EQ(s.blue(43, 49), 255u);
}

TEST(RunCache, NotDrawnLeftOfOrAboveTheCanvas) {
  Cells run(16, 8);
  run.fill(2, 1, 6, 4, 1);
  RunCacheKey k = key_with(0);
  run_cache_insert(&k, text("x"), 1, &run.r, 12, 24, 10, 20);
  RunCacheEntry* e = run_cache_find(&k, text("x"), 1);
  Surface s;
  EXPECT_FALSE(run_cache_draw(&s.c, e, 5, 2, BLUE));   // top row at y -1
  EXPECT_FALSE(run_cache_draw(&s.c, e, -1, 9, BLUE));  // left column at x -1
  EXPECT_EQ(s.painted(), 0u);
  EXPECT_TRUE(run_cache_draw(&s.c, e, 0, 3, BLUE));
  EXPECT_EQ(s.painted(), 12u);
  // Wholly outside the clip: true, nothing drawn.
  canvas_push_clip(&s.c, 32, 32, 64, 64);
  EXPECT_TRUE(run_cache_draw(&s.c, e, 10, 10, BLUE));
  EXPECT_EQ(s.painted(), 12u);
}

TEST(RunCache, EmptyRunIsCachedWithoutRows) {
  Cells empty(16, 8);
  RunCacheKey k = key_with(0);
  run_cache_insert(&k, text(" "), 1, &empty.r, 0, 0, 0, 0);
  RunCacheEntry* e = run_cache_find(&k, text(" "), 1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->width, 0u);
  EXPECT_EQ(e->height, 0u);
  EXPECT_EQ(e->size, 152u);
  Surface s;
  EXPECT_TRUE(run_cache_draw(&s.c, e, 3, 3, BLUE));
}

TEST(RunCache, RunsAboveAnEighthOfTheBudgetAreNotCached) {
  // 144 + 8 * 393198 is exactly 3 MiB; 8 bytes more is too many.
  const u64 w = (RUN_CACHE_ENTRY_MAX - 144) / 8;
  Cells big(w + 1, 1);
  RunCacheKey fits = key_with(0), over = key_with(1);
  big.fill(0, 0, w, 1, 0.5);
  run_cache_insert(&fits, text(""), 0, &big.r, 0, 0, 0, 0);
  big.fill(0, 0, w + 1, 1, 0.5);
  run_cache_insert(&over, text(""), 0, &big.r, 0, 0, 0, 0);
  RunCacheEntry* e = run_cache_find(&fits, text(""), 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->size, RUN_CACHE_ENTRY_MAX);
  EXPECT_EQ(run_cache_find(&over, text(""), 0), nullptr);
}

TEST(RunCache, EvictionTakesTheOldestQuarterUntilTheNewRunFits) {
  // Runs of exactly 1 MiB each (text of 8 bytes): 24 fill the budget. Their
  // texts differ, so they spread over the buckets.
  const u64 w = ((1u << 20) - 144 - 8) / 8;
  Cells run(w, 1);
  run.fill(0, 0, w, 1, 1);
  RunCacheKey k = key_with(0);
  char texts[25][9];
  for (int i = 0; i < 25; i++) snprintf(texts[i], sizeof texts[i], "run %04d", i);
  for (int i = 0; i < 24; i++) run_cache_insert(&k, text(texts[i]), 8, &run.r, 0, 0, 0, 0);
  RunCache* c = run_cache_get();
  EXPECT_EQ(c->count, 24u);
  EXPECT_EQ(c->used, RUN_CACHE_BUDGET);
  // Stamps 2..25; runs 0..5 are found again and take stamps 26..31, so the
  // oldest quarter of the range is now runs 6..11 (stamps 8..13).
  for (int i = 0; i < 6; i++) ASSERT_NE(run_cache_find(&k, text(texts[i]), 8), nullptr);
  EXPECT_EQ(c->counter, 31u);
  run_cache_insert(&k, text(texts[24]), 8, &run.r, 0, 0, 0, 0);
  EXPECT_EQ(c->count, 24u);  // one removed: enough room for the new run
  EXPECT_EQ(c->used, RUN_CACHE_BUDGET);
  std::vector<int> gone;
  for (int i = 0; i < 25; i++) {
    // Look at the buckets directly, so stamps stay as they are.
    u64 h = run_cache_hash(&k, text(texts[i]), 8);
    bool present = false;
    for (RunCacheEntry* e = c->buckets[h & (RUN_CACHE_BUCKETS - 1)]; e; e = e->next) present |= e->hash == h;
    if (!present) gone.push_back(i);
  }
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_GE(gone[0], 6);
  EXPECT_LE(gone[0], 11);
}

// --------------------------------------------------------------- masks

TEST(GlyphMaskCache, StoredAsBytesAndFoundByItsFiveWords) {
  EXPECT_EQ(glyph_mask_cache_find(1, 2, 3, 4, 5), nullptr);  // no table yet
  Cells g(8, 4);
  g.fill(1, 1, 5, 2, 0.5);
  raster_row(&g.r, 1)[2] = 1;
  raster_row(&g.r, 1)[3] = 0.001;
  raster_row(&g.r, 1)[4] = 0.002;
  GlyphMaskEntry* e = glyph_mask_cache_insert(1, 2, 3, 4, 5, &g.r, 10, 20, 12, 24);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(glyph_mask_cache_find(1, 2, 3, 4, 5), e);
  EXPECT_EQ(glyph_mask_cache_find(1, 2, 3, 4, 6), nullptr);
  EXPECT_EQ(glyph_mask_cache_find(0, 2, 3, 4, 5), nullptr);
  EXPECT_EQ(e->width, 4u);
  EXPECT_EQ(e->height, 1u);
  EXPECT_EQ(e->x_offset, 10 + 1 - 12);
  EXPECT_EQ(e->y_offset, 20 + 1 - 24);
  EXPECT_EQ(e->size, 96u + 4);
  EXPECT_EQ(glyph_mask_cache_used(), 100u);
  const u8* b = glyph_mask_entry_bytes(e);
  EXPECT_EQ(b[0], 128);  // 0.5 * 255 + 0.5
  EXPECT_EQ(b[1], 255);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[3], 1);
}

TEST(GlyphMaskCache, DrawnShiftedCutAndUnited) {
  Cells g(8, 8);
  g.fill(0, 0, 3, 2, 0.5);
  // Stored with the pen at (12, 24) over a raster whose origin was (10, 20):
  // offsets (-2, -4) from the pen.
  GlyphMaskEntry* e = glyph_mask_cache_insert(7, 0, 0, 0, 0, &g.r, 10, 20, 12, 24);
  ASSERT_NE(e, nullptr);
  Cells target(16, 16);
  // Pen (7, 9) over a target whose origin is (0, 1): top-left at (5, 4).
  glyph_mask_cache_draw(e, &target.r, 0, 1, 7, 9);
  const double m = 128 / 255.0;
  EXPECT_EQ(raster_coverage(&target.r, 5, 4), m);
  EXPECT_EQ(raster_coverage(&target.r, 7, 5), m);
  EXPECT_EQ(raster_coverage(&target.r, 8, 5), 0);
  EXPECT_EQ(raster_coverage(&target.r, 5, 6), 0);
  EXPECT_EQ(raster_left(&target.r), 5u);
  EXPECT_EQ(raster_top(&target.r), 4u);
  EXPECT_EQ(raster_right(&target.r), 8u);
  EXPECT_EQ(raster_bottom(&target.r), 6u);
  // One column further right the masks overlap in two columns: a + b - ab.
  glyph_mask_cache_draw(e, &target.r, 0, 1, 8, 9);
  EXPECT_EQ(raster_coverage(&target.r, 5, 4), m);
  EXPECT_DOUBLE_EQ(raster_coverage(&target.r, 6, 4), m + m - m * m);
  EXPECT_DOUBLE_EQ(raster_coverage(&target.r, 7, 5), m + m - m * m);
  EXPECT_EQ(raster_coverage(&target.r, 8, 5), m);
  EXPECT_EQ(raster_right(&target.r), 9u);
  // Placed across the corner of the target, only the part inside lands.
  Cells corner(16, 16);
  glyph_mask_cache_draw(e, &corner.r, 0, 0, 16, 11);  // top-left at (14, 7)
  glyph_mask_cache_draw(e, &corner.r, 0, 0, 1, 3);    // top-left at (-1, -1)
  EXPECT_EQ(raster_coverage(&corner.r, 14, 7), m);
  EXPECT_EQ(raster_coverage(&corner.r, 15, 8), m);
  EXPECT_EQ(raster_coverage(&corner.r, 0, 0), m);
  EXPECT_EQ(raster_coverage(&corner.r, 1, 0), m);
  EXPECT_EQ(raster_coverage(&corner.r, 2, 0), 0);
  EXPECT_EQ(raster_coverage(&corner.r, 0, 1), 0);
}

TEST(GlyphMaskCache, FullBudgetEmptiesTheWholeCache) {
  // Masks of 1 MiB each: four fill the 4 MiB budget exactly.
  const u64 w = (1u << 20) - 96;
  Cells big(w, 1);
  big.fill(0, 0, w, 1, 1);
  for (u64 i = 0; i < 4; i++) ASSERT_NE(glyph_mask_cache_insert(i, 0, 0, 0, 0, &big.r, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(glyph_mask_cache_used(), GLYPH_MASK_BUDGET);
  for (u64 i = 0; i < 4; i++) EXPECT_NE(glyph_mask_cache_find(i, 0, 0, 0, 0), nullptr);
  Cells small(4, 4);
  small.fill(0, 0, 1, 1, 1);
  GlyphMaskEntry* e = glyph_mask_cache_insert(9, 0, 0, 0, 0, &small.r, 0, 0, 0, 0);
  ASSERT_NE(e, nullptr);
  for (u64 i = 0; i < 4; i++) EXPECT_EQ(glyph_mask_cache_find(i, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(glyph_mask_cache_find(9, 0, 0, 0, 0), e);
  EXPECT_EQ(glyph_mask_cache_used(), 97u);
  glyph_mask_cache_flush();
  EXPECT_EQ(glyph_mask_cache_used(), 0u);
  EXPECT_EQ(glyph_mask_cache_find(9, 0, 0, 0, 0), nullptr);
  // The table stays: inserting works again.
  EXPECT_NE(glyph_mask_cache_insert(9, 0, 0, 0, 0, &small.r, 0, 0, 0, 0), nullptr);
}

// Small masks share blocks, large ones stand alone: each keeps its own bytes
// while many more are stored after it, until the cache is emptied.
TEST(GlyphMaskCache, ManyMasksKeepTheirBytes) {
  std::vector<std::vector<u8>> kept;
  std::vector<GlyphMaskEntry*> entries;
  for (u64 i = 0; i < 900; i++) {
    u64 w = i % 97 == 0 ? 160 : 3 + i % 13, h = i % 97 == 0 ? 120 : 2 + i % 11;  // some over 16 KiB
    Cells g(w, h);
    g.fill(0, 0, w, h, (double)(1 + i % 250) / 255);
    g.fill(i % w, i % h, i % w + 1, i % h + 1, 1);
    GlyphMaskEntry* e = glyph_mask_cache_insert(i, 1, 2, 3, 4, &g.r, 0, 0, 0, 0);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->width * e->height, w * h);
    const u8* b = glyph_mask_entry_bytes(e);
    kept.emplace_back(b, b + w * h);
    entries.push_back(e);
  }
  for (u64 i = 0; i < entries.size(); i++) {
    ASSERT_EQ(glyph_mask_cache_find(i, 1, 2, 3, 4), entries[i]) << i;
    const u8* b = glyph_mask_entry_bytes(entries[i]);
    EXPECT_EQ(std::vector<u8>(b, b + kept[i].size()), kept[i]) << i;
  }
  glyph_mask_cache_flush();
  EXPECT_EQ(glyph_mask_cache_used(), 0u);
  EXPECT_EQ(glyph_mask_cache_find(0, 1, 2, 3, 4), nullptr);
  Cells g(5, 5);
  g.fill(0, 0, 5, 5, 1);
  EXPECT_NE(glyph_mask_cache_insert(0, 1, 2, 3, 4, &g.r, 0, 0, 0, 0), nullptr);
}

TEST(GlyphMaskCache, RefusedRasterTakesNoMask) {
  Cells g(4, 4);
  g.fill(0, 0, 2, 2, 1);
  GlyphMaskEntry* e = glyph_mask_cache_insert(3, 0, 0, 0, 0, &g.r, 0, 0, 0, 0);
  ASSERT_NE(e, nullptr);
  Cells target(4, 4);
  ASSERT_FALSE(raster_begin(&target.r, 1000, 1000, 0, 0));
  glyph_mask_cache_draw(e, &target.r, 0, 0, 0, 0);
  EXPECT_EQ(raster_coverage(&target.r, 0, 0), 0);
}

TEST(GlyphMaskCache, SubPixelQuantiser) {
  EXPECT_EQ(scaled_round(0.3, 8), 2);
  EXPECT_EQ(scaled_round(0.9375, 8), 8);
  EXPECT_EQ(scaled_round(0.99, 4), 4);
  EXPECT_EQ(scaled_round(0.1, 4), 0);
  EXPECT_EQ(scaled_round(0.125, 4), 1);
}

}  // namespace
