// Glyph rendering: the 95 printable ASCII glyphs of the sans face at 15 and
// 30 pixels, rasterised from their outlines (cold), through the glyph mask
// cache (hits added into a run raster), and through the font manager's
// render callback that the window library calls.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/host.h"
#include "lib/qex/gfx/raster.h"
#include "lib/qex/text/font/font_face.h"
#include "lib/qex/text/font/font_manager.h"
#include "lib/qex/text/font/font_outline.h"
#include "lib/qex/text/draw/glyph_mask_cache.h"

namespace {

const char* const SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int GLYPHS = 95;

struct Sans {
  std::vector<u8> bytes;
  FontFace face;
  u32 glyph[GLYPHS];
  Sans() {
    std::ifstream f(SANS, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    font_face_init(&face);
    font_face_parse(&face, bytes.data(), bytes.size());
    for (int i = 0; i < GLYPHS; i++) glyph[i] = font_glyph_index(&face, (u32)(0x20 + i));
  }
};

Sans& sans() {
  static Sans s;
  return s;
}

// A raster for one glyph cell at the size: margins as the text code uses.
struct GlyphRaster {
  std::vector<double> cells;
  Raster r;
  u64 w, h;
  explicit GlyphRaster(double size) {
    w = (u64)(4 * size + 6);
    h = (u64)(3 * size + 6);
    cells.assign(raster_buffer_size(w, h) / 8, 0);
    raster_init(&r);
    raster_bind(&r, cells.data(), cells.size() * 8);
  }
};

void BM_GlyphOutlineCold(benchmark::State& state) {
  Sans& s = sans();
  double size = (double)state.range(0);
  double scale = size / s.face.units_per_em;
  GlyphRaster g(size);
  std::vector<u32> points(16384);
  for (auto _ : state) {
    for (int i = 0; i < GLYPHS; i++) {
      raster_begin(&g.r, g.w, g.h, -size - 2, -2 * size - 2);
      font_glyph_draw(&s.face, s.glyph[i], &g.r, points.data(), points.size() * 4, 0, 0.375, 0.25, scale);
      raster_finish(&g.r);
    }
    benchmark::DoNotOptimize(g.cells.data());
  }
  state.SetItemsProcessed(state.iterations() * GLYPHS);
}
BENCHMARK(BM_GlyphOutlineCold)->Arg(15)->Arg(30);

void BM_GlyphMaskCacheHit(benchmark::State& state) {
  Sans& s = sans();
  double size = (double)state.range(0);
  double scale = size / s.face.units_per_em;
  glyph_mask_cache_flush();
  // Fill the cache once, as the first draw of a run does.
  GlyphRaster g(size);
  std::vector<u32> points(16384);
  std::vector<GlyphMaskEntry*> masks(GLYPHS);
  for (int i = 0; i < GLYPHS; i++) {
    i64 ox = (i64)std::floor(-size - 2), oy = (i64)std::floor(-2 * size - 2);
    raster_begin(&g.r, g.w, g.h, (double)ox, (double)oy);
    font_glyph_draw(&s.face, s.glyph[i], &g.r, points.data(), points.size() * 4, 0, 0.375, 0.25, scale);
    raster_finish(&g.r);
    masks[i] = glyph_mask_cache_insert(0x5A, s.glyph[i], (u64)size, 400, 3, &g.r, ox, oy, 0, 0);
  }
  // A run raster holding the 95 glyphs side by side.
  double advance = 0;
  for (int i = 0; i < GLYPHS; i++) advance += font_glyph_advance(&s.face, s.glyph[i]) * scale;
  u64 rw = (u64)advance + (u64)(2 * size) + 8, rh = (u64)(2 * size) + 8;
  std::vector<double> run(raster_buffer_size(rw, rh) / 8);
  Raster r;
  raster_init(&r);
  raster_bind(&r, run.data(), run.size() * 8);
  i64 base = (i64)(1.5 * size) + 2;
  for (auto _ : state) {
    raster_begin(&r, rw, rh, 0, 0);
    double pen = size;
    for (int i = 0; i < GLYPHS; i++) {
      GlyphMaskEntry* e = glyph_mask_cache_find(0x5A, s.glyph[i], (u64)size, 400, 3);
      glyph_mask_cache_draw(e, &r, 0, 0, (i64)pen, base);
      pen += font_glyph_advance(&s.face, s.glyph[i]) * scale;
    }
    benchmark::DoNotOptimize(run.data());
  }
  state.SetItemsProcessed(state.iterations() * GLYPHS);
}
BENCHMARK(BM_GlyphMaskCacheHit)->Arg(15)->Arg(30);

// The window library's path: a GlyphBitmap per glyph, rendered anew.
void BM_GlyphRenderCallback(benchmark::State& state) {
  static bool started = [] {
    std::string root = std::filesystem::temp_directory_path() / "ivra-font-bench";
    std::filesystem::create_directories(root + "/lib");
    std::filesystem::copy_file(SANS, root + "/lib/sans.ttf", std::filesystem::copy_options::overwrite_existing);
    host_set_root(root.c_str());
    return font_manager_init();
  }();
  if (!started) {
    state.SkipWithError("font manager did not start");
    return;
  }
  u64 size = (u64)state.range(0);
  u8 buffer[2048];
  for (auto _ : state) {
    for (int i = 0; i < GLYPHS; i++) benchmark::DoNotOptimize(font_glyph_render_cb(0, size, (u32)(0x20 + i), buffer, sizeof buffer));
  }
  state.SetItemsProcessed(state.iterations() * GLYPHS);
}
BENCHMARK(BM_GlyphRenderCallback)->Arg(15)->Arg(30);

}  // namespace
