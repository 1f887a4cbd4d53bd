/*
 * Holds the shape metrics in one slot array and answers questions about sizes, fonts, motion and
 * opacity from it. A load starts with theme_shape_defaults, passes the shape file's lines to
 * theme_shape_key, and ends with theme_apply_overrides, which lays the user's radius and opacities
 * on top. That order matters because all three write the same slots. The setters change
 * g_theme_settings first, renew the slots where a slot depends on the setting, and then rebuild.
 * Effect values skip the slots when the user has set them.
 */
#include "lib/theme/shape.h"

#include "lib/theme/theme_file.h"
#include "lib/base/sys_flags.h"

namespace {

// One slot's key in the shape file, with the largest value accepted for it. A null key marks a
// slot that a shape file cannot set.
struct ShapeKey {
  const char* key;
  u64 cap;
  u64 fallback;  // built-in value
};

// Keys, caps and built-in values by slot; slots 31 and 32 have no key.
constexpr ShapeKey SHAPE_KEYS[THEME_SHAPE_SLOTS] = {
    {"radius_window", 24, 0}, {"radius_panel", 24, 0}, {"radius_button", 24, 0}, {"radius_input", 24, 0},
    {"border", 4, 1},         {"pad_x", 32, 12},       {"pad_y", 32, 4},         {"gap", 32, 8},
    {"row", 48, 20},          {"ctrl_h", 48, 26},      {"shadow", 100, 0},       {"shadow_r", 16, 0},
    {"divider", 100, 100},    {"focus", 4, 1},         {"spacing_xs", 64, 2},    {"spacing_s", 64, 6},
    {"spacing_m", 64, 10},    {"spacing_l", 64, 12},   {"grad", 24, 0},          {"tone", 100, 100},
    {"shadow_off", 100, 0},   {"shadow_off_r", 16, 0}, {"caption", 1, 0},        {"font", 32, 15},
    {"motion", 400, 0},       {"lift", 120, 0},        {"tilt", 100, 0},         {"swing", 100, 0},
    {"blur", 16, 0},          {"blur_tint", 100, 0},   {"blur_noise", 16, 0},    {nullptr, 0, 100},
    {nullptr, 0, 100},        {"title_bar", 64, 0},    {"cap_w", 120, 0},        {"frame", 4, 0},
};

constexpr u64 SPACING_STEPS = 4;

}  // namespace

// Repeats the fallback column of SHAPE_KEYS, so metrics are usable before a load; a change to a
// built-in value belongs in both places.
ShapeMetrics g_shape_metrics = {
    {0, 0, 0, 0, 1, 12, 4, 8, 20, 26, 0, 0, 100, 1, 2, 6, 10, 12, 0, 100, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 100, 100, 0, 0, 0},
    {},
    0,
    0,
};

u64 theme_min(u64 a, u64 b) { return a < b ? a : b; }

bool theme_metric_is_length(u64 slot) {
  switch (slot) {
    case METRIC_SHADOW:
    case METRIC_DIVIDER:
    case METRIC_GRAD:
    case METRIC_TONE:
    case METRIC_SHADOW_OFF:
    case METRIC_BLUR:
    case METRIC_TASKBAR_ALPHA:
    case METRIC_WINDOW_ALPHA:
      return false;
    // A slot that is not listed above counts as a length. That includes motion, tilt and swing,
    // whose own getters read the slot directly and so leave it unscaled.
    default:
      return true;
  }
}

u64 theme_clamp_alpha(u64 value) {
  if (value < THEME_ALPHA_MIN) return THEME_ALPHA_MIN;
  if (value > THEME_ALPHA_MAX) return THEME_ALPHA_MAX;
  return value;
}

u64 theme_metric(u64 slot) {
  if (slot >= THEME_SHAPE_SLOTS) return 0;
  u64 v = g_shape_metrics.slot[slot];
  // For example, pad_x 12 at display scale 2 reads as 24.
  if (v != 0 && theme_metric_is_length(slot)) v *= display_scale();
  return v;
}

// Relies on the four spacing slots being consecutive, from METRIC_SPACING_XS to METRIC_SPACING_L.
u64 theme_spacing(u64 step) { return step < SPACING_STEPS ? theme_metric(METRIC_SPACING_XS + step) : 0; }

u64 theme_radius() { return theme_min(g_shape_metrics.slot[METRIC_RADIUS_WINDOW], THEME_RADIUS_MAX); }

i64 theme_radius_override() { return g_theme_settings.radius; }

// Limits the radius to half the shorter side, so opposite corners cannot overlap: a 30 by 20 box
// gets at most 10.
u64 theme_radius_fit(u64 w, u64 h) { return theme_min(theme_radius(), theme_min(w / 2, h / 2)); }

u64 theme_font_px() {
  u64 f = g_shape_metrics.slot[METRIC_FONT];
  return (f ? f : THEME_FONT_DEFAULT) * display_scale();
}

u64 theme_font_px_variant(u64 kind) {
  u64 s = display_scale();
  u64 px = theme_font_px();
  switch (kind) {
    // Small text is three design pixels below the normal size, but a font of 13 or less is not
    // reduced. At scale 1, 15 gives 12 and 13 stays 13.
    case 0: return px > 13 * s ? px - 3 * s : px;
    case 3: return px + 3 * s;
    case 4: return px + 9 * s;
    default: return px;
  }
}

u64 theme_motion_ms(u64 kind) {
  u64 m = g_shape_metrics.slot[METRIC_MOTION];
  if (m == 0) return 0;
  // Multiplying before dividing keeps the precision: a setting of 200 gives 150 for short and,
  // below, 250 for long.
  if (kind == 0) return 3 * m / 4;
  if (kind == 2) return 5 * m / 4;
  return m;
}

u64 theme_taskbar_alpha() { return g_shape_metrics.slot[METRIC_TASKBAR_ALPHA]; }

u64 theme_window_alpha() { return g_shape_metrics.slot[METRIC_WINDOW_ALPHA]; }

u64 theme_window_alpha_effective() {
  // The window opacity takes effect just at the strong level; at other levels windows are drawn as
  // fully opaque, 100.
  return g_theme_settings.transparency == THEME_TRANSPARENCY_STRONG ? g_shape_metrics.slot[METRIC_WINDOW_ALPHA] : 100;
}

u64 theme_transparency() { return g_theme_settings.transparency; }

void theme_set_transparency(u64 level) {
  // A level out of range is ignored, not clamped. No slot depends on the level, so a rebuild is
  // enough here.
  if (level > THEME_TRANSPARENCY_STRONG) return;
  g_theme_settings.transparency = level;
  theme_rebuild();
}

void theme_set_radius(u64 value) {
  // Clamped while still unsigned, so a huge value becomes the maximum and cannot turn into the -1
  // that means no override.
  g_theme_settings.radius = (i64)theme_min(value, THEME_RADIUS_MAX);
  theme_apply_overrides();
  theme_rebuild();
}

void theme_set_taskbar_alpha(u64 value) {
  g_theme_settings.taskbar_alpha = theme_clamp_alpha(value);
  theme_apply_overrides();
  theme_rebuild();
}

void theme_set_window_alpha(u64 value) {
  g_theme_settings.window_alpha = theme_clamp_alpha(value);
  theme_apply_overrides();
  theme_rebuild();
}

void theme_set_blur(u64 value) {
  // Stored one higher because 0 means not set. A blur of 0 is kept as 1, which theme_effect_value
  // turns back into an explicit 0.
  g_theme_settings.effect[EFFECT_BLUR] = theme_min(value, 16) + 1;
  theme_apply_overrides();
  theme_rebuild();
}

u64 theme_effect_value(u64 stored_override, u64 slot) {
  return stored_override != 0 ? stored_override - 1 : g_shape_metrics.slot[slot];
}

u64 theme_effect_lift() { return theme_effect_value(g_theme_settings.effect[EFFECT_LIFT], METRIC_LIFT); }
u64 theme_effect_tilt() { return theme_effect_value(g_theme_settings.effect[EFFECT_TILT], METRIC_TILT); }
u64 theme_effect_swing() { return theme_effect_value(g_theme_settings.effect[EFFECT_SWING], METRIC_SWING); }
u64 theme_effect_blur() { return theme_effect_value(g_theme_settings.effect[EFFECT_BLUR], METRIC_BLUR); }
u64 theme_effect_blur_tint() { return theme_effect_value(g_theme_settings.effect[EFFECT_BLUR_TINT], METRIC_BLUR_TINT); }
u64 theme_effect_blur_noise() {
  return theme_effect_value(g_theme_settings.effect[EFFECT_BLUR_NOISE], METRIC_BLUR_NOISE);
}
u64 theme_blur() { return theme_effect_blur(); }
bool theme_aa_old() { return g_theme_settings.aa_old != 0; }

const char* theme_shape_name() { return g_theme_settings.shape; }
const char* theme_shape_label() { return g_shape_metrics.label; }
u64 theme_shape_keys() { return g_shape_metrics.keys; }
u64 theme_shape_distinct() { return g_shape_metrics.distinct; }
namespace {
ThemeCornerCounter g_corner_counter{};
}  // namespace

void theme_corner_counter_set(ThemeCornerCounter counter) { g_corner_counter = counter; }
u64 theme_corner_aa_count() { return g_corner_counter.count ? g_corner_counter.count() : 0; }
void theme_corner_aa_reset() {
  if (g_corner_counter.reset) g_corner_counter.reset();
}

bool theme_shape_key(const char* key, u64 key_len, const char* value, u64 value_len) {
  // Tested before the number parse, since this is the one key whose value is text.
  if (theme_key_equals(key, key_len, "name")) {
    theme_copy_name(g_shape_metrics.label, value, value_len, THEME_NAME_CAP);
    return true;
  }
  u64 v;
  if (!theme_parse_decimal(value, value_len, &v)) return false;
  for (u64 i = 0; i < THEME_SHAPE_SLOTS; i++) {
    if (!SHAPE_KEYS[i].key || !theme_key_equals(key, key_len, SHAPE_KEYS[i].key)) continue;
    // Values beyond the cap are lowered, not refused: row=200 is stored as 48. The font also has a
    // floor, so font=5 becomes 10.
    v = theme_min(v, SHAPE_KEYS[i].cap);
    if (i == METRIC_FONT && v < THEME_FONT_MIN) v = THEME_FONT_MIN;
    g_shape_metrics.slot[i] = v;
    return true;
  }
  return false;
}

void theme_shape_defaults() {
  // Resets the two opacity slots to 100 as well, so theme_apply_overrides has to follow for the
  // user's values to return.
  for (u64 i = 0; i < THEME_SHAPE_SLOTS; i++) g_shape_metrics.slot[i] = SHAPE_KEYS[i].fallback;
  g_shape_metrics.distinct = 0;
}

void theme_apply_overrides() {
  const ThemeSettings& s = g_theme_settings;
  if (s.radius != -1) {
    u64 r = theme_min((u64)s.radius, THEME_RADIUS_MAX);
    // Covers the four radius slots, which must stay consecutive. The shape's own radii are
    // overwritten, so dropping the override later needs the shape file to be read again.
    for (u64 i = METRIC_RADIUS_WINDOW; i <= METRIC_RADIUS_INPUT; i++) g_shape_metrics.slot[i] = r;
  }
  g_shape_metrics.slot[METRIC_TASKBAR_ALPHA] = theme_clamp_alpha(s.taskbar_alpha);
  g_shape_metrics.slot[METRIC_WINDOW_ALPHA] = theme_clamp_alpha(s.window_alpha);
}
