// The display, time, network, mouse and power pages in one process at
// 1000 x 700: entering each (its loaders, the rebuild and the repaint), and
// one action of each with its rebuild and repaint. No settings service runs,
// so the stores take their own files' way.
#include <benchmark/benchmark.h>

#include "host/window_server.h"
#include "lib/base/sys_abi.h"
#include "kernel/user/settings/dispatch.h"
#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/page_entry.h"
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/pages/display/display_page.h"
#include "kernel/user/settings/pages/mouse_page.h"
#include "kernel/user/settings/pages/network/network_page.h"
#include "kernel/user/settings/pages/power_page.h"
#include "kernel/user/settings/pages/time_page.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/text_entry.h"
#include "lib/qexapp/ui_step.h"
#include "lib/qexapp/ui_tree.h"
#include "tests/support/settings_in_process.h"

namespace {

SettingsInProcess& app() { return settings_in_process(); }

void move_pointer(i64 x, i64 y) { host_wm_inject_pointer(0, WIN_EV_MOVE, (u64)x, (u64)y, 0); }

// Entering a page as its navigation row does: its loaders, then the frame.
void BM_DevicePageEnter(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  SettingsPage page = (SettingsPage)state.range(0);
  for (auto _ : state) {
    page_choose(page);
    move_pointer(990, 690);
    ui_step();
  }
}
BENCHMARK(BM_DevicePageEnter)
    ->Arg(PAGE_DISPLAY)
    ->Arg(PAGE_TIME)
    ->Arg(PAGE_NETWORK)
    ->Arg(PAGE_MOUSE)
    ->Arg(PAGE_POWER)
    ->Unit(benchmark::kMicrosecond);

// One action through the dispatch (the fields pulled and pushed, the rebuild
// requested), then the frame that shows it.
void run_action(SettingsPage page, i64 id, benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  page_choose(page);
  ui_step();
  for (auto _ : state) {
    dispatch(id);
    move_pointer(990, 690);
    ui_step();
  }
}

void BM_MouseSwitch(benchmark::State& state) {
  // The switch flips its value as a press would before the dispatch.
  if (!app().ok) return state.SkipWithError("no window");
  page_choose(PAGE_MOUSE);
  ui_step();
  for (auto _ : state) {
    control_value_set(ID_MOUSE_NATURAL, control_value(ID_MOUSE_NATURAL) == 0 ? 1 : 0);
    dispatch(ID_MOUSE_NATURAL);
    move_pointer(990, 690);
    ui_step();
  }
}
BENCHMARK(BM_MouseSwitch)->Unit(benchmark::kMicrosecond);

void BM_PowerSlider(benchmark::State& state) { run_action(PAGE_POWER, ID_SCREEN_OFF_BATTERY, state); }
BENCHMARK(BM_PowerSlider)->Unit(benchmark::kMicrosecond);

void BM_TimeApply(benchmark::State& state) { run_action(PAGE_TIME, ID_TIME_APPLY, state); }
BENCHMARK(BM_TimeApply)->Unit(benchmark::kMicrosecond);

void BM_DisplayCustomCheck(benchmark::State& state) { run_action(PAGE_DISPLAY, ID_CUSTOM_CHECK, state); }
BENCHMARK(BM_DisplayCustomCheck)->Unit(benchmark::kMicrosecond);

void BM_DisplayApply(benchmark::State& state) { run_action(PAGE_DISPLAY, ID_DISPLAY_APPLY, state); }
BENCHMARK(BM_DisplayApply)->Unit(benchmark::kMicrosecond);

void BM_NetworkFixedAddress(benchmark::State& state) { run_action(PAGE_NETWORK, ID_ADDRESS_APPLY, state); }
BENCHMARK(BM_NetworkFixedAddress)->Unit(benchmark::kMicrosecond);

// The network page's once-a-second pass: a sample, the texts and their hash,
// and the frame when they changed.
void BM_NetworkSamplePass(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  page_choose(PAGE_NETWORK);
  ui_step();
  for (auto _ : state) {
    net_sample_traffic();
    u64 before = net_texts_hash();
    net_refresh_texts();
    if (net_texts_hash() != before) ui_request_rebuild();
    move_pointer(990, 690);
    ui_step();
  }
}
BENCHMARK(BM_NetworkSamplePass)->Unit(benchmark::kMicrosecond);

}  // namespace
