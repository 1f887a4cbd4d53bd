// The widget gallery: one widget of each kind painted through the real
// repaint in light and dark, read back from the host's window server at
// chosen pixels; painted in one band and in many bands it looks the same.
// Its demo program snapshots it headless.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include <fstream>
#include <string>
#include <vector>

#include "host/tools/gallery/gallery.h"
#include "lib/theme/shape.h"
#include "lib/wlib/anim.h"
#include "lib/wlib/event_loop.h"
#include "lib/wlib/field.h"
#include "lib/wlib/menus.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/slider.h"
#include "lib/wlib/tabs.h"
#include "lib/wlib/tile_chart.h"
#include "lib/wlib/text.h"
#include "tests/support/xvfb.h"
#include "tests/wlib/paint_fixture.h"

namespace {

struct Shot {
  Gallery g{};
  std::vector<u32> pixels;
  std::vector<std::vector<u64>> buttons;  // x, y, w, h of each push button
};

u64 X(u64 w) { return wd_get(w, WD_X); }
u64 Y(u64 w) { return wd_get(w, WD_Y); }
u64 W(u64 w) { return wd_get(w, WD_W); }
u64 H(u64 w) { return wd_get(w, WD_H); }

// Chosen pixels of every kind, each the colour its painter gives that spot.
void check_kinds(const PaintWindow& p, const Gallery& g) {
  struct Spot {
    const char* what;
    u64 x, y;
    u32 want;
  };
  u64 check = wlib_checkbox_size();
  u64 check_top_on = Y(g.check_on) + (H(g.check_on) - check) / 2;
  u64 tx = wlib_slider_track_x(g.slider), tw = wlib_slider_track_width(g.slider);
  u64 rh = wlib_row_height();
  u64 list_row = wlib_list_row_height(g.list);
  u64 tabs_rh = wlib_tabs_row_height(g.tabs);
  u64 chart_top = wlib_chart_y(g.chart, 42), chart_bottom = wlib_chart_y(g.chart, 38);
  const Spot spots[] = {
      {"menu bar", X(g.menubar) + W(g.menubar) - 5, Y(g.menubar) + 5, role_px(ROLE_PANEL_BG)},
      {"chosen tab's accent top", wlib_tab_x(g.tabs, 1) + 5, Y(g.tabs) + 1, role_px(ROLE_ACCENT)},
      {"other tab's bottom line", wlib_tab_x(g.tabs, 0) + 5, Y(g.tabs) + tabs_rh - 1, role_px(ROLE_BORDER)},
      {"primary button face", X(g.apply) + 5, Y(g.apply) + H(g.apply) / 2, role_px(ROLE_ACCENT)},
      {"button face", X(g.cancel) + 5, Y(g.cancel) + H(g.cancel) / 2, role_px(ROLE_BUTTON_FACE)},
      {"tick", X(g.check_on) + 3, check_top_on + 6, role_px(ROLE_ACCENT)},
      {"no tick", X(g.check_off) + 3, check_top_on + 6, role_px(ROLE_INPUT_BG)},
      {"field selection", wlib_field_caret_x(g.field, 8), Y(g.field) + 4, role_px(ROLE_SELECT_BG)},
      {"field outside the selection", wlib_field_caret_x(g.field, 16), Y(g.field) + 4, role_px(ROLE_INPUT_BG)},
      {"slider fill", tx + 2, Y(g.slider) + H(g.slider) / 2, role_px(ROLE_ACCENT)},
      {"slider track", tx + tw - 2, Y(g.slider) + H(g.slider) / 2, role_px(ROLE_SCROLL_TRACK)},
      {"dropdown arrow", X(g.dropdown) + W(g.dropdown) - 16 + 4, Y(g.dropdown) + H(g.dropdown) / 2,
       role_px(ROLE_WINDOW_TEXT)},
      {"canvas", X(g.canvas) + 80, Y(g.canvas) + 40, 0},
      {"list value row", X(g.list) + W(g.list) - 18, Y(g.list) + 2 + list_row + 2, role_px(ROLE_SELECT_BG)},
      {"list selected row", X(g.list) + W(g.list) - 18, Y(g.list) + 2 + 2 * list_row + 2, role_px(ROLE_SELECT_BG)},
      {"list other row", X(g.list) + W(g.list) - 18, Y(g.list) + 4, role_px(ROLE_INPUT_BG)},
      {"table header", X(g.table) + 2, Y(g.table) + 3, role_px(ROLE_HEADER_BG)},
      {"table value row", X(g.table) + 2, Y(g.table) + rh + 5 + 2, role_px(ROLE_SELECT_BG)},
      {"scroll bar track", X(g.scrollbar) + 1, Y(g.scrollbar) + 2, role_px(ROLE_SCROLL_TRACK)},
      {"scroll bar thumb", X(g.scrollbar) + 8, Y(g.scrollbar) + 45 + 18, role_px(ROLE_SCROLL_THUMB)},
      {"card", X(g.card) + 4, Y(g.card) + H(g.card) - 4, role_px(ROLE_PANEL_BG)},
      {"selected tile's ring", X(g.tile) + W(g.tile) / 2, Y(g.tile) + 1, role_px(ROLE_FOCUS_RING)},
      {"tile background", X(g.tile) + 20, Y(g.tile) + 10, (u32)wlib_tile_param(g.tile, TILE_BG)},
      {"chart panel", X(g.chart) + 4, Y(g.chart) + 12, (u32)theme_token_colour(TOKEN_SURFACE_SUNKEN)},
      {"chart bold series", wlib_chart_x(g.chart, 5), (chart_top + chart_bottom) / 2, (u32)theme_token_colour(TOKEN_ACCENT)},
      {"picture, opaque quarter", X(g.picture) + 22 + 15, Y(g.picture) + 10 + 10, 0xD03030},
      {"picture, clear quarter", X(g.picture) + 22 + 6, Y(g.picture) + 10 + 48, role_px(ROLE_INPUT_BG)},
      {"editor gutter", X(g.editor) + 3, Y(g.editor) + H(g.editor) - 24, role_px(ROLE_HEADER_BG)},
  };
  for (const Spot& s : spots) {
    u32 want = s.want;
    if (std::string(s.what) == "canvas") want = ((const u32*)wd_get(g.canvas, WD_DATA))[40 * 160 + 80] & 0xFFFFFF;
    EXPECT_EQ(p.px(s.x, s.y), want) << s.what << " at " << s.x << "," << s.y;
  }
  // The divider blends at the divider metric's strength.
  u32 divider = colour_blend(role_px(ROLE_WINDOW_BG), role_px(ROLE_BORDER), theme_metric(METRIC_DIVIDER) * 255 / 100);
  EXPECT_EQ(p.px(X(g.divider) + 10, Y(g.divider) + H(g.divider) / 2), divider);
  // A half-transparent picture pixel lies halfway between blue and the field.
  u32 half = p.px(X(g.picture) + 22 + 90, Y(g.picture) + 10 + 6);
  u32 bg = role_px(ROLE_INPUT_BG);
  for (u64 shift : {0, 8, 16}) {
    i64 want = (i64)((((0x3050E0u >> shift) & 0xFF) * 128 + ((bg >> shift) & 0xFF) * 127 + 127) / 255);
    EXPECT_NEAR((i64)((half >> shift) & 0xFF), want, 2) << shift;
  }
  // The eye at the secret field's right end is drawn.
  u64 eye = H(g.secret);
  EXPECT_GT(p.count_not(X(g.secret) + W(g.secret) - eye + 2, Y(g.secret) + 4, eye - 4, eye - 8, bg), 10u);
}

Shot shoot(const std::string& mode, u64 display_w) {
  PaintWindow p(mode, display_w);
  Shot s;
  EXPECT_TRUE(gallery_open(&s.g, 0, 0));
  p.handle = wlib_window_handle(s.g.window);
  p.paint();
  s.pixels = p.all();
  for (u64 b : {s.g.apply, s.g.cancel, s.g.disabled, s.g.gear}) s.buttons.push_back({X(b), Y(b), W(b), H(b)});
  if (display_w == 1024) {
    check_kinds(p, s.g);
    p.png("wlib_gallery_" + mode);
  }
  return s;
}

}  // namespace

TEST(WlibGallery, EachKindInLightAndDarkAndInManyBands) {
  std::vector<u32> backgrounds;
  for (const char* mode : {"light", "dark"}) {
    SCOPED_TRACE(mode);
    Shot one = shoot(mode, 1024);   // bands of 256 rows
    Shot many = shoot(mode, 4096);  // bands of 64 rows
    ASSERT_EQ(one.pixels.size(), GALLERY_W * GALLERY_H);
    ASSERT_EQ(many.pixels.size(), one.pixels.size());
    // Painted band by band, every widget looks the same, except where the
    // toolkit's push button cannot be drawn from above a band's top: there
    // the button's own fallback draws its lower corners, anti-aliased a
    // little differently.
    u64 r = 6;  // the soft shape's button radius
    auto button_corner = [&](u64 x, u64 y) {
      for (const std::vector<u64>& b : one.buttons) {
        u64 bx = b[0], by = b[1], bw = b[2], bh = b[3];
        bool low = y >= by + bh - r && y < by + bh;
        if (low && ((x >= bx && x < bx + r) || (x >= bx + bw - r && x < bx + bw))) return true;
      }
      return false;
    };
    u64 differ = 0, outside = 0;
    for (u64 i = 0; i < one.pixels.size(); ++i) {
      if (one.pixels[i] == many.pixels[i]) continue;
      ++differ;
      if (!button_corner(i % GALLERY_W, i / GALLERY_W)) ++outside;
    }
    EXPECT_EQ(outside, 0u) << differ << " pixels differ";
    backgrounds.push_back(one.pixels[GALLERY_W * 300 + 370]);
  }
  EXPECT_NE(backgrounds[0], backgrounds[1]) << "the dark look is another";
}

// The demo program opens the gallery headless and writes its image.
TEST(WlibGallery, DemoProgramSnapshotsHeadless) {
  TempRoot root;
  root.populate_default();
  root.host_conf("wm=headless\ndisplay_width=1024\ndisplay_height=768\ndisplay_scale=1\n");
  root.mkdir("/tmp");
  std::string png = root.host_path("/tmp/gallery.png");
  RunResult run = run_program(IVRA_WLIB_DEMO_BIN, {"png=" + png}, root.path);
  ASSERT_EQ(run.status, 0) << run.err;
  std::ifstream in(png, std::ios::binary);
  ASSERT_TRUE(in.good());
  unsigned char head[24];
  in.read((char*)head, sizeof head);
  ASSERT_EQ(in.gcount(), 24);
  EXPECT_EQ(std::string((char*)head + 1, 3), "PNG");
  auto be32 = [&](int at) { return (u64)head[at] << 24 | (u64)head[at + 1] << 16 | (u64)head[at + 2] << 8 | head[at + 3]; };
  EXPECT_EQ(be32(16), GALLERY_W);
  EXPECT_EQ(be32(20), GALLERY_H);
  in.seekg(0, std::ios::end);
  EXPECT_GT((u64)in.tellg(), 20000u) << "an image with content, not a blank window";
}

// A press on the dropdown opens its choices in a popup menu under it; a
// press on a choice takes it. The menu bar opens a menu under its item.
TEST(WlibGallery, DropdownAndMenuBarOpenTheirMenus) {
  PaintWindow p;
  Gallery g;
  ASSERT_TRUE(gallery_open(&g, 0, 0));
  u64 handle = wlib_window_handle(g.window);
  auto step = [&] { gallery_answer(&g, wlib_event_step()); };
  ASSERT_TRUE(host_wm_inject_pointer(handle, WIN_EV_PRESS, X(g.dropdown) + 10, Y(g.dropdown) + 5, WIN_PTR_PRIMARY));
  ASSERT_TRUE(host_wm_inject_pointer(handle, WIN_EV_RELEASE, X(g.dropdown) + 10, Y(g.dropdown) + 5, 0));
  step();
  u64 menu = wlib_menu_window();
  ASSERT_NE(menu, WLIB_NO_WINDOW);
  EXPECT_EQ(wlib_win_get(menu, WF_MENU_COUNT), 3u);
  EXPECT_EQ(wlib_win_get(menu, WF_MENU_HOT), 3u) << "the chosen line highlighted";
  HostWmWindow hw;
  ASSERT_TRUE(host_wm_window(wlib_window_handle(menu), &hw));
  EXPECT_EQ((u64)hw.y, wlib_window_inner_y(g.window) + Y(g.dropdown) + H(g.dropdown)) << "under the dropdown";
  u64 ih = wlib_row_height() + 2;
  ASSERT_TRUE(host_wm_inject_pointer(wlib_window_handle(menu), WIN_EV_PRESS, 10, 2 + ih / 2, WIN_PTR_PRIMARY));
  step();
  EXPECT_EQ(wd_get(g.dropdown, WD_VALUE), 0u);
  EXPECT_EQ(wlib_menu_window(), WLIB_NO_WINDOW);

  u64 view = wlib_menubar_item_x(g.menubar, 2) + 3;
  ASSERT_TRUE(host_wm_inject_pointer(handle, WIN_EV_PRESS, view, 5, WIN_PTR_PRIMARY));
  step();
  menu = wlib_menu_window();
  ASSERT_NE(menu, WLIB_NO_WINDOW);
  EXPECT_EQ(wd_get(g.menubar, WD_VALUE), 3u) << "its item shown open";
  EXPECT_EQ(std::string((const char*)wlib_win_get(menu, WF_MENU_TEXTS)), "Zoom in\nZoom out");
  // Esc closes the menu without a choice; the bar shows nothing open again.
  ASSERT_TRUE(host_wm_inject_bytes(handle, "\x1b", 1));
  step();
  step();
  EXPECT_EQ(wlib_menu_window(), WLIB_NO_WINDOW);
  EXPECT_EQ(wd_get(g.menubar, WD_VALUE), 0u);
}

// Under X11 the gallery's window shows what the server's image holds, and
// a click from the X tools reaches its widgets.
TEST(WlibGallery, ShownUnderX11) {
  Xvfb x;
  if (x.display.empty()) GTEST_SKIP() << "Xvfb cannot start here: " << x.why;
  setenv("DISPLAY", x.display.c_str(), 1);
  {
    PaintWindow p("light", 1024);
    p.r.root.host_conf("wm=x11\n");
    Gallery g;
    ASSERT_TRUE(gallery_open(&g, 0, 0));
    u64 handle = wlib_window_handle(g.window);
    std::string id = std::to_string(host_wm_x11_window(handle));
    ASSERT_NE(id, "0");
    wlib_event_step();
    // Xvfb's screen is 640 x 480: the part of the window on it.
    auto same = [&] {
      for (u64 y = 0; y < 480; y += 19)
        for (u64 xx = 0; xx < 640; xx += 19) {
          u32 a = 0, b = 1;
          if (!host_wm_pixel(handle, xx, y, &a) || !host_wm_x11_pixel(handle, xx, y, &b) || a != b) return false;
        }
      return true;
    };
    auto until = [&](const std::function<bool()>& done) {
      auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(XVFB_WAIT_MS);
      while (std::chrono::steady_clock::now() < end) {
        gallery_answer(&g, wlib_event_step());
        if (done()) return true;
        usleep(2000);
      }
      return false;
    };
    EXPECT_TRUE(until(same)) << "the X window shows the gallery";
    ASSERT_EQ(run_tool({"xdotool", "windowfocus", "--sync", id}), 0);
    std::string cx = std::to_string(X(g.check_off) + 4), cy = std::to_string(Y(g.check_off) + 10);
    ASSERT_EQ(run_tool({"xdotool", "mousemove", "--sync", "--window", id, cx, cy, "click", "1"}), 0);
    EXPECT_TRUE(until([&] { return wd_get(g.check_off, WD_VALUE) == 1; }));
    EXPECT_TRUE(until(same)) << "and shows the change";
    host_wm_reset();
  }
  host_wm_x11_disconnect();
  unsetenv("DISPLAY");
}
