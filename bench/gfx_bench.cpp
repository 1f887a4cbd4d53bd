// The graphics core's per-frame work on a window-sized canvas (1000 x 700):
// rounded rectangles, curved shapes through the rasteriser, soft shadows, a
// group-opacity layer and a blob union. Each reports the pixels it covers
// per second ("px/s").
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "lib/qex/gfx/blob.h"
#include "bench/bench_frame.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/layer.h"
#include "lib/qex/gfx/raster.h"
#include "lib/qex/gfx/shadow.h"

namespace {

// Times six kinds of drawing on one canvas, each benchmark building its own Frame and its inputs
// before the timed loop, so only drawing is measured. The random generators have fixed seeds,
// which gives each run the same shapes. Within a pass the shapes go one after another to the
// frame's draw context or straight to its canvas. The area worked out beforehand goes to a shared
// reporting helper, which turns it into a rate; overlapping shapes count their pixels again.
struct Box {
  double x, y, w, h, r;
  Colour colour;
};

std::vector<Box> mixed_boxes(int n, u32 seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Box> boxes;
  for (int i = 0; i < n; i++) {
    // Every tenth box can reach 608 x 408, the others 168 x 98. The size is drawn first because
    // the position below is scaled by W - w and H - h, which keeps the whole box on the canvas.
    double w = 8 + u(rng) * (i % 10 == 0 ? 600 : 160), h = 8 + u(rng) * (i % 10 == 0 ? 400 : 90);
    Box b{u(rng) * (W - w), u(rng) * (H - h), w, h, u(rng) * 16, (Colour)(rng() & 0xFFFFFF)};
    b.colour |= (i % 3 == 0) ? 0x80000000u : 0xFF000000u;  // a third translucent
    boxes.push_back(b);
  }
  return boxes;
}

// The counter holds the total over all iterations and kIsRate divides it by the elapsed time:
// 2,000,000 pixels a pass over 500 passes in one second gives 1e9 px/s.
void report(benchmark::State& state, double pixels_per_iteration) {
  state.counters["px/s"] = benchmark::Counter(pixels_per_iteration * (double)state.iterations(), benchmark::Counter::kIsRate);
}

}  // namespace

static void BM_RoundedRects200(benchmark::State& state) {
  Frame f;
  std::vector<Box> boxes = mixed_boxes(200, 1);
  double area = 0;
  for (const Box& b : boxes) area += b.w * b.h;
  for (auto _ : state) {
    for (const Box& b : boxes) draw_fill_rrect(&f.dc, b.colour, b.x, b.y, b.w, b.h, b.r);
    benchmark::DoNotOptimize(f.px.data());
  }
  report(state, area);
}
BENCHMARK(BM_RoundedRects200)->Unit(benchmark::kMillisecond);

static void BM_Curves100(benchmark::State& state) {
  Frame f;
  std::mt19937 rng(2);
  std::uniform_real_distribution<double> u(0, 1);
  struct Shape {
    double cx, cy, rx, ry;
    Colour colour;
  };
  std::vector<Shape> shapes;
  double area = 0;
  for (int i = 0; i < 100; i++) {
    double rx = 10 + u(rng) * 90, ry = 10 + u(rng) * 60;
    // The centre lies between rx and W - rx, and likewise in y, so the ellipse stays on the canvas
    // and the casts of x0 and y0 below never see a negative value.
    shapes.push_back({rx + u(rng) * (W - 2 * rx), ry + u(rng) * (H - 2 * ry), rx, ry,
                      (Colour)(rng() & 0xFFFFFF) | (i % 2 ? 0xFF000000u : 0xA0000000u)});
    // The bounding box counts, not the ellipse: radii 50 and 30 add 6000.
    area += 4 * rx * ry;
  }
  Raster* r = &f.dc.raster;
  // Distance of a cubic's control point from its arc's end, as a fraction of the radius, for a
  // quarter circle: a radius of 100 puts it about 55.2 away.
  const double k = 0.5522847498307933;
  for (auto _ : state) {
    for (const Shape& s : shapes) {
      // An ellipse of four cubic arcs with a quadratic notch cut into its top.
      double x0 = s.cx - s.rx, y0 = s.cy - s.ry;
      // The cast drops the fraction and 2 makes up for it: a span of 21.4 gets 23 columns.
      raster_begin(r, (u64)(2 * s.rx) + 2, (u64)(2 * s.ry) + 2, x0, y0);
      double kx = k * s.rx, ky = k * s.ry;
      raster_cubic(r, s.cx + s.rx, s.cy, s.cx + s.rx, s.cy + ky, s.cx + kx, s.cy + s.ry, s.cx, s.cy + s.ry);
      raster_cubic(r, s.cx, s.cy + s.ry, s.cx - kx, s.cy + s.ry, s.cx - s.rx, s.cy + ky, s.cx - s.rx, s.cy);
      raster_cubic(r, s.cx - s.rx, s.cy, s.cx - s.rx, s.cy - ky, s.cx - kx, s.cy - s.ry, s.cx, s.cy - s.ry);
      raster_cubic(r, s.cx, s.cy - s.ry, s.cx + kx, s.cy - s.ry, s.cx + s.rx, s.cy - ky, s.cx + s.rx, s.cy);
      // The notch runs left, down, right and back, against the direction of the outer arcs, so the
      // windings cancel inside it. The line that follows must close it.
      raster_quad(r, s.cx - s.rx / 2, s.cy - s.ry / 2, s.cx, s.cy, s.cx + s.rx / 2, s.cy - s.ry / 2);
      raster_line(r, s.cx + s.rx / 2, s.cy - s.ry / 2, s.cx - s.rx / 2, s.cy - s.ry / 2);
      raster_finish(r);
      draw_fill_raster(&f.dc, r, (i64)x0, (i64)y0, s.colour);
    }
    benchmark::DoNotOptimize(f.px.data());
  }
  report(state, area);
}
BENCHMARK(BM_Curves100)->Unit(benchmark::kMillisecond);

static void BM_Shadows50(benchmark::State& state) {
  Frame f;
  std::vector<Box> boxes = mixed_boxes(50, 3);
  double area = 0;
  for (const Box& b : boxes) area += (b.w + 24) * (b.h / 2 + 4 + 12);  // the region a shadow visits
  for (auto _ : state) {
    // The 4 and 12 also appear in the area formula above; change them together. A 100 x 40 box
    // counts 124 * 36 = 4464 pixels.
    for (const Box& b : boxes) effect_shadow(&f.dc, 0x40000000, b.x, b.y, b.w, b.h, b.r, 4, 12);
    benchmark::DoNotOptimize(f.px.data());
  }
  report(state, area);
}
BENCHMARK(BM_Shadows50)->Unit(benchmark::kMillisecond);

static void BM_LayerWholeCanvas(benchmark::State& state) {
  Frame f;
  std::vector<Box> boxes = mixed_boxes(20, 4);
  for (auto _ : state) {
    layer_begin(&f.dc, 0, 0, W, H, 0);
    for (const Box& b : boxes) draw_fill_rect(&f.dc, b.colour, b.x, b.y, b.w, b.h);
    layer_end(&f.dc, 180);
    benchmark::DoNotOptimize(f.px.data());
  }
  // The whole canvas counts, since the layer spans it however little the 20 boxes cover.
  report(state, (double)(W * H));
}
BENCHMARK(BM_LayerWholeCanvas)->Unit(benchmark::kMillisecond);

static void BM_BlobUnion16(benchmark::State& state) {
  Frame f;
  BlobScene scene;
  blob_init(&scene, 8);
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0, 1);
  // A 4 x 4 grid: i % 4 picks the column and i / 4 the row, so i = 6 starts from 320, 200 before
  // the random shift of up to 20.
  for (int i = 0; i < 16; i++)
    blob_add(&scene, 100 + (i % 4) * 110 + u(rng) * 20, 80 + (i / 4) * 120 + u(rng) * 20, 80 + u(rng) * 30,
             90 + u(rng) * 20, 12);
  double area = (4 * 110 + 140 + 40) * (4 * 120 + 140 + 40);  // the covering box
  for (auto _ : state) {
    blob_draw(&f.dc, &scene, 0xFF3070C0);
    benchmark::DoNotOptimize(f.px.data());
  }
  report(state, area);
}
BENCHMARK(BM_BlobUnion16)->Unit(benchmark::kMillisecond);

static void BM_TranslucentFillWholeCanvas(benchmark::State& state) {
  Frame f;
  for (auto _ : state) {
    // Starting half a pixel in leaves the first row and column only partly covered, so edge
    // coverage is exercised along with the blend.
    canvas_fill_rect(&f.canvas, 0x20FFFFFF, 0.5, 0.5, W - 0.5, H - 0.5);
    benchmark::DoNotOptimize(f.px.data());
  }
  report(state, (double)(W * H));
}
BENCHMARK(BM_TranslucentFillWholeCanvas)->Unit(benchmark::kMillisecond);
