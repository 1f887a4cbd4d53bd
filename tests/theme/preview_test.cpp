/*
 * Tests theme_preview, which works out how a look would appear without changing the one in use.
 * The fixture loads a live look and records its role colours; the tests then run a preview, read
 * its colours, metrics and contrast figures through the theme_preview getters, and compare the
 * live colours with the record. The preview shares global tables with the live theme, so much of
 * the checking is about their being restored afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/theme/colour.h"
#include "lib/theme/palette.h"
#include "lib/theme/preview.h"
#include "lib/theme/roles.h"
#include "lib/theme/shape.h"
#include "lib/theme/theme_file.h"
#include "lib/theme/theme_load.h"
#include "tests/theme/theme_fixture.h"

namespace {

struct Preview : ::testing::Test {
  TempRoot root;
  u64 live[THEME_ROLES];
  void SetUp() override {
    // The clock is pinned to noon so that no result depends on when the test runs.
    set_clock_minute(12 * 60);
    root.write("/etc/schemas/sea", "name=Sea\nneutral50=EEF6FA\nneutral900=0A1A2A\naccent=0E7490\nshadow=on\n");
    root.write("/etc/shapes/soft", "name=Soft\nradius_window=10\nradius_button=6\nshadow=30\n");
    root.write("/etc/theme.conf", "scheme=sea\nmode=light\nshape=soft\naccent=AA3300\n");
    // This override belongs to the live look alone; a preview must show the plain panel colour
    // instead.
    root.write("/etc/theme", "panel=123456\n");
    theme_load();
    // The record must be taken after theme_load, as it is the baseline for later comparisons.
    for (u64 i = 0; i < THEME_ROLES; i++) live[i] = theme_role_colour(i);
  }
  void expect_live_unchanged() {
    for (u64 i = 0; i < THEME_ROLES; i++) EXPECT_EQ(theme_role_colour(i), live[i]) << "role " << i;
  }
};

TEST_F(Preview, BuiltInPaletteLight) {
  EXPECT_EQ(theme_preview("no-such-scheme", THEME_MODE_LIGHT, "", 0), 0u);
  // Contrast is in hundredths, so 1706 means 17.06 to 1 and two equal colours give 100.
  EXPECT_EQ(theme_preview_text_contrast(), 1706u);
  EXPECT_EQ(theme_preview_min_contrast(), 461u);
  EXPECT_EQ(theme_preview_worst_pair(), 14u);  // danger on surface
  EXPECT_TRUE(theme_preview_accent_fits());
  EXPECT_EQ(theme_preview_accent_shift(), 0u);
  EXPECT_FALSE(theme_preview_high_contrast());
  EXPECT_EQ(theme_preview_role_colour(ROLE_WINDOW_BG), 0xF8FAFCu);
  EXPECT_EQ(theme_preview_role_colour(ROLE_ACCENT), 0x2563EBu);
  EXPECT_EQ(theme_preview_role_colour(ROLE_PANEL_BG), 0xFFFFFFu);  // overrides play no part
  EXPECT_EQ(theme_preview_metric(METRIC_ROW), 20u);
  EXPECT_EQ(theme_preview_role_colour(41), 0u);
  EXPECT_EQ(theme_preview_metric(36), 0u);
  expect_live_unchanged();
}

TEST_F(Preview, BuiltInPaletteDark) {
  theme_preview("", THEME_MODE_DARK, "", 0);
  EXPECT_EQ(theme_preview_min_contrast(), 454u);
  EXPECT_EQ(theme_preview_worst_pair(), 19u);  // text-primary on control-pressed
  expect_live_unchanged();
}

TEST_F(Preview, AuditPairsAndRatios) {
  // The result matches the five lines of the sea scheme file; an unknown scheme gives 0.
  EXPECT_EQ(theme_preview("sea", THEME_MODE_LIGHT, "soft", 0x15803D), 5u);
  const ContrastAudit& a = g_contrast_audit;
  // Each column is one audited pair of role numbers, text above and background below. Pair 10, for
  // example, is role 15 on role 11, the text on the accent, which is checked by name further down.
  const u64 fg[] = {5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 15, 15, 15, 17, 19, 20, 21, 5, 5, 5, 5};
  const u64 bg[] = {0, 1, 2, 3, 4, 18, 0, 1, 2, 3, 11, 12, 13, 16, 0, 0, 0, 23, 24, 25, 26};
  // The minimum is worked out again here with a strict comparison, so the first of several equal
  // pairs is kept.
  u64 min = ~0ull, worst = 0;
  for (u64 k = 0; k < THEME_AUDIT_PAIRS; k++) {
    EXPECT_EQ(a.fg[k], fg[k]);
    EXPECT_EQ(a.bg[k], bg[k]);
    // The previewed token colours are in the snapshot by role.
    if (a.ratio[k] < min) {
      min = a.ratio[k];
      worst = k;
    }
  }
  EXPECT_EQ(theme_preview_min_contrast(), min);
  EXPECT_EQ(theme_preview_worst_pair(), worst);
  u64 text = theme_preview_role_colour(ROLE_WINDOW_TEXT), bgc = theme_preview_role_colour(ROLE_WINDOW_BG);
  EXPECT_EQ(bgc, 0xEEF6FAu);
  EXPECT_EQ(a.ratio[0], theme_contrast(text, bgc));
  EXPECT_EQ(theme_preview_text_contrast(), a.ratio[0]);
  EXPECT_EQ(a.ratio[10], theme_contrast(theme_preview_role_colour(ROLE_ON_ACCENT), theme_preview_role_colour(ROLE_ACCENT)));
  EXPECT_EQ(theme_preview_metric(METRIC_RADIUS_WINDOW), 10u);
  EXPECT_EQ(theme_preview_metric(METRIC_SHADOW), 30u);
  expect_live_unchanged();
}

TEST_F(Preview, TiesKeepTheLowerPair) {
  // All neutrals equal: every text pair has ratio 100; pair 0 is the first.
  std::string flat = "name=Flat\n";
  // Each listed neutral step gets the same grey, because one left out could differ and move the
  // result. No ratio can fall below 100, so pair 0 stays the worst.
  for (const char* s : {"0", "50", "100", "200", "300", "400", "500", "600", "700", "800", "900", "950", "1000"})
    flat += std::string("neutral") + s + "=808080\n";
  root.write("/etc/schemas/flat", flat);
  theme_preview("flat", THEME_MODE_LIGHT, "", 0);
  EXPECT_EQ(theme_preview_min_contrast(), 100u);
  EXPECT_EQ(theme_preview_worst_pair(), 0u);
}

TEST_F(Preview, BlackAccentAndHighContrast) {
  root.write("/etc/schemas/hc", "contrast=high\n");
  // An accent of 0 means none was chosen, as the built-in test shows with its blue. Black
  // therefore needs a bit set above the lower 24, which alone make the colour.
  theme_preview("hc", THEME_MODE_LIGHT, "", 0xFF000000ull);
  EXPECT_TRUE(theme_preview_high_contrast());
  EXPECT_EQ(theme_preview_role_colour(ROLE_ACCENT), 0u);  // black fits on white
  theme_preview("", THEME_MODE_LIGHT, "", 0x1000000);
  EXPECT_EQ(theme_preview_role_colour(ROLE_ACCENT), 0u);
  expect_live_unchanged();
}

TEST_F(Preview, LeavesTheLiveStateAsItWas) {
  u64 gen = g_role_table.generation;
  root.write("/etc/schemas/plain", "name=Plain\nmode=dark\nshadow=off\n");
  theme_preview("plain", THEME_MODE_DARK, "nonexistent", 0x123456);
  EXPECT_EQ(g_role_table.generation, gen + 2);  // the preview's rebuild and the reload
  expect_live_unchanged();
  EXPECT_STREQ(theme_scheme_name(), "sea");
  EXPECT_STREQ(theme_shape_name(), "soft");
  EXPECT_STREQ(g_scheme_palette.label, "Sea");
  EXPECT_EQ(theme_accent_override(), 0xAA3300u);
  EXPECT_EQ(theme_mode(), THEME_MODE_LIGHT);
  // The metrics table is shared too, so the soft shape's radius must be back after a preview with
  // an unknown shape.
  EXPECT_EQ(g_shape_metrics.slot[METRIC_RADIUS_WINDOW], 10u);
  EXPECT_EQ(g_theme_settings.shadow, 1u);
}

TEST_F(Preview, SchemeShadowLineDoesNotLeak) {
  root.write("/etc/schemas/sea", "name=Sea\nneutral50=EEF6FA\nneutral900=0A1A2A\naccent=0E7490\n");
  theme_load();  // the live look no longer sets the shadow; it stays on from before
  g_theme_settings.shadow = 0;
  root.write("/etc/schemas/shadowy", "name=Shadowy\nshadow=on\n");
  // Reloading the live look cannot undo the previewed shadow line, since the sea scheme no longer
  // has one. The setting is 0 again only if the preview restores it itself.
  theme_preview("shadowy", THEME_MODE_LIGHT, "", 0);
  EXPECT_EQ(g_theme_settings.shadow, 0u);
}

TEST_F(Preview, NamesWithSlashPreviewTheBuiltInLook) {
  // This is the file that the dotted name would reach from the schemas folder. Had it been read,
  // the window background would be black.
  root.write("/etc/evil", "name=Evil\nneutral50=000000\n");
  EXPECT_EQ(theme_preview("../evil", THEME_MODE_LIGHT, "../evil", 0), 0u);
  EXPECT_EQ(theme_preview_role_colour(ROLE_WINDOW_BG), 0xF8FAFCu);
  expect_live_unchanged();
}

}  // namespace
