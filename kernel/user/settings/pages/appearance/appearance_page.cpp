#include "kernel/user/settings/pages/appearance/appearance_page.h"

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/trace_lines.h"
#include "lib/base/msg.h"
#include "lib/base/text.h"
#include "lib/base/trace.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/theme/theme.h"
#include "lib/wlib/platform.h"

u64 accent_swatch_selected = 99;

namespace {

constexpr u64 OPACITY_MAX = 100;

// Dropdowns of the appearance page and the full and maximum value of each
// effect they choose.
constexpr u64 DD_MODE = 2;
constexpr u64 DD_SHAPE = 3;
struct Effect {
  u64 dropdown;
  u64 full;
  u64 maximum;
};
constexpr Effect LIFT = {4, 40, 50};
constexpr Effect TILT = {5, 50, 80};
constexpr Effect SWING = {6, 25, 45};
constexpr Effect BLUR = {10, 6, 12};
constexpr Effect BLUR_TINT = {11, 18, 32};

u64 effect_value(const Effect& e) { return motion_value_of_level(dropdowns.selected[e.dropdown], e.full, e.maximum); }

}  // namespace

void theme_apply(u64 transparency) {
  theme_set_transparency(transparency);
  i64 row = table_selected_row((ElementId)SCHEME_TABLE_ID);
  if (row >= 0 && (u64)row < appearance.scheme_count) {
    u64 blur_level = dropdowns.selected[BLUR.dropdown];
    theme_conf_write(appearance.scheme_slots[row], dropdowns.selected[DD_MODE], accent_text,
                     dropdowns.selected[DD_SHAPE], effect_value(LIFT), effect_value(TILT), effect_value(SWING),
                     effect_value(BLUR), effect_value(BLUR_TINT), blur_noise_of_level(blur_level));
  }
  trace_glass();
}

u64 glass_alpha_in_force() {
  u64 handle = ui_window_handle();
  if (handle != 0) {
    i64 a = sys_window_attribute(handle, WIN_ATTR_OPACITY);
    if (a >= 1 && a <= (i64)OPACITY_MAX) return (u64)a;
  }
  return theme_taskbar_alpha();
}

void glass_status_text() {
  if (appearance.glass_line_enabled == 0) return;
  u64 in_force = glass_alpha_in_force();
  u64 p = line_buf_append(0, msg_text("settings.glass.tbalpha"));
  if (in_force > theme_taskbar_alpha()) {
    p = line_buf_append(p, " (wirkt ");
    p = line_buf_append_decimal(p, in_force);
    p = line_buf_append(p, ")");
  }
  line_buf[p] = 0;
  text_append_fit(appearance.glass_line, 0, GLASS_LINE, line_buf);
  ui_request_rebuild();
}

void trace_glass() {
  trace_text("settings: glas radius=");
  trace_number((i64)theme_radius());
  trace_text(" tba=");
  trace_number((i64)theme_taskbar_alpha());
  trace_text(" wa=");
  trace_number((i64)theme_window_alpha());
  trace_text(" blur=");
  trace_number((i64)theme_blur());
  trace_text(" ist=");
  trace_number((i64)glass_alpha_in_force());
  trace_newline();
}
