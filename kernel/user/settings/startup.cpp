// Program start-up: arguments, catalogue, element layer, window, page state
// and the first frame; then the main loop.
#include "kernel/user/settings/build.h"
#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/main_loop.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/page_entry.h"
#include "kernel/user/settings/page_rows.h"
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/settings.h"
#include "kernel/user/settings/shell_traces.h"
#include "lib/base/args.h"
#include "lib/base/msg.h"
#include "lib/base/print.h"
#include "lib/base/runtime.h"
#include "lib/base/sys_flags.h"
#include "lib/base/trace.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/ui_step.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/theme/shape.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/glyph_cache.h"

namespace {

constexpr u64 WINDOW_X = 20;
constexpr u64 WINDOW_Y = 3;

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
  pages_load_first(trace_start_page);
  field_registry_init();
}

// Every page's data stands before the first input is taken: the navigation
// gains the package pages, the fields the texts these loads wrote, and the
// next pass traces the window anew.
void settings_state_rest() {
  pages_load_rest(trace_start_page);
  field_registry_push();
  ui_request_rebuild();
  trace_pending = 1;
}

bool settings_start(u64 arg_block_address, i64* exit_code) {
  *exit_code = 1;
  trace_init((const ArgVector*)arg_block_address);
  u64 keys = msg_init();
  trace_text("settings: lang=");
  trace_text(msg_language());
  trace_pair(" src=", (i64)msg_language_source());
  trace_pair(" keys=", (i64)keys);
  trace_newline();
  ui_set_init_flags(false, false);
  if (!ui_init()) return no_window();
  pages_start();
  status_set("settings.status.ready");
  overview_texts();
  WindowSize size = settings_window_size(display_width(), display_height(), display_scale());
  ui_set_compact(true);
  page_table.current = trace_start_page;
  if (trace_start_page != 0) page_view_shown = 1;
  wlib_double_buffer_set(true);
  if (!ui_start(WINDOW_X, WINDOW_Y, size.w, size.h, msg_text("settings.title"), settings_build)) return no_window();
  ui_set_app_name("settings");
  trace_pair("settings: ready w=", (i64)size.w);
  trace_pair(" h=", (i64)size.h);
  trace_newline();
  settings_state_init();
  if (trace_start_page != 0) page_enter(trace_start_page);
  ui_request_rebuild();
  ui_step();
  trace_first_frame(size.w, size.h);
  settings_state_rest();
  *exit_code = 0;
  return true;
}

i64 settings_main(u64 arg_block_address) {
  i64 code = 1;
  if (!settings_start(arg_block_address, &code)) return code;
  return main_loop_run();
}
