// The window library's loop: what an idle window costs over 10 seconds of the
// host's virtual clock (passes, system calls, processor time), and the way of
// one event from the window server to a widget's action.
#include <benchmark/benchmark.h>

#include <memory>

#include "host/host.h"
#include "host/window_server.h"
#include "lib/base/sys_abi.h"
#include "lib/wlib/event_loop.h"
#include "lib/wlib/widgets.h"
#include "lib/wlib/window.h"
#include "tests/support/temp_root.h"

namespace {

constexpr u64 IDLE_SPAN_MS = 10000;

struct LoopWindow {
  TempRoot root;
  u64 win = WLIB_NO_WINDOW;
  u64 handle = 0;
  u64 button = WLIB_NO_WIDGET;
  u64 canvas = WLIB_NO_WIDGET;
  u32 pixels[64 * 64] = {};

  LoopWindow() {
    root.host_conf("wm=headless\ndisplay_width=640\ndisplay_height=480\ndisplay_scale=1\nclock=virtual\n");
    host_wm_reset();
    if (!wlib_init(false, false)) return;
    win = wlib_window_create(0, 0, 320, 200, "bench", WIN_NORMAL);
    handle = wlib_window_handle(win);
    button = wlib_widget_register(WK_BUTTON, (u64) "ok", 80, 24, true);
    wd_set(button, WD_X, 10);
    wd_set(button, WD_Y, 10);
    wd_set(button, WD_W, 80);
    wd_set(button, WD_H, 24);
    canvas = wlib_canvas_create(pixels, 64, 64);
    wd_set(canvas, WD_X, 100);
    wd_set(canvas, WD_Y, 100);
    wd_set(canvas, WD_W, 64);
    wd_set(canvas, WD_H, 64);
    for (int i = 0; i < 4; i++) wlib_event_step();
  }
};

LoopWindow* loop_window() {
  static std::unique_ptr<LoopWindow> w;
  if (!w) w = std::make_unique<LoopWindow>();
  return w->win == WLIB_NO_WINDOW ? nullptr : w.get();
}

}  // namespace

// Ten virtual seconds of an idle window with idle sleep on: from the first
// idle pass (which only yields) through the 8 ms and 40 ms sleeps.
static void BM_LoopIdleTenSeconds(benchmark::State& state) {
  LoopWindow* w = loop_window();
  if (!w) {
    state.SkipWithError("no window");
    return;
  }
  wlib_idle_sleep_enable();
  u64 passes = 0, calls = 0;
  for (auto _ : state) {
    host_wm_inject_pointer(w->handle, WIN_EV_MOVE, 300, 190, 0);  // any event: the count starts again
    wlib_event_step();
    u64 start = host_clock_ms();
    u64 traps = host_trap_count();
    while (host_clock_ms() - start < IDLE_SPAN_MS) {
      wlib_event_step();
      ++passes;
    }
    calls += host_trap_count() - traps;
  }
  state.counters["passes_per_10s"] = benchmark::Counter((double)passes / (double)state.iterations());
  state.counters["syscalls_per_10s"] = benchmark::Counter((double)calls / (double)state.iterations());
}
BENCHMARK(BM_LoopIdleTenSeconds)->Unit(benchmark::kMillisecond);

// A click from the server to the button's result: press and release queued,
// one step reads them, presses, releases, reports and repaints the button.
static void BM_LoopClickToButtonAction(benchmark::State& state) {
  LoopWindow* w = loop_window();
  if (!w) {
    state.SkipWithError("no window");
    return;
  }
  for (auto _ : state) {
    host_wm_inject_pointer(w->handle, WIN_EV_PRESS, 20, 20, WIN_PTR_PRIMARY);
    host_wm_inject_pointer(w->handle, WIN_EV_RELEASE, 20, 20, 0);
    if (wlib_event_step() != w->button) state.SkipWithError("no button action");
  }
}
BENCHMARK(BM_LoopClickToButtonAction)->Unit(benchmark::kMicrosecond);

// A key from the server to the focused canvas's ring, taken out again.
static void BM_LoopKeyToCanvasRing(benchmark::State& state) {
  LoopWindow* w = loop_window();
  if (!w) {
    state.SkipWithError("no window");
    return;
  }
  wlib_focus_word_set(w->canvas + 1);
  const char key = 'a';
  for (auto _ : state) {
    host_wm_inject_bytes(w->handle, &key, 1);
    wlib_event_step();
    CanvasEvent ev;
    if (!wlib_canvas_queue_take(w->canvas, &ev)) state.SkipWithError("no canvas event");
  }
}
BENCHMARK(BM_LoopKeyToCanvasRing)->Unit(benchmark::kMicrosecond);
