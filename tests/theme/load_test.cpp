/*
 * Follows a theme load from the files under /etc to the published palette, shape metrics and role
 * table, and then the cheaper recheck that decides whether to load again. Tests write files under
 * a temporary root, set the clock, call theme_load() or theme_recheck() and read the global
 * results. Three things can make a recheck act: the minute of the day, changed bytes in theme.conf
 * and the host's high-contrast flag. File comparison is limited by a poll interval, so tests
 * advance the host clock where they need another one.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/theme/colour.h"
#include "lib/theme/palette.h"
#include "lib/theme/roles.h"
#include "lib/theme/shape.h"
#include "lib/theme/theme_file.h"
#include "lib/theme/theme_load.h"
#include "tests/theme/theme_fixture.h"

namespace {

// Sea sets both ends of the neutral scale, so one scheme shows which variant is in use: the
// surface is EEF6FA in light mode and 0A1A2A in dark.
const char* SCHEME_SEA =
    "name=Sea\nmode=light\nneutral50=EEF6FA\nneutral900=0A1A2A\naccent=0E7490\n";
const char* SCHEME_NIGHT = "name=Night\nmode=dark\nneutral900=101018\naccent=7C3AED\n";
const char* SCHEME_CONTRAST = "name=High contrast\ncontrast=high\nneutral50=FFFFFF\n";

// The schemes and the shape are there from the start, but no theme.conf is; a test that needs one
// writes it before loading.
struct Load : ::testing::Test {
  TempRoot root;
  void SetUp() override {
    set_clock_minute(12 * 60);
    root.write("/etc/schemas/sea", SCHEME_SEA);
    root.write("/etc/schemas/night", SCHEME_NIGHT);
    root.write("/etc/schemas/contrast", SCHEME_CONTRAST);
    root.write("/etc/shapes/soft", "name=Soft\nradius_window=10\nradius_button=6\nshadow=30\n");
  }
  // Advances the clock past the theme.conf poll interval.
  void next_poll() { host_clock_advance_ms(THEME_POLL_TICKS * 10); }
};

// Ticks are 10 ms long, so the interval of 50 ticks is 500 ms.
TEST_F(Load, WithoutThemeConfTheLookIsDarkAndBuiltIn) {
  theme_load();
  EXPECT_TRUE(theme_is_dark());
  EXPECT_EQ(theme_mode(), THEME_MODE_DARK);
  EXPECT_EQ(theme_token_colour(TOKEN_SURFACE), 0x0F172Au);
  EXPECT_EQ(g_shape_metrics.slot[METRIC_ROW], 20u);
  EXPECT_EQ(theme_shape_keys(), 0u);
  // The load counts as done even though no theme.conf was found.
  EXPECT_EQ(g_theme_load.loaded, 1u);
}

TEST_F(Load, CommentsOnlyCountAsNoThemeConf) {
  // A file that exists but sets nothing behaves like a missing one, so the look stays dark. The
  // single mode line below is enough to change that.
  root.write("/etc/theme.conf", "# nothing yet\n\n");
  theme_load();
  EXPECT_TRUE(theme_is_dark());
  root.write("/etc/theme.conf", "mode=light\n");
  theme_load();
  EXPECT_FALSE(theme_is_dark());
  EXPECT_EQ(theme_token_colour(TOKEN_SURFACE), 0xF8FAFCu);
}

TEST_F(Load, SchemeShapeAndOverrides) {
  root.write("/etc/theme.conf", "scheme=sea\nmode=light\nshape=soft\nradius=8\n");
  // The first line is a known role and becomes an override; the second is the one rejected line
  // counted at the end.
  root.write("/etc/theme", "panel=123456\nnot-a-role=000000\n");
  // The returned number is the generation of the role table that this load published.
  u64 gen = theme_load();
  EXPECT_EQ(gen, g_role_table.generation);
  EXPECT_EQ(g_theme_load.scheme_keys, 5u);
  EXPECT_STREQ(g_scheme_palette.label, "Sea");
  EXPECT_EQ(theme_token_colour(TOKEN_SURFACE), 0xEEF6FAu);
  // Step 5 of a ramp is the source colour unmixed, here Sea's accent.
  EXPECT_EQ(theme_ramp_step(RAMP_ACCENT, 5), 0x0E7490u);
  EXPECT_STREQ(theme_shape_label(), "Soft");
  EXPECT_EQ(theme_shape_keys(), 4u);
  EXPECT_EQ(theme_shape_distinct(), 1u);
  EXPECT_EQ(g_shape_metrics.slot[METRIC_RADIUS_WINDOW], 8u);  // theme.conf beats the shape
  EXPECT_EQ(g_shape_metrics.slot[METRIC_SHADOW], 30u);
  EXPECT_EQ(theme_role_colour(ROLE_PANEL_BG), 0x123456u);
  EXPECT_EQ(theme_rejected_lines(), 1u);
}

TEST_F(Load, NamesWithSlashAreNotLookedUp) {
  // With this file in place, ../sea would lead to a real scheme, and ../shapes/soft leads to the
  // fixture's shape. Zero keys therefore means that the name was refused, not that the file was
  // missing.
  root.write("/etc/sea", SCHEME_SEA);
  root.write("/etc/theme.conf", "scheme=../sea\nshape=../shapes/soft\nmode=light\n");
  theme_load();
  EXPECT_EQ(g_theme_load.scheme_keys, 0u);
  EXPECT_EQ(theme_token_colour(TOKEN_SURFACE), 0xF8FAFCu);
  EXPECT_EQ(theme_shape_keys(), 0u);
}

TEST_F(Load, MissingShapeFileKeepsTheBuiltInShape) {
  root.write("/etc/theme.conf", "shape=gone\nmode=light\n");
  root.write("/etc/shapes/empty", "# nothing\nbogus=1\n");
  theme_load();
  // The configured name is kept even though no such file could be read; the key count tells the
  // two cases apart.
  EXPECT_STREQ(theme_shape_name(), "gone");
  EXPECT_EQ(theme_shape_keys(), 0u);
  EXPECT_EQ(theme_shape_distinct(), 0u);
}

TEST_F(Load, WhatAReloadResetsAndWhatItKeeps) {
  // The first load moves the settings away from their defaults. The second finds almost nothing,
  // so each value afterwards shows whether a load resets it or leaves it alone.
  root.write("/etc/theme.conf",
             "scheme=sea\ndark_scheme=night\nmode=light\nshape=soft\naccent=112233\nradius=9\n"
             "taskbar_alpha=40\nwindow_alpha=60\ntransparency=strong\nlift=7\nblur=8\naa_old=1\nshadow=on\n"
             "light_start=06:00\ndark_start=21:00\nbogus=1\n");
  root.write("/etc/time.conf", "offset=30\n");
  root.write("/etc/theme", "bg=010101\n");
  theme_load();
  EXPECT_EQ(theme_rejected_lines(), 1u);
  EXPECT_EQ(g_role_table.override_count, 1u);
  EXPECT_EQ(theme_accent_override(), 0x112233u);

  root.write("/etc/theme.conf", "mode=light\n");
  // The file still exists but has no offset line, and the offset of 30 stays in force.
  root.write("/etc/time.conf", "zone=Europe/Berlin\n");
  root.remove("/etc/theme");
  theme_load();
  const ThemeSettings& s = g_theme_settings;
  // Reset by every load.
  EXPECT_EQ(theme_rejected_lines(), 0u);
  EXPECT_EQ(g_role_table.override_count, 0u);
  EXPECT_EQ(theme_role_colour(ROLE_WINDOW_BG), theme_token_colour(TOKEN_SURFACE));
  EXPECT_STREQ(theme_scheme_name(), "");
  EXPECT_STREQ(s.dark_scheme, "");
  EXPECT_STREQ(theme_shape_name(), "");
  EXPECT_STREQ(theme_shape_label(), "");
  EXPECT_STREQ(g_scheme_palette.label, "");
  EXPECT_EQ(theme_accent_override(), 0u);
  // -1 marks that no radius line was read, which keeps it apart from a radius of 0. The window
  // radius metric then falls back to the built-in 0.
  EXPECT_EQ(s.radius, -1);
  EXPECT_EQ(theme_taskbar_alpha(), 100u);
  EXPECT_EQ(theme_window_alpha(), 100u);
  EXPECT_EQ(theme_transparency(), THEME_TRANSPARENCY_SUBTLE);
  EXPECT_EQ(g_shape_metrics.slot[METRIC_RADIUS_WINDOW], 0u);
  EXPECT_EQ(theme_token_colour(TOKEN_SURFACE), 0xF8FAFCu);
  // Kept until a line sets them again.
  EXPECT_EQ(theme_effect_lift(), 7u);
  EXPECT_EQ(theme_blur(), 8u);
  EXPECT_TRUE(theme_aa_old());
  EXPECT_EQ(s.shadow, 1u);
  // Start times are held as minutes of the day: 06:00 is 360 and 21:00 is 1260.
  EXPECT_EQ(theme_light_start(), 360u);
  EXPECT_EQ(theme_dark_start(), 1260u);
  EXPECT_EQ(s.clock_offset, 30);
}

namespace {
u64 g_corners = 0;  // stands in for the graphics core's counter
u64 corners_count() { return g_corners; }
void corners_reset() { g_corners = 0; }
}  // namespace

TEST_F(Load, CornerCounterIsResetByALoad) {
  // The theme code reaches the counter through this pair of functions, the reader first and then
  // the reset that a load calls.
  theme_corner_counter_set({corners_count, corners_reset});
  g_corners = 1;
  EXPECT_EQ(theme_corner_aa_count(), 1u);
  theme_load();
  EXPECT_EQ(theme_corner_aa_count(), 0u);
  // An empty pair unhooks the counter, after which the count reads 0. It also keeps the hooks from
  // outliving this test.
  theme_corner_counter_set({});
  EXPECT_EQ(theme_corner_aa_count(), 0u);
}

// Dark or light by the minute of the day in automatic mode.
TEST_F(Load, DayAndNightAtTheStartMinutes) {
  // Each start minute belongs to the period it opens: with 07:00 and 19:00, 18:59 is light and
  // 19:00 is dark. When light starts later than dark, the light period runs over midnight, so with
  // 20:00 and 08:00 it is light at 07:59 and dark at 08:00. Equal starts mean light all day.
  struct Case {
    const char* light;
    const char* dark;
    int minute;
    bool dark_now;
  } cases[] = {
      {"07:00", "19:00", 18 * 60 + 59, false}, {"07:00", "19:00", 19 * 60, true},
      {"07:00", "19:00", 6 * 60 + 59, true},   {"07:00", "19:00", 7 * 60, false},
      {"07:00", "19:00", 0, true},             {"20:00", "08:00", 7 * 60 + 59, false},
      {"20:00", "08:00", 8 * 60, true},        {"20:00", "08:00", 19 * 60 + 59, true},
      {"20:00", "08:00", 20 * 60, false},      {"12:00", "12:00", 12 * 60, false},
      {"12:00", "12:00", 0, false},            {"12:00", "12:00", 23 * 60 + 59, false},
  };
  for (auto& c : cases) {
    root.write("/etc/theme.conf", std::string("mode=auto\nlight_start=") + c.light + "\ndark_start=" + c.dark + "\n");
    set_clock_minute(c.minute);
    theme_load();
    EXPECT_EQ(theme_is_dark(), c.dark_now) << c.light << "-" << c.dark << " at " << c.minute;
    EXPECT_EQ(theme_dark_by_clock(), c.dark_now);
  }
}

TEST_F(Load, ClockOffset) {
  root.write("/etc/time.conf", "offset=60\n");
  theme_load();
  // The clock is set after the load, so the offset must be applied when the time is asked for.
  // 23:30 plus 60 minutes is 1470, which wraps by 1440 to 30; below, 30 minus 60 is -30 and wraps
  // to 1410.
  set_clock_minute(23 * 60 + 30);
  EXPECT_EQ(theme_clock_minutes(), 30u);
  root.write("/etc/time.conf", "offset=-60\n");
  theme_load();
  set_clock_minute(30);
  EXPECT_EQ(theme_clock_minutes(), 23u * 60 + 30);
}

TEST_F(Load, RecheckFlipsAtDarkStart) {
  root.write("/etc/theme.conf", "mode=auto\nscheme=sea\ndark_scheme=night\n");
  set_clock_minute(18 * 60 + 59);
  theme_load();
  EXPECT_FALSE(theme_is_dark());
  // One minute before dark_start nothing has changed.
  EXPECT_FALSE(theme_recheck());
  set_clock_minute(19 * 60);
  // This makes a file comparison due as well, but the bytes are the same, so the flip comes from
  // the clock alone.
  next_poll();
  u64 gen = g_role_table.generation;
  EXPECT_TRUE(theme_recheck());
  EXPECT_TRUE(theme_is_dark());
  EXPECT_EQ(g_role_table.generation, gen + 1);
  // Only rebuilt: the light scheme's palette in its dark variant.
  EXPECT_STREQ(g_scheme_palette.label, "Sea");
  EXPECT_EQ(theme_token_colour(TOKEN_SURFACE), 0x0A1A2Au);
  // The next load reads the dark scheme.
  theme_load();
  EXPECT_STREQ(g_scheme_palette.label, "Night");
  EXPECT_EQ(theme_token_colour(TOKEN_SURFACE), 0x101018u);
  // The look already matches the clock and the file, so there is nothing left to report.
  EXPECT_FALSE(theme_recheck());
}

TEST_F(Load, FixedModesIgnoreTheClock) {
  root.write("/etc/theme.conf", "mode=light\n");
  set_clock_minute(23 * 60);
  theme_load();
  EXPECT_FALSE(theme_is_dark());
  // 23:00 and 02:00 are both in the default dark hours, yet mode=light holds in the load and in
  // the recheck.
  set_clock_minute(2 * 60);
  next_poll();
  EXPECT_FALSE(theme_recheck());
}

TEST_F(Load, UnchangedBytesAreNotReparsed) {
  root.write("/etc/theme.conf", "mode=light\nbogus=1\n");
  theme_load();
  EXPECT_EQ(theme_rejected_lines(), 1u);
  theme_rejected_lines_reset();  // a re-parse would count the bad line again
  next_poll();
  // The file is written again with the same content, so a rewrite alone must not count as a
  // change.
  root.write("/etc/theme.conf", "mode=light\nbogus=1\n");
  EXPECT_FALSE(theme_recheck());
  EXPECT_EQ(theme_rejected_lines(), 0u);
}

TEST_F(Load, ChangedBytesReloadAtTheNextDuePoll) {
  root.write("/etc/theme.conf", "mode=light\nradius=8\nblur=8\n");
  theme_load();
  EXPECT_EQ(theme_radius(), 8u);
  root.write("/etc/theme.conf", "mode=light\n");
  // The first poll is due at once.
  EXPECT_TRUE(theme_recheck());
  EXPECT_EQ(theme_radius(), 0u);   // a radius line removed takes effect
  EXPECT_EQ(theme_blur(), 8u);     // a blur line removed waits for a restart
  // Within 50 ticks the file is not compared again.
  root.write("/etc/theme.conf", "mode=dark\n");
  EXPECT_FALSE(theme_recheck());
  EXPECT_FALSE(theme_is_dark());
  // Once the interval has passed, the waiting mode=dark is picked up.
  next_poll();
  EXPECT_TRUE(theme_recheck());
  EXPECT_TRUE(theme_is_dark());
}

TEST_F(Load, RecheckAnswersFalseWhenTheReloadLooksTheSame) {
  root.write("/etc/theme.conf", "mode=light\n");
  theme_load();
  // The added comment line changes the bytes but not the look. Code that needs to know about the
  // reload has to watch the generation, since the answer only tells whether the look changed.
  root.write("/etc/theme.conf", "mode=light\n# a comment\n");
  u64 gen = g_role_table.generation;
  EXPECT_FALSE(theme_recheck());
  EXPECT_EQ(g_role_table.generation, gen + 1);  // reloaded all the same
}

TEST_F(Load, PollDue) {
  theme_load();
  // Asking has a side effect: a true answer starts a new interval, so the second call is false.
  // After that, 490 ms is still too early, and the further 10 ms complete the 500.
  EXPECT_TRUE(theme_conf_poll_due());
  EXPECT_FALSE(theme_conf_poll_due());
  host_clock_advance_ms(490);
  EXPECT_FALSE(theme_conf_poll_due());
  host_clock_advance_ms(10);
  EXPECT_TRUE(theme_conf_poll_due());
}

TEST_F(Load, HighContrastOverridesTheConfiguredScheme) {
  root.write("/etc/theme.conf", "scheme=sea\ndark_scheme=night\nmode=dark\n");
  root.write("/etc/theme", "bg=010203\n");
  // The flag beats both configured schemes, here in dark mode where night would have been used.
  host_config()->high_contrast = 1;
  theme_load();
  EXPECT_STREQ(theme_scheme_name(), "contrast");
  EXPECT_STREQ(g_scheme_palette.label, "High contrast");
  EXPECT_EQ(g_scheme_palette.high_contrast, 1u);
  EXPECT_EQ(theme_token_colour(TOKEN_SURFACE), 0u);  // dark, high contrast: N1000
  EXPECT_EQ(g_role_table.override_count, 0u);         // /etc/theme is not read
  // An explicit call for the overrides is turned down too while the flag is set, so the surface
  // colour stands.
  EXPECT_EQ(theme_load_role_overrides("/etc/theme"), 0u);
  EXPECT_EQ(theme_role_colour(ROLE_WINDOW_BG), 0u);

  host_config()->high_contrast = 0;
  // No file changed; the flag alone causes the reload. Night and the bg override return together,
  // because /etc/theme is read again.
  EXPECT_TRUE(theme_recheck());
  EXPECT_STREQ(g_scheme_palette.label, "Night");
  EXPECT_EQ(theme_role_colour(ROLE_WINDOW_BG), 0x010203u);
  EXPECT_FALSE(theme_recheck());
}

TEST_F(Load, RoleOverridesLoadTheThemeFirst) {
  root.write("/etc/theme.conf", "mode=light\n");
  root.write("/etc/colours", "accent=AA0000\nbad\n");
  // No load has happened yet, so this call has to do it first; otherwise the overrides would have
  // no role table to go on. The line without a value is rejected and not counted in the result.
  EXPECT_EQ(theme_load_role_overrides("/etc/colours"), 1u);
  EXPECT_EQ(g_theme_load.loaded, 1u);
  EXPECT_EQ(theme_role_colour(ROLE_ACCENT), 0xAA0000u);
  EXPECT_EQ(theme_rejected_lines(), 1u);
  // A second file replaces the first one's overrides.
  root.write("/etc/colours2", "bg=00AA00\n");
  EXPECT_EQ(theme_load_role_overrides("/etc/colours2"), 1u);
  EXPECT_EQ(theme_role_colour(ROLE_ACCENT), theme_token_colour(TOKEN_ACCENT));
  EXPECT_EQ(theme_role_colour(ROLE_WINDOW_BG), 0x00AA00u);
}

// A half-written or broken file never leaves a half-loaded look: every load
// starts from the built-in values and publishes once.
TEST_F(Load, BrokenFilesFallBackWhole) {
  root.write("/etc/theme.conf", "mode=light\nscheme=sea\n");
  theme_load();
  u64 sea_surface = theme_token_colour(TOKEN_SURFACE);
  EXPECT_EQ(sea_surface, 0xEEF6FAu);
  // The length is given because the text starts with zero bytes, where a plain C string would end.
  // 13 is the 12 written bytes plus the literal's own terminating zero.
  root.write("/etc/schemas/sea", std::string("\0\0garbage\xff=\n", 13));
  u64 gen = g_role_table.generation;
  theme_load();
  // One step only: the fallback is published as a single new look, and the surface is the built-in
  // one instead of the Sea colour from before.
  EXPECT_EQ(g_role_table.generation, gen + 1);
  EXPECT_EQ(g_theme_load.scheme_keys, 0u);
  EXPECT_EQ(theme_token_colour(TOKEN_SURFACE), 0xF8FAFCu);
}

}  // namespace
