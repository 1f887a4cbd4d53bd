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
#include "lib/qex/text/font.h"
#include "lib/qex/text/text_draw.h"
#include "lib/qex/text/text_gamma.h"
#include "lib/qex/text/text_measure.h"
#include "lib/qex/text/text_wrap.h"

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
  bool ok = false;

  Bench() {
    std::ifstream f("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    font_bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    font_init(&font);
    if (font_bytes.empty() || !font_face_parse(&font.face, font_bytes.data(), font_bytes.size())) return;
    font.loaded = 1;
    text_gamma_set(0, 0);
    pixels.assign(400 * 2400, 0);
    canvas_init(&canvas);
    canvas_bind_pixels(&canvas, pixels.data(), 400, 2400);
    draw_init(&dc);
    if (!draw_bind(&dc, &canvas, 408, 2408)) return;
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
    ok = true;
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
