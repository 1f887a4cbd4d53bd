// The element layer on a page of 200 elements in a 1000 x 700 double-buffered
// window of the host's headless server: a rebuild of the tree alone, a frame
// paint alone (scene, overlays and present of an unchanged frame), and one
// hover pass (a pointer move onto another button and the frame it causes).
#include <benchmark/benchmark.h>

#include "bench/ui_bench.h"
#include "host/host.h"
#include "host/window_server.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/ui_paint.h"
#include "lib/qexapp/ui_step.h"
#include "lib/qexapp/ui_tree.h"

namespace {

constexpr u64 ROWS = 50;  // 4 elements a row: 200 in all
i64 g_buttons[ROWS];

void draw_swatch(u64 value, i64 x, i64 y, i64 w, i64 h, u32) {
  (void)value, (void)x, (void)y, (void)w, (void)h;
}

void build_page() {
  i64 column = column_create(ui_content_parent());
  for (u64 i = 0; i < ROWS; ++i) {
    i64 row = row_create(column);
    label_create(row, "Eine Einstellung mit Text");
    g_buttons[i] = button_create(row, "Ändern", (ElementId)(i + 1));
    custom_tile_create(row, (ElementId)(100 + i), "", 24, 24, i, draw_swatch);
  }
}

bool ready() { return ui_bench_ready(build_page); }

}  // namespace

static void BM_Rebuild200(benchmark::State& state) {
  if (!ready()) return state.SkipWithError("no window");
  for (auto _ : state) ui_rebuild();
  state.counters["nodes"] = (double)scene_node_count(ui_scene());
}
BENCHMARK(BM_Rebuild200)->Unit(benchmark::kMillisecond);

static void BM_Paint200(benchmark::State& state) {
  if (!ready()) return state.SkipWithError("no window");
  ui_rebuild();
  for (auto _ : state) {
    ui_request_repaint();
    ui_paint_frame();
  }
}
BENCHMARK(BM_Paint200)->Unit(benchmark::kMillisecond);

static void BM_HoverPass200(benchmark::State& state) {
  if (!ready()) return state.SkipWithError("no window");
  ui_rebuild();
  ui_paint_frame();
  u64 n = 0, frames = ui_state()->frames_painted;
  for (auto _ : state) {
    i64 b = g_buttons[n++ % 2];
    host_clock_advance_ms(16);  // a frame's time apart, as a real pointer moves
    InputRecord move{INPUT_MOVE, 0, element_x(b) + 4, element_y(b) + 4, 0};
    ui_step_record(move, 0);
    if (router_needs_redraw(ui_router())) ui_paint_frame();
  }
  state.counters["frames"] = (double)(ui_state()->frames_painted - frames) / (double)state.iterations();
}
BENCHMARK(BM_HoverPass200)->Unit(benchmark::kMillisecond);
