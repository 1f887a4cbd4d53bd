// The text data/arabic_500_words.txt shaped with
// DejaVuSans.ttf, as one run (paragraph) and word by word (per_word), each
// word alone. The project's shaping call for UTF-8 text is
// text_bidi_prepare: it decodes the UTF-8, resolves the bidi levels, shapes
// (Arabic joining forms, the face's GSUB lookups for "arab": lam-alef
// ligatures among them) and gives each glyph its advance. Base direction
// right-to-left as the peer's buffer; size = units per em (the peer's
// scale, no ppem). Setup: the font file read and parsed, the draw context
// with its text memory (the text code's hooks installed first, as the
// program does at start-up), the shaping plan built by a first call.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/workload_common.h"
#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/text/draw/draw_hooks.h"
#include "lib/qex/text/layout/bidi_text.h"
#include "lib/qex/text/font/font.h"
#include "lib/qex/text/layout/text_style.h"

namespace {

std::string read_file(const char* path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

struct Shaper {
  std::string bytes = read_file(workload::kFontPath);
  Font font;
  std::vector<u32> pixels = std::vector<u32>(64 * 64);
  Canvas canvas;
  DrawContext dc;
  TextStyle style;
  bool ok = false;
  Shaper() {
    font_init(&font);
    if (!font_face_parse(&font.face, (const u8*)bytes.data(), bytes.size())) return;
    font.loaded = 1;
    text_draw_hooks_install();  // the draw context takes its text memory through these
    canvas_init(&canvas);
    canvas_bind_pixels(&canvas, pixels.data(), 64, 64);
    draw_init(&dc);
    if (!draw_bind(&dc, &canvas, 72, 72) || !dc.char_props || !dc.text_arena) return;
    draw_set_font(&dc, &font);
    text_style_init(&style, (double)font.face.units_per_em);
    text_style_with_direction(&style, &style, TEXT_DIRECTION_RTL);
    ok = true;
  }
  // Shapes text[off, off+len) alone; returns the number of code points.
  u64 shape(const std::string& text, size_t off, size_t len) {
    return text_bidi_prepare(&dc, &style, text.data() + off, len);
  }
  // Glyphs of the last shaping (code points not taken into a ligature) and
  // how many of them the font lacks (glyph id 0).
  u64 glyphs(u64 n, u64* missing) {
    u64 g = 0;
    for (u64 i = 0; i < n; i++) {
      if (text_bidi_hidden(&dc, i)) continue;
      g++;
      *missing += dc.text_arena->glyphs[i] == 0;
    }
    return g;
  }
};

struct Word {
  size_t off, len;
};

std::vector<Word> split_words(const std::string& s) {
  std::vector<Word> v;
  size_t i = 0;
  while (i < s.size()) {
    size_t j = s.find(' ', i);
    if (j == std::string::npos) j = s.size();
    if (j > i) v.push_back({i, j - i});
    i = j + 1;
  }
  return v;
}

void finish(benchmark::State& state, size_t words, double glyphs, double missing) {
  state.counters["words"] =
      benchmark::Counter(double(words) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["glyphs_per_pass"] = glyphs;
  if (missing > 0) state.SkipWithError("font lacks glyphs for the text");
}

void BM_project_arabic_paragraph(benchmark::State& state) {
  const std::string text = workload::read_data("arabic_500_words.txt");
  const size_t words = split_words(text).size();
  Shaper sh;
  if (!sh.ok) return state.SkipWithError("cannot read DejaVuSans.ttf or get text memory");
  u64 n = sh.shape(text, 0, text.size());  // builds the shaping plan (setup)
  for (auto _ : state) {
    n = sh.shape(text, 0, text.size());
    benchmark::DoNotOptimize(n);
  }
  u64 missing = 0;
  const u64 glyphs = sh.glyphs(n, &missing);
  finish(state, words, double(glyphs), double(missing));
  state.counters["code_points"] = double(n);
}

void BM_project_arabic_per_word(benchmark::State& state) {
  const std::string text = workload::read_data("arabic_500_words.txt");
  const std::vector<Word> words = split_words(text);
  Shaper sh;
  if (!sh.ok) return state.SkipWithError("cannot read DejaVuSans.ttf or get text memory");
  // One untimed pass counts the glyphs of every word.
  u64 glyphs = 0, missing = 0;
  for (const Word& w : words) glyphs += sh.glyphs(sh.shape(text, w.off, w.len), &missing);
  for (auto _ : state) {
    u64 n = 0;
    for (const Word& w : words) n += sh.shape(text, w.off, w.len);
    benchmark::DoNotOptimize(n);
  }
  finish(state, words.size(), double(glyphs), double(missing));
}

}  // namespace

BENCHMARK(BM_project_arabic_paragraph)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_project_arabic_per_word)->Unit(benchmark::kMicrosecond);
