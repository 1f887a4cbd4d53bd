/*
 * Translates the current theme settings and shape metrics into the numbered style values of the
 * window server and sends them one system call at a time. Small filters first adjust the raw
 * metrics to the shadow switch and the transparency setting. Changing the shadow switch stores it
 * and resends the whole set. Separately, taskbar edges are converted between index and name
 * through one packed string.
 */
#include "lib/theme/compositor.h"

#include "lib/base/sys.h"
#include "lib/theme/roles.h"
#include "lib/theme/shape.h"
#include "lib/theme/theme_file.h"

const char TASKBAR_EDGE_NAMES[24] = "bottom\0top\0left\0right";

namespace {
constexpr u64 TASKBAR_EDGES = 4;
// Start of each name in the packed string: "bottom" and its NUL fill 0..6, so "top" starts at 7,
// "left" at 11 and "right" at 16.
constexpr u64 TASKBAR_EDGE_OFFSET[TASKBAR_EDGES] = {0, 7, 11, 16};

u64 slot(u64 i) { return g_shape_metrics.slot[i]; }
}  // namespace

bool sys_wm_style_set(u64 index, u64 value) { return !sys_failed(sys_call(KSYS_WIN_STYLE, index, value, 0)); }

bool theme_shadow_on() { return g_theme_settings.shadow == 1; }

u64 theme_shadow_gate(u64 value) { return theme_shadow_on() ? value : 0; }

u64 theme_subtle_flag() { return g_theme_settings.transparency == THEME_TRANSPARENCY_SUBTLE ? WM_SUBTLE_FLAG : 0; }

u64 theme_wm_blur(u64 blur) {
  switch (g_theme_settings.transparency) {
    case THEME_TRANSPARENCY_OFF: return 0;
    case THEME_TRANSPARENCY_SUBTLE: return WM_SUBTLE_BLUR;
    default: return blur;
  }
}

u64 theme_wm_blur_tint(u64 tint) {
  switch (g_theme_settings.transparency) {
    case THEME_TRANSPARENCY_OFF: return 0;
    case THEME_TRANSPARENCY_SUBTLE: return WM_SUBTLE_BLUR_TINT;
    default: return tint;
  }
}

// Stricter than the blur and tint filters: those pass their value through for any setting but off
// and subtle, noise only for strong.
u64 theme_wm_blur_noise(u64 noise) {
  return g_theme_settings.transparency == THEME_TRANSPARENCY_STRONG ? noise : 0;
}

u64 theme_wm_alpha(u64 configured, u64 subtle) {
  switch (g_theme_settings.transparency) {
    case THEME_TRANSPARENCY_OFF: return 100;
    case THEME_TRANSPARENCY_SUBTLE: return subtle;
    default: return configured;
  }
}

u64 theme_push_wm_style() {
  // Rows are sent in this order. If WM_STYLE_PARAMS grew without a new row, the zero-filled last
  // row would send index 0 and reset WM_RADIUS to 0.
  const u64 params[WM_STYLE_PARAMS][2] = {
      {WM_RADIUS, slot(METRIC_RADIUS_WINDOW)},
      {WM_SHADOW, theme_shadow_gate(slot(METRIC_SHADOW))},
      {WM_SHADOW_R, slot(METRIC_SHADOW_R)},
      {WM_SHADOW_COLOUR, theme_role_colour_latest(ROLE_SHADOW)},
      {WM_SHADOW_OFF, theme_shadow_gate(slot(METRIC_SHADOW_OFF))},
      {WM_SHADOW_OFF_R, slot(METRIC_SHADOW_OFF_R)},
      {WM_GRAD, slot(METRIC_GRAD)},
      {WM_CAPTION, slot(METRIC_CAPTION)},
      {WM_TITLE_BAR, slot(METRIC_TITLE_BAR)},
      {WM_CAP_W, slot(METRIC_CAP_W)},
      {WM_FRAME, slot(METRIC_FRAME)},
      {WM_LIFT, theme_effect_lift()},
      {WM_TILT, theme_effect_tilt()},
      {WM_SWING, theme_effect_swing()},
      {WM_BLUR, theme_wm_blur(theme_effect_blur())},
      {WM_BLUR_TINT, theme_wm_blur_tint(theme_effect_blur_tint())},
      {WM_BLUR_NOISE, theme_wm_blur_noise(theme_effect_blur_noise())},
      {WM_SUBTLE, theme_subtle_flag()},
      {WM_TASKBAR_ALPHA, theme_wm_alpha(slot(METRIC_TASKBAR_ALPHA), WM_SUBTLE_TASKBAR_ALPHA)},
      {WM_WINDOW_ALPHA, theme_wm_alpha(slot(METRIC_WINDOW_ALPHA), WM_SUBTLE_WINDOW_ALPHA)},
      {WM_PANEL_COLOUR, theme_role_colour_latest(ROLE_PANEL_BG)},
  };
  u64 accepted = 0;
  // A refused parameter does not stop the rest from being sent.
  for (const auto& p : params)
    if (sys_wm_style_set(p[0], p[1])) accepted++;
  return accepted;
}

void theme_set_shadow(u64 on) {
  // Stored before the push, because the shadow gate reads this setting while the parameters are
  // gathered.
  g_theme_settings.shadow = on != 0;
  theme_push_wm_style();
}

const char* taskbar_edge_name(u64 edge) {
  // Offset 22 lies past the NUL that ends "right" at 21, so it yields an empty string.
  return edge < TASKBAR_EDGES ? TASKBAR_EDGE_NAMES + TASKBAR_EDGE_OFFSET[edge] : TASKBAR_EDGE_NAMES + 22;
}

u64 taskbar_edge_from_name(const char* text) {
  for (u64 e = 0; e < TASKBAR_EDGES; e++) {
    const char* name = TASKBAR_EDGE_NAMES + TASKBAR_EDGE_OFFSET[e];
    u64 i = 0;
    while (name[i] && text[i] == name[i]) i++;
    // Both must end here, so neither "to" nor "topmost" matches "top".
    if (name[i] == 0 && text[i] == 0) return e;
  }
  return TASKBAR_EDGE_UNKNOWN;
}
