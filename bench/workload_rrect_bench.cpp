// The 200 anti-aliased rounded rectangles of
// workload::rrect_scene on a 1000x700 premultiplied canvas.
// Pass = one frame: the whole canvas set to opaque white, then each shape
// filled source-over with draw_fill_rrect (the project's rounded rectangle:
// one cubic per quarter circle through its coverage rasteriser).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/workload_common.h"
#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"

namespace {

struct Shape {
  double x, y, w, h, r;
  Colour colour;  // straight 0xAARRGGBB
};

// The scene with the colour channels back in bytes: uniform(0,255)/255 read
// as the byte it came from, alpha 1.0 as 255 and 0.5 as 128 (cairo's 0.5
// also reaches pixman as 0x80).
std::vector<Shape> scene() {
  std::vector<Shape> v;
  for (const workload::RRect& q : workload::rrect_scene()) {
    auto byte = [](double c) { return (u32)(c * 255.0 + 0.5); };
    u32 a = q.alpha >= 1.0 ? 255 : 128;
    v.push_back({q.x, q.y, q.w, q.h, q.r,
                 a << 24 | byte(q.red) << 16 | byte(q.green) << 8 | byte(q.blue)});
  }
  return v;
}

constexpr u64 W = workload::kFrameW, H = workload::kFrameH;

// The 1000x700 canvas with a draw context bound a little larger.
struct Frame {
  std::vector<u32> px;
  Canvas canvas;
  DrawContext dc;
  bool ok;
  explicit Frame(u32 fill) : px(W * H, fill) {
    canvas_init(&canvas);
    canvas_bind_pixels(&canvas, px.data(), W, H);
    draw_init(&dc);
    ok = draw_bind(&dc, &canvas, W + 8, H + 8) != 0;
  }
};

void BM_project_rrect(benchmark::State& state) {
  const std::vector<Shape> shapes = scene();
  double covered = 0;
  for (const workload::RRect& q : workload::rrect_scene()) covered += q.area();

  Frame f(0);
  if (!f.ok) return state.SkipWithError("draw_bind failed");
  DrawContext& dc = f.dc;
  const std::vector<u32>& px = f.px;

  for (auto _ : state) {
    draw_fill_rect(&dc, 0xFFFFFFFF, 0, 0, (double)W, (double)H);
    for (const Shape& s : shapes) draw_fill_rrect(&dc, s.colour, s.x, s.y, s.w, s.h, s.r);
    benchmark::DoNotOptimize(px.data());
    benchmark::ClobberMemory();
  }
  // A check that the frame is drawn: the sum of all bytes of the last frame
  // (white is 1000*700*4*255 = 714,000,000).
  double sum = 0;
  for (u32 p : px) sum += (p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF) + (p >> 24);

  const double frames = double(state.iterations());
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["px_covered"] = benchmark::Counter(covered * frames, benchmark::Counter::kIsRate);
  state.counters["px_per_frame"] = covered;
  state.counters["byte_sum"] = sum;
}

// The damage-limited repaint: the same frame repainted in three damaged
// rectangles, every shape drawn under each clip (most of them outside it,
// the rest cut to its columns and rows).
void BM_project_rrect_clipped(benchmark::State& state) {
  const std::vector<Shape> shapes = scene();
  Frame f(0xFFFFFFFF);
  if (!f.ok) return state.SkipWithError("draw_bind failed");
  DrawContext& dc = f.dc;
  Canvas& canvas = f.canvas;
  const double damage[][4] = {{100, 80, 300, 230}, {512.5, 300, 900, 420.5}, {0, 600, 1000, 700}};
  double area = 0;
  for (const auto& d : damage) area += (d[2] - d[0]) * (d[3] - d[1]);
  for (auto _ : state) {
    for (const auto& d : damage) {
      canvas_push_clip(&canvas, d[0], d[1], d[2], d[3]);
      draw_fill_rect(&dc, 0xFFFFFFFF, 0, 0, (double)W, (double)H);
      for (const Shape& s : shapes) draw_fill_rrect(&dc, s.colour, s.x, s.y, s.w, s.h, s.r);
      canvas_pop_clip(&canvas);
    }
    benchmark::DoNotOptimize(f.px.data());
    benchmark::ClobberMemory();
  }
  state.counters["px"] = benchmark::Counter(area * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_project_rrect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_project_rrect_clipped)->Unit(benchmark::kMillisecond);
