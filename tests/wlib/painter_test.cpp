// Shared painter operations, animation slots, radii and the drawing bridge.
#include <gtest/gtest.h>

#include <string>

#include "lib/qex/gfx/theme_record.h"
#include "lib/theme/roles.h"
#include "lib/theme/theme_file.h"
#include "lib/theme/shape.h"
#include "lib/wlib/anim.h"
#include "lib/wlib/bridge.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/text.h"
#include "tests/wlib/wlib_fixture.h"

namespace {

struct Painted {
  WlibRoot root{"display_width=320\ndisplay_height=200\nclock=virtual\n"};
  Painted() {
    root.root.populate_default();
    root.root.host_conf("display_width=320\ndisplay_height=200\nclock=virtual\n");
    EXPECT_TRUE(wlib_init(false, false));
    fb_set_band_top(0);
    fb_set_clip(0, 0, 320, 200);
  }
};

}  // namespace

TEST(WlibPainter, LinesAndCells) {
  const char* text = "eins\n\ndrei\tx\t";
  EXPECT_EQ(wlib_line_at(text, 0), text);
  EXPECT_EQ(wlib_line_length(wlib_line_at(text, 1)), 0u);
  const char* third = wlib_line_at(text, 2);
  EXPECT_EQ(third, text + 6);
  EXPECT_EQ(wlib_line_at(text, 3), nullptr);
  EXPECT_EQ(wlib_line_at(nullptr, 0), nullptr);
  u64 len = wlib_line_length(third);
  EXPECT_EQ(len, 7u);
  EXPECT_EQ(wlib_tab_field(third, len, 1), third + 5);
  EXPECT_EQ(wlib_tab_field_length(third + 5, len - 5), 1u);
  EXPECT_EQ(wlib_tab_field(third, len, 2), third + 7);  // a trailing tab gives an empty cell
  EXPECT_EQ(wlib_tab_field(third, len, 3), nullptr);
}

TEST(WlibPainter, FitEllipsisAndWrap) {
  Painted p;
  u64 px = wlib_font_px();
  const char* t = "Netzwerk und Internet";
  u64 len = std::string(t).size();
  u64 full = wlib_text_width(0, px, t, len);
  ASSERT_GT(full, 0u);
  EXPECT_EQ(wlib_text_ellipsis(0, px, t, len, full), 0u);  // exactly as wide: not cut
  u64 n = wlib_text_ellipsis(0, px, t, len, full - 1);
  ASSERT_GE(n, 3u);
  u64 dots = wlib_text_width(0, px, "...", 3);
  EXPECT_EQ(n - 3, wlib_text_fit(0, px, t, len, full - 1 - dots));
  EXPECT_LE(wlib_text_width(0, px, wlib_ellipsis_buffer(), n), full - 1);
  EXPECT_EQ(std::string(wlib_ellipsis_buffer() + n - 3), "...");
  EXPECT_EQ(wlib_text_ellipsis(0, px, t, len, 1), 3u);  // not even "..." fits
  // A cut never splits a multi-byte character.
  const char* umlaut = "\xC3\xA4\xC3\xA4\xC3\xA4";
  for (u64 w = 0; w < 60; ++w) EXPECT_EQ(wlib_text_fit(0, px, umlaut, 6, w) % 2, 0u);
  // Nor does the ellipsis of a text whose fitting head is longer than the
  // buffer keeps: one ASCII byte, then two-byte characters, so byte 188 of
  // the head would be a character's lead byte.
  std::string wide = "a";
  for (int i = 0; i < 200; ++i) wide += "\xC3\xA4";
  u64 wide_w = wlib_text_width(0, px, wide.data(), wide.size());
  u64 cut = wlib_text_ellipsis(0, px, wide.data(), wide.size(), wide_w - 1);
  ASSERT_GE(cut, 3u);
  EXPECT_LE(cut - 3, WLIB_ELLIPSIS_KEEP);
  EXPECT_EQ((cut - 3) % 2, 1u) << "the head ends after a whole character";
  EXPECT_EQ(std::string(wlib_ellipsis_buffer() + cut - 3), "...");
  // Wrapping: at the last blank before the fitting length, or at that length.
  u64 fit = wlib_text_fit(0, px, t, len, full / 2);
  u64 brk = wlib_text_wrap_break(0, px, t, len, full / 2);
  EXPECT_LE(brk, fit);
  EXPECT_EQ(t[brk], ' ');
  const char* solid = "Netzwerkverbindungen";
  u64 sl = std::string(solid).size();
  u64 sw = wlib_text_width(0, px, solid, sl);
  EXPECT_EQ(wlib_text_wrap_break(0, px, solid, sl, sw / 2), wlib_text_fit(0, px, solid, sl, sw / 2));
  EXPECT_EQ(wlib_text_wrap_break(0, px, solid, sl, sw), sl);
  // Centred text wider than its box starts at x.
  wlib_text_draw_aligned(0, px, 40, 20, 5, t, len, 0, ALIGN_CENTRE);
  EXPECT_EQ(wlib_text_last_x(), 40u);
  wlib_text_draw_aligned(0, px, 40, 20, full + 10, t, len, 0, ALIGN_RIGHT);
  EXPECT_EQ(wlib_text_last_x(), 50u);
}

TEST(WlibPainter, ScrollbarThumb) {
  Painted p;
  u64 thumb = theme_role_colour(ROLE_SCROLL_THUMB);
  struct Case {
    u64 first, visible, total, thumb_rows;
  };
  const Case cases[] = {{0, 10, 1000, 12}, {0, 10, 5, 0}, {0, 50, 100, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    fb_fill_rect(0, 0, 320, 200, 0);
    wlib_scrollbar_paint(10, 0, 100, c.first, c.visible, c.total);
    u64 x = 10 + 2 + wlib_thumb_width() / 2, rows = 0;
    for (u64 y = 0; y < 100; ++y) rows += (fb_get(x, y) & PIXEL_RGB) == thumb;
    EXPECT_NEAR((double)rows, (double)c.thumb_rows, 2.0);
  }
}

TEST(WlibPainter, FocusRing) {
  Painted p;
  u64 w = wlib_window_create(0, 0, 320, 200, "f", WIN_NORMAL);
  u64 a = wlib_widget_register(WK_BUTTON, 0, 0, 0, true);
  u64 b = wlib_widget_register(WK_BUTTON, 0, 0, 0, true);
  wd_set(b, WD_X, 2);
  wd_set(b, WD_Y, 40);
  wd_set(b, WD_W, 60);
  wd_set(b, WD_H, 24);
  wd_set(b, WD_FLAGS, WDF_FOCUSABLE | WDF_PRIMARY);
  wlib_win_set(w, WF_DAMAGE_COUNT, 0);
  wlib_focus_set(b);
  EXPECT_EQ(wlib_focus_get(), b);
  EXPECT_EQ(wlib_win_get(w, WF_DAMAGE_COUNT), 1u);  // the new widget's rectangle (the old one is empty)
  wlib_win_set(w, WF_DAMAGE_COUNT, 0);
  wlib_focus_set(b);  // given again: nothing to repaint
  EXPECT_EQ(wlib_focus_get(), b);
  EXPECT_EQ(wlib_win_get(w, WF_DAMAGE_COUNT), 0u);
  fb_fill_rect(0, 0, 320, 200, 0);
  u64 before = qexb_ok_count();
  wlib_focus_ring(b);  // x = 2: the inner ring
  EXPECT_EQ(qexb_ok_count(), before + 1);
  EXPECT_NE(fb_get(2, 52) & PIXEL_RGB, 0u);
  EXPECT_EQ(fb_get(0, 52) & PIXEL_RGB, 0u);
  wlib_focus_ring(a);  // not focused: nothing
  EXPECT_EQ(qexb_ok_count(), before + 1);
}

TEST(WlibAnim, SlotsProgressAndFree) {
  Painted p;
  u64 w = wlib_window_create(0, 0, 100, 100, "a", WIN_NORMAL);
  u64 b = wlib_widget_register(WK_BUTTON, 0, 10, 10, true);
  u64 motion = theme_motion_ms(0);
  ASSERT_GT(motion, 0u);
  u64 s = wlib_anim_start(ANIM_HOVER, w, b, 0, 7);
  EXPECT_EQ(s, 0u);
  EXPECT_EQ(wlib_anim_start(ANIM_HOVER, w, b, 0, 7), 0u);  // restarts the same slot
  EXPECT_EQ(wlib_anim_start(ANIM_PRESS, w, b, 0, 7), 1u);
  u64 ticks = wlib_anim_get(s, ANIM_DURATION);
  EXPECT_EQ(ticks, motion / 10);
  host_clock_advance_ms(10);
  EXPECT_EQ(wlib_anim_advance(), 2u);
  EXPECT_EQ(wlib_anim_get(s, ANIM_PROGRESS), 1000 / ticks);
  host_clock_advance_ms(10 * ticks);
  EXPECT_EQ(wlib_anim_advance(), 0u);
  EXPECT_EQ(wlib_anim_get(s, ANIM_PROGRESS), 1000u);
  EXPECT_EQ(wlib_anim_get(s, ANIM_STATE), (u64)ANIM_FINISHED);
  EXPECT_EQ(wlib_anim_in_use(), 2u);
  wlib_anim_advance();
  EXPECT_EQ(wlib_anim_in_use(), 0u);
  // Sixteen running slots refuse a seventeenth.
  for (u64 i = 0; i < WLIB_ANIM_SLOTS; ++i) EXPECT_EQ(wlib_anim_start(ANIM_HOVER, w, i, 0, 0), i);
  EXPECT_EQ(wlib_anim_start(ANIM_HOVER, w, 99, 0, 0), WLIB_ANIM_SLOTS);
}

TEST(WlibAnim, RadiusNamesAndTrace) {
  Painted p;
  EXPECT_STREQ(wlib_radius_type_name(13), "leiste");
  EXPECT_STREQ(wlib_radius_type_name(20), "leiste");
  EXPECT_STREQ(wlib_radius_type_name(3), "karte");
  EXPECT_EQ(wlib_radius_of_variant(RADIUS_PILL), 65535u);
  EXPECT_EQ(wlib_radius_of_variant(9), 0u);
  EXPECT_EQ(wlib_radius_of_variant(RADIUS_BUTTON), theme_metric(METRIC_RADIUS_BUTTON));
  // The marker file made after start-up still turns the radius trace on.
  p.root.root.write("/etc/uitrace", "");
  testing::internal::CaptureStdout();
  wlib_radius_trace_reset();
  wlib_radius(RADIUS_TYPE_KNOPF, RADIUS_BUTTON, 80, 24);
  wlib_radius(RADIUS_TYPE_KNOPF, RADIUS_BUTTON, 80, 24);
  wlib_radius(RADIUS_TYPE_GRIFF, RADIUS_PILL, 10, 30);
  std::string out = testing::internal::GetCapturedStdout();
  u64 rb = theme_metric(METRIC_RADIUS_BUTTON);
  EXPECT_EQ(out, "wlib: radius rolle=2 r=" + std::to_string(rb < 12 ? rb : 12) +
                     " typ=knopf\nwlib: radius rolle=4 r=5 typ=griff\n");
}

TEST(WlibBridge, BoxesCountAndClamp) {
  Painted p;
  ASSERT_TRUE(qexb_init());
  EXPECT_EQ(qexb_radius_clamp(30, 100, 100), 24u);
  EXPECT_EQ(qexb_radius_clamp(30, 40, 100), 20u);
  EXPECT_EQ(qexb_swap_rb(0x112233), 0x332211u);
  EXPECT_EQ(qexb_colour_alpha(0x112233, 0x1FF), 0xFF332211u);
  // The trace shows the radius a box was drawn with.
  qexb_trace_set(true);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(qexb_box(10, 10, 40, 100, 30, 0x3366CC, 0, 0));
  EXPECT_EQ(fb_get(30, 60) & PIXEL_RGB, 0x3366CCu);
  for (u64 r = 1; r <= 9; ++r) qexb_box(0, 0, 100, 100, r, 0, 0, 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("qexb: tafel r=20 weg=vektor\n"), 0u);
  u64 lines = 0;
  for (char c : out) lines += c == '\n';
  EXPECT_EQ(lines, QEXB_TRACED_MAX);
  qexb_trace_set(false);
  // Reasons: empty size, above the band, no type.
  u64 ok = qexb_ok_count(), reasons = qexb_no_reasons();
  EXPECT_FALSE(qexb_box(0, 0, 0, 10, 0, 0, 0, 0));
  EXPECT_EQ(qexb_no_reasons(), reasons + 10000);
  fb_set_band_top(50);
  EXPECT_TRUE(qexb_box(0, 0, 10, 50, 0, 0, 0, 0));  // ends at the band's top row
  EXPECT_EQ(qexb_ok_count(), ok + 1);
  EXPECT_FALSE(qexb_stroke_box(0, 45, 10, 20, 0, 1, 0));
  EXPECT_EQ(qexb_no_reasons(), reasons + 10000 + 100);
  EXPECT_FALSE(qexb_widget(13, 0, 60, 10, 10, 0, 0));
  EXPECT_EQ(qexb_no_reasons(), reasons + 10000 + 100 + 1);
}

TEST(WlibBridge, ShadowAlphasAndBorders) {
  Painted p;
  ASSERT_TRUE(qexb_init());
  // Strength 40, 3 layers: alphas 25, 51, 76 outermost to innermost.
  fb_fill_rect(0, 0, 320, 200, 0xFFFFFF);
  qexb_drop_shadow(100, 100, 50, 50, 0, 40, 3, 0x000000);
  // Below the box (rows 101..150, moved one down): one ring per row.
  EXPECT_EQ(fb_get(125, 150) & 0xFF, 255u);
  EXPECT_EQ(fb_get(125, 151) & 0xFF, 255u - 76);
  EXPECT_EQ(fb_get(125, 152) & 0xFF, 255u - 51);
  EXPECT_EQ(fb_get(125, 153) & 0xFF, 255u - 25);
  EXPECT_EQ(fb_get(125, 154) & 0xFF, 255u);
  // Radius 0, thickness 3 on a 4 x 20 box: two nested frames.
  fb_fill_rect(0, 0, 320, 200, 0);
  qexb_round_border(10, 10, 4, 20, 0, 3, 0xFFFFFF);
  EXPECT_EQ(fb_get(10, 20) & PIXEL_RGB, 0xFFFFFFu);
  EXPECT_EQ(fb_get(11, 20) & PIXEL_RGB, 0xFFFFFFu);
  EXPECT_EQ(fb_get(11, 11) & PIXEL_RGB, 0xFFFFFFu);
  EXPECT_EQ(fb_get(12, 20) & PIXEL_RGB, 0xFFFFFFu);  // the second frame's right edge
  u64 prims = qexb_prims_count();
  qexb_fill_rect(0, 0, 0, 5, 1);
  EXPECT_EQ(qexb_prims_count(), prims);
}

TEST(WlibBridge, ImagesTurnClockwise) {
  Painted p;
  ASSERT_TRUE(qexb_init());
  // 2 x 1 image: red left, blue right (band words, opaque mark).
  const u32 img[2] = {0xFFFF0000, 0xFF0000FF};
  struct Case {
    u64 turns;
    u64 red_x, red_y, blue_x, blue_y;  // in the 20 x 20 box at (0, 0)
  };
  // Clockwise: a quarter turn stands the strip up with red on top.
  const Case cases[] = {{1, 5, 3, 5, 16}, {5, 5, 3, 5, 16}, {2, 16, 5, 3, 5}, {3, 5, 16, 5, 3}, {0, 3, 5, 16, 5}};
  auto reddish = [](u32 px) { return ((px >> 16) & 0xFF) > 0xC0 && (px & 0xFF) < 0x40; };
  auto bluish = [](u32 px) { return (px & 0xFF) > 0xC0 && ((px >> 16) & 0xFF) < 0x40; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turns);
    fb_fill_rect(0, 0, 320, 200, 0);
    EXPECT_TRUE(qexb_image(img, 2, 1, c.turns, 0, 0, 20, 20));
    EXPECT_TRUE(reddish(fb_get(c.red_x, c.red_y))) << std::hex << fb_get(c.red_x, c.red_y);
    EXPECT_TRUE(bluish(fb_get(c.blue_x, c.blue_y))) << std::hex << fb_get(c.blue_x, c.blue_y);
  }
  EXPECT_FALSE(qexb_image(nullptr, 2, 1, 0, 0, 0, 20, 20));
}

TEST(WlibBridge, FrostFollowsTheBlurInForce) {
  Painted p;
  ASSERT_TRUE(qexb_init());
  struct Case {
    u64 transparency, blur, level;
  };
  const Case cases[] = {
      {THEME_TRANSPARENCY_STRONG, 0, 0}, {THEME_TRANSPARENCY_STRONG, 3, 1}, {THEME_TRANSPARENCY_STRONG, 6, 2},
      {THEME_TRANSPARENCY_STRONG, 12, 2}, {THEME_TRANSPARENCY_OFF, 12, 0},  // no blur in force
      {THEME_TRANSPARENCY_SUBTLE, 0, 2},  // the compositor's own subtle blur
  };
  for (const Case& c : cases) {
    theme_set_transparency(c.transparency);
    theme_set_blur(c.blur);
    bool before = qexb_frost_level() != c.level;
    EXPECT_EQ(qexb_frost_sync(), before) << c.transparency << " " << c.blur;
    EXPECT_EQ(qexb_frost_level(), c.level) << c.transparency << " " << c.blur;
    EXPECT_EQ(uitheme_metrics(qexb_theme())[UI_FROST_LEVEL], (i64)c.level);
    EXPECT_FALSE(qexb_frost_sync());  // unchanged: nothing to repaint
  }
  theme_set_transparency(THEME_TRANSPARENCY_OFF);
  theme_set_blur(0);
  qexb_frost_sync();
}

// Controls are painted by the toolkit's widget painters: a pressed push
// button shows the pressed face, in accent-pressed while the accent switch is
// on; a control code without a type paints nothing.
TEST(WlibBridge, ControlsPaintedByTheToolkit) {
  Painted p;
  ASSERT_TRUE(qexb_init());
  struct Case {
    u64 code, state;
    bool accent;
    u64 face;  // colour role at the control's centre, 0 = any but the background
  };
  const Case cases[] = {
      {0, 2, false, ROLE_BUTTON_PRESSED},
      {0, 2, true, ROLE_ACCENT_PRESSED},
      {2, 0, false, 0},
      {4, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code * 10 + c.state);
    fb_fill_rect(0, 0, 320, 200, 0x010203);
    qexb_accent_set(c.accent);
    u64 ok = qexb_ok_count();
    EXPECT_TRUE(qexb_widget(c.code, 40, 40, 80, 30, c.state, 500));
    qexb_accent_set(false);
    EXPECT_EQ(qexb_ok_count(), ok + 1);
    u64 centre = fb_get(80, 55) & PIXEL_RGB;
    if (c.face) {
      EXPECT_EQ(centre, theme_role_colour(c.face)) << std::hex << centre;
    } else {
      u64 changed = 0;
      for (u64 y = 40; y < 70; ++y)
        for (u64 x = 40; x < 120; ++x) changed += (fb_get(x, y) & PIXEL_RGB) != 0x010203;
      EXPECT_GT(changed, 100u);
    }
    EXPECT_EQ(fb_get(20, 20) & PIXEL_RGB, 0x010203u);
  }
}
