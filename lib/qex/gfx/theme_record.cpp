/*
 * Fills a theme record from two built-in palettes and a metric table, then answers lookups from
 * it. Set-up copies the constants into the caller's record, so later edits to one record never
 * reach another. Colour lookups end in one range check that falls back to the text entry, and
 * shadow lookups clamp their level before indexing. The record must be initialised before it is
 * read, since no getter checks for that.
 */
#include "lib/qex/gfx/theme_record.h"

namespace {

// Both palettes are indexed by UiColour, so an entry moved or inserted here has to move in DARK
// and in the enum too.
constexpr u32 LIGHT[UITHEME_PALETTE_SIZE] = {
    0xF3F3F3, 0xF9F9F9, 0xFFFFFF, 0xEEEEEE, 0xE6E6E6, 0xDCDCDC, 0xEEEEEE, 0xE6EFFC, 0xD0D0D0, 0xE0E0E0,
    0x1B1B1B, 0x5C5C5C, 0x6B6B6B, 0xFFFFFF, 0x0067C0, 0xCCE4F7, 0x1B1B1B, 0xA4262C, 0x9D5D00, 0x0F7B0F,
};

constexpr u32 DARK[UITHEME_PALETTE_SIZE] = {
    0x202020, 0x282828, 0x303030, 0x3A3A3A, 0x454545, 0x2C2C2C, 0x3A3A3A, 0x171717, 0x4A4A4A, 0x3A3A3A,
    0xFFFFFF, 0xC4C4C4, 0xB0B0B0, 0x000000, 0x4CC2FF, 0x264F78, 0xFFFFFF, 0xFF99A4, 0xFCE100, 0x6CCB5F,
};

// In UiMetric slot order: slot 18 starts at 64, so elevation shadows begin on, and slot 20 at 0,
// so frost begins off.
constexpr i64 DEFAULT_METRICS[UITHEME_METRIC_COUNT] = {
    8, 8, 4, 4, 1, 2, 20, 4, 8, 16, 24, 16, 8, 12, 32, 32, 14, 160, 64, 8, 0,
};

constexpr u32 ELEVATION_ALPHA[UITHEME_ELEVATION_LEVELS] = {0, 40, 56, 72, 88};
constexpr u64 ELEVATION_SPREAD[UITHEME_ELEVATION_LEVELS] = {0, 4, 8, 16, 32};

// Level 7, for example, reads entry 4 instead of running past the tables.
u64 elevation_level(u64 level) {
  return level < UITHEME_ELEVATION_LEVELS ? level : UITHEME_ELEVATION_LEVELS - 1;
}

}  // namespace

UiTheme* uitheme_init(UiTheme* theme, u64 dark) {
  uitheme_pick_palette(theme, dark);
  uitheme_default_metrics(theme->metrics);
  theme->scale = 1000;
  return theme;
}

void uitheme_light_palette(UiTheme* theme) {
  for (u64 i = 0; i < UITHEME_PALETTE_SIZE; i++) theme->palette[i] = LIGHT[i];
  theme->dark = 0;
}

void uitheme_dark_palette(UiTheme* theme) {
  for (u64 i = 0; i < UITHEME_PALETTE_SIZE; i++) theme->palette[i] = DARK[i];
  theme->dark = 1;
}

void uitheme_pick_palette(UiTheme* theme, u64 dark) {
  // Only the low byte counts: 0x100 picks the light palette.
  if (dark & 0xFF)
    uitheme_dark_palette(theme);
  else
    uitheme_light_palette(theme);
}

void uitheme_set_palette(UiTheme* theme, u64 dark) { uitheme_pick_palette(theme, dark); }

void uitheme_default_metrics(i64* metrics) {
  for (u64 i = 0; i < UITHEME_METRIC_COUNT; i++) metrics[i] = DEFAULT_METRICS[i];
}

u32* uitheme_palette(UiTheme* theme) { return theme->palette; }
i64* uitheme_metrics(UiTheme* theme) { return theme->metrics; }
bool uitheme_is_dark(const UiTheme* theme) { return theme->dark != 0; }

Colour uitheme_colour(const UiTheme* theme, i64 i) {
  if (i < 0 || (u64)i >= UITHEME_PALETTE_SIZE) i = UI_TEXT;
  return theme->palette[i];
}

void uitheme_set_scale(UiTheme* theme, u64 s) {
  if (s < UITHEME_SCALE_MIN) s = UITHEME_SCALE_MIN;
  if (s > UITHEME_SCALE_MAX) s = UITHEME_SCALE_MAX;
  theme->scale = s;
}

u64 uitheme_scaled(const UiTheme* theme, u64 v) {
  if (v == 0) return 0;
  // Adding 500 rounds halves up: 5 at scale 1500 gives (7500 + 500) / 1000 = 8.
  u64 s = (v * theme->scale + 500) / 1000;
  return s == 0 ? 1 : s;
}

u32 uitheme_elevation_alpha(u64 level) { return ELEVATION_ALPHA[elevation_level(level)]; }
u64 uitheme_elevation_spread(u64 level) { return ELEVATION_SPREAD[elevation_level(level)]; }
// Half the spread: level 2 spreads 8 and drops 4.
u64 uitheme_elevation_drop(u64 level) { return uitheme_elevation_spread(level) >> 1; }

Colour uitheme_resolve(const UiTheme* theme, ColourRef ref) {
  switch (colour_ref_kind(ref)) {
    case COLOUR_REF_LITERAL: return colour_ref_value(ref);
    // The index goes through uitheme_colour, so a reference outside the palette yields the text
    // colour rather than a stray read.
    case COLOUR_REF_PALETTE: return uitheme_colour(theme, colour_ref_value(ref));
    default: return uitheme_colour(theme, UI_TEXT);
  }
}
