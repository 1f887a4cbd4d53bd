// Drawing through the transform stack on a window-sized canvas (1000 x 700):
// rotated rounded rectangles, a rotated picture and rotated text. Each
// reports device pixels of the transformed bounding boxes per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/picture.h"
#include "lib/qex/scene/transform.h"

namespace {

constexpr u64 W = 1000, H = 700;

struct Frame {
  std::vector<u32> px;
  Canvas canvas;
  DrawContext dc;
  Frame() : px(W * H, 0xFFF3F3F3) {
    canvas_init(&canvas);
    canvas_bind_pixels(&canvas, px.data(), W, H);
    draw_init(&dc);
    draw_bind(&dc, &canvas, W + 8, H + 8);
  }
};

// A 200 x 80 box turned by 30 degrees spans about 213 x 169 device pixels.
constexpr double BOX_PX = 213.0 * 169.0;

void BM_XformRoundedRect(benchmark::State& state) {
  Frame f;
  TransformStack s;
  xform_init(&s);
  xform_rotate_about(&s, 30, 500, 350);
  for (auto _ : state) xform_fill_rrect(&f.dc, &s, 0x000067C0, 400, 310, 200, 80, 12);
  state.counters["px/s"] = benchmark::Counter((double)state.iterations() * BOX_PX, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_XformRoundedRect);

void BM_XformPicture(benchmark::State& state) {
  Frame f;
  std::vector<u8> pixels(64 * 64 * 4);
  for (u64 i = 0; i < pixels.size(); i++) pixels[i] = (u8)(i * 37 + 11);
  Picture pic;
  picture_init(&pic, pixels.data(), 64, 64, 0);
  TransformStack s;
  xform_init(&s);
  xform_rotate_about(&s, 30, 500, 350);
  for (auto _ : state) xform_draw_picture(&f.dc, &s, &pic, 400, 310, 200, 80, 1.0);
  state.counters["px/s"] = benchmark::Counter((double)state.iterations() * BOX_PX, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_XformPicture);

}  // namespace
