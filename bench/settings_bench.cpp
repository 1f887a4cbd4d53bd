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
#include "kernel/user/settings/page_entry.h"
#include "kernel/user/settings/settings.h"
#include "lib/base/args.h"
#include "lib/base/sys_abi.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/frame_damage.h"
#include "lib/qexapp/ui_step.h"
#include "lib/qexapp/ui_tree.h"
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

}  // namespace

