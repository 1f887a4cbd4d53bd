// The settings program's own figures in one process: a full repaint of every
// built-in page at 1000 x 700 (with and without the rebuild of its element
// tree), a page switch, hover repaints of navigation rows (two rows apart,
// and walking down the rows). The program starts on a fresh default root with a headless
// window; every pass carries one pointer move so the event loop never backs
// off into its idle sleep.
// tools/settings_figures.py measures exec to first frame, idle CPU and memory.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "host/host.h"
#include "host/window_server.h"
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/dispatch.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/main_loop.h"
#include "kernel/user/settings/page_entry.h"
#include "kernel/user/settings/pages/accounts/accounts_data.h"
#include "kernel/user/settings/pages/accounts/accounts_page.h"
#include "kernel/user/settings/pages/apps/apps_data.h"
#include "kernel/user/settings/pages/package/package_data.h"
#include "kernel/user/settings/pages/password_page.h"
#include "kernel/user/settings/settings.h"
#include "lib/base/args.h"
#include "lib/base/sys_abi.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/frame_damage.h"
#include "lib/qexapp/text_entry.h"
#include "lib/qexapp/ui_step.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/wlib/event_loop.h"
#include "tests/support/settings_in_process.h"

namespace {

SettingsInProcess& app() { return settings_in_process(); }

void move_pointer(i64 x, i64 y) { host_wm_inject_pointer(0, WIN_EV_MOVE, (u64)x, (u64)y, 0); }

void BM_PageRepaint(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  page_switch((SettingsPage)state.range(0));
  ui_step();
  for (auto _ : state) {
    ui_request_repaint_whole();
    move_pointer(990, 690);
    ui_step();
  }
}
BENCHMARK(BM_PageRepaint)->DenseRange(0, 18)->Unit(benchmark::kMicrosecond);

void BM_PageRebuildAndRepaint(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  page_switch((SettingsPage)state.range(0));
  ui_step();
  for (auto _ : state) {
    ui_request_rebuild();
    ui_request_repaint_whole();
    move_pointer(990, 690);
    ui_step();
  }
}
BENCHMARK(BM_PageRebuildAndRepaint)->DenseRange(0, 18)->Unit(benchmark::kMicrosecond);

// A page switch back and forth between page n and the next: the rebuild and
// the frame that repaints what changed (the page, its header, two rows of
// the navigation).
void BM_PageSwitch(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  SettingsPage a = (SettingsPage)state.range(0), b = a + 1;
  page_switch(a);
  move_pointer(990, 690);
  ui_step();
  bool on_a = true;
  u64 whole = 0;
  for (auto _ : state) {
    on_a = !on_a;
    page_switch(on_a ? a : b);
    move_pointer(990, 690);
    ui_step();
    whole += frame_damage_last_rects() == 0;
  }
  state.counters["whole"] = (double)whole / (double)state.iterations();
}
BENCHMARK(BM_PageSwitch)->DenseRange(0, 17)->Unit(benchmark::kMicrosecond);

// The pointer goes back and forth between two navigation rows: each pass
// repaints the row it left and the row it entered.
void BM_HoverRepaint(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  page_switch(PAGE_APPEARANCE);
  ui_step();
  i64 a = element_find((ElementId)page_nav_id(PAGE_MOUSE)), b = element_find((ElementId)page_nav_id(PAGE_POWER));
  if (a < 0 || b < 0) return state.SkipWithError("no navigation rows");
  i64 ax = element_x(a) + 40, ay = element_y(a) + element_height(a) / 2;
  i64 bx = element_x(b) + 40, by = element_y(b) + element_height(b) / 2;
  bool on_a = false;
  u64 whole = 0;
  for (auto _ : state) {
    on_a = !on_a;
    move_pointer(on_a ? ax : bx, on_a ? ay : by);
    ui_step();
    whole += frame_damage_last_rects() == 0;
  }
  // The share of frames painted whole (none is the aim).
  state.counters["whole"] = (double)whole / (double)state.iterations();
}
BENCHMARK(BM_HoverRepaint)->Unit(benchmark::kMicrosecond);

// The same with the processor's caches emptied before each frame (64 MiB
// walked, outside the timing), as they are between inputs a person makes a
// quarter of a second apart: what a frame costs is then mostly what it
// touches.
void BM_HoverRepaintColdCaches(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  page_switch(PAGE_APPEARANCE);
  ui_step();
  i64 a = element_find((ElementId)page_nav_id(PAGE_MOUSE)), b = element_find((ElementId)page_nav_id(PAGE_POWER));
  if (a < 0 || b < 0) return state.SkipWithError("no navigation rows");
  i64 ax = element_x(a) + 40, ay = element_y(a) + element_height(a) / 2;
  i64 bx = element_x(b) + 40, by = element_y(b) + element_height(b) / 2;
  static std::vector<char> other(64 << 20, 1);
  bool on_a = false;
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < other.size(); i += 64) other[i]++;
    state.ResumeTiming();
    on_a = !on_a;
    move_pointer(on_a ? ax : bx, on_a ? ay : by);
    ui_step();
  }
}
BENCHMARK(BM_HoverRepaintColdCaches)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The pointer walks down the navigation, one row further each pass: each
// frame repaints the row it left and the neighbour it entered.
void BM_HoverAcrossNavigation(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  page_switch(PAGE_APPEARANCE);
  ui_step();
  i64 x[PAGE_BUILTIN_COUNT], y[PAGE_BUILTIN_COUNT];
  for (u64 p = 0; p < PAGE_BUILTIN_COUNT; ++p) {
    i64 n = element_find((ElementId)page_nav_id((SettingsPage)p));
    if (n < 0) return state.SkipWithError("no navigation rows");
    x[p] = element_x(n) + 40;
    y[p] = element_y(n) + element_height(n) / 2;
  }
  u64 row = 0, whole = 0;
  for (auto _ : state) {
    row = (row + 1) % PAGE_BUILTIN_COUNT;
    move_pointer(x[row], y[row]);
    ui_step();
    whole += frame_damage_last_rects() == 0;
  }
  state.counters["whole"] = (double)whole / (double)state.iterations();
}
BENCHMARK(BM_HoverAcrossNavigation)->Unit(benchmark::kMicrosecond);

// Entering a page as its navigation row does: its loaders, the rebuild and
// the repaint.
void BM_PageEnter(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  for (auto _ : state) {
    page_choose((SettingsPage)state.range(0));
    move_pointer(990, 690);
    ui_step();
  }
}
BENCHMARK(BM_PageEnter)->Arg(PAGE_APPEARANCE)->Arg(PAGE_PRESETS)->Unit(benchmark::kMicrosecond);

// One action of the appearance page with its rebuild and repaint: the corner
// radius slider moved, the theme set and /etc/theme.conf rewritten.
void BM_AppearanceSliderAction(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  page_switch(PAGE_APPEARANCE);
  ui_step();
  u64 k = 0;
  for (auto _ : state) {
    control_value_set(ID_RADIUS_SLIDER, (++k & 1) ? 400 : 500);
    dispatch(ID_RADIUS_SLIDER);
    move_pointer(990, 690);
    ui_step();
  }
}
BENCHMARK(BM_AppearanceSliderAction)->Unit(benchmark::kMicrosecond);

// A preset tile chosen: the selection, the contrast line, rebuild and repaint.
void BM_PresetTileAction(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  page_switch(PAGE_PRESETS);
  ui_step();
  u64 k = 0;
  for (auto _ : state) {
    dispatch(ID_PRESET_TILE_FIRST + (i64)(++k & 1));
    move_pointer(990, 690);
    ui_step();
  }
}
BENCHMARK(BM_PresetTileAction)->Unit(benchmark::kMicrosecond);

// Opening the accounts, password and package pages as a navigation row
// does: the page's entry loaders (a package page's getters; no service
// answers here, so each is refused at once), its build and its paint.
void BM_AccountPagesEnter(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  SettingsPage page = (SettingsPage)state.range(0);
  if (page >= page_count()) return state.SkipWithError("no such page");
  for (auto _ : state) {
    page_switch(PAGE_APPEARANCE);
    page_enter(page);
    page_switch(page);
    move_pointer(990, 690);
    ui_step();
  }
}
BENCHMARK(BM_AccountPagesEnter)
    ->Arg(PAGE_ACCOUNTS)
    ->Arg(PAGE_PASSWORD)
    ->Arg(PAGE_PACKAGE_FIRST)
    ->Arg(PAGE_PACKAGE_FIRST + 1)
    ->Unit(benchmark::kMicrosecond);

// The start-up loads of these pages: the account tool's providers, the
// accounts file and the booking agent; the apps list and the apps' manifests.
void BM_AccountsStartLoads(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  for (auto _ : state) accounts_load();
}
BENCHMARK(BM_AccountsStartLoads)->Unit(benchmark::kMicrosecond);

void BM_PackageDiscoveryRuns(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  for (auto _ : state) {
    apps_refresh();
    for (u64 i = 0; i < apps_table.count; i++) package_manifest_load(apps_name_slot(i));
  }
}
BENCHMARK(BM_PackageDiscoveryRuns)->Unit(benchmark::kMicrosecond);

// One action with its rebuild and repaint, as the dispatch runs it: adding an
// account (the account tool refuses the empty password), signing out with
// no account chosen, setting the password (its hash included), a PIN change
// (the old PIN checked and the new one stored), and a package field with no service.
void BM_AccountPagesAction(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  i64 id = state.range(0);
  SettingsPage page = id == ID_ACCOUNT_ADD || id == ID_ACCOUNT_SIGN_OUT ? PAGE_ACCOUNTS
                      : id >= ID_PACKAGE_FIELD_FIRST                    ? PAGE_PACKAGE_FIRST + 1
                                                                         : PAGE_PASSWORD;
  page_switch(page);
  ui_step();
  if (id >= ID_PACKAGE_FIELD_FIRST) id = ID_PACKAGE_FIELD_FIRST + (i64)package_page_first_record(1) + 1;
  for (auto _ : state) {
    if (id == ID_PASSWORD_SET) {
      text_field_set_text(ID_PASSWORD_NEW, "bench-password");
      text_field_set_text(ID_PASSWORD_AGAIN, "bench-password");
    }
    if (id == ID_PIN_SET) {
      text_field_set_text(ID_PIN_OLD, "2580");
      text_field_set_text(ID_PIN_NEW, "2580");
    }
    dispatch(id);
    move_pointer(990, 690);
    ui_step();
  }
}
BENCHMARK(BM_AccountPagesAction)
    ->Arg(ID_ACCOUNT_ADD)
    ->Arg(ID_ACCOUNT_SIGN_OUT)
    ->Arg(ID_PASSWORD_SET)
    ->Arg(ID_PIN_SET)
    ->Arg(ID_PACKAGE_FIELD_FIRST)
    ->Unit(benchmark::kMicrosecond);

// The quiet pass after a page switch on the mouse page, which writes the
// traces of the layout, the page's elements and the state: without the UI
// trace only the lines that are always written (element rectangles,
// navigation rows) go out. Run with standard output sent elsewhere.
void BM_TracedQuietPass(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  page_switch(PAGE_MOUSE);
  ui_step();
  for (auto _ : state) {
    trace_pending = 1;
    wlib_wake_within(0);
    main_loop_pass();
  }
}
BENCHMARK(BM_TracedQuietPass)->Unit(benchmark::kMicrosecond);

}  // namespace
