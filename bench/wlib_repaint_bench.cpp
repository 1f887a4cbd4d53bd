// From a changed canvas to pixels in the host's window server: a whole
// 1000 x 700 frame presented from the shared surface, the same frame painted
// in bands and blitted, a small damaged rectangle, and a plain memcpy of the
// frame for comparison.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "host/host.h"
#include "host/window_server.h"
#include "lib/wlib/repaint.h"
#include "lib/wlib/widgets.h"
#include "lib/wlib/window.h"

namespace {

// Times how a changed 1000 x 700 canvas reaches a headless window server by two routes. The
// benchmarks share one lazily built pair of windows: one canvas lies directly on its window's
// surface, the other on an ordinary pixel vector. A paint benchmark's pass alters pixels,
// invalidates the canvas wholly or in part, then calls wlib_paint_all. Pixel changes persist from
// one benchmark to the next.
constexpr u64 W = 1000, H = 700;

struct Frame {
  std::vector<u32> pixels = std::vector<u32>(W * H);
  u64 surface_window = WLIB_NO_WINDOW;
  u64 band_window = WLIB_NO_WINDOW;
  u64 surface_canvas = WLIB_NO_WIDGET;
  u64 band_canvas = WLIB_NO_WIDGET;
};

// Builds the windows on the first call and returns the same object afterwards. The host
// configuration is written before wlib_init, and the closing repaint keeps the first full paint
// out of the timed loops.
Frame& frame() {
  static Frame f;
  static bool ready = false;
  if (ready) return f;
  ready = true;
  host_config()->wm_mode = HOST_WM_HEADLESS;
  host_config()->display_width = 1920;
  host_config()->display_height = 1080;
  wlib_init(false, false);
  // Keeps the low 24 bits of a multiplicative hash: pixel 0 is 0, pixel 1 is 0x3779B1.
  for (u64 i = 0; i < W * H; ++i) f.pixels[i] = (u32)(i * 2654435761u) & 0xFFFFFF;
  wlib_surface_request(true);
  f.surface_window = wlib_window_create(0, 0, W, H, "surface", WIN_NORMAL);
  f.surface_canvas = wlib_canvas_create((u32*)wlib_window_surface(f.surface_window), W, H);
  wlib_surface_request(false);
  f.band_window = wlib_window_create(0, 0, W, H, "bands", WIN_NORMAL);
  // The canvas gets the vector's raw pointer, so pixels must not be resized afterwards.
  f.band_canvas = wlib_canvas_create(f.pixels.data(), W, H);
  for (u64 c : {f.surface_canvas, f.band_canvas}) {
    wd_set(c, WD_W, W);
    wd_set(c, WD_H, H);
  }
  wlib_repaint_all();
  return f;
}

// The toolkit's change to the frame: one row of the canvas rewritten.
void change(u32* pixels, u64 n) {
  // Rows wrap after 700 calls; the XOR then undoes the earlier flip, so each call still changes
  // its row.
  u64 row = n % H;
  for (u64 x = 0; x < W; ++x) pixels[row * W + x] ^= 0x010101;
}

}  // namespace

static void BM_MemcpyFrame(benchmark::State& state) {
  Frame& f = frame();
  std::vector<u32> dst(W * H);
  for (auto _ : state) {
    memcpy(dst.data(), f.pixels.data(), W * H * 4);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * W * H * 4);
}
BENCHMARK(BM_MemcpyFrame);

static void BM_FullPresentSurface(benchmark::State& state) {
  Frame& f = frame();
  u32* surface = (u32*)wlib_window_surface(f.surface_window);
  u64 n = 0;
  for (auto _ : state) {
    change(surface, n++);
    // Invalidates the whole canvas although only one row changed.
    wlib_widget_invalidate(f.surface_canvas);
    benchmark::DoNotOptimize(wlib_paint_all());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * W * H * 4);
}
BENCHMARK(BM_FullPresentSurface);

static void BM_FullPresentBands(benchmark::State& state) {
  Frame& f = frame();
  u64 n = 0;
  for (auto _ : state) {
    change(f.pixels.data(), n++);
    wlib_widget_invalidate(f.band_canvas);
    benchmark::DoNotOptimize(wlib_paint_all());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * W * H * 4);
}
BENCHMARK(BM_FullPresentBands);

static void BM_SmallDamageSurface(benchmark::State& state) {
  Frame& f = frame();
  u32* surface = (u32*)wlib_window_surface(f.surface_window);
  for (auto _ : state) {
    // Flips the pixel at column 400, row 300, where the damaged rectangle starts.
    surface[300 * W + 400] ^= 1;
    wlib_widget_invalidate_rect(f.surface_canvas, 400, 300, 440, 320);
    benchmark::DoNotOptimize(wlib_paint_all());
  }
}
BENCHMARK(BM_SmallDamageSurface);

static void BM_SmallDamageBands(benchmark::State& state) {
  Frame& f = frame();
  for (auto _ : state) {
    f.pixels[300 * W + 400] ^= 1;
    wlib_widget_invalidate_rect(f.band_canvas, 400, 300, 440, 320);
    benchmark::DoNotOptimize(wlib_paint_all());
  }
}
BENCHMARK(BM_SmallDamageBands);
