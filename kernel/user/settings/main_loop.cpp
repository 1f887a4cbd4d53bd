#include "kernel/user/settings/main_loop.h"

#include "kernel/user/settings/appearance_state.h"
#include "kernel/user/settings/build.h"
#include "kernel/user/settings/dispatch.h"
#include "kernel/user/settings/display_page.h"
#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/net_page.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/page_entry.h"
#include "kernel/user/settings/page_fields.h"
#include "kernel/user/settings/search.h"
#include "kernel/user/settings/shell_traces.h"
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
u64 display_kept = 0;

namespace {

struct LoopState {
  u64 passes;
  u64 last_sample_tick;
  u64 last_ping_tick;
  u64 display_key;  // countdown seconds x 2 + running, as last shown
  u64 last_resize_serial;
  u64 last_theme_changes;
  u64 last_scroll_key;
  u64 last_key_serial;
  char last_search[SEARCH_TEXT_SLOT];
};
LoopState loop;

// Watched across passes from the program's start on.
u64 last_test_running = 0;
u64 last_glass_alpha = 0;

// The network page's traffic sample once a second and, when a sample runs,
// the gateway ping every five; a redraw only when the texts changed.
void network_timers() {
  u64 now = sys_clock_ticks();
  if (now < loop.last_sample_tick + NET_SAMPLE_TICKS) return;
  net_sample_traffic();
  if (now >= loop.last_ping_tick + NET_PING_TICKS) {
    net_probe_rtt();
    loop.last_ping_tick = now;
  }
  u64 before = net_texts_hash();
  net_refresh_texts();
  if (net_texts_hash() != before) ui_request_rebuild();
  loop.last_sample_tick = now;
}

// An idle loop sleeps until the next sample is due. Ticks are 10 ms.
void network_wake() {
  u64 now = sys_clock_ticks(), due = loop.last_sample_tick + NET_SAMPLE_TICKS;
  wlib_wake_within(due > now ? (due - now) * 10 : 0);
}

// The display driver's keep-or-revert countdown while the display page is
// shown: its line follows the seconds, and a test that ended without "keep"
// reports that the driver went back.
void display_countdown_poll() {
  u64 running = display_query(DSEL_TEST_RUNNING) == 1 ? 1 : 0;
  u64 key = display_countdown_seconds() * 2 + running;
  if (running == 1) display_kept = 0;
  if (last_test_running == 1 && running == 0 && display_kept == 0) {
    status_set("settings.status.revert");
    trace_state();
  }
  last_test_running = running;
  // While a test runs its seconds are looked at often enough to show each.
  if (running == 1) wlib_wake_within(DISPLAY_COUNTDOWN_LOOK_MS);
  if (key != loop.display_key) {
    display_countdown_text();
    if (key < 2) overview_texts();
    ui_request_rebuild();
    loop.display_key = key;
  }
}

void glass_watch() {
  u64 a = glass_alpha_in_force();
  // The frosted glass follows the blur in force; a change repaints the frame.
  bool frost = qexb_frost_sync();
  if (frost) ui_request_rebuild();
  if (a == last_glass_alpha && !frost) return;
  last_glass_alpha = a;
  glass_status_text();
  trace_glass();
}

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
    trace_glass();
  }
  u64 scroll = (u64)scroll_area_offset(0) + (u64)scroll_area_offset(1) * 100000;
  if (scroll != loop.last_scroll_key) {
    loop.last_scroll_key = scroll;
    trace_pending = 1;
  }
  const char* t = text_field_text((ElementId)ID_SEARCH);
  if (t != nullptr && !str_equal(t, loop.last_search)) {
    text_append_fit(loop.last_search, 0, LAST_SEARCH_KEEP + 1, t);
    str_copy_bounded(search_text, loop.last_search, SEARCH_TEXT_SLOT);
    ui_request_rebuild();
    trace_pending = 1;
  }
}

void shortcuts() {
  u64 serial = ui_key_serial();
  if (serial == loop.last_key_serial) return;
  loop.last_key_serial = serial;
  i64 k = ui_last_key();
  u64 f = (u64)element_focused_id();
  if (k == UKEY_CTRL_F) {
    element_focus((ElementId)ID_SEARCH);
  } else if (k == UKEY_ESCAPE && search_text[0] != 0) {
    text_field_set_text((ElementId)ID_SEARCH, "");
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

// Ids the shell turns into others before the dispatch; 0 when handled here.
i64 translate(i64 raw) {
  if (raw >= (i64)ID_MODE_FIRST && raw <= (i64)ID_MODE_LAST) {
    dropdowns.selected[2] = (u64)(raw - (i64)ID_MODE_FIRST);
    return ID_APPLY_LOOK;
  }
  if (raw >= (i64)ID_ACCENT_FIRST && raw <= (i64)ID_ACCENT_LAST) {
    accent_swatch_selected = (u64)(raw - (i64)ID_ACCENT_FIRST);
    str_copy_bounded(accent_text, page_table.swatch_hex[accent_swatch_selected], ACCENT_TEXT_CAP);
    field_registry_push();
    return ID_APPLY_LOOK;
  }
  if (raw == (i64)ID_BACK) {
    page_view_shown = 0;
    ui_request_rebuild();
    trace_pending = 1;
    return 0;
  }
  if (raw == (i64)ID_SEARCH) {
    if (visible_count > 0) page_choose(page_step(PAGE_STEP_OUTSIDE, true));
    return 0;
  }
  if (raw == (i64)ID_WALLPAPER_TILE) {
    element_focus((ElementId)ID_WALLPAPER_PATH);
    return 0;
  }
  return raw;
}

}  // namespace

bool main_loop_pass() {
  if (!ui_window_open() || loop.passes >= MAIN_LOOP_PASS_LIMIT) return false;
  if (page_table.current == PAGE_NETWORK) {
    network_timers();
    network_wake();
  }
  if (page_table.current == PAGE_DISPLAY) display_countdown_poll();
  glass_watch();
  watch_values();
  shortcuts();
  i64 id = translate(ui_step());
  if (id == 0) {
    if (trace_pending) {
      trace_pending = 0;
      trace_layout();
      trace_page_elements();
      trace_state();
    }
  } else {
    dispatch(id);
  }
  loop.passes++;
  return true;
}

i64 main_loop_run() {
  loop = LoopState{};
  loop.last_sample_tick = loop.last_ping_tick = sys_clock_ticks();
  while (main_loop_pass()) {
  }
  return 0;
}
