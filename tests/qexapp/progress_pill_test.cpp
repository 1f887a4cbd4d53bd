// The progress pill painter, read back from the window: the fill's length
// for a table of values and sizes, the never-shorter-than-high fill, and
// square corners under a square theme.
#include <gtest/gtest.h>

#include <vector>

#include "lib/qexapp/progress_pill.h"
#include "tests/qexapp/ui_fixture.h"

namespace {

struct Pill {
  i64 w, h, value;
};
std::vector<Pill> g_pills;
std::vector<i64> g_nodes;

void build_pills() {
  g_nodes.clear();
  for (const Pill& p : g_pills) {
    i64 row = row_create(ui_content_parent());
    g_nodes.push_back(progress_pill_create(row, p.w, p.h, p.value));
  }
}

u32 rgb(u32 entry) { return qexb_swap_rb(uitheme_palette(qexb_theme())[entry]) & 0xFFFFFF; }

}  // namespace

TEST(UiProgressPill, FillFollowsTheValue) {
  UiRoot r;
  g_pills = {{200, 10, 50}, {200, 10, 150}, {200, 10, 1}, {200, 10, 0}, {200, 10, -5}, {8, 10, 30}, {200, 20, 100}};
  ASSERT_TRUE(r.start(build_pills, 480, 320));
  r.save_png("qexapp_progress_pill");
  u32 fill = rgb(UI_ACCENT), track = rgb(UI_INPUT_BG);
  struct Probe {
    u64 pill;
    i64 dx;
    u32 want;
  };
  const Probe probes[] = {
      {0, 60, fill},  {0, 96, fill},   {0, 104, track}, {0, 150, track},  // 50: 100 of 200
      {1, 100, fill}, {1, 190, fill},                                    // 150 reads as 100
      {2, 5, fill},   {2, 15, track},                                    // 1: a circle of the height
      {3, 5, track},  {3, 100, track},                                   // 0: the track alone
      {4, 5, track},                                                     // below 0 likewise
      {5, 4, fill},   {5, 8, fill},                                      // 8 wide: the fill reaches past it
      {6, 100, fill},
  };
  for (const Probe& p : probes) {
    i64 node = g_nodes[p.pill];
    i64 y = element_y(node) + element_height(node) / 2;
    EXPECT_EQ(UiRoot::pixel(element_x(node) + p.dx, y), p.want) << "pill " << p.pill << " at " << p.dx;
  }
  // The round ends: the corner pixel of a full pill is not filled.
  EXPECT_NE(UiRoot::pixel(element_x(g_nodes[6]), element_y(g_nodes[6])), fill);
  // A 10-high pill is 10 high; past its right end the window background.
  i64 node = g_nodes[3];
  EXPECT_EQ(element_height(node), 10);
  EXPECT_EQ(UiRoot::pixel(element_x(node) + 203, element_y(node) + 5), rgb(UI_WINDOW_BG));
}

TEST(UiProgressPill, SquareThemeGivesSquareCorners) {
  UiRoot r;
  g_pills = {{200, 20, 100}};
  ASSERT_TRUE(r.start(build_pills, 480, 320));
  i64* metrics = uitheme_metrics(ui_theme());
  i64 kept = metrics[UI_RADIUS_PANEL];
  metrics[UI_RADIUS_PANEL] = 0;
  ui_request_repaint();
  EXPECT_EQ(ui_step(), 0);
  i64 x = element_x(g_nodes[0]), y = element_y(g_nodes[0]);
  // The outline's corner in the border colour, the fill right inside it.
  EXPECT_EQ(UiRoot::pixel(x, y), rgb(UI_BORDER));
  EXPECT_EQ(UiRoot::pixel(x + 1, y + 1), rgb(UI_ACCENT));
  metrics[UI_RADIUS_PANEL] = kept;
}
