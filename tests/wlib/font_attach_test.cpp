// The font manager's glyph source installed into the window library's
// glyph cache, and the callbacks the library's start-up hands below.
#include <gtest/gtest.h>

#include "lib/qex/gfx/corner.h"
#include "lib/qex/gfx/text_hooks.h"
#include "lib/qex/text/font/font_manager.h"
#include "lib/theme/shape.h"
#include "lib/wlib/glyph_cache.h"
#include "lib/wlib/window.h"
#include "tests/support/temp_root.h"
#include "tests/wlib/wlib_fixture.h"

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

// The window library's start-up hands the lower modules their callbacks
// before it loads the theme or attaches the fonts.
TEST(WlibSeams, StartUpHandsEveryLowerModuleItsCallbacks) {
  draw_text_hooks_set({});
  theme_corner_counter_set({});
  font_glyph_target_set(nullptr);
  WlibRoot r;
  r.root.populate_default();
  r.root.host_conf("wm=headless\ndisplay_width=320\ndisplay_height=200\ndisplay_scale=1\n");
  testing::internal::CaptureStdout();
  ASSERT_TRUE(wlib_init(false, false));
  testing::internal::GetCapturedStdout();
  // The draw contexts get the text code's working memory.
  EXPECT_GT(text_hook_arena_size(), 0u);
  CharPropsTable* table = text_hook_char_props_create();
  EXPECT_NE(table, nullptr);
  text_hook_char_props_free(table);
  // The appearance engine reads the graphics core's corner counter.
  corner_aa_reset();
  corner_coverage(5, 5, 8);  // the arc crosses this pixel: supersampled
  EXPECT_EQ(corner_aa_count(), 1u);
  EXPECT_EQ(theme_corner_aa_count(), 1u);
  theme_corner_aa_reset();
  EXPECT_EQ(corner_aa_count(), 0u);
  // The font manager installed its glyph callbacks in the cache.
  EXPECT_EQ(wlib_glyph_callbacks()->installed, 1u);
}
