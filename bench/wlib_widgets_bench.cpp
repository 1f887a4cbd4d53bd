// The window library's widget painters: the whole widget gallery (one
// widget of each kind, 760 x 560) painted in bands and blitted, and the
// repaint after one button's hover and one list's selection changed.
#include <benchmark/benchmark.h>

#include "host/tools/gallery/gallery.h"
#include "host/window_server.h"
#include "lib/wlib/repaint.h"
#include "lib/wlib/widgets.h"
#include "lib/wlib/window.h"
#include "tests/support/temp_root.h"

namespace {

struct Bench {
  TempRoot root;
  Gallery g{};
  Bench() {
    root.populate_default();
    root.host_conf("wm=headless\ndisplay_width=1920\ndisplay_height=1080\ndisplay_scale=1\n");
    wlib_init(false, false);
    gallery_open(&g, 0, 0);
    wlib_repaint_all();
  }
};

Bench& bench() {
  static Bench b;
  return b;
}

}  // namespace

static void BM_GalleryWholeWindow(benchmark::State& state) {
  Bench& b = bench();
  for (auto _ : state) benchmark::DoNotOptimize(wlib_repaint_all());
  state.SetItemsProcessed(state.iterations());
  (void)b;
}
BENCHMARK(BM_GalleryWholeWindow);

static void BM_ButtonHover(benchmark::State& state) {
  Bench& b = bench();
  u64 n = 0;
  for (auto _ : state) {
    u64 flags = wd_get(b.g.cancel, WD_FLAGS);
    wd_set(b.g.cancel, WD_FLAGS, ++n % 2 ? flags | WDF_HOVERED : flags & ~(u64)WDF_HOVERED);
    wlib_widget_damage(b.g.cancel);
    benchmark::DoNotOptimize(wlib_paint_all());
  }
}
BENCHMARK(BM_ButtonHover);

static void BM_ListSelection(benchmark::State& state) {
  Bench& b = bench();
  u64 n = 0;
  for (auto _ : state) {
    wd_set(b.g.list, WD_VALUE, ++n % 3);
    wlib_widget_damage(b.g.list);
    benchmark::DoNotOptimize(wlib_paint_all());
  }
}
BENCHMARK(BM_ListSelection);
