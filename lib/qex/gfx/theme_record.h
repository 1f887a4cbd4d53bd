// The toolkit's theme record: a 20-colour palette, the dark flag, 21 length
// metrics in design pixels and the UI scale in per mille, plus the fixed
// elevation tables of drop shadows and the resolution of a style's ColourRef.
//
// The window library's bridge fills one record at start (uitheme_init, then
// palette entries 0..16, the dark flag and some metrics from the appearance
// engine); nothing refreshes it afterwards.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour.h"
#include "lib/qex/gfx/colour_ref.h"

constexpr u64 UITHEME_PALETTE_SIZE = 20;
constexpr u64 UITHEME_METRIC_COUNT = 21;
constexpr u64 UITHEME_SCALE_MIN = 500;   // per mille
constexpr u64 UITHEME_SCALE_MAX = 4000;
constexpr u64 UITHEME_ELEVATION_LEVELS = 5;  // levels above 4 count as 4

// Palette entries.
enum UiColour : u32 {
  UI_WINDOW_BG = 0,
  UI_PANEL_BG = 1,
  UI_SURFACE = 2,      // menus, cards
  UI_CONTROL = 3,
  UI_CONTROL_HOVER = 4,
  UI_CONTROL_PRESSED = 5,
  UI_INPUT_BG = 6,
  UI_INPUT_BG_ALT = 7,
  UI_BORDER = 8,
  UI_DIVIDER = 9,
  UI_TEXT = 10,        // also the fallback entry
  UI_TEXT_MUTED = 11,
  UI_TEXT_FAINT = 12,
  UI_TEXT_ON_ACCENT = 13,
  UI_ACCENT = 14,
  UI_SELECT_BG = 15,
  UI_SELECT_TEXT = 16,
  UI_DANGER = 17,
  UI_WARNING = 18,
  UI_SUCCESS = 19,
};

// Metric slots.
enum UiMetric : u32 {
  UI_RADIUS_WINDOW = 0,
  UI_RADIUS_PANEL = 1,
  UI_RADIUS_CONTROL = 2,
  UI_RADIUS_INPUT = 3,
  UI_BORDER_WIDTH = 4,
  UI_FOCUS_WIDTH = 5,
  UI_INNER_SPACING = 7,
  UI_GAP_SMALL = 8,
  UI_TEXT_INSET = 9,
  UI_PAD_X = 11,
  UI_PAD_Y = 12,
  UI_GAP = 13,
  UI_MIN_CONTROL_HEIGHT = 14,
  UI_TEXT_SIZE = 16,
  UI_ELEVATION = 18,   // 0 turns elevation shadows off
  UI_MEASURE_INSET = 19,
  UI_FROST_LEVEL = 20, // 0 off; above 2 counts as 2
};

struct UiTheme {
  u32 palette[UITHEME_PALETTE_SIZE];  // 0x00RRGGBB
  u8 dark;
  i64 metrics[UITHEME_METRIC_COUNT];
  u64 scale;  // per mille
};

// Set-up.
UiTheme* uitheme_init(UiTheme* theme, u64 dark);
void uitheme_light_palette(UiTheme* theme);
void uitheme_dark_palette(UiTheme* theme);
// The dark palette when the low byte of dark is not 0.
void uitheme_pick_palette(UiTheme* theme, u64 dark);
// Palette and dark flag only; metrics and scale stay.
void uitheme_set_palette(UiTheme* theme, u64 dark);
void uitheme_default_metrics(i64* metrics);

// Access.
u32* uitheme_palette(UiTheme* theme);
i64* uitheme_metrics(UiTheme* theme);
bool uitheme_is_dark(const UiTheme* theme);
// Entry i for i = 0..19; any other index gives entry 10.
Colour uitheme_colour(const UiTheme* theme, i64 i);
void uitheme_set_scale(UiTheme* theme, u64 s);
// (v * scale + 500) / 1000, at least 1 for v != 0.
u64 uitheme_scaled(const UiTheme* theme, u64 v);

// Elevation tables by shadow level.
u32 uitheme_elevation_alpha(u64 level);
u64 uitheme_elevation_spread(u64 level);
u64 uitheme_elevation_drop(u64 level);

// 0x00RRGGBB of a style's colour reference: a literal's own colour, a
// palette entry, and entry 10 for none, unset and unknown kinds (painters
// that must paint nothing test the kind first).
Colour uitheme_resolve(const UiTheme* theme, ColourRef ref);
