// The 95 printable ASCII code points U+0020..U+007E
// of DejaVuSans.ttf rendered at 15 and 30 px, unhinted, nothing cached, each
// to an 8-bit coverage bitmap of its pixel box. The project's call that does
// what FT_Load_Char(FT_LOAD_RENDER | FT_LOAD_NO_HINTING) does is the font
// manager's render callback, font_glyph_render_cb: cmap lookup, advance,
// box from the glyph's bounds, the outline through the rasteriser, and the
// coverage written out as bytes. The font file is loaded in setup (the
// manager reads /lib/sans.ttf of a root folder made here).
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/workload_common.h"
#include "host/host.h"
#include "lib/qex/text/font/font_manager.h"

namespace {

bool start_fonts() {
  static bool started = [] {
    std::string root = std::filesystem::temp_directory_path() / "bench-peers-project-glyphs";
    std::filesystem::create_directories(root + "/lib");
    std::filesystem::copy_file(workload::kFontPath, root + "/lib/sans.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    host_set_root(root.c_str());
    return font_manager_init();
  }();
  return started;
}

u64 le64(const u8* p) {
  u64 v;
  std::memcpy(&v, p, 8);
  return v;
}

void BM_project_glyphs(benchmark::State& state) {
  if (!start_fonts()) return state.SkipWithError("font manager did not start");
  const u64 px = u64(state.range(0));
  std::vector<u8> buffer(1 << 16);
  int64_t ink = 0;  // bitmap pixels of one pass, as the peer counts them
  bool failed = false;
  for (auto _ : state) {
    ink = 0;
    for (u32 c = 0x20; c <= 0x7E; ++c) {
      if (font_glyph_render_cb(FONT_ROLE_SANS, px, c, buffer.data(), buffer.size()) == 0) failed = true;
      ink += int64_t(le64(buffer.data()) * le64(buffer.data() + 8));  // width * height
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  if (failed) state.SkipWithError("font_glyph_render_cb failed");
  state.counters["glyphs"] =
      benchmark::Counter(95.0 * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["bitmap_px_per_pass"] = double(ink);
}

}  // namespace

BENCHMARK(BM_project_glyphs)->Arg(15)->Arg(30)->ArgName("px")->Unit(benchmark::kMicrosecond);
