// The window library's hot paths: glyph cache hits, text measuring, rounded
// boxes into the band, and a full-window present through the host's window
// server.
#include <benchmark/benchmark.h>

#include <cstring>

#include "host/host.h"
#include "host/window_server.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/glyph_cache.h"
#include "lib/wlib/platform.h"
#include "lib/wlib/shm.h"
#include "lib/wlib/text.h"

namespace {

// Times glyph lookup, text, box filling and presenting with a made-up font, so no font file or
// rasteriser affects the results. The callbacks render and kern supply flat glyph boxes and zero
// kerning. Each benchmark calls glyphs_on first; it sets up the framebuffer and registers the
// callbacks once per process, and later calls return at once.
u64 render(u64, u64, u32 cp, u8* buf, u64 cap, void*) {
  u64 w = 6 + cp % 3, h = 11;
  // The result is a 48-byte header of six words followed by one byte per pixel. For 'a' (97) the
  // width is 7, so 48 + 77 = 125 bytes; a smaller buffer is left untouched and 0 returned.
  if (48 + w * h > cap) return 0;
  u64 words[6] = {w, h, 0, 10, (w + 1) * 64, w * h};
  memcpy(buf, words, sizeof words);
  memset(buf + 48, 200, w * h);
  return 48 + w * h;
}
i64 kern(u64, u64, u32, u32, void*) { return 0; }

void glyphs_on() {
  static bool done = false;
  if (done) return;
  done = true;
  host_config()->wm_mode = HOST_WM_HEADLESS;
  fb_init(false);
  // The clip follows fb_init because its limits are read from the framebuffer.
  fb_set_clip(0, 0, fb_stride(), fb_band_rows());
  wlib_glyph_renderer_set(GlyphRenderCallback{render, nullptr}, GlyphKernCallback{kern, nullptr});
}

const char TEXT[] = "Natural scrolling moves the content with your fingers";

}  // namespace

static void BM_GlyphLookupHit(benchmark::State& state) {
  glyphs_on();
  // This first lookup puts the glyph in the cache, so the loop measures hits alone.
  wlib_glyph_lookup(0, 15, 'a');
  for (auto _ : state) benchmark::DoNotOptimize(wlib_glyph_lookup(0, 15, 'a'));
}
BENCHMARK(BM_GlyphLookupHit);

static void BM_TextWidth(benchmark::State& state) {
  glyphs_on();
  for (auto _ : state) benchmark::DoNotOptimize(wlib_text_width(0, 15, TEXT, sizeof TEXT - 1));
  state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)(sizeof TEXT - 1));
}
BENCHMARK(BM_TextWidth);

static void BM_TextDraw(benchmark::State& state) {
  glyphs_on();
  for (auto _ : state) benchmark::DoNotOptimize(wlib_text_draw(0, 15, 10, 30, TEXT, sizeof TEXT - 1, 0x202020));
}
BENCHMARK(BM_TextDraw);

static void BM_FillRoundRect(benchmark::State& state) {
  glyphs_on();
  for (auto _ : state) fb_fill_round_rect(20, 20, 200, 40, 12, 0x3366AA);
  // Counts the bounding box, 8000 pixels, including the corners that rounding leaves out.
  state.SetItemsProcessed((int64_t)state.iterations() * 200 * 40);
}
BENCHMARK(BM_FillRoundRect);

static void BM_PresentWholeWindow(benchmark::State& state) {
  glyphs_on();
  u32* surface = (u32*)shm_buffer_create(1000 * 700 * 4);
  i64 fd = shm_last_fd();
  i64 h = sys_window_create(0, 0, 1000, 700, "bench", fd);
  // The descriptor is needed only to create the window; the pixels below are written through the
  // mapping, which outlives it.
  shm_close_fd(fd);
  for (u64 i = 0; i < 1000 * 700; i++) surface[i] = (u32)i;
  for (auto _ : state) benchmark::DoNotOptimize(sys_window_present((u64)h, 0, 0, 1000, 700));
  state.SetBytesProcessed((int64_t)state.iterations() * 1000 * 700 * 4);
  host_wm_reset();
}
BENCHMARK(BM_PresentWholeWindow);
