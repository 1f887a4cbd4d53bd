// The font manager's glyph source installed into the window library's
// glyph cache.
#include <gtest/gtest.h>

#include "lib/qex/text/font/font_manager.h"
#include "lib/wlib/glyph_cache.h"
#include "tests/support/temp_root.h"

namespace {

u64 dummy_render(u64, u64, u32, u8*, u64, void*) { return 0; }
i64 dummy_kern(u64, u64, u32, u32, void*) { return 0; }

TEST(FontAttach, RegistersTheCallbacksAndEmptiesTheCache) {
  TempRoot root;
  root.populate_default();
  wlib_glyph_renderer_set(GlyphRenderCallback{dummy_render, nullptr}, GlyphKernCallback{dummy_kern, nullptr});
  GlyphSlot* slot = wlib_glyph_slot(17);
  slot->key = 0x8000000000000041ull;
  slot->width = 3;
  font_glyph_target_set(wlib_glyph_renderer_set);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(font_attach_wlib());
  testing::internal::GetCapturedStdout();
  const GlyphCallbacks* cb = wlib_glyph_callbacks();
  EXPECT_EQ(cb->installed, 1u);
  EXPECT_NE(cb->render.fn, dummy_render);
  EXPECT_EQ(slot->key, 0u);
  EXPECT_EQ(slot->width, 0u);
  EXPECT_EQ(wlib_glyph_count(), 0u);
  EXPECT_EQ(wlib_glyph_slot(GLYPH_CACHE_SLOTS), nullptr);
  u8 buf[GLYPH_TRANSFER_BYTES];
  u64 n = cb->render.fn(FONT_ROLE_SANS, 15, 'A', buf, sizeof buf, cb->render.user);
  EXPECT_EQ(n, font_glyph_render_cb(FONT_ROLE_SANS, 15, 'A', buf, sizeof buf));
  EXPECT_EQ(cb->kern.fn(FONT_ROLE_SANS, 16, 'A', 'V', cb->kern.user), -66);
}

}  // namespace
