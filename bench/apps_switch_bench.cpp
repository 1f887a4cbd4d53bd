// A switch to the apps page and back with 0, 10, 100 and 1000 apps installed
// beside the default root's three (each with a manifest and usage figures):
// Mouse, then Apps, each through whole main-loop passes (the page ticks
// included, so a list run the page defers to after its first frame counts
// too). The apps do not change while the switches are timed; each count is
// set up and listed once before (tool_runs counts the list runs so far: the
// switches add none). The list shows 16 apps at most, so from 13 apps on the
// page paints the same rows. Every pass carries one pointer move so the
// event loop never backs off into its idle sleep.
#include <benchmark/benchmark.h>

#include <string>

#include "host/window_server.h"
#include "kernel/user/settings/main_loop.h"
#include "kernel/user/settings/page_entry.h"
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/pages/apps/apps_data.h"
#include "lib/base/sys_abi.h"
#include "lib/wlib/event_loop.h"
#include "tests/support/settings_in_process.h"

namespace {

SettingsInProcess& app() { return settings_in_process(); }

void pass() {
  host_wm_inject_pointer(0, WIN_EV_MOVE, 990, 690, 0);
  wlib_wake_within(0);
  main_loop_pass();
}

std::string app_folder(long i) { return "/apps/bench" + std::to_string(i) + ".prog"; }

// Installs or removes the extra apps until `count` are there.
void extra_apps(long count) {
  static long installed = 0;
  for (; installed < count; installed++) {
    app().root.write(app_folder(installed) + "/RIGHTS", "net notify fs.home\n");
    app().root.write(app_folder(installed) + "/USAGE", "cpu=3\nwake=1\nsent=10\nreceived=20\ndata=1\n");
  }
  for (; installed > count; installed--) app().root.remove(app_folder(installed - 1));
}

// List runs of the apps tool so far, as its log counts them.
long tool_runs() {
  if (!app().root.exists("/host/log/apprights.log")) return 0;
  std::string log = app().root.read("/host/log/apprights.log");
  long n = 0;
  for (char c : log) n += c == '\n';
  return n;
}

void switch_to(SettingsPage page) {
  page_choose(page);
  pass();
  pass();
}

void BM_AppsSwitch(benchmark::State& state) {
  if (!app().ok) return state.SkipWithError("no window");
  extra_apps(state.range(0));
  switch_to(PAGE_MOUSE);
  switch_to(PAGE_APPS);
  for (auto _ : state) {
    switch_to(PAGE_MOUSE);
    switch_to(PAGE_APPS);
  }
  state.counters["listed"] = (double)apps_table.count;
  state.counters["tool_runs"] = (double)tool_runs();
}
BENCHMARK(BM_AppsSwitch)->Arg(0)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
