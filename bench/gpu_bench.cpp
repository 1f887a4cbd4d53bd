// The GPU renderer on Mesa's software rasteriser, for information: quads per
// second through a 1000 x 700 target, rectangles (kind 0) and rounded
// rectangles (kind 8), 16,384 a pass (four full batches), each pass drawn to
// the end (glFinish); timed by the clock on the wall, since the rasteriser
// draws on threads of its own. Skipped where EGL cannot start.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"
#include "tests/support/gpu_egl.h"

namespace {

constexpr u64 FW = 1000, FH = 700;
constexpr int QUADS = 16384;

struct Quad {
  double x, y, w, h, r;
  Colour c;
};

void run(benchmark::State& state, bool rounded) {
  std::vector<u32> px(FW * FH, 0xFFF3F3F3u);
  Canvas canvas;
  canvas_init(&canvas);
  canvas_bind_pixels(&canvas, px.data(), FW, FH);
  DrawContext dc;
  draw_init(&dc);
  draw_bind(&dc, &canvas, FW + 8, FH + 8);
  GpuRig rig;
  std::string why;
  if (!gpu_rig_start(&rig, &canvas, &why)) return state.SkipWithError(("no GPU renderer: " + why).c_str());
  std::mt19937 rng(7);
  std::vector<Quad> quads;
  double area = 0;
  for (int i = 0; i < QUADS; i++) {
    double w = 8 + rng() % 40, h = 8 + rng() % 30;
    quads.push_back({(double)(rng() % (FW - 48)), (double)(rng() % (FH - 38)), w, h, (double)(4 + rng() % 6),
                     (Colour)(rng() & 0xFFFFFF) | (i % 2 ? 0xFF000000u : 0x80000000u)});
    area += w * h;
  }
  for (auto _ : state) {
    for (const Quad& q : quads) {
      if (rounded)
        draw_fill_rrect(&dc, q.c, q.x, q.y, q.w, q.h, q.r);
      else
        draw_fill_rect(&dc, q.c, q.x, q.y, q.w, q.h);
    }
    gpu_flush(&rig.ctx);
    gpu_rig_finish();
  }
  state.counters["quads"] = benchmark::Counter((double)QUADS * (double)state.iterations(), benchmark::Counter::kIsRate);
  state.counters["px"] = benchmark::Counter(area * (double)state.iterations(), benchmark::Counter::kIsRate);
  state.SetLabel(gpu_rig_renderer_name());
  gpu_rig_stop(&rig);
}

void BM_gpu_rect_quads(benchmark::State& state) { run(state, false); }
void BM_gpu_rrect_quads(benchmark::State& state) { run(state, true); }

}  // namespace

BENCHMARK(BM_gpu_rect_quads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_gpu_rrect_quads)->Unit(benchmark::kMillisecond)->UseRealTime();
