// Shape metrics: radii, borders, paddings, heights, shadows, spacing, font
// size, motion, glass effects and window-frame measures, as 36 numeric slots.
//
// The built-in values are replaced key by key from a shape file (each value
// capped per key); theme.conf then overrides the four radii and supplies the
// taskbar and window opacities. Lengths are stored in design pixels and
// multiplied by the display scale when read through theme_metric.
#pragma once
#include "lib/base/types.h"
#include "lib/theme/palette.h"

constexpr u64 THEME_SHAPE_SLOTS = 36;
constexpr u64 THEME_FONT_MIN = 10;
constexpr u64 THEME_FONT_DEFAULT = 15;

enum ShapeMetric : u64 {
  METRIC_RADIUS_WINDOW = 0,
  METRIC_RADIUS_PANEL = 1,
  METRIC_RADIUS_BUTTON = 2,
  METRIC_RADIUS_INPUT = 3,
  METRIC_BORDER = 4,
  METRIC_PAD_X = 5,
  METRIC_PAD_Y = 6,
  METRIC_GAP = 7,
  METRIC_ROW = 8,
  METRIC_CTRL_H = 9,
  METRIC_SHADOW = 10,       // per cent, unscaled
  METRIC_SHADOW_R = 11,
  METRIC_DIVIDER = 12,      // per cent, unscaled
  METRIC_FOCUS = 13,
  METRIC_SPACING_XS = 14,
  METRIC_SPACING_S = 15,
  METRIC_SPACING_M = 16,
  METRIC_SPACING_L = 17,
  METRIC_GRAD = 18,         // unscaled
  METRIC_TONE = 19,         // per cent, unscaled
  METRIC_SHADOW_OFF = 20,   // per cent, unscaled
  METRIC_SHADOW_OFF_R = 21,
  METRIC_CAPTION = 22,
  METRIC_FONT = 23,
  METRIC_MOTION = 24,       // ms
  METRIC_LIFT = 25,
  METRIC_TILT = 26,
  METRIC_SWING = 27,
  METRIC_BLUR = 28,         // unscaled
  METRIC_BLUR_TINT = 29,
  METRIC_BLUR_NOISE = 30,
  METRIC_TASKBAR_ALPHA = 31,  // per cent, from theme.conf
  METRIC_WINDOW_ALPHA = 32,   // per cent, from theme.conf
  METRIC_TITLE_BAR = 33,
  METRIC_CAP_W = 34,
  METRIC_FRAME = 35,
};

struct ShapeMetrics {
  u64 slot[THEME_SHAPE_SLOTS];
  char label[THEME_NAME_CAP];  // the shape file's "name"
  u64 keys;      // lines recognised in the shape file at the last load
  u64 distinct;  // 1 when the shape file set a non-zero radius_button or shadow
};

extern ShapeMetrics g_shape_metrics;

// Reading.
u64 theme_metric(u64 slot);    // scaled when a length; 0 above 35
u64 theme_spacing(u64 step);   // steps 0..3; 0 above
u64 theme_radius();            // min(slot 0, 24), unscaled
// The radius that beats the shape's four radii (theme.conf or the setter):
// 0..24, or THEME_RADIUS_NONE when the shape's own radii stand.
constexpr i64 THEME_RADIUS_NONE = -1;
i64 theme_radius_override();
u64 theme_radius_fit(u64 w, u64 h);
u64 theme_font_px();
u64 theme_font_px_variant(u64 kind);  // 0 small, 3 larger, 4 largest
u64 theme_motion_ms(u64 kind);        // 0 short, 2 long, else normal
u64 theme_taskbar_alpha();
u64 theme_window_alpha();
u64 theme_window_alpha_effective();
u64 theme_transparency();

// Setters for the running program (the pages write theme.conf themselves).
void theme_set_transparency(u64 level);
void theme_set_radius(u64 value);
void theme_set_taskbar_alpha(u64 value);
void theme_set_window_alpha(u64 value);
void theme_set_blur(u64 value);

// Effect values: the theme.conf value when set, else the shape slot (unscaled).
u64 theme_effect_lift();
u64 theme_effect_tilt();
u64 theme_effect_swing();
u64 theme_effect_blur();
u64 theme_effect_blur_tint();
u64 theme_effect_blur_noise();
u64 theme_effect_value(u64 stored_override, u64 slot);
u64 theme_blur();
bool theme_aa_old();

// Shape identity for the shape trace.
const char* theme_shape_name();
const char* theme_shape_label();
u64 theme_shape_keys();
u64 theme_shape_distinct();
u64 theme_corner_aa_count();
// The graphics core's rounded-corner counter, handed over at start-up (the
// appearance engine sits below the graphics core). Until then the count reads
// 0 and a load has nothing to reset.
struct ThemeCornerCounter {
  u64 (*count)();
  void (*reset)();
};
void theme_corner_counter_set(ThemeCornerCounter counter);
void theme_corner_aa_reset();

// Loading.
bool theme_shape_key(const char* key, u64 key_len, const char* value, u64 value_len);
void theme_shape_defaults();
void theme_apply_overrides();
bool theme_metric_is_length(u64 slot);
u64 theme_clamp_alpha(u64 value);
u64 theme_min(u64 a, u64 b);
