// Batching, boxes and the read-back rules of the renderer, over a GL table
// that records instead of drawing.
#include <gtest/gtest.h>

#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/layer.h"
#include "lib/qex/gfx/shadow.h"
#include "tests/qex/gpu/gpu_fake.h"

TEST(GpuBatch, AtMost4096QuadsADraw) {
  FakeRenderer r;
  ASSERT_TRUE(r.ok);
  for (int i = 0; i < 4097; i++) gpu_fill_rect(&r.g, 0xFF102030, 1, 1, 5, 5);
  EXPECT_EQ(r.gl.draws, (std::vector<i32>{4096}));
  EXPECT_EQ(r.g.pending, 1u);
  gpu_flush(&r.g);
  EXPECT_EQ(r.gl.draws, (std::vector<i32>{4096, 1}));
  EXPECT_EQ(r.g.flushes, 2u);
  EXPECT_EQ(r.g.quads_drawn, 4097u);
  gpu_flush(&r.g);  // nothing pending: no draw
  EXPECT_EQ(r.gl.draws.size(), 2u);
}

TEST(GpuBatch, RectangleQuadKeepsItsFractionalEdges) {
  FakeRenderer r;
  ASSERT_TRUE(r.ok);
  // Through the draw context, as the toolkit draws.
  draw_fill_rect(&r.sc.dc, 0x00336699, 10.25, 10, 10.5, 2);
  ASSERT_EQ(r.g.pending, 1u);
  const float* f = r.g.quads[0].f;
  const float box[] = {10, 10, 21, 12}, geometry[] = {10.25f, 10, 20.75f, 12};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(f[GPU_QUAD_BOX + i], box[i]);
    EXPECT_EQ(f[GPU_QUAD_G + i], geometry[i]);
  }
  const float colour[] = {0x33, 0x66, 0x99, 255};  // alpha 0 drawn opaque
  for (int i = 0; i < 4; i++) EXPECT_EQ(f[GPU_QUAD_C0 + i], colour[i]);
  EXPECT_EQ(f[GPU_QUAD_K], (float)GPU_KIND_RECT);
  EXPECT_EQ(f[GPU_QUAD_CLIP + 2], 64);  // the canvas clip
  // Nothing for empty or clipped-away rectangles; the canvas itself is untouched.
  canvas_push_clip(&r.sc.canvas, 30, 30, 40, 40);
  gpu_fill_rect(&r.g, 0xFF000000, 0, 0, 20, 20);
  gpu_fill_rect(&r.g, 0xFF000000, 35, 35, 35, 36);
  canvas_pop_clip(&r.sc.canvas);
  EXPECT_EQ(r.g.pending, 1u);
  EXPECT_TRUE(r.sc.blank());
}

TEST(GpuBatch, StateChangesBreakTheBatch) {
  FakeRenderer r;
  ASSERT_TRUE(r.ok);
  GpuTarget other{30, 31, 8, 8};
  gpu_fill_rect(&r.g, 0xFF000000, 0, 0, 4, 4);
  gpu_batch(&r.g, &other, true, 0, 0, 0);  // another target
  EXPECT_EQ(r.gl.draws.size(), 1u);
  gpu_quad_append(&r.g, GPU_KIND_FLAT, 0, 0, 8, 8, 0, 0, 8, 8);
  gpu_batch(&r.g, &other, false, 0, 0, 0);  // blending off
  EXPECT_EQ(r.gl.draws.size(), 2u);
  gpu_quad_append(&r.g, GPU_KIND_FLAT, 0, 0, 8, 8, 0, 0, 8, 8);
  gpu_batch(&r.g, &other, false, 0, 0, 0);  // the same state: no flush
  gpu_batch(&r.g, &other, false, 77, 16, 16);  // a source texture
  EXPECT_EQ(r.gl.draws.size(), 3u);
  gpu_quad_append(&r.g, GPU_KIND_TEXTURE, 0, 0, 8, 8, 0, 0, 8, 8);
  gpu_batch(&r.g, &other, false, 77, 16, 32);  // the same texture at another size
  EXPECT_EQ(r.gl.draws.size(), 4u);
  gpu_quad_append(&r.g, GPU_KIND_TEXTURE, 0, 0, 8, 8, 0, 0, 8, 8);
  gpu_batch(&r.g, &other, false, 0, 0, 0);  // no source given: the current one stays
  EXPECT_EQ(r.gl.draws.size(), 4u);
  EXPECT_EQ(r.g.source, 77u);
  gpu_flush(&r.g);
  EXPECT_EQ(r.gl.bound[2], 77u);  // unit 2 is u_src
  EXPECT_EQ(r.gl.nspot, 0);       // spots not set for the batch
}

TEST(GpuBatch, LayerCompositeAfterAGlyphFlushes) {
  FakeRenderer r;
  ASSERT_TRUE(r.ok);
  TestRaster tr(8, 8);
  raster_begin(&tr.r, 8, 8, 0, 0);
  raster_line(&tr.r, 1, 1, 6, 1);
  raster_line(&tr.r, 6, 1, 6, 6);
  raster_line(&tr.r, 6, 6, 1, 6);
  raster_line(&tr.r, 1, 6, 1, 1);
  raster_finish(&tr.r);
  GpuGlyphKey key;
  gpu_glyph_key_clear(&key);
  key.word[0] = 1;
  const GpuAtlasEntry* e = gpu_atlas_insert(&r.g, &key, &tr.r, 0, 0, 0, 0);
  ASSERT_NE(e, nullptr);
  gpu_draw_glyph(&r.g, e, 10, 10, 0xFF000000, false, 0, 0, 0);
  EXPECT_EQ(r.g.pending, 1u);
  std::vector<u32> layer(64 * 48, 0x80808080u);
  gpu_layer_composite(&r.g, (const u8*)layer.data(), 64 * 4, 64, 48, 4, 4, 20, 20);
  EXPECT_EQ(r.gl.draws, (std::vector<i32>{1, 1}));
  EXPECT_EQ(r.g.layer_texture, 100u);  // made at the layer's size
  EXPECT_EQ(r.gl.bound[2], 100u);
  // The box of the layer was uploaded at its place, rows of the layer's width.
  bool seen = false;
  for (const FakeGl::Upload& u : r.gl.uploads)
    if (u.texture == 100) {
      seen = true;
      EXPECT_EQ(u.x, 4);
      EXPECT_EQ(u.w, 16);
      EXPECT_EQ(u.row_length, 64);
    }
  EXPECT_TRUE(seen);
  // A larger layer replaces the texture.
  std::vector<u32> big(80 * 60, 0);
  gpu_layer_composite(&r.g, (const u8*)big.data(), 80 * 4, 80, 60, 0, 0, 10, 10);
  EXPECT_EQ(r.gl.deleted, (std::vector<u32>{100}));
}

TEST(GpuBatch, ShadowOutsideTheClipQueuesNothing) {
  FakeRenderer r(80, 80);
  ASSERT_TRUE(r.ok);
  canvas_push_clip(&r.sc.canvas, 0, 50, 80, 80);
  effect_shadow(&r.sc.dc, 0x80000000, 10, 0, 40, 20, 4, 4, 6);  // its box ends at row 30
  EXPECT_EQ(r.g.pending, 0u);
  effect_shadow(&r.sc.dc, 0x80000000, 10, 30, 40, 20, 4, 4, 6);
  ASSERT_EQ(r.g.pending, 1u);
  const float* f = r.g.quads[0].f;
  // From the box's middle row to a blur below the moved box, cut to the clip.
  const float box[] = {4, 50, 56, 60};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(f[GPU_QUAD_BOX + i], box[i]);
    EXPECT_EQ(f[GPU_QUAD_CLIP + i], box[i]);
  }
  EXPECT_EQ(f[GPU_QUAD_P], 4);  // radius, lift, blur
  EXPECT_EQ(f[GPU_QUAD_P + 2], 6);
  canvas_pop_clip(&r.sc.canvas);
  EXPECT_TRUE(r.sc.blank());
}

TEST(GpuBatch, ReadBackOfAnEmptyBoxOnlyFlushes) {
  FakeRenderer r;
  ASSERT_TRUE(r.ok);
  gpu_fill_rect(&r.g, 0xFF000000, 0, 0, 4, 4);
  gpu_read_back(&r.g, &r.sc.canvas, 5, 5, 5, 9);
  EXPECT_EQ(r.gl.draws.size(), 1u);
  EXPECT_EQ(r.g.read_backs, 0u);
  EXPECT_EQ(canvas_gpu(&r.sc.canvas), &r.g);
  // A real box detaches until the write-back.
  gpu_read_back(&r.g, &r.sc.canvas, 0, 0, 8, 8);
  EXPECT_EQ(r.g.read_backs, 1u);
  EXPECT_EQ(canvas_gpu(&r.sc.canvas), nullptr);
  gpu_write_back(&r.g, &r.sc.canvas, 0, 0, 8, 8);
  EXPECT_EQ(canvas_gpu(&r.sc.canvas), &r.g);
  ASSERT_FALSE(r.gl.uploads.empty());
  const FakeGl::Upload& last = r.gl.uploads.back();
  EXPECT_EQ(last.texture, 21u);  // the own target's texture
  EXPECT_EQ(last.y, 48 - 7 - 1);  // row 7 at the texture's row from the bottom
  EXPECT_EQ(last.h, 1);
}

TEST(GpuBatch, ProcessorOnlyDrawsGoBetweenReadBackAndWriteBack) {
  FakeRenderer r;
  ASSERT_TRUE(r.ok);
  u64 reads = r.g.read_backs;
  draw_spot(&r.sc.dc, 0xC0FFFFFF, 4, 4, 30, 20, 6, 19, 14, 10, 6);
  EXPECT_EQ(r.g.read_backs, reads + 1);
  EXPECT_EQ(canvas_gpu(&r.sc.canvas), &r.g);
  EXPECT_FALSE(r.sc.blank());  // the spot was drawn into the canvas
  // Layers composite through the renderer.
  ASSERT_TRUE(layer_begin(&r.sc.dc, 2, 2, 20, 20, 0));
  draw_fill_rect(&r.sc.dc, 0xFF00FF00, 2, 2, 20, 20);  // into the layer canvas: no renderer there
  layer_end(&r.sc.dc, 128);
  EXPECT_EQ(r.g.layer_texture, 100u);
}
