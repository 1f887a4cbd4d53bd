/*
 * Checks the colour arithmetic behind the theme without reading files: ramps, the tokens picked
 * from them, text colours that go on top, and the search for an accent step with enough contrast.
 * The palette and settings are globals, so a test starts by constructing a Look or calling
 * theme_palette_defaults() when it depends on them. Contrast values are ratios times 100, and the
 * last argument of theme_mix() is the percentage of the second colour.
 */
#include <gtest/gtest.h>

#include "lib/theme/colour.h"
#include "lib/theme/palette.h"
#include "lib/theme/roles.h"
#include "lib/theme/theme_file.h"

namespace {

// Rebuilds the built-in palette in a fixed mode, with optional changes.
struct Look {
  // The defaults come first because they would overwrite the fields set after them, and the
  // rebuild comes last because it derives the tokens from those fields. An override of 0 means
  // none. A Look holds no state; its effect stays in the globals after it is gone.
  explicit Look(u64 mode, u64 accent_override = 0, bool high_contrast = false) {
    theme_palette_defaults();
    theme_role_map_init();
    g_scheme_palette.high_contrast = high_contrast;
    g_theme_settings.mode = mode;
    g_theme_settings.accent = accent_override;
    theme_rebuild();
  }
};

TEST(AccentFit, BuiltInLight) {
  Look look(THEME_MODE_LIGHT);
  EXPECT_FALSE(theme_is_dark());
  EXPECT_EQ(theme_token_colour(TOKEN_ACCENT), 0x2563EBu);
  EXPECT_TRUE(theme_accent_fits());
  EXPECT_TRUE(theme_accent_unchanged());
  // The shift counts the steps between the one the search started at and the one it took. Light
  // mode starts at step 5, which is the accent unmixed.
  EXPECT_EQ(theme_accent_shift(), 0u);
  EXPECT_EQ(theme_token_colour(TOKEN_ON_ACCENT), 0xFFFFFFu);
  // White on 2563EB is about 5.16:1. The surface F8FAFC is slightly darker than white, so the same
  // accent reaches only 493 against it.
  EXPECT_EQ(theme_accent_text_contrast(), 516u);
  EXPECT_EQ(theme_accent_surface_contrast(), 493u);
  // The selection is white with 22 % of the accent, light enough to carry the normal text colour.
  EXPECT_EQ(theme_token_colour(TOKEN_SELECTION), theme_mix(0xFFFFFF, 0x2563EB, 22));
  EXPECT_EQ(theme_token_colour(TOKEN_ON_SELECTION), 0x0F172Au);  // text-primary N900
  // Dark on-colour is white, so hover and pressed go toward black.
  EXPECT_EQ(theme_token_colour(TOKEN_ACCENT_HOVER), theme_mix(0x2563EB, 0, 12));
  EXPECT_EQ(theme_token_colour(TOKEN_ACCENT_PRESSED), theme_mix(0x2563EB, 0, 26));
  EXPECT_EQ(theme_token_colour(TOKEN_ACCENT_DISABLED), theme_mix(0x2563EB, 0xF8FAFC, 65));
}

TEST(AccentFit, BuiltInLightHighContrast) {
  Look look(THEME_MODE_LIGHT, 0, true);
  // Steps 5, 6 and 4 miss 700/450; step 7 (33 % toward black) fits.
  EXPECT_EQ(theme_token_colour(TOKEN_ACCENT), theme_mix(0x2563EB, 0, 33));
  EXPECT_TRUE(theme_accent_fits());
  EXPECT_FALSE(theme_accent_unchanged());
  // From step 5 to step 7.
  EXPECT_EQ(theme_accent_shift(), 2u);
  // Both values are equal because the surface and the text on the accent are both white here.
  EXPECT_EQ(theme_accent_text_contrast(), 911u);
  EXPECT_EQ(theme_accent_surface_contrast(), 911u);
  // High contrast: the selection is the accent itself with on-accent text.
  EXPECT_EQ(theme_token_colour(TOKEN_SELECTION), theme_token_colour(TOKEN_ACCENT));
  EXPECT_EQ(theme_token_colour(TOKEN_ON_SELECTION), theme_token_colour(TOKEN_ON_ACCENT));
  EXPECT_EQ(theme_token_colour(TOKEN_SURFACE), 0xFFFFFFu);
  EXPECT_EQ(theme_token_colour(TOKEN_TEXT_PRIMARY), 0u);
}

TEST(AccentFit, BuiltInDark) {
  Look look(THEME_MODE_DARK);
  EXPECT_TRUE(theme_is_dark());
  EXPECT_EQ(theme_token_colour(TOKEN_ACCENT), theme_mix(0x2563EB, 0xFFFFFF, 38));
  EXPECT_TRUE(theme_accent_fits());
  // Unchanged refers to the step and not to the colour: dark mode starts at step 3, the accent
  // mixed 38 % toward white, and that step already fits.
  EXPECT_TRUE(theme_accent_unchanged());
  EXPECT_EQ(theme_token_colour(TOKEN_ON_ACCENT), 0u);  // N1000
  EXPECT_EQ(theme_accent_text_contrast(), 795u);
  EXPECT_EQ(theme_accent_surface_contrast(), 676u);
  // Light accent under dark text: hover and pressed go toward white.
  u64 a = theme_token_colour(TOKEN_ACCENT);
  EXPECT_EQ(theme_token_colour(TOKEN_ACCENT_HOVER), theme_mix(a, 0xFFFFFF, 12));
  EXPECT_EQ(theme_token_colour(TOKEN_ACCENT_PRESSED), theme_mix(a, 0xFFFFFF, 26));
}

TEST(AccentFit, WhiteAccentFallsBackToTheBestScore) {
  {
    Look look(THEME_MODE_LIGHT, 0xFFFFFF, true);
    // Steps 0 to 5 of a white ramp are all white, so only 6 to 8 add contrast. Step 8 is half
    // black, 255 / 2 = 127 or 7F, and the shift is 8 - 5 = 3. Its 524 for text and 400 against the
    // surface miss 700 and 450, so it is taken as the best there is.
    EXPECT_EQ(theme_token_colour(TOKEN_ACCENT), 0x7F7F7Fu);
    EXPECT_FALSE(theme_accent_fits());
    EXPECT_EQ(theme_accent_shift(), 3u);
    EXPECT_EQ(theme_accent_text_contrast(), 524u);
    EXPECT_EQ(theme_accent_surface_contrast(), 400u);
  }
  {
    Look look(THEME_MODE_LIGHT, 0xFFFFFF, false);
    EXPECT_EQ(theme_token_colour(TOKEN_ACCENT), 0x7F7F7Fu);
    // The same grey passes here because the limits are lower without high contrast; 524 clears the
    // 450 for text.
    EXPECT_TRUE(theme_accent_fits());
    EXPECT_FALSE(theme_accent_unchanged());
    EXPECT_EQ(theme_accent_shift(), 3u);
  }
}

TEST(AccentFit, BlackMarkerBuildsThePureBlackRamp) {
  // Black needs a marker of its own, since an override of 0 stands for no override. Mixing black
  // toward black changes nothing, so steps 5 to 8 are the same.
  Look look(THEME_MODE_LIGHT, THEME_ACCENT_BLACK);
  for (u64 s = 5; s <= 8; s++) EXPECT_EQ(theme_ramp_step(RAMP_ACCENT, s), 0u) << s;
  EXPECT_EQ(theme_ramp_step(RAMP_ACCENT, 0), theme_mix(0, 0xFFFFFF, 88));
}

TEST(AccentFit, OverrideBeatsTheSchemeAccent) {
  Look look(THEME_MODE_LIGHT, 0x15803D);
  EXPECT_EQ(theme_ramp_step(RAMP_ACCENT, 5), 0x15803Du);
}

TEST(Palette, SearchOrder) {
  // The search widens by distance k from the start. Light mode tries the higher, darker step first
  // and dark mode the lower, lighter one. In the light order, k = 1 gives 6 and then 4, while k =
  // 4 has no step 9 and gives only 1.
  const u64 light5[] = {5, 6, 4, 7, 3, 8, 2, 1, 0};
  const u64 dark3[] = {3, 2, 4, 1, 5, 0, 6, 7, 8};
  for (int which = 0; which < 2; which++) {
    bool light = which == 0;
    u64 start = light ? 5 : 3;
    const u64* want = light ? light5 : dark3;
    u64 got[9], n = 0;
    for (u64 k = 0; k < 9; k++)
      for (int pass = 0; pass < 2; pass++) {
        // The second pass asks for the step on the other side. Nine distances and two passes make
        // 18 calls, and each of the 9 steps has to turn up exactly once.
        u64 s = theme_search_step(start, light, k, pass == 1);
        if (s != THEME_RAMP_NONE) got[n++] = s;
      }
    ASSERT_EQ(n, 9u);
    for (u64 i = 0; i < 9; i++) EXPECT_EQ(got[i], want[i]) << (light ? "light " : "dark ") << i;
  }
  // At distance 0 both sides are the start itself, so the second pass returns no step and the
  // start is not tried twice.
  EXPECT_EQ(theme_search_step(5, true, 0, true), THEME_RAMP_NONE);
  EXPECT_EQ(theme_search_step(5, true, 4, false), THEME_RAMP_NONE);
}

TEST(Palette, RampSteps) {
  theme_ramp_build(RAMP_DANGER, 0xDC2626);
  // Percentages toward white for steps 0 to 4. Step 5 is the source colour, and the later steps go
  // toward black.
  const u64 toward[] = {88, 76, 60, 38, 18};
  for (u64 s = 0; s < 5; s++) EXPECT_EQ(theme_ramp_step(RAMP_DANGER, s), theme_mix(0xDC2626, 0xFFFFFF, toward[s]));
  EXPECT_EQ(theme_ramp_step(RAMP_DANGER, 5), 0xDC2626u);
  EXPECT_EQ(theme_ramp_step(RAMP_DANGER, 6), theme_mix(0xDC2626, 0, 16));
  EXPECT_EQ(theme_ramp_step(RAMP_DANGER, 7), theme_mix(0xDC2626, 0, 33));
  EXPECT_EQ(theme_ramp_step(RAMP_DANGER, 8), theme_mix(0xDC2626, 0, 50));
}

TEST(Palette, TokenVariants) {
  // High contrast moves surface and text to the ends of the scale and drops the hover mix: light
  // hover is E2E8F0 itself, where the normal variant goes 6 % toward the text colour.
  struct Case {
    u64 mode;
    bool hc;
    u64 surface, text, control_hover, field;
  } cases[] = {
      {THEME_MODE_LIGHT, false, 0xF8FAFC, 0x0F172A, theme_mix(0xE2E8F0, 0x0F172A, 6), 0xF1F5F9},
      {THEME_MODE_DARK, false, 0x0F172A, 0xF8FAFC, theme_mix(0x334155, 0xFFFFFF, 8), 0x020617},
      {THEME_MODE_LIGHT, true, 0xFFFFFF, 0x000000, 0xE2E8F0, 0xF1F5F9},
      {THEME_MODE_DARK, true, 0x000000, 0xFFFFFF, 0x334155, 0x1E293B},
  };
  for (auto& c : cases) {
    Look look(c.mode, 0, c.hc);
    EXPECT_EQ(theme_token_colour(TOKEN_SURFACE), c.surface) << c.mode << c.hc;
    EXPECT_EQ(theme_token_colour(TOKEN_TEXT_PRIMARY), c.text) << c.mode << c.hc;
    EXPECT_EQ(theme_token_colour(TOKEN_CONTROL_HOVER), c.control_hover) << c.mode << c.hc;
    EXPECT_EQ(theme_token_colour(TOKEN_FIELD), c.field) << c.mode << c.hc;
    EXPECT_EQ(theme_token_colour(TOKEN_OVERLAY), theme_token_colour(TOKEN_SURFACE_RAISED));
  }
  EXPECT_EQ(theme_token_colour(27), 0u);
}

// Status colours reach the text threshold against the surface when a step can.
TEST(Palette, StatusColoursAreFitted) {
  for (u64 mode : {THEME_MODE_LIGHT, THEME_MODE_DARK}) {
    Look look(mode);
    u64 surface = theme_token_colour(TOKEN_SURFACE);
    for (u64 t : {TOKEN_DANGER, TOKEN_WARNING, TOKEN_SUCCESS})
      EXPECT_GE(theme_contrast(theme_token_colour(t), surface), 450u) << mode << " " << t;
  }
}

TEST(Palette, OnColourPrefersN900WhenItContrastsMost) {
  // This test edits the global palette in place, so it restores the defaults before it starts and
  // again before the second group of checks.
  theme_palette_defaults();
  // Make N1000 and N0 both mid greys so N900 wins on white.
  g_scheme_palette.neutral[N0] = 0x808080;
  g_scheme_palette.neutral[N1000] = 0x909090;
  g_scheme_palette.neutral[N900] = 0x101010;
  EXPECT_EQ(theme_on_colour(0xFFFFFF), 0x101010u);
  theme_palette_defaults();
  EXPECT_EQ(theme_on_colour(0xFFFFFF), 0u);
  EXPECT_EQ(theme_on_colour(0), 0xFFFFFFu);
  // A tie between N0 and N1000 keeps N0.
  g_scheme_palette.neutral[N1000] = 0xFFFFFF;
  g_scheme_palette.neutral[N900] = 0xFFFFFF;
  EXPECT_EQ(theme_pick_on_colour(0x777777), 0xFFFFFFu);
}

}  // namespace
