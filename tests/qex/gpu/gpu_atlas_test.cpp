// The glyph atlas and the coverage stream: keys, packing, eviction, uploads.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/qex/gpu/gpu_fake.h"

namespace {

// A finished w x h block of full coverage at (x, y) in a raster.
void block(TestRaster& tr, u64 rw, u64 rh, double x, double y, double w, double h) {
  raster_begin(&tr.r, rw, rh, 0, 0);
  raster_line(&tr.r, x, y, x + w, y);
  raster_line(&tr.r, x + w, y, x + w, y + h);
  raster_line(&tr.r, x + w, y + h, x, y + h);
  raster_line(&tr.r, x, y + h, x, y);
  raster_finish(&tr.r);
}

GpuGlyphKey key_of(u64 glyph) {
  GpuGlyphKey k;
  gpu_glyph_key_clear(&k);
  k.word[0] = 1;
  k.word[1] = 0x1234;
  k.word[2] = glyph;
  return k;
}

}  // namespace

TEST(GpuAtlas, KeyHashIsFnv1aOverWholeWords) {
  GpuGlyphKey k;
  gpu_glyph_key_clear(&k);
  for (u64 w : k.word) EXPECT_EQ(w, 0u);
  // Values from an independent script.
  EXPECT_EQ(gpu_glyph_key_hash(&k), 0xa8c7f832281a39c5ull);
  for (u64 i = 0; i < 8; i++) k.word[i] = i + 1;
  EXPECT_EQ(gpu_glyph_key_hash(&k), 0x7eb5108b368a78edull);
}

TEST(GpuAtlas, InsertFindDrawAndUpload) {
  FakeRenderer r;
  ASSERT_TRUE(r.ok);
  TestRaster tr(16, 16);
  block(tr, 16, 16, 3, 2, 5, 4);  // cells 3..7 x 2..5
  GpuGlyphKey k = key_of(65);
  EXPECT_EQ(gpu_atlas_find(&r.g, &k), nullptr);
  const GpuAtlasEntry* e = gpu_atlas_insert(&r.g, &k, &tr.r, 100, 50, 108, 60);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(gpu_atlas_find(&r.g, &k), e);
  const i64 fields[] = {0, 0, 5, 4, 100 + 3 - 108, 50 + 2 - 60};
  for (u64 i = 0; i < 6; i++) EXPECT_EQ(gpu_atlas_entry_field(e, i), fields[i]) << i;
  EXPECT_EQ(r.g.atlas_pixels[0], 255);
  EXPECT_EQ(r.g.atlas_pixels[3 * GPU_ATLAS_SIZE + 4], 255);
  EXPECT_EQ(r.g.atlas_pixels[5], 0);  // one free column after the mask
  // The next mask sits one column further.
  GpuGlyphKey k2 = key_of(66);
  const GpuAtlasEntry* e2 = gpu_atlas_insert(&r.g, &k2, &tr.r, 0, 0, 0, 0);
  EXPECT_EQ(e2->x, 6);
  // Drawing queues a quad at the pen plus the offset; the flush uploads the dirty box once.
  gpu_draw_glyph(&r.g, e, 20, 30, 0xFF000000, false, 0, 0, 0);
  ASSERT_EQ(r.g.pending, 1u);
  EXPECT_EQ(r.g.quads[0].f[GPU_QUAD_BOX], 15);
  EXPECT_EQ(r.g.quads[0].f[GPU_QUAD_BOX + 1], 22);
  gpu_flush(&r.g);
  ASSERT_EQ(r.gl.uploads.size(), 1u);
  const FakeGl::Upload& u = r.gl.uploads[0];
  EXPECT_EQ(u.texture, 10u);
  EXPECT_EQ(u.x, 0);
  EXPECT_EQ(u.w, 11);
  EXPECT_EQ(u.h, 4);
  EXPECT_EQ(u.format, GPU_GL_RED);
  EXPECT_EQ(u.row_length, GPU_ATLAS_SIZE);
  EXPECT_GE(r.g.atlas_dirty_x0, r.g.atlas_dirty_x1);  // emptied
}

TEST(GpuAtlas, EmptyAndOversizedGlyphs) {
  FakeRenderer r;
  ASSERT_TRUE(r.ok);
  TestRaster tr(2049, 2);
  raster_begin(&tr.r, 8, 8, 0, 0);
  raster_finish(&tr.r);  // touched nothing
  GpuGlyphKey k = key_of(32);
  const GpuAtlasEntry* e = gpu_atlas_insert(&r.g, &k, &tr.r, 0, 0, 0, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->w, 0);
  EXPECT_EQ(e->h, 0);
  gpu_draw_glyph(&r.g, e, 5, 5, 0xFF000000, false, 0, 0, 0);
  EXPECT_EQ(r.g.pending, 0u);
  // 2049 wide is refused even on an empty atlas.
  block(tr, 2049, 2, 0, 0, 2049, 1);
  GpuGlyphKey wide = key_of(33);
  EXPECT_EQ(gpu_atlas_insert(&r.g, &wide, &tr.r, 0, 0, 0, 0), nullptr);
  i32 x, y;
  EXPECT_FALSE(gpu_atlas_alloc(&r.g, 2049, 1, &x, &y));
}

TEST(GpuAtlas, ShelvesAndAFullAtlas) {
  FakeRenderer r;
  ASSERT_TRUE(r.ok);
  i32 x, y;
  ASSERT_TRUE(gpu_atlas_alloc(&r.g, 2000, 10, &x, &y));
  ASSERT_TRUE(gpu_atlas_alloc(&r.g, 47, 30, &x, &y));
  EXPECT_EQ(x, 2001);  // 2001 + 47 = 2048 still fits
  ASSERT_TRUE(gpu_atlas_alloc(&r.g, 1, 5, &x, &y));
  EXPECT_EQ(x, 0);   // a new shelf below the tallest of the last one
  EXPECT_EQ(y, 31);
  ASSERT_TRUE(gpu_atlas_alloc(&r.g, 2048, 2048 - 31 - 6, &x, &y));
  EXPECT_EQ(y, 37);
  EXPECT_FALSE(gpu_atlas_alloc(&r.g, 1, 1, &x, &y));  // no shelf left
  // A full atlas is emptied by the next insert, after drawing what is pending.
  TestRaster tr(8, 8);
  block(tr, 8, 8, 0, 0, 2, 2);
  gpu_fill_rect(&r.g, 0xFF000000, 0, 0, 2, 2);
  GpuGlyphKey k = key_of(1);
  const GpuAtlasEntry* e = gpu_atlas_insert(&r.g, &k, &tr.r, 0, 0, 0, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(r.gl.draws.size(), 1u);
  EXPECT_EQ(e->x, 0);
  EXPECT_EQ(e->y, 0);
  EXPECT_EQ(r.g.atlas_count, 1u);
}

TEST(GpuAtlas, MoreThan8192KeysStartAgain) {
  FakeRenderer r;
  ASSERT_TRUE(r.ok);
  TestRaster tr(8, 8);
  raster_begin(&tr.r, 8, 8, 0, 0);
  raster_finish(&tr.r);
  for (u64 i = 0; i < 8193; i++) {
    GpuGlyphKey k = key_of(1000 + i);
    ASSERT_NE(gpu_atlas_insert(&r.g, &k, &tr.r, 0, 0, 0, 0), nullptr);
  }
  EXPECT_EQ(r.g.atlas_count, 8193u);
  gpu_fill_rect(&r.g, 0xFF000000, 0, 0, 2, 2);
  block(tr, 8, 8, 1, 1, 3, 3);
  GpuGlyphKey k = key_of(7);
  ASSERT_NE(gpu_atlas_insert(&r.g, &k, &tr.r, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(r.gl.draws.size(), 1u);  // flushed first
  EXPECT_EQ(r.g.atlas_count, 1u);
  EXPECT_NE(gpu_atlas_find(&r.g, &k), nullptr);
  GpuGlyphKey old = key_of(1000);
  EXPECT_EQ(gpu_atlas_find(&r.g, &old), nullptr);
}

TEST(GpuAtlas, LookupGivesUpAfter64Slots) {
  FakeRenderer r;
  ASSERT_TRUE(r.ok);
  GpuGlyphKey k = key_of(5);
  u64 home = gpu_glyph_key_hash(&k) & (GPU_ATLAS_SLOTS - 1);
  for (u64 n = 0; n < 64; n++) {
    GpuAtlasEntry& e = r.g.atlas_keys[(home + n) & (GPU_ATLAS_SLOTS - 1)];
    e.key[0] = 1;
    e.key[2] = 900000 + n;  // other keys
  }
  std::memcpy(r.g.atlas_keys[(home + 64) & (GPU_ATLAS_SLOTS - 1)].key, k.word, sizeof k.word);
  EXPECT_EQ(gpu_atlas_find(&r.g, &k), nullptr);
  std::memcpy(r.g.atlas_keys[(home + 63) & (GPU_ATLAS_SLOTS - 1)].key, k.word, sizeof k.word);
  EXPECT_NE(gpu_atlas_find(&r.g, &k), nullptr);
}

TEST(GpuStream, PackingRestartAndUpload) {
  FakeRenderer r;
  ASSERT_TRUE(r.ok);
  i32 x, y;
  ASSERT_TRUE(gpu_stream_alloc(&r.g, 30, 10, &x, &y));
  EXPECT_EQ(x, 0);
  ASSERT_TRUE(gpu_stream_alloc(&r.g, 20, 12, &x, &y));
  EXPECT_EQ(x, 31);  // one column apart
  EXPECT_FALSE(gpu_stream_alloc(&r.g, 2049, 1, &x, &y));
  EXPECT_FALSE(gpu_stream_alloc(&r.g, 1, 1025, &x, &y));
  // Rows run out: what is pending draws, then packing starts at the top.
  ASSERT_TRUE(gpu_stream_alloc(&r.g, 2048, 1000, &x, &y));
  EXPECT_EQ(y, 13);
  gpu_fill_rect(&r.g, 0xFF000000, 0, 0, 2, 2);
  ASSERT_TRUE(gpu_stream_alloc(&r.g, 100, 100, &x, &y));
  EXPECT_EQ(r.gl.draws.size(), 1u);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // A raster drawn from the stream marks and uploads its rows.
  TestRaster tr(16, 16);
  block(tr, 16, 16, 2, 3, 6, 5);
  r.gl.uploads.clear();
  gpu_fill_raster(&r.g, &tr.r, 10, 10, 0xFF000000);
  ASSERT_EQ(r.g.pending, 1u);
  EXPECT_EQ(r.g.quads[0].f[GPU_QUAD_T], 101);      // after the 100-wide place
  EXPECT_EQ(r.g.quads[0].f[GPU_QUAD_T + 2], 12);   // at x + the area's left
  EXPECT_EQ(r.g.quads[0].f[GPU_QUAD_K + 1], 1);    // from the stream
  gpu_flush(&r.g);
  ASSERT_EQ(r.gl.uploads.size(), 1u);
  EXPECT_EQ(r.gl.uploads[0].texture, 11u);
  EXPECT_EQ(r.gl.uploads[0].y, 0);
  EXPECT_EQ(r.gl.uploads[0].h, 5);
  EXPECT_EQ(r.gl.uploads[0].w, GPU_STREAM_WIDTH);
  gpu_stream_mark_rows(&r.g, 40, 50);
  gpu_stream_mark_rows(&r.g, 30, 45);
  EXPECT_EQ(r.g.stream_dirty_from, 30);
  EXPECT_EQ(r.g.stream_dirty_to, 50);
}
