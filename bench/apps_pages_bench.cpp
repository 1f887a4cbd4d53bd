// The apps, assistant bridge and sync pages in one process at 1000 x 700:
// entering each page with its loaders (the apps page runs /bin/apprights),
// their start-up loads, and one action each with its rebuild and repaint
// (opening an app, granting and withdrawing a right through the tool,
// switching the bridge off). Every pass carries one pointer move so the event
// loop never backs off into its idle sleep.
#include <benchmark/benchmark.h>

#include "host/host.h"
#include "host/window_server.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/page_entry.h"
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/pages/apps/apps_data.h"
#include "kernel/user/settings/pages/apps/apps_page.h"
#include "kernel/user/settings/pages/bridge_page.h"
#include "kernel/user/settings/pages/sync_page.h"
#include "lib/base/sys_abi.h"
#include "lib/qexapp/ui_step.h"
#include "lib/qexapp/ui_tree.h"
#include "tests/support/settings_in_process.h"

namespace {

SettingsInProcess& app() { return settings_in_process(); }

void frame() {
  host_wm_inject_pointer(0, WIN_EV_MOVE, 990, 690, 0);
  ui_step();
}

void BM_EnterPage(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  for (auto _ : state) {
    page_choose((SettingsPage)state.range(0));
    frame();
  }
}
BENCHMARK(BM_EnterPage)->Arg(PAGE_SYNC)->Arg(PAGE_BRIDGE)->Arg(PAGE_APPS)->Unit(benchmark::kMicrosecond);

void BM_StartupLoads(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  for (auto _ : state) {
    sync_texts();
    bridge_texts();
  }
}
BENCHMARK(BM_StartupLoads)->Unit(benchmark::kMicrosecond);

// Open an app, then back to the list without a tool run (the selection is
// cleared directly outside the timing).
void BM_AppsOpen(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  page_choose(PAGE_APPS);
  frame();
  for (auto _ : state) {
    apps_click(ID_APP_FIRST + 1);
    frame();
    state.PauseTiming();
    apps_table.selected = APPS_NONE;
    ui_request_rebuild();
    frame();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AppsOpen)->Unit(benchmark::kMicrosecond);

// The mic switch of the second app, on and off: the set run, the list run
// that reads the rights back, the rebuild and the repaint.
void BM_AppsRightFlip(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  page_choose(PAGE_APPS);
  apps_click(ID_APP_FIRST + 1);
  frame();
  for (auto _ : state) {
    apps_click(ID_APP_RIGHT_FIRST);
    frame();
  }
}
BENCHMARK(BM_AppsRightFlip)->Unit(benchmark::kMicrosecond);

// One list run of the tool alone, parsed into the table.
void BM_AppsRefresh(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  for (auto _ : state) apps_refresh();
}
BENCHMARK(BM_AppsRefresh)->Unit(benchmark::kMicrosecond);

void BM_BridgeSwitchOff(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  page_choose(PAGE_BRIDGE);
  frame();
  for (auto _ : state) {
    bridge_switch_off_pressed(ID_BRIDGE_OFF);
    ui_request_rebuild();
    frame();
  }
}
BENCHMARK(BM_BridgeSwitchOff)->Unit(benchmark::kMicrosecond);

// Its two parts: the rewrite of the permission file alone (a side file
// flushed to disk and renamed), and the texts composed again.
void BM_BridgeRewrite(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  for (auto _ : state) bridge_switch_off();
}
BENCHMARK(BM_BridgeRewrite)->Unit(benchmark::kMicrosecond);

}  // namespace
