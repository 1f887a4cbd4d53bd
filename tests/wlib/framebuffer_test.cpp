/*
 * Paints shapes into the band, the strip of display rows held for drawing, and reads single pixels
 * back. Band configures a display, opens the framebuffer, sets the clip to the whole band and
 * clears it to black, so expected colours can be worked out as blends over 0. Clip, band top,
 * shape metrics and transparency outlast a call, so a test sets them before it draws.
 */
#include <gtest/gtest.h>

#include "lib/qex/gfx/corner.h"
#include "lib/theme/theme.h"
#include "tests/wlib/wlib_fixture.h"

namespace {

// A band set up on a display of w x h with the whole band as the clip.
struct Band : WlibRoot {
  Band(u64 w = 320, u64 h = 200)
      : WlibRoot("display_width=" + std::to_string(w) + "\ndisplay_height=" + std::to_string(h) + "\n") {
    // The base class has already configured the display size that fb_init works the band out from.
    EXPECT_TRUE(fb_init(false));
    // An empty clip stops drawing, so the clip is opened before the clear.
    fb_set_clip(0, 0, fb_stride(), fb_band_rows());
    fb_fill_rect(0, 0, fb_stride(), fb_band_rows(), 0);
  }
};

}  // namespace

TEST(WlibBand, RowsFollowTheDisplay) {
  struct Case {
    u64 w, h;
    bool ok;
    // The expected rows fit 262144 / w rounded down and capped at h: 1920 gives 136, while 1000 x
    // 20 has room for 262 but needs 20.
    u64 rows;
  } cases[] = {{8192, 1080, true, 32}, {8193, 1080, false, 0}, {1000, 20, true, 20}, {1920, 1080, true, 136},
               {0, 1080, false, 0},     {640, 0, false, 0}};
  for (const Case& c : cases) {
    WlibRoot r("display_width=" + std::to_string(c.w) + "\ndisplay_height=" + std::to_string(c.h) + "\n");
    EXPECT_EQ(fb_init(false), c.ok) << c.w << "x" << c.h;
    if (c.ok) { EXPECT_EQ(fb_band_rows(), c.rows) << c.w; }
  }
}

TEST(WlibBand, DisplayChangeResizesTheBand) {
  Band b(1000, 700);
  EXPECT_EQ(fb_band_rows(), 262u);
  // There is no second fb_init: the new configuration alone must change width, stride and rows.
  b.root.host_conf("display_width=2000\ndisplay_height=700\n");
  EXPECT_EQ(display_width(), 2000u);
  EXPECT_EQ(fb_stride(), 2000u);
  EXPECT_EQ(fb_band_rows(), 131u);
}

TEST(WlibBand, PutHonoursClipAndBand) {
  Band b;
  fb_set_clip(0, 0, 0, 0);
  fb_put(1, 1, 0xFFFFFF);  // an empty clip draws nothing
  EXPECT_EQ(fb_get(1, 1), 0u);
  fb_set_clip(0, 0, 320, 200);
  fb_set_band_top(10);
  fb_put(5, 9, 0x123456);  // above the band
  fb_put(5, 10, 0x123456);
  EXPECT_EQ(fb_get(5, 10), 0x123456u);
  EXPECT_EQ(fb_get(5, 9), 0u);
  EXPECT_EQ(fb_get(320, 10), 0u);
}

TEST(WlibBand, BlendAndRadius) {
  EXPECT_EQ(colour_blend(0x000000, 0xFFFFFF, 128), 0x808080u);
  EXPECT_EQ(colour_blend(0x1000000 | 0x102030, 0x405060, 0), 0x1102030u);
  EXPECT_EQ(colour_blend(0x102030, 0x405060, 255), 0x405060u);
  // The result is the smallest of r, 24 and half of either side rounded down, so a width of 47
  // gives 23.
  struct Case {
    u64 w, h, r, want;
  } cases[] = {{10, 100, 30, 5}, {100, 100, 30, 24}, {100, 6, 10, 3}, {100, 100, 10, 10}, {47, 100, 30, 23}};
  for (const Case& c : cases) EXPECT_EQ(fb_radius_clamp(c.w, c.h, c.r), c.want) << c.w << " " << c.r;
}

TEST(WlibBand, RoundRectCornersFollowTheCoverage) {
  Band b;
  fb_fill_round_rect(10, 10, 40, 30, 8, 0xFFFFFF);
  for (u64 i = 0; i < 8; i++) {
    for (u64 j = 0; j < 8; j++) {
      // Coverage is asked by distance from the arc's centre, so the outermost pixel, i = j = 0,
      // asks for (7, 7). The opposite corner mirrors it.
      u64 c = corner_coverage(8 - j - 1, 8 - i - 1, 8);
      u32 want = colour_blend(0, 0xFFFFFF, c);
      EXPECT_EQ(fb_get(10 + j, 10 + i), want) << j << "," << i;
      EXPECT_EQ(fb_get(10 + 40 - j - 1, 10 + 30 - i - 1), want) << j << "," << i;
    }
  }
  EXPECT_EQ(fb_get(30, 25), 0xFFFFFFu);
  EXPECT_EQ(fb_get(9, 25), 0u);
}

TEST(WlibBand, ShadowLayersOutermostFaintest) {
  Band b;
  fb_drop_shadow(50, 50, 20, 20, 0, 100, 3, 0xFFFFFF);
  // Straight edges of the rings grown by 3, 2 and 1, one pixel down.
  EXPECT_EQ(fb_get(60, 50 + 1 - 3), colour_blend(0, 0xFFFFFF, 63));
  // The strengths are 255 * k / 4 rounded down for k = 1, 2, 3. Each ring blends over black, so
  // the layers do not add up.
  EXPECT_EQ(fb_get(60, 50 + 1 - 2), colour_blend(0, 0xFFFFFF, 127));
  EXPECT_EQ(fb_get(60, 50 + 1 - 1), colour_blend(0, 0xFFFFFF, 191));
}

TEST(WlibBand, DividerFollowsTheMetric) {
  Band b;
  struct Case {
    u64 metric;
    u32 want;
  } cases[] = {{50, colour_blend(0, 0xFFFFFF, 127)}, {100, 0xFFFFFF}, {0, 0}};
  u64 saved = g_shape_metrics.slot[METRIC_DIVIDER];
  for (const Case& c : cases) {
    // The divider blends with what is already there, so the last case's line must go first.
    fb_fill_rect(0, 0, 50, 1, 0);
    g_shape_metrics.slot[METRIC_DIVIDER] = c.metric;
    fb_divider(0, 0, 50, 0xFFFFFF);
    EXPECT_EQ(fb_get(25, 0), c.want) << c.metric;
  }
  g_shape_metrics.slot[METRIC_DIVIDER] = saved;
}

TEST(WlibBand, FrameBoxAndBorder) {
  Band b;
  fb_frame_rect(0, 0, 10, 10, 0xFF);
  EXPECT_EQ(fb_get(0, 5), 0xFFu);
  EXPECT_EQ(fb_get(9, 9), 0xFFu);
  EXPECT_EQ(fb_get(5, 5), 0u);
  fb_box(20, 0, 10, 10, 0, 1, 0xFF, 0xFF00);
  EXPECT_EQ(fb_get(20, 0), 0xFFu);
  EXPECT_EQ(fb_get(25, 5), 0xFF00u);
  fb_round_border(40, 0, 20, 20, 0, 2, 0xFF0000);
  // Two pixels thick: columns 40 and 41 are border, 42 is inside.
  EXPECT_EQ(fb_get(41, 10), 0xFF0000u);
  EXPECT_EQ(fb_get(42, 10), 0u);
}

TEST(WlibBand, KeepOpaqueMarksOnlyOnTranslucentWindows) {
  Band b;
  fb_fill_rect(0, 0, 20, 10, 0x202020);
  fb_put(8, 5, 0xFFFFFF);
  fb_mark_opaque_rect(0, 0, 20, 10);
  fb_halo_text(0, 0, 20, 10);
  EXPECT_EQ(fb_get(0, 0), 0x202020u);  // opaque window: nothing changes
  theme_set_transparency(THEME_TRANSPARENCY_STRONG);
  theme_set_window_alpha(60);
  ASSERT_LT(theme_window_alpha_effective(), 100u);
  fb_halo_text(0, 0, 10, 7);
  // Bit 24 is the keep-opaque mark. The ink at (8, 5) reaches columns 6 to 10 and rows 3 to 7, cut
  // to the rectangle's columns 0 to 9 and rows 0 to 6.
  EXPECT_EQ(fb_get(6, 3), 0x1202020u);  // inside the 5 x 5 neighbourhood
  EXPECT_EQ(fb_get(8, 5), 0x1FFFFFFu);
  EXPECT_EQ(fb_get(10, 5), 0x202020u);  // right of the rectangle: left alone
  EXPECT_EQ(fb_get(8, 7), 0x202020u);   // below it
  EXPECT_EQ(fb_get(5, 5), 0x202020u);   // outside the neighbourhood
  fb_mark_opaque_rect(15, 0, 2, 2);
  EXPECT_EQ(fb_get(16, 1), 0x1202020u);
  theme_set_transparency(THEME_TRANSPARENCY_OFF);
}
