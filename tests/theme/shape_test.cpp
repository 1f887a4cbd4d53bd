/*
 * Checks the shape metrics from the keys of a shape file through to the getters that callers use.
 * Shape lines fill g_shape_metrics.slot within fixed caps, theme_apply_overrides lays the values
 * of theme.conf over them, and the getters add fallbacks, further caps and the display scale. The
 * setters change the running look directly. display_scale keeps its first answer for the whole
 * process, so a test must set the host value before anything asks for it.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/theme/palette.h"
#include "lib/theme/roles.h"
#include "lib/theme/shape.h"
#include "lib/theme/theme_file.h"
#include "lib/theme/theme_load.h"
#include "lib/base/sys_flags.h"
#include "tests/theme/theme_fixture.h"

namespace {

// Splits at the first "=" and passes both parts by pointer and length. The line must contain a
// "=".
bool shape_line(const std::string& line) {
  return theme_shape_key(line.data(), line.find('='), line.data() + line.find('=') + 1,
                         line.size() - line.find('=') - 1);
}

TEST(ShapeKeys, CapsAndRejections) {
  theme_shape_defaults();
  struct Case {
    const char* line;
    bool recognised;
    u64 slot, value;
  } cases[] = {
      {"font=4", true, METRIC_FONT, 10},          {"font=99", true, METRIC_FONT, 32},
      {"radius_window=30", true, METRIC_RADIUS_WINDOW, 24}, {"motion=1000", true, METRIC_MOTION, 400},
      {"caption=5", true, METRIC_CAPTION, 1},     {"cap_w=121", true, METRIC_CAP_W, 120},
      {"divider=0", true, METRIC_DIVIDER, 0},     {"border=3", true, METRIC_BORDER, 3},
      {"shadow=abc", false, METRIC_SHADOW, 0},    {"unknown=abc", false, 0, 0},
      {"unknown=5", false, 0, 0},                 {"taskbar_alpha=50", false, METRIC_TASKBAR_ALPHA, 100},
      {"Border=2", false, METRIC_BORDER, 3},      {"row=", false, METRIC_ROW, 20},
  };
  // The metrics carry over between cases, so "Border=2" is expected to leave the 3 that "border=3"
  // stored. Values outside the range are moved to its nearer end and still count as recognised:
  // font=4 gives 10, font=99 gives 32.
  for (auto& c : cases) {
    EXPECT_EQ(shape_line(c.line), c.recognised) << c.line;
    // A rejected case with slot 0 has no metric to check, while a recognised case with slot 0
    // means that slot itself.
    if (c.slot || c.recognised) {
      EXPECT_EQ(g_shape_metrics.slot[c.slot], c.value) << c.line;
    }
  }
  u64 before[THEME_SHAPE_SLOTS];
  // The copy shows that a name line touches the label and no metric.
  for (u64 i = 0; i < THEME_SHAPE_SLOTS; i++) before[i] = g_shape_metrics.slot[i];
  EXPECT_TRUE(shape_line("name=Soft"));
  EXPECT_STREQ(g_shape_metrics.label, "Soft");
  for (u64 i = 0; i < THEME_SHAPE_SLOTS; i++) EXPECT_EQ(g_shape_metrics.slot[i], before[i]);
}

TEST(ShapeKeys, Defaults) {
  // Set first so that the test can see the defaults clear it.
  g_shape_metrics.distinct = 1;
  theme_shape_defaults();
  const u64 want[THEME_SHAPE_SLOTS] = {0, 0, 0, 0, 1, 12, 4, 8, 20, 26, 0, 0, 100, 1, 2, 6, 10, 12,
                                       0, 100, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 100, 100, 0, 0, 0};
  for (u64 i = 0; i < THEME_SHAPE_SLOTS; i++) EXPECT_EQ(g_shape_metrics.slot[i], want[i]) << i;
  EXPECT_EQ(g_shape_metrics.distinct, 0u);
}

TEST(ShapeKeys, Overrides) {
  theme_shape_defaults();
  for (const char* l : {"radius_window=4", "radius_panel=5", "radius_button=6", "radius_input=7"}) shape_line(l);
  g_theme_settings.radius = -1;
  // Set directly, without the limits of the parser, so the 20 and 100 below show that the values
  // are also held in range after it.
  g_theme_settings.taskbar_alpha = 5;
  g_theme_settings.window_alpha = 300;
  theme_apply_overrides();
  EXPECT_EQ(g_shape_metrics.slot[METRIC_RADIUS_PANEL], 5u);  // without a radius the shape's radii stand
  EXPECT_EQ(theme_taskbar_alpha(), 20u);
  EXPECT_EQ(theme_window_alpha(), 100u);
  g_theme_settings.radius = 10;
  theme_apply_overrides();
  // The four radii are the first four slots, and one radius from theme.conf replaces them all.
  for (u64 i = 0; i < 4; i++) EXPECT_EQ(g_shape_metrics.slot[i], 10u);
}

TEST(ShapeGetters, FontMotionRadius) {
  host_config()->display_scale = 1;
  theme_shape_defaults();
  g_shape_metrics.slot[METRIC_FONT] = 13;
  EXPECT_EQ(theme_font_px_variant(0), 13u);
  g_shape_metrics.slot[METRIC_FONT] = 15;
  // Variant 0 is no fixed share of the font size: it is 12 at size 15 but 13 at size 13.
  EXPECT_EQ(theme_font_px_variant(0), 12u);
  EXPECT_EQ(theme_font_px_variant(3), 18u);
  EXPECT_EQ(theme_font_px_variant(4), 24u);
  EXPECT_EQ(theme_font_px_variant(1), 15u);
  g_shape_metrics.slot[METRIC_FONT] = 0;
  // A font size of 0 falls back to 15.
  EXPECT_EQ(theme_font_px(), 15u);
  g_shape_metrics.slot[METRIC_MOTION] = 150;
  // Speeds 0 and 2 come to three and five quarters of the metric, rounded down: 112.5 to 112 and
  // 187.5 to 187. A metric of 0 stays 0 at speed 2.
  EXPECT_EQ(theme_motion_ms(0), 112u);
  EXPECT_EQ(theme_motion_ms(2), 187u);
  EXPECT_EQ(theme_motion_ms(1), 150u);
  g_shape_metrics.slot[METRIC_MOTION] = 0;
  EXPECT_EQ(theme_motion_ms(2), 0u);
  g_shape_metrics.slot[METRIC_RADIUS_WINDOW] = 12;
  // The radius is held to half the shorter side, here 9 / 2 = 4. On 100 by 100 the limit would be
  // 50, so the 12 stands.
  EXPECT_EQ(theme_radius_fit(30, 9), 4u);
  EXPECT_EQ(theme_radius_fit(100, 100), 12u);
  g_shape_metrics.slot[METRIC_RADIUS_WINDOW] = 30;  // only a setter can bypass the cap
  EXPECT_EQ(theme_radius(), 24u);
}

TEST(ShapeGetters, EffectsPreferTheThemeConfValue) {
  theme_shape_defaults();
  g_shape_metrics.slot[METRIC_LIFT] = 8;
  g_shape_metrics.slot[METRIC_BLUR] = 5;
  g_theme_settings.effect[EFFECT_LIFT] = 0;
  // Effects hold value + 1, so this is an explicit 0 and wins over the shape's 5, while the 0 for
  // lift means "not set" and lets the shape's 8 through.
  g_theme_settings.effect[EFFECT_BLUR] = 1;  // set to 0
  EXPECT_EQ(theme_effect_lift(), 8u);
  EXPECT_EQ(theme_effect_blur(), 0u);
  EXPECT_EQ(theme_blur(), 0u);
}

TEST(ShapeSetters, ChangeTheRunningLook) {
  TempRoot root;
  theme_load();
  u64 gen = g_role_table.generation;
  // 3 is no valid level, so the call changes nothing and commits no colours.
  theme_set_transparency(3);
  EXPECT_EQ(theme_transparency(), THEME_TRANSPARENCY_SUBTLE);
  EXPECT_EQ(g_role_table.generation, gen);  // nothing rebuilt
  theme_set_transparency(2);
  EXPECT_EQ(theme_transparency(), THEME_TRANSPARENCY_STRONG);
  EXPECT_EQ(g_role_table.generation, gen + 1);
  theme_set_window_alpha(50);
  EXPECT_EQ(theme_window_alpha_effective(), 50u);
  theme_set_transparency(1);
  // The effective alpha depends on the transparency level too: the 50 counts at level 2, but level
  // 1 gives 100.
  EXPECT_EQ(theme_window_alpha_effective(), 100u);
  theme_set_radius(40);
  EXPECT_EQ(theme_radius(), 24u);
  EXPECT_EQ(g_shape_metrics.slot[METRIC_RADIUS_INPUT], 24u);
  theme_set_taskbar_alpha(0);
  EXPECT_EQ(theme_taskbar_alpha(), 20u);
  theme_set_blur(40);
  // The setter caps 40 at 16, and the getter returns it without the stored offset of one.
  EXPECT_EQ(theme_effect_blur(), 16u);
}

// theme_metric at every display scale; the scale is read once per process.
struct Scaled : ::testing::TestWithParam<int> {};

TEST_P(Scaled, LengthsAreScaledOthersNot) {
  int s = GetParam();
  host_config()->display_scale = s;
  EXPECT_EQ(display_scale(), (u64)s);
  host_config()->display_scale = 3;  // kept from the first ask
  EXPECT_EQ(display_scale(), (u64)s);

  theme_shape_defaults();
  // These two need values other than 0, or a wrong scaling would not show.
  g_shape_metrics.slot[METRIC_SHADOW] = 40;
  g_shape_metrics.slot[METRIC_BLUR] = 6;
  EXPECT_EQ(theme_metric(METRIC_ROW), 20u * s);
  EXPECT_EQ(theme_metric(METRIC_DIVIDER), 100u);
  EXPECT_EQ(theme_metric(METRIC_RADIUS_WINDOW), 0u);
  EXPECT_EQ(theme_metric(METRIC_SHADOW), 40u);
  EXPECT_EQ(theme_metric(METRIC_BLUR), 6u);
  EXPECT_EQ(theme_metric(METRIC_TASKBAR_ALPHA), 100u);
  EXPECT_EQ(theme_metric(METRIC_TONE), 100u);
  EXPECT_EQ(theme_metric(METRIC_FONT), 15u * s);
  // 36 is past the last slot and gives 0, as spacing step 4 does, instead of reading a neighbour.
  EXPECT_EQ(theme_metric(36), 0u);
  EXPECT_EQ(theme_spacing(2), 10u * s);
  EXPECT_EQ(theme_spacing(4), 0u);
  EXPECT_EQ(theme_font_px(), 15u * s);
  EXPECT_EQ(theme_font_px_variant(0), 12u * s);
  // Unscaled getters stay in design pixels.
  g_shape_metrics.slot[METRIC_MOTION] = 100;
  EXPECT_EQ(theme_motion_ms(1), 100u);
  g_shape_metrics.slot[METRIC_RADIUS_WINDOW] = 10;
  EXPECT_EQ(theme_radius(), 10u);
  // At scale 3 the same radius is 10 from theme_radius but 30 from here, so callers must not mix
  // the two.
  EXPECT_EQ(theme_metric(METRIC_RADIUS_WINDOW), 10u * s);
}

// The scale sticks after the first ask, so each of these four needs a process of its own.
INSTANTIATE_TEST_SUITE_P(Scales, Scaled, ::testing::Values(1, 2, 3, 4));

TEST(DisplayScale, OutOfRangeReadsAsOne) {
  host_config()->display_scale = 5;
  // A scale above the range becomes 1 and is not lowered to 4.
  EXPECT_EQ(display_scale(), 1u);
}

TEST(DisplayScale, ZeroReadsAsOne) {
  host_config()->display_scale = 0;
  EXPECT_EQ(display_scale(), 1u);
}

TEST(SystemFlags, HighContrastIsAskedEveryTime) {
  host_config()->high_contrast = 0;
  EXPECT_FALSE(sys_high_contrast());
  host_config()->high_contrast = 1;
  EXPECT_TRUE(sys_high_contrast());
  host_config()->high_contrast = 2;
  // Only exactly 1 switches it on. The raw query below still passes on the 2, and a negative
  // result marks an unknown flag.
  EXPECT_FALSE(sys_high_contrast());
  EXPECT_EQ(sys_flag_query(SYS_FLAG_HIGH_CONTRAST), 2);
  EXPECT_LT(sys_flag_query(99), 0);
}

}  // namespace
