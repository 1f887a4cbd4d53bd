// Program start-up: arguments, catalogue, element layer, window, page state
// and the first frame; then the main loop.
#include "kernel/user/settings/pages/appearance/appearance_page.h"
#include "kernel/user/settings/build.h"
#include "kernel/user/settings/pages/display/display_page.h"
#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/pages/password_page.h"
#include "kernel/user/settings/main_loop.h"
#include "kernel/user/settings/pages/network/net_data.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/page_controls.h"
#include "kernel/user/settings/page_entry.h"
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/pages/power_page.h"
#include "kernel/user/settings/pages/presets_page.h"
#include "kernel/user/settings/settings.h"
#include "kernel/user/settings/shell_traces.h"
#include "kernel/user/settings/pages/appearance/taskbar_settings.h"
#include "kernel/user/settings/pages/time_page.h"
#include "lib/base/args.h"
#include "lib/base/msg.h"
#include "lib/base/netview.h"
#include "lib/base/print.h"
#include "lib/base/runtime.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"
#include "lib/base/trace.h"
#include "lib/qex/gfx/corner.h"
#include "lib/qex/text/draw/draw_hooks.h"
#include "lib/qex/text/font/glyph_source.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/ui_step.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/theme/shape.h"
#include "lib/theme/theme_load.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/glyph_cache.h"
#include "lib/base/sys_flags.h"

namespace {

constexpr u64 WINDOW_X = 20;
constexpr u64 WINDOW_Y = 3;

// Dropdown ids whose start selection the shell sets.
constexpr u64 DD_THEME_MODE = 2;
constexpr u64 DD_SHAPE = 3;
constexpr u64 DD_LIFT = 4;
constexpr u64 DD_TILT = 5;
constexpr u64 DD_SWING = 6;
constexpr u64 DD_BLUR = 10;
constexpr u64 DD_BLUR_TINT = 11;
constexpr u64 DD_TASKBAR_EDGE = 12;
constexpr u64 DD_TASKBAR_ALIGN = 16;
constexpr u64 DD_TRANSPARENCY = 118;
constexpr u64 DD_NETVIEW_MODE = 80;
constexpr u64 DD_NETVIEW_FALLBACK = 82;
constexpr u64 DD_ADDRESS_MODE = 66;
constexpr u64 DD_LANGUAGE = 84;
constexpr u64 DD_KEYBOARD = 85;
constexpr u64 DD_PROVIDER = 87;
constexpr u64 DD_SCALE = 50;
constexpr u64 DD_ROTATION = 51;
constexpr u64 DD_BRIGHTNESS = 52;
constexpr u64 DD_BRIGHTNESS_2 = 53;
constexpr u64 DD_GAMMA = 54;
constexpr u64 DD_SATURATION = 55;

// Written whether or not the UI trace is on: a program that cannot start
// says why.
bool no_window() {
  print_str("settings: keine Flaeche");
  print_newline();
  return false;
}


}  // namespace

i64 program_main() { return settings_main(ARG_BLOCK_ADDRESS); }

void settings_state_init() {
  bool german = msg_language()[0] == 'd';
  i64 layout = sys_call(KSYS_KEYMAP, KEYMAP_GET);
  u64 keyboard = sys_failed(layout) ? 0 : (u64)layout;
  dropdowns.selected[DD_THEME_MODE] = 2;
  dropdowns.selected[DD_SHAPE] = theme_shape_distinct();
  dropdowns.selected[DD_TRANSPARENCY] = theme_transparency();
  dropdowns.selected[DD_LIFT] = motion_level_of_value(theme_effect_lift(), 40, 50);
  dropdowns.selected[DD_TILT] = motion_level_of_value(theme_effect_tilt(), 50, 80);
  dropdowns.selected[DD_SWING] = motion_level_of_value(theme_effect_swing(), 25, 45);
  dropdowns.selected[DD_BLUR] = motion_level_of_value(theme_effect_blur(), 6, 12);
  dropdowns.selected[DD_BLUR_TINT] = motion_level_of_value(theme_effect_blur_tint(), 18, 32);
  dropdowns.selected[DD_TASKBAR_EDGE] = taskbar.edge;
  dropdowns.selected[DD_TASKBAR_ALIGN] = taskbar.align;
  dropdowns.selected[DD_SCALE] = 0;
  dropdowns.selected[DD_ROTATION] = 0;
  dropdowns.selected[DD_BRIGHTNESS] = 2;
  dropdowns.selected[DD_BRIGHTNESS_2] = 2;
  dropdowns.selected[DD_GAMMA] = 2;
  dropdowns.selected[DD_SATURATION] = 2;
  time_zone_selection_load();
  dropdowns.selected[DD_ADDRESS_MODE] = 1;
  dropdowns.selected[DD_LOCK_IDLE] = lock_idle_load();
  dropdowns.selected[DD_NETVIEW_MODE] = 0;
  dropdowns.selected[DD_NETVIEW_FALLBACK] = netview_fallback_query();
  dropdowns.selected[DD_LANGUAGE] = german ? 1 : 0;
  dropdowns.selected[DD_KEYBOARD] = keyboard;
  dropdowns.selected[DD_PROVIDER] = 0;
  power_conf_load();
  field_registry_init();
  page_controls_init();
  appearance.glass_line_enabled = 1;
  glass_status_text();
}


bool settings_start(u64 arg_block_address, i64* exit_code) {
  *exit_code = 1;
  trace_init((const ArgVector*)arg_block_address);
  // Lower layers reach the ones above them through what start-up hands them.
  theme_corner_counter_set({corner_aa_count, corner_aa_reset});
  text_draw_hooks_install();
  font_glyph_target_set(wlib_glyph_renderer_set);
  u64 keys = msg_init();
  trace_text("settings: lang=");
  trace_text(msg_language());
  trace_text(" src=");
  trace_number((i64)msg_language_source());
  trace_text(" keys=");
  trace_number((i64)keys);
  trace_newline();
  ui_set_init_flags(false, false);
  if (!ui_init()) return no_window();
  theme_load();
  trace_shape();
  scheme_list_load(SCHEMES_DIR);
  theme_status_texts();
  text_append(wallpaper_path, 0, "/etc/wallpaper");
  status_set("settings.status.ready");
  overview_texts();
  taskbar_load();
  presets_load();
  preset_ratio_text();
  preset_account_text();
  WindowSize size = settings_window_size(display_width(), display_height(), display_scale());
  ui_set_compact(true);
  page_table.current = trace_start_page;
  if (trace_start_page != 0) page_view_shown = 1;
  wlib_double_buffer_set(true);
  if (!ui_start(WINDOW_X, WINDOW_Y, size.w, size.h, msg_text("settings.title"), settings_build)) return no_window();
  ui_set_app_name("settings");
  trace_text("settings: ready w=");
  trace_number((i64)size.w);
  trace_text(" h=");
  trace_number((i64)size.h);
  trace_newline();
  settings_state_init();
  if (trace_start_page != 0) page_enter(trace_start_page);
  display_state_load();
  ui_request_rebuild();
  ui_step();
  trace_first_frame(size.w, size.h);
  net_refresh_texts();
  ui_request_rebuild();
  *exit_code = 0;
  return true;
}

i64 settings_main(u64 arg_block_address) {
  i64 code = 1;
  if (!settings_start(arg_block_address, &code)) return code;
  return main_loop_run();
}
