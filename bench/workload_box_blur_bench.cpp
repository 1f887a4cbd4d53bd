// The box blur workload: radius 8 (17 taps per axis) over one whole 1000 x 700
// premultiplied frame, one pass along the rows and one down the columns, with
// pixels outside the frame transparent so that the blur fades out at the
// border. Input: the workload's 200 rounded rectangles drawn once (setup) on
// a transparent canvas.
//
// The project's blur is the frosted backdrop's box pass (box2 and
// box2_vertical, running sums in 16-bit lanes), which repeats the edge pixel;
// the frame is therefore held with 8 transparent pixels on every side
// (setup), which gives exactly the transparent edge of the definition. The
// pass: box2 over the frame's 700 rows, 1016 wide, into a scratch frame whose
// border rows stay transparent, then box2_vertical over all 716 rows into the
// output. The inner 1000 x 700 pixels are the result.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/workload_common.h"
#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/frost_passes.h"

namespace {

constexpr i64 R = 8;
constexpr i64 FW = workload::kFrameW, FH = workload::kFrameH;
constexpr i64 PW = FW + 2 * R, PH = FH + 2 * R;

void BM_project_box_blur(benchmark::State& state) {
  // The scene, drawn once on a transparent frame.
  std::vector<u32> scene((u64)(FW * FH), 0u);
  Canvas canvas;
  canvas_init(&canvas);
  canvas_bind_pixels(&canvas, scene.data(), FW, FH);
  DrawContext dc;
  draw_init(&dc);
  if (!draw_bind(&dc, &canvas, FW + 8, FH + 8)) return state.SkipWithError("draw_bind failed");
  for (const workload::RRect& q : workload::rrect_scene()) {
    auto byte = [](double c) { return (u32)(c * 255.0 + 0.5); };
    u32 a = q.alpha >= 1.0 ? 255 : 128;
    draw_fill_rrect(&dc, a << 24 | byte(q.red) << 16 | byte(q.green) << 8 | byte(q.blue), q.x, q.y, q.w, q.h, q.r);
  }
  std::vector<u32> src((u64)(PW * PH), 0u), tmp((u64)(PW * PH), 0u), dst((u64)(PW * PH), 0u);
  for (i64 y = 0; y < FH; y++) std::memcpy(&src[(u64)((y + R) * PW + R)], &scene[(u64)(y * FW)], FW * 4);
  std::vector<u64> sums((u64)PW);

  for (auto _ : state) {
    box2(src.data() + R * PW, tmp.data() + R * PW, PW, FH, R);
    box2_vertical(tmp.data(), dst.data(), sums.data(), PW, PH, R);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  // A check that the frame was blurred: the sum of all bytes of the result.
  double sum = 0;
  for (i64 y = R; y < R + FH; y++)
    for (i64 x = R; x < R + FW; x++) {
      u32 p = dst[(u64)(y * PW + x)];
      sum += (p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF) + (p >> 24);
    }
  const double frames = double(state.iterations());
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["px"] = benchmark::Counter(frames * FW * FH, benchmark::Counter::kIsRate);
  state.counters["byte_sum"] = sum;
}

}  // namespace

BENCHMARK(BM_project_box_blur)->Unit(benchmark::kMillisecond);
