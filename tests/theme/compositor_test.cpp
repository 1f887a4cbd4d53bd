/*
 * Checks which window-manager style values reach the host, in what order and how many. The fixture
 * writes a shape and a theme.conf under a temporary root, loads them and then empties the host's
 * call log, so a test sees only what its own calls send. The log is read in two ways: sent() gives
 * the calls in order, refused ones included, and expect_sent() asks for the accepted value of one
 * parameter. The last test covers taskbar edge names in both directions.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "lib/theme/compositor.h"
#include "lib/theme/roles.h"
#include "lib/theme/shape.h"
#include "lib/theme/theme_file.h"
#include "lib/theme/theme_load.h"
#include "tests/theme/theme_fixture.h"

namespace {

struct Sent {
  u64 index, value;
};

std::vector<Sent> sent() {
  const HostWmStyleSet* calls;
  unsigned n = host_wm_style_log(&calls);
  std::vector<Sent> out;
  for (unsigned i = 0; i < n; i++) out.push_back({calls[i].index, calls[i].value});
  return out;
}

struct Compositor : ::testing::Test {
  TempRoot root;
  void SetUp() override {
    set_clock_minute(12 * 60);
    root.write("/etc/shapes/glass",
               "radius_window=30\nshadow=40\nshadow_r=12\nshadow_off=20\nshadow_off_r=5\ngrad=3\ncaption=1\n"
               "title_bar=30\ncap_w=44\nframe=2\nlift=6\ntilt=4\nswing=2\nblur=9\nblur_tint=70\nblur_noise=5\n");
    host_wm_style_clear();
  }
  // The extra lines follow mode and shape in theme.conf. The log is emptied after the load, so
  // nothing the load did can be mistaken for a later push.
  void load(const std::string& conf) {
    root.write("/etc/theme.conf", "mode=light\nshape=glass\n" + conf);
    theme_load();
    host_wm_style_clear();
  }
  // The last value the host accepted for each parameter, as a table.
  static void expect_sent(std::initializer_list<std::pair<u64, u64>> want) {
    // The ASSERT leaves only this helper when a parameter was never accepted; the calling test
    // goes on.
    for (auto [index, value] : want) {
      u64 v = 0;
      ASSERT_TRUE(host_wm_style_value(index, &v)) << "parameter " << index;
      EXPECT_EQ(v, value) << "parameter " << index;
    }
  }
};

TEST_F(Compositor, StrongTransparencyInOrder) {
  load("transparency=strong\nshadow=on\ntaskbar_alpha=70\nwindow_alpha=80\ntilt=9\n");
  EXPECT_EQ(theme_push_wm_style(), 21u);
  // The order is not ascending: 18 to 20 follow 7, and 21 sits between 14 and 15. Index 10 gets 9
  // because tilt=9 in theme.conf beats the shape's tilt=4, while lift and swing keep the shape's 6
  // and 2.
  const Sent want[] = {
      {0, 24},  // the shape key caps 30 at 24
      {1, 40},  {2, 12}, {3, theme_role_colour_latest(ROLE_SHADOW)},
      {4, 20},  {5, 5},  {6, 3},  {7, 1},  {18, 30}, {19, 44}, {20, 2},
      {9, 6},   {10, 9}, {11, 2}, {12, 9}, {13, 70}, {14, 5},  {21, 0},
      {15, 70}, {16, 80}, {17, theme_role_colour_latest(ROLE_PANEL_BG)},
  };
  auto got = sent();
  // Stops here on a wrong count, since the loop reads 21 entries of got.
  ASSERT_EQ(got.size(), 21u);
  for (unsigned i = 0; i < 21; i++) {
    EXPECT_EQ(got[i].index, want[i].index) << "call " << i;
    EXPECT_EQ(got[i].value, want[i].value) << "call " << i << " index " << want[i].index;
  }
  // The table takes entries 3 and 17 from the same role lookup as the push, so the colours
  // themselves are pinned here.
  EXPECT_EQ(theme_role_colour_latest(ROLE_PANEL_BG), 0xFFFFFFu);
  EXPECT_EQ(theme_role_colour_latest(ROLE_SHADOW), 0x020617u);
}

TEST_F(Compositor, SubtleSendsFixedGlass) {
  load("transparency=subtle\nshadow=on\nblur=3\nblur_noise=9\n");
  theme_push_wm_style();
  u64 v;
  // Neither the blur=3 and blur_noise=9 of theme.conf nor the shape's blur=9 shows up: 12 gets 12
  // and 14 gets 0.
  expect_sent({{12, 12}, {13, 58}, {14, 0}, {21, 28}, {15, 82}, {16, 100}});
  EXPECT_FALSE(host_wm_style_value(8, &v));  // never sent
}

TEST_F(Compositor, OffIsOpaqueWithoutBlur) {
  load("transparency=off\ntaskbar_alpha=50\nwindow_alpha=50\n");
  theme_push_wm_style();
  expect_sent({{12, 0}, {13, 0}, {14, 0}, {21, 0}, {15, 100}, {16, 100}});
  EXPECT_EQ(theme_window_alpha_effective(), 100u);
}

TEST_F(Compositor, ShadowSwitchGatesOnlyTheStrengths) {
  load("shadow=off\n");
  // This setter pushes by itself, a full 21 calls each time, which makes 42 after the second one.
  theme_set_shadow(0);
  expect_sent({{1, 0}, {4, 0}, {2, 12}, {5, 5}});
  EXPECT_FALSE(theme_shadow_on());
  // A nonzero value counts as on, and the shape's strength of 40 comes back.
  theme_set_shadow(7);
  EXPECT_TRUE(theme_shadow_on());
  expect_sent({{1, 40}});
  EXPECT_EQ(sent().size(), 42u);
}

TEST_F(Compositor, RefusedParametersAreCountedNotRetried) {
  load("");
  // Each bit stands for the parameter of that index. Refusing 3 and 17 leaves 21 - 2 = 19
  // accepted, and a log of 21 shows that neither was tried twice.
  host_config()->wm_style_refuse = (1ull << 3) | (1ull << 17);
  EXPECT_EQ(theme_push_wm_style(), 19u);
  EXPECT_EQ(sent().size(), 21u);
}

TEST_F(Compositor, NothingIsSentByLoadsOrSetters) {
  load("");
  // load() cleared the log after its own load, so this second one is the load whose silence is
  // checked.
  theme_load();
  theme_set_radius(5);
  theme_set_transparency(2);
  theme_recheck();
  EXPECT_EQ(sent().size(), 0u);
}

TEST(TaskbarEdge, Names) {
  EXPECT_STREQ(taskbar_edge_name(0), "bottom");
  EXPECT_STREQ(taskbar_edge_name(2), "left");
  EXPECT_STREQ(taskbar_edge_name(3), "right");
  EXPECT_STREQ(taskbar_edge_name(7), "");
  // Only the exact lower-case names match. Another case, a prefix, a longer word and the empty
  // string all give 4, one past the last edge.
  struct Case {
    const char* text;
    u64 edge;
  } cases[] = {{"bottom", 0}, {"top", 1}, {"left", 2}, {"right", 3}, {"Left", 4}, {"lef", 4}, {"lefts", 4}, {"", 4}};
  for (auto& c : cases) EXPECT_EQ(taskbar_edge_from_name(c.text), c.edge) << c.text;
}

}  // namespace
