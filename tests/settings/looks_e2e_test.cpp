// The look of the shell's frame, end to end: the real program on a fresh
// root, resized and pointed at as a person would, read back through the
// pixels of its window and its trace lines.
#include <gtest/gtest.h>

#include <string>

#include "tests/settings/screen_test.h"
#include "tests/support/running_settings.h"

namespace {

using Looks = ScreenTest;

// Text and other ink: far darker than the light window background.
bool ink(uint32_t c) { return ((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255) < 3 * 140; }

// Whether the half-open rectangle [x0, x1) x [y0, y1) holds any ink.
bool any_ink(const RunningSettings& app, long x0, long y0, long x1, long y1) {
  for (long y = y0; y < y1; y++)
    for (long x = x0; x < x1; x++)
      if (ink(app.pixel(x, y))) return true;
  return false;
}

bool resize(RunningSettings& app, long w, long h) {
  return app.tool({"resize", std::to_string(w), std::to_string(h)}) && app.idle() && app.idle();
}

// The status line ("Ready") is the last element: a label 20 high whose
// bottom edge lies on the root column's padding of 8.
constexpr long STATUS_H = 20, PAD = 8;

}  // namespace

TEST_F(Looks, NavigationRowsHaveNoOutlineOfTheirOwn) {
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(app.tool({"move", "600", "400"}));  // over the page, away from the rows
  ASSERT_TRUE(app.idle());
  ASSERT_TRUE(app.snapshot(png_path("looks-rows")));
  uint32_t bg = app.pixel(PAD / 2, 300);  // the root column's padding
  for (int p : {1, 3, 11, 12, 18}) {
    Rect t = app.tab(p);
    ASSERT_TRUE(t.found()) << p;
    long right = t.x + t.w - 1, bottom = t.y + t.h - 1;
    for (long x = t.x; x <= right; x++) {
      EXPECT_LT(colour_distance(app.pixel(x, t.y), bg), 12) << "page " << p << " top edge x=" << x;
      EXPECT_LT(colour_distance(app.pixel(x, bottom), bg), 12) << "page " << p << " bottom edge x=" << x;
    }
    for (long y = t.y; y <= bottom; y++) {
      EXPECT_LT(colour_distance(app.pixel(t.x, y), bg), 12) << "page " << p << " left edge y=" << y;
      EXPECT_LT(colour_distance(app.pixel(right, y), bg), 12) << "page " << p << " right edge y=" << y;
    }
  }
  // The current page's row keeps its fill, outline and accent bar.
  Rect cur = app.tab(0);
  EXPECT_GT(colour_distance(app.pixel(cur.cx(), cur.y), bg), 30);
  EXPECT_GT(colour_distance(app.pixel(cur.x + 4, cur.cy()), bg), 60);
  // Hovering a row fills it from the drawn-button rules.
  Rect net = app.tab(3);
  ASSERT_TRUE(app.tool({"move", std::to_string(net.cx()), std::to_string(net.cy())}));
  ASSERT_TRUE(app.idle());
  ASSERT_TRUE(app.snapshot(png_path("looks-row-hover")));
  EXPECT_GT(colour_distance(app.pixel(net.x + net.w - 6, net.cy()), bg), 12);
  EXPECT_EQ(app.close_and_wait(), 0);
}

// The body row takes the height the status line leaves, whatever the window's
// height, so the status line stands at the bottom; the band between them is
// empty (nothing of the navigation or the page runs into it).
TEST_F(Looks, StatusLineStandsAtTheBottom) {
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(app.tool({"move", "990", "5"}));
  struct Size {
    long w, h;
  } sizes[] = {{1000, 700}, {1000, 900}, {1000, 560}, {1000, 480}, {800, 620}, {640, 400}, {600, 400}, {500, 320}};
  for (const Size& s : sizes) {
    ASSERT_TRUE(resize(app, s.w, s.h));
    std::string name = std::to_string(s.w) + "x" + std::to_string(s.h);
    ASSERT_TRUE(app.snapshot(png_path("looks-status-" + name)));
    ASSERT_EQ(app.width(), s.w);
    ASSERT_EQ(app.height(), s.h);
    long top = s.h - PAD - STATUS_H;
    EXPECT_TRUE(any_ink(app, PAD, top, PAD + 50, s.h - PAD)) << name << ": no status text at the bottom";
    // Beside "Ready" the status band is empty across the window.
    EXPECT_FALSE(any_ink(app, PAD + 60, top, s.w, s.h)) << name << ": something runs over the status line";
    // So is the band between the body and the status line, save the cards'
    // edges where a page column fills the body.
    EXPECT_FALSE(any_ink(app, 0, top - PAD + 2, s.w, top)) << name << ": the body runs past its row";
  }
  EXPECT_EQ(app.close_and_wait(), 0);
}

// A window too low for the navigation: its rows scroll inside the column
// (wide, short window) or the narrow list; the status line stays clear and
// a wheel over the navigation brings the last rows into view.
TEST_F(Looks, NavigationTallerThanTheWindowScrolls) {
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  struct Case {
    long w, h, nav_right;
  } cases[] = {{640, 400, 140}, {1000, 480, 240}, {600, 400, 592}};
  for (const Case& c : cases) {
    ASSERT_TRUE(resize(app, c.w, c.h));
    std::string name = std::to_string(c.w) + "x" + std::to_string(c.h);
    ASSERT_TRUE(app.snapshot(png_path("looks-nav-" + name)));
    long top = c.h - PAD - STATUS_H;
    EXPECT_FALSE(any_ink(app, PAD + 60, top - PAD + 2, c.nav_right, c.h)) << name;
    std::vector<uint32_t> before;
    for (long y = 50; y < top - PAD; y++) before.push_back(app.pixel(40, y));
    ASSERT_TRUE(app.tool({"wheel", "down", "10", "40", "200"}));
    ASSERT_TRUE(app.idle());
    ASSERT_TRUE(app.snapshot(png_path("looks-nav-" + name + "-scrolled")));
    std::vector<uint32_t> after;
    for (long y = 50; y < top - PAD; y++) after.push_back(app.pixel(40, y));
    EXPECT_NE(before, after) << name << ": the navigation did not scroll";
    EXPECT_FALSE(any_ink(app, PAD + 60, top - PAD + 2, c.nav_right, c.h)) << name << " scrolled";
    ASSERT_TRUE(app.tool({"wheel", "up", "10", "40", "200"}));
    ASSERT_TRUE(app.idle());
  }
  EXPECT_EQ(app.close_and_wait(), 0);
}

// Up and Down walk the navigation while one of its rows has the focus; right
// after the start nothing has it, and Tab reaches the rows past the search
// field.
TEST_F(Looks, KeyboardReachesTheNavigationByTab) {
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  auto page = [&] { return trace_field(app.out(), "settings: stand ", "reiter"); };
  ASSERT_TRUE(app.key("Down"));
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(page(), 0);
  ASSERT_TRUE(app.key("Tab"));  // the search field
  ASSERT_TRUE(app.key("Tab"));  // the first row: the bridge (10), first of "System"
  ASSERT_TRUE(app.key("Down"));
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(page(), 11);
  ASSERT_TRUE(app.key("Down"));
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(page(), 15);
  EXPECT_EQ(app.close_and_wait(), 0);
}
