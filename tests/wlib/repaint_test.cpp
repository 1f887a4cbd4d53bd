// Repaint: toolkit pixels in a canvas widget reach the window server through
// a shared surface and through bands alike; only damaged rows are sent.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "lib/qex/gfx/draw.h"
#include "lib/qex/text/draw/text_draw.h"
#include "lib/theme/roles.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/painter.h"
#include "tests/wlib/wlib_fixture.h"

namespace {

constexpr u64 W = 300, H = 200;

// A wide display keeps the band short (1 MiB / 16 KiB = 64 rows), so a
// window is painted in several bands.
const char* WIDE = "display_width=4096\ndisplay_height=1000\nwm_log=1\n";

struct Scene {
  std::vector<u32> px = std::vector<u32>(W * H);
  // Toolkit drawing into the application canvas: a panel, a rounded card
  // with a border, a soft circle and a line of text.
  void paint(const char* text) {
    ASSERT_TRUE(qexb_app_bind(px.data(), W, H));
    DrawContext* dc = qexb_app_draw();
    draw_fill_rect(dc, qexb_swap_rb(0xF0F0F0), 0, 0, W, H);
    draw_fill_rrect(dc, qexb_swap_rb(0x3366CC), 20.5, 30.25, 180, 90, 14);
    draw_stroke_rrect(dc, qexb_swap_rb(0x102030), 20.5, 30.25, 180, 90, 14, 2);
    draw_fill_rrect(dc, qexb_swap_rb(0xCC3300), 220, 140, 50, 50, 25);
    text_draw(dc, qexb_swap_rb(0x000000), text, std::string(text).size(), 0, 30, 170, 0, 18);
  }
};

std::vector<u32> read_back(u64 handle) {
  std::vector<u32> out(W * H);
  for (u64 y = 0; y < H; ++y)
    for (u64 x = 0; x < W; ++x) EXPECT_TRUE(host_wm_pixel(handle, x, y, &out[y * W + x]));
  return out;
}

u64 open_canvas_window(Scene& s, bool surface) {
  wlib_surface_request(surface);
  u64 w = wlib_window_create(0, 0, W, H, "scene", WIN_NORMAL);
  EXPECT_EQ(wlib_window_surface(w) != 0, surface);
  u64 cv = wlib_canvas_create(s.px.data(), W, H);
  wd_set(cv, WD_W, W);
  wd_set(cv, WD_H, H);
  return w;
}

// The element layer's part on a window with a surface: copy the frame in.
void copy_to_surface(u64 window, const Scene& s) {
  u32* surface = (u32*)wlib_window_surface(window);
  for (u64 i = 0; i < W * H; ++i) surface[i] = s.px[i];
}

struct Copy {
  std::string what;
  u64 x, y, w, h;
};

std::vector<Copy> server_log(const std::string& err) {
  std::vector<Copy> out;
  std::istringstream in(err);
  std::string line;
  while (std::getline(in, line)) {
    char what[16];
    unsigned long long win, x, y, w, h;
    long long r;
    if (sscanf(line.c_str(), "host: %15s win=%llu x=%llu y=%llu w=%llu h=%llu r=%lld", what, &win, &x, &y, &w, &h,
               &r) == 7 && r == 0)
      out.push_back({what, x, y, w, h});
  }
  return out;
}

// A started library on the wide display with the fonts, and a window showing
// the scene in a canvas widget.
struct SceneWindow {
  WlibRoot r{WIDE};
  Scene s;
  u64 w = WLIB_NO_WINDOW;
  SceneWindow(bool surface, const char* text) {
    r.root.populate_default();
    r.root.host_conf(WIDE);
    EXPECT_TRUE(wlib_init(false, false));
    s.paint(text);
    w = open_canvas_window(s, surface);
    if (surface) copy_to_surface(w, s);
  }
};

}  // namespace

TEST(WlibRepaint, SceneSameThroughSurfaceAndBands) {
  std::vector<u32> shown[2];
  for (int surface = 0; surface < 2; ++surface) {
    SCOPED_TRACE(surface ? "surface" : "bands");
    SceneWindow sw(surface == 1, "Einstellungen qexb");
    Scene& s = sw.s;
    u64 w = sw.w;
    testing::internal::CaptureStderr();
    EXPECT_EQ(wlib_repaint_all(), W * H);
    std::vector<Copy> log = server_log(testing::internal::GetCapturedStderr());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].what, surface ? "present" : "blit");
    if (!surface) { EXPECT_EQ(log.size(), 4u); }  // bands of 64, 64, 64 and 8 rows
    shown[surface] = read_back(wlib_window_handle(w));
    for (u64 i = 0; i < W * H; ++i) ASSERT_EQ(shown[surface][i], s.px[i] & PIXEL_RGB) << i;
    if (surface) host_wm_write_png(wlib_window_handle(w), "/tmp/i21_scene.png");
  }
  EXPECT_EQ(shown[0], shown[1]);
  // The scene is really there: the card, the circle and dark text pixels.
  EXPECT_EQ(shown[0][60 * W + 100], 0x3366CCu);
  EXPECT_EQ(shown[0][165 * W + 245], 0xCC3300u);
  u64 dark = 0;
  for (u64 y = 150; y < 175; ++y)
    for (u64 x = 30; x < 200; ++x) dark += (shown[0][y * W + x] & 0xFF) < 0x40;
  EXPECT_GT(dark, 50u);
}

TEST(WlibRepaint, OnlyDamagedRowsReachTheServer) {
  for (int surface = 0; surface < 2; ++surface) {
    SCOPED_TRACE(surface ? "surface" : "bands");
    SceneWindow sw(surface == 1, "before");
    Scene& s = sw.s;
    u64 w = sw.w;
    wlib_repaint_all();
    EXPECT_EQ(wlib_paint_all(), 0u);  // nothing damaged, nothing sent
    s.paint("after!");
    if (surface) copy_to_surface(w, s);
    wlib_widget_invalidate_rect(0, 25, 150, 120, 180);
    testing::internal::CaptureStderr();
    EXPECT_EQ(wlib_paint_all(), 95u * 30);
    std::vector<Copy> log = server_log(testing::internal::GetCapturedStderr());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].what, surface ? "present" : "blit");
    EXPECT_EQ(log[0].y, 150u);
    EXPECT_EQ(log[0].h, 30u);
    EXPECT_EQ(log[0].x, 25u);
    EXPECT_EQ(log[0].w, 95u);
    std::vector<u32> got = read_back(wlib_window_handle(w));
    for (u64 i = 0; i < W * H; ++i) ASSERT_EQ(got[i], s.px[i] & PIXEL_RGB) << i;
  }
}

TEST(WlibRepaint, BandPathCases) {
  struct Case {
    const char* name;
    u64 pix_w, pix_h;  // canvas pixels
    u64 wx;            // canvas widget x
    bool hidden, menu, drop_target;
  };
  const Case cases[] = {
      {"smaller buffer leaves background", 100, 50, 0, false, false, false},
      {"hidden canvas not painted", W, H, 0, true, false, false},
      {"menu window paints no widgets", W, H, 0, false, true, false},
      {"starts beyond the band width", W, H, 5000, false, false, false},
      {"drop target framed in accent", W, H, 0, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WlibRoot r(WIDE);
    ASSERT_TRUE(wlib_init(false, false));
    std::vector<u32> px(c.pix_w * c.pix_h, 0x00123456);
    u64 w = wlib_window_create(0, 0, W, H, "b", c.menu ? WIN_MENU : WIN_NORMAL);
    u64 cv = wlib_canvas_create(px.data(), c.pix_w, c.pix_h);
    wd_set(cv, WD_X, c.wx);
    wd_set(cv, WD_W, W);
    wd_set(cv, WD_H, H);
    if (c.hidden) wd_set(cv, WD_FLAGS, WDF_HIDDEN);
    if (c.drop_target) wlib_drop_target_set(cv + 1);
    wlib_repaint_all();
    u64 bg = wlib_window_background(w);
    u32 inside, outside, edge;
    host_wm_pixel(wlib_window_handle(w), 10, 10, &inside);
    host_wm_pixel(wlib_window_handle(w), 150, 100, &outside);
    host_wm_pixel(wlib_window_handle(w), 0, 100, &edge);
    bool painted = !c.hidden && !c.menu && c.wx == 0;
    EXPECT_EQ(inside, painted ? 0x123456u : bg);
    EXPECT_EQ(outside, painted && c.pix_w == W ? 0x123456u : bg);
    if (c.drop_target) { EXPECT_EQ(edge, theme_role_colour(ROLE_ACCENT)); }
    if (c.menu) { EXPECT_EQ(bg, theme_role_colour(ROLE_MENU_BG)); }
  }
}

// A repaint takes the window's damage list whole; what is damaged after it
// waits for the next pass.
TEST(WlibRepaint, RepaintTakesTheDamageList) {
  WlibRoot r(WIDE);
  ASSERT_TRUE(wlib_init(false, false));
  u64 w = wlib_window_create(0, 0, 40, 20, "d", WIN_NORMAL);
  EXPECT_EQ(wlib_window_repaint(w), 40u * 20);
  EXPECT_EQ(wlib_win_get(w, WF_DAMAGE_COUNT), 0u);
  EXPECT_EQ(wlib_window_repaint(w), 0u);
  wlib_damage_add(w, 0, 0, 5, 5);
  EXPECT_EQ(wlib_window_repaint(w), 25u);
  EXPECT_EQ(wlib_window_repaint(9), 0u);
  EXPECT_EQ(wlib_repaint_rect(w, 5, 5, 5, 10), 0u);
}
