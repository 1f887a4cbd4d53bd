#include "kernel/user/settings/main_loop.h"

#include "kernel/user/settings/dispatch.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/page_entry.h"
#include "kernel/user/settings/page_rows.h"
#include "kernel/user/settings/routes.h"
#include "kernel/user/settings/search.h"
#include "kernel/user/settings/shell_traces.h"
#include "lib/base/print.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/scroll_area.h"
#include "lib/qexapp/text_entry.h"
#include "lib/qexapp/ui_state.h"
#include "lib/qexapp/ui_step.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/wlib/bridge.h"
#include "lib/wlib/event_loop.h"

u64 trace_pending = 0;

// The search field, the navigation's filter and the watcher hold one length.
static_assert(SEARCH_FIELD_CAP - 1 == LAST_SEARCH_KEEP);

namespace {

struct LoopState {
  u64 passes;
  u64 start_ticks;  // the clock when the loop began
  u64 last_resize_serial;
  u64 last_theme_changes;
  u64 last_scroll_key;
  u64 last_key_serial;
  char last_search[SEARCH_TEXT_SLOT];
};
LoopState loop;

void watch_values() {
  u64 resize = ui_resize_serial();
  if (resize != loop.last_resize_serial) {
    loop.last_resize_serial = resize;
    trace_pending = 1;
  }
  u64 themes = wlib_theme_change_count();
  if (themes != loop.last_theme_changes) {
    loop.last_theme_changes = themes;
    ui_request_rebuild();
    trace_pending = 1;
    pages_trace_theme();
  }
  u64 scroll = (u64)scroll_area_offset(0) + (u64)scroll_area_offset(1) * 100000;
  if (scroll != loop.last_scroll_key) {
    loop.last_scroll_key = scroll;
    trace_pending = 1;
  }
}

// The search field against the last search. The field takes no more bytes
// than are kept here (its capacity is set at start), and the comparison is of
// the kept form all the same: a text that is only longer than what is kept
// is no change, so an unchanged search costs no rebuild.
void watch_search() {
  const char* t = text_field_text(ID_SEARCH);
  if (t == nullptr) return;
  char kept[SEARCH_TEXT_SLOT];
  text_append_fit(kept, 0, LAST_SEARCH_KEEP + 1, t);
  if (str_equal(kept, loop.last_search)) return;
  str_copy_bounded(loop.last_search, kept, SEARCH_TEXT_SLOT);
  str_copy_bounded(search_text, kept, SEARCH_TEXT_SLOT);
  ui_request_rebuild();
  trace_pending = 1;
}

void shortcuts() {
  u64 serial = ui_key_serial();
  if (serial == loop.last_key_serial) return;
  loop.last_key_serial = serial;
  i64 k = ui_last_key();
  u64 f = (u64)element_focused_id();
  if (k == UKEY_CTRL_F) {
    element_focus(ID_SEARCH);
  } else if (k == UKEY_ESCAPE && search_text[0] != 0) {
    text_field_set_text(ID_SEARCH, "");
    // The search may have hidden the current page's row: take the empty
    // search in and rebuild now, so that the row is there to take the focus.
    watch_search();
    ui_rebuild_if_requested();
    element_focus((ElementId)page_nav_id(page_table.current));
  } else if (k == UKEY_ESCAPE && layout_page_only()) {
    page_view_shown = 0;
    ui_request_rebuild();
    trace_pending = 1;
  } else if (k == UKEY_DOWN || k == UKEY_UP) {
    SettingsPage p = page_of_nav_id(f);
    if (p == PAGE_NONE) return;
    SettingsPage q = page_step(p, k == UKEY_DOWN);
    if (q == p) return;
    // Focus stays in the navigation while the page behind it changes.
    u8 shown = page_view_shown;
    page_choose(q);
    page_view_shown = shown;
    ui_rebuild_if_requested();
    element_focus((ElementId)page_nav_id(q));
  }
}

}  // namespace

i64 nav_back_pressed(i64) {
  page_view_shown = 0;
  ui_request_rebuild();
  trace_pending = 1;
  return 0;
}

i64 search_enter_pressed(i64) {
  if (visible_count > 0) page_choose(page_step(PAGE_STEP_OUTSIDE, true));
  return 0;
}

bool main_loop_pass() {
  if (!ui_window_open() || loop.passes >= MAIN_LOOP_PASS_LIMIT) return false;
  print_drain();
  const PageRow& current = page_row(page_table.current);
  if (current.tick) current.tick();
  pages_watch();
  watch_values();
  watch_search();
  shortcuts();
  i64 id = route_translate(ui_step());
  if (id == 0) {
    // A pass that left a rebuild for the next one (the back button, Enter in
    // the search field) is not quiet: its traces would show the tree that is
    // about to go.
    if (trace_pending && !ui_state()->rebuild_flag) {
      trace_pending = 0;
      trace_quiet_pass();
    }
  } else {
    dispatch(id);
  }
  loop.passes++;
  return true;
}

u64 main_loop_start_ticks() { return loop.start_ticks; }

i64 main_loop_run() {
  loop = LoopState{};
  loop.start_ticks = sys_clock_ticks();
  while (main_loop_pass()) {
  }
  return 0;
}
