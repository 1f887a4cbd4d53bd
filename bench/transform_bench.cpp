// Drawing through the transform stack on a window-sized canvas (1000 x 700):
// rotated rounded rectangles, a rotated picture and rotated text. Each
// reports device pixels of the transformed bounding boxes per second.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "bench/bench_frame.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/picture.h"
#include "lib/qex/scene/layout/transform.h"
#include "lib/qex/text/draw/draw_hooks.h"
#include "lib/qex/text/font/font.h"

namespace {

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

// A 40-character line at 16 pixels turned by 15 degrees; reports characters
// per second.
void BM_XformText(benchmark::State& state) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Font font;
  text_draw_hooks_install();
  font_init(&font);
  if (!font_face_parse(&font.face, bytes.data(), bytes.size())) {
    state.SkipWithError("DejaVuSans.ttf missing");
    return;
  }
  font.loaded = 1;
  Frame f;
  draw_set_font(&f.dc, &font);
  TransformStack s;
  xform_init(&s);
  xform_rotate_about(&s, -15, 300, 350);
  const char text[] = "Settings: display, network and appearance";
  const u64 n = sizeof text - 1;
  for (auto _ : state) xform_draw_text(&f.dc, &s, 0x001B1B1B, text, n, 0, 300, 350, 600, 16);
  state.counters["chars/s"] = benchmark::Counter((double)state.iterations() * n, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_XformText);

}  // namespace
