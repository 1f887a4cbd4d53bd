// libFuzzer harness for the TrueType reader and the outline decoder: any
// bytes are parsed as a font, and a parsed face is asked everything the text
// code asks of a font. Reads outside the input are caught by the sanitizers.
//
//   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DIVRA_BENCH=OFF
//   cmake --build build/fuzz --target font_fuzz
//   build/fuzz/tests/fuzz/font_fuzz -max_total_time=60 CORPUS tests/qex/text/font_fixtures root/lib
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib/qex/gfx/raster.h"
#include "lib/qex/text/font/font_face.h"
#include "lib/qex/text/font/font_outline.h"

namespace {

constexpr u64 RASTER_W = 48, RASTER_H = 48;

u32 fallback(u32 cp, u32, void* user) { return font_cmap_lookup((const FontFace*)user, cp) | 0x1000000; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<double> cells(raster_buffer_size(RASTER_W, RASTER_H) / 8);
  static std::vector<u32> points(1024);
  FontFace face;
  font_face_init(&face);
  if (!font_face_parse(&face, data, size)) return 0;
  // The face is its own fallback, so tagged ids are followed too.
  font_set_fallbacks(&face, &face, nullptr, FontFallback{fallback, &face});

  // The last input's raster left cells behind: a bound buffer is zeroed.
  std::fill(cells.begin(), cells.end(), 0.0);
  Raster r;
  raster_init(&r);
  raster_bind(&r, cells.data(), cells.size() * sizeof(double));
  static const u32 code_points[] = {0x20, 0x41, 0x61, 0xA0, 0xE9, 0x3A9, 0x627, 0x2603, 0xE0AA, 0xFFFD, 0x1D400,
                                    0x1F600, 0x10FFFF};
  u64 glyphs = face.glyph_count < 16 ? face.glyph_count : 16;
  u64 off = 0, len = 0;
  font_table_find(&face, 'G', 'S', 'U', 'B', &off, &len);
  for (u32 cp : code_points) {
    u32 g = font_glyph_index(&face, cp);
    for (u32 other : {0u, 1u, 36u, g}) {
      font_glyph_kern(&face, g, other);
      font_glyph_kern(&face, other, g);
    }
  }
  for (u32 g = 0; g < glyphs + 2; g++) {
    font_glyph_advance(&face, g);
    font_glyph_advance(&face, g | 0x1000000);
    i32 x0, y0, x1, y1;
    font_glyph_bounds(&face, g, &x0, &y0, &x1, &y1);
    raster_begin(&r, RASTER_W, RASTER_H, -4, -40);
    font_glyph_rasterize(&face, g, &r, points.data(), points.size() * 4, 0, 0, 0, 40.0 / face.units_per_em, 1, 0,
                         FONT_SLANT, 1, 0, 0);
    raster_finish(&r);
  }
  return 0;
}
