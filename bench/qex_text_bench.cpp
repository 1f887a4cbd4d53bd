// Text measuring, wrapping and drawing of a 2000-character mixed paragraph
// (Latin with accents, Greek, Cyrillic, digits and punctuation) in DejaVu
// Sans at 15 px. Each benchmark reports characters per second.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/base/utf8.h"
#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/text/draw/draw_hooks.h"
#include "lib/qex/text/font/font.h"
#include "lib/qex/text/draw/glyph_mask_cache.h"
#include "lib/qex/text/draw/text_draw.h"
#include "lib/qex/text/draw/text_gamma.h"
#include "lib/qex/text/layout/text_measure.h"
#include "lib/qex/text/layout/text_wrap.h"

namespace {

constexpr double SIZE = 15;
constexpr double WRAP_WIDTH = 300;
constexpr u64 CHARS = 2000;

struct Bench {
  std::vector<u8> font_bytes;
  Font font;
  std::vector<u32> pixels;
  Canvas canvas;
  DrawContext dc;
  TextStyle style;
  std::string text;  // exactly CHARS characters
  std::vector<std::pair<u64, u64>> lines;  // start and content length at WRAP_WIDTH
  bool ok = false;

  Bench() {
    std::ifstream f("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    font_bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    font_init(&font);
    if (font_bytes.empty() || !font_face_parse(&font.face, font_bytes.data(), font_bytes.size())) return;
    font.loaded = 1;
    text_gamma_set(0, 0);
    pixels.assign(400 * 1200, 0);
    canvas_init(&canvas);
    canvas_bind_pixels(&canvas, pixels.data(), 400, 1200);
    text_draw_hooks_install();
    draw_init(&dc);
    if (!draw_bind(&dc, &canvas, 408, 1208)) return;
    draw_set_font(&dc, &font);
    text_style_init(&style, SIZE);
    const char* pool[] = {
        "Die Einstellungen öffnen sich über das Menü, ",
        "and the quick brown fox jumps over 13 lazy dogs; ",
        "η γρήγορη καφέ αλεπού πηδά πάνω από τον σκύλο, ",
        "съешь же ещё этих мягких французских булок! ",
        "Prix: 1 234,56 € (TVA comprise) — « voilà ». ",
        "Zażółć gęślą jaźń, Ærøskøbing, naïve café. ",
    };
    u64 count = 0;
    for (u64 i = 0; count < CHARS; i++) {
      const char* p = pool[i % 6];
      for (u64 j = 0; p[j] && count < CHARS;) {
        u64 n = utf8_len(utf8_decode(p, std::char_traits<char>::length(p), j));
        text.append(p + j, n);
        j += n;
        count++;
      }
    }
    for (u64 p = 0; p < text.size();) {
      u64 next;
      u64 r = text_break_line(&dc, &style, text.data() + p, text.size() - p, &next, WRAP_WIDTH);
      lines.push_back({p, r});
      p += next;
    }
    ok = true;
  }

  // Draws the broken lines 18 px apart from baseline y.
  void draw_lines(const TextStyle* st, double y) {
    for (const auto& [start, len] : lines) {
      text_draw_line(&dc, st, 0xFF202020, text.data() + start, len, 0, 20, y, WRAP_WIDTH);
      y += 18;
    }
  }
};

Bench& bench() {
  static Bench b;
  return b;
}

void chars_per_second(benchmark::State& state) {
  state.counters["chars/s"] =
      benchmark::Counter((double)state.iterations() * CHARS, benchmark::Counter::kIsRate);
}

}  // namespace

static void BM_TextMeasure(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok) return state.SkipWithError("DejaVu Sans missing");
  for (auto _ : state) benchmark::DoNotOptimize(text_measure(&b.dc, &b.style, b.text.data(), b.text.size()));
  chars_per_second(state);
}
BENCHMARK(BM_TextMeasure);

static void BM_TextWrap300(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok) return state.SkipWithError("DejaVu Sans missing");
  u64 lines = 0;
  for (auto _ : state) {
    lines = text_count_lines(&b.dc, &b.style, b.text.data(), b.text.size(), 1000, WRAP_WIDTH);
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = (double)lines;
  chars_per_second(state);
}
BENCHMARK(BM_TextWrap300);

// Drawing the paragraph's lines, already broken at 300 px. Cold: nothing is
// cached (each pass draws at a new sub-pixel y, and the glyph masks are
// emptied first), so every glyph is rasterised into a mask and every line
// into a new run-cache entry.
static void BM_TextDrawCold(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok) return state.SkipWithError("DejaVu Sans missing");
  u64 k = 0;
  for (auto _ : state) {
    glyph_mask_cache_flush();
    b.draw_lines(&b.style, 20 + (double)(++k % 100000) * 1e-5);
  }
  chars_per_second(state);
}
BENCHMARK(BM_TextDrawCold);

// Glyph masks warm, run cache missed: lines composed from cached masks.
static void BM_TextDrawMasks(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok) return state.SkipWithError("DejaVu Sans missing");
  b.draw_lines(&b.style, 20);
  u64 k = 0;
  for (auto _ : state) b.draw_lines(&b.style, 20 + (double)(++k % 100000) * 1e-5);
  chars_per_second(state);
}
BENCHMARK(BM_TextDrawMasks);

// The same lines at the same place again: one run-cache hit per line.
static void BM_TextDrawRunCache(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok) return state.SkipWithError("DejaVu Sans missing");
  b.draw_lines(&b.style, 20);
  for (auto _ : state) b.draw_lines(&b.style, 20);
  chars_per_second(state);
}
BENCHMARK(BM_TextDrawRunCache);

// An outlined style: no cache, eight outline passes and the text per line.
static void BM_TextDrawOutlined(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok) return state.SkipWithError("DejaVu Sans missing");
  TextStyle outlined;
  text_style_with_outline(&outlined, &b.style, 0xFFFFFFFF, 1);
  for (auto _ : state) b.draw_lines(&outlined, 20);
  chars_per_second(state);
}
BENCHMARK(BM_TextDrawOutlined);

// Wrapping and drawing together, as a wrapped label paints: cached runs.
static void BM_TextDrawWrapped(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok) return state.SkipWithError("DejaVu Sans missing");
  for (auto _ : state)
    text_draw_wrapped(&b.dc, &b.style, 0xFF202020, b.text.data(), b.text.size(), 0, 20, 20, WRAP_WIDTH, 18, 1000);
  chars_per_second(state);
}
BENCHMARK(BM_TextDrawWrapped);
