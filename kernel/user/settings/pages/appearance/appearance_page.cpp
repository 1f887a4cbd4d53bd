// Index of this file
//   start-up: the appearance state before the window opens, the start
//             selections of the page's dropdowns
//   main loop: the ids turned into the apply action, the glass watcher
//   actions: apply, sliders, the taskbar edge and transparency choices
//   build and painters
//   glass: the opacity in force, its status line and trace line
//   first frame
#include "kernel/user/settings/pages/appearance/appearance_page.h"

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/page_rows.h"
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/shell_traces.h"
#include "kernel/user/settings/trace_lines.h"
#include "lib/base/msg.h"
#include "lib/base/text.h"
#include "lib/base/trace.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/text_entry.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/theme/theme.h"
#include "lib/theme/theme_load.h"
#include "lib/wlib/bridge.h"
#include "lib/wlib/platform.h"

u64 accent_swatch_selected = 99;

namespace {

constexpr u64 OPACITY_MAX = 100;
constexpr u64 THEME_MODE_AUTOMATIC = 2;
constexpr const char* WALLPAPER_FILE = "/etc/wallpaper";

// The effect dropdowns and the full and maximum value of each effect they
// choose a level of.
struct Effect {
  i32 dropdown;
  u64 full;
  u64 maximum;
};
constexpr Effect LIFT = {ID_LIFT, 40, 50};
constexpr Effect TILT = {ID_TILT, 50, 80};
constexpr Effect SWING = {ID_SWING, 25, 45};
constexpr Effect BLUR = {ID_BLUR_LEVEL, 6, 12};
constexpr Effect BLUR_TINT = {ID_BLUR_TINT, 18, 32};

u64 effect_value(const Effect& e) { return motion_value_of_level(dropdowns.selected[e.dropdown], e.full, e.maximum); }
u64 effect_level(const Effect& e, u64 value) { return motion_level_of_value(value, e.full, e.maximum); }

// The elements the first frame's trace names, when the page is shown.
constexpr TraceName FIRST_FRAME_NAMES[] = {{"edge", ID_TASKBAR_EDGE},
                                           {"size", ID_TASKBAR_SIZE},
                                           {"autohide", ID_TASKBAR_AUTOHIDE},
                                           {"ontop", ID_TASKBAR_ONTOP},
                                           {"apply", ID_APPLY_LOOK}};

u64 last_glass_alpha = 0;  // the taskbar opacity in force at the last look

}  // namespace

// ---- Start-up ----------------------------------------------------------------

void appearance_start() {
  theme_load();
  trace_shape();
  scheme_list_load(SCHEMES_DIR);
  theme_status_texts();
  text_append(wallpaper_path, 0, WALLPAPER_FILE);
  taskbar_load();
}

void appearance_load() {
  dropdowns.selected[ID_THEME_MODE] = THEME_MODE_AUTOMATIC;
  dropdowns.selected[ID_SHAPE] = theme_shape_distinct();
  dropdowns.selected[ID_TRANSPARENCY] = theme_transparency();
  dropdowns.selected[ID_LIFT] = effect_level(LIFT, theme_effect_lift());
  dropdowns.selected[ID_TILT] = effect_level(TILT, theme_effect_tilt());
  dropdowns.selected[ID_SWING] = effect_level(SWING, theme_effect_swing());
  dropdowns.selected[ID_BLUR_LEVEL] = effect_level(BLUR, theme_effect_blur());
  dropdowns.selected[ID_BLUR_TINT] = effect_level(BLUR_TINT, theme_effect_blur_tint());
  dropdowns.selected[ID_TASKBAR_EDGE] = taskbar.edge;
  dropdowns.selected[ID_TASKBAR_ALIGN] = taskbar.align;
  appearance.glass_line_enabled = 1;
  glass_status_text();
}

// ---- Main loop ---------------------------------------------------------------

i64 appearance_mode_option(i64 raw) {
  dropdowns.selected[ID_THEME_MODE] = (u64)(raw - ID_MODE_OPTION_FIRST);
  return ID_APPLY_LOOK;
}

i64 appearance_accent_swatch(i64 raw) {
  accent_swatch_selected = (u64)(raw - ID_ACCENT_SWATCH_FIRST);
  str_copy_bounded(accent_text, page_table.swatch_hex[accent_swatch_selected], ACCENT_TEXT_CAP);
  field_registry_push();
  return ID_APPLY_LOOK;
}

i64 appearance_wallpaper_tile(i64) {
  element_focus(ID_WALLPAPER_PATH);
  return 0;
}

void appearance_watch() {
  u64 a = glass_alpha_in_force();
  // The frosted glass follows the blur in force; a change repaints the frame.
  bool frost = qexb_frost_sync();
  if (frost) ui_request_rebuild();
  if (a == last_glass_alpha && !frost) return;
  last_glass_alpha = a;
  glass_status_text();
  trace_glass();
}

// ---- Actions -----------------------------------------------------------------

// Applying the look, the wallpaper and the taskbar, and the glass sliders,
// come with the page's content.
void appearance_apply(i32) {}
void appearance_slider_changed(i32) {}

void taskbar_edge_chosen(i32) {
  taskbar.edge = dropdowns.selected[ID_TASKBAR_EDGE];
  taskbar_size_field_refresh();
  text_field_set_text(ID_TASKBAR_SIZE, taskbar_size_text);
}

void transparency_chosen(i32) { theme_apply(dropdowns.selected[ID_TRANSPARENCY]); }

// ---- Build and painters ------------------------------------------------------

// The page's elements come with its content: until then it shows its header
// and empty cards.
void appearance_page_build(i64, i64) {}
void accent_swatch_paint(u64, i64, i64, i64, i64, u32) {}
void wallpaper_tile_paint(u64, i64, i64, i64, i64, u32) {}

// ---- Glass -------------------------------------------------------------------

void theme_apply(u64 transparency) {
  theme_set_transparency(transparency);
  i64 row = table_selected_row(ID_SCHEME_LIST);
  if (row >= 0 && (u64)row < appearance.scheme_count) {
    u64 blur_level = dropdowns.selected[BLUR.dropdown];
    theme_conf_write(appearance.scheme_slots[row], dropdowns.selected[ID_THEME_MODE], accent_text,
                     dropdowns.selected[ID_SHAPE], effect_value(LIFT), effect_value(TILT), effect_value(SWING),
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
  trace_text(" blurist=");
  trace_number((i64)qexb_blur_in_force());
  trace_text(" frost=");
  trace_number((i64)qexb_frost_level());
  trace_newline();
}

// ---- First frame -------------------------------------------------------------

void appearance_first_frame() {
  for (const TraceName& n : FIRST_FRAME_NAMES) trace_element_rect(n.name, n.id);
  trace_taskbar();
}
