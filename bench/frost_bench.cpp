// The frosted backdrop of a whole 1000 x 700 frame (the workload scene of
// rounded rectangles behind it), computed afresh each pass, at each level of
// the toolkit's glass (style 0: strength 1 is level 1, strength 2 level 2),
// for the other two preset families, and the cached pass of an unchanged
// backdrop (one content hash and one composite).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/workload_common.h"
#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/frost.h"

namespace {

constexpr u64 FW = workload::kFrameW, FH = workload::kFrameH;

// The workload scene on white: the backdrop behind the glass.
struct Backdrop {
  std::vector<u32> src, dst;
  Canvas source, target;
  DrawContext dc;
  FrostState state;
  Backdrop() : src(FW * FH, 0xFFFFFFFFu), dst(FW * FH, 0u) {
    canvas_init(&source);
    canvas_bind_pixels(&source, src.data(), FW, FH);
    canvas_init(&target);
    canvas_bind_pixels(&target, dst.data(), FW, FH);
    draw_init(&dc);
    draw_bind(&dc, &source, FW + 8, FH + 8);
    for (const workload::RRect& q : workload::rrect_scene()) {
      auto byte = [](double c) { return (u32)(c * 255.0 + 0.5); };
      u32 a = q.alpha >= 1.0 ? 255 : 128;
      draw_fill_rrect(&dc, a << 24 | byte(q.red) << 16 | byte(q.green) << 8 | byte(q.blue), q.x, q.y, q.w, q.h, q.r);
    }
    frost_state_init(&state);
  }
};

void run(benchmark::State& st, u64 style, u64 strength, u64 mode) {
  Backdrop b;
  FrostParams p;
  frost_params_preset(&p, style, strength, false);
  for (auto _ : st) {
    if (!frost_rect(&b.state, &b.target, &b.source, 0, 0, (i64)FW, (i64)FH, 12, &p, mode))
      return st.SkipWithError("frost_rect failed");
    benchmark::DoNotOptimize(b.dst.data());
    benchmark::ClobberMemory();
  }
  st.counters["frames"] = benchmark::Counter((double)st.iterations(), benchmark::Counter::kIsRate);
  st.counters["px"] = benchmark::Counter((double)(FW * FH) * (double)st.iterations(), benchmark::Counter::kIsRate);
  st.counters["level"] = (double)p.level;
  st.counters["recomputed"] = (double)b.state.recomputations;
}

void BM_frost_glass_level1(benchmark::State& st) { run(st, 0, 1, 2); }
void BM_frost_glass_level2(benchmark::State& st) { run(st, 0, 2, 2); }
void BM_frost_panel_level3(benchmark::State& st) { run(st, 1, 2, 2); }      // style 1: level 3, blur 8
void BM_frost_refract_level2(benchmark::State& st) { run(st, 7, 2, 2); }    // refraction, fine image
void BM_frost_glass_level2_cached(benchmark::State& st) { run(st, 0, 2, 0); }

}  // namespace

BENCHMARK(BM_frost_glass_level1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_frost_glass_level2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_frost_panel_level3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_frost_refract_level2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_frost_glass_level2_cached)->Unit(benchmark::kMillisecond);
