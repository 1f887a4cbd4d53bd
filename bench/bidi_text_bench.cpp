// The bidirectional text path with DejaVu Sans: levels, shaping, advances
// and visual order of a 2000-code-point mixed Hebrew, Arabic and Latin
// paragraph (whole, and broken into lines), and a 500-word Arabic text
// prepared and shaped through its GSUB lookups.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/base/mem.h"
#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/text/draw/draw_hooks.h"
#include "lib/qex/text/layout/bidi_text.h"
#include "lib/qex/text/unicode/chardata.h"
#include "lib/qex/text/font/font.h"
#include "lib/qex/text/layout/text_style.h"

namespace {

struct Setup {
  std::vector<u8> bytes;
  Font font;
  std::vector<u32> pixels;
  Canvas canvas;
  DrawContext dc;
  TextStyle style;
  bool ok = false;
  Setup() : pixels(640 * 64) {
    std::ifstream f("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    font_init(&font);
    if (!font_face_parse(&font.face, bytes.data(), bytes.size())) return;
    font.loaded = 1;
    canvas_init(&canvas);
    canvas_bind_pixels(&canvas, pixels.data(), 640, 64);
    text_draw_hooks_install();
    draw_init(&dc);
    if (!draw_bind(&dc, &canvas, 648, 72)) return;
    if (!dc.char_props) {
      // The bind hands out no character data yet: take it here.
      dc.char_props = char_props_create();
      dc.text_arena = (TextArena*)mem_alloc_pages(text_arena_size());
    }
    draw_set_font(&dc, &font);
    text_style_init(&style, 16);
    ok = dc.char_props && dc.text_arena;
  }
};

void append_utf8(std::string& s, u32 cp) {
  if (cp < 0x80) {
    s += (char)cp;
  } else if (cp < 0x800) {
    s += (char)(0xC0 | cp >> 6);
    s += (char)(0x80 | (cp & 0x3F));
  } else {
    s += (char)(0xE0 | cp >> 12);
    s += (char)(0x80 | ((cp >> 6) & 0x3F));
    s += (char)(0x80 | (cp & 0x3F));
  }
}

// 2000 code points of Hebrew, Arabic and Latin words with digits,
// punctuation and brackets.
std::string mixed_paragraph() {
  const std::vector<std::vector<u32>> words = {
      {'T', 'h', 'e'}, {0x05E9, 0x05DC, 0x05D5, 0x05DD}, {'(', 'w', 'o', 'r', 'l', 'd', ')'},
      {0x0645, 0x0631, 0x062D, 0x0628, 0x0627}, {'1', '2', '3', '.', '5'},
      {0x0627, 0x0644, 0x0639, 0x0627, 0x0644, 0x0645}, {'t', 'e', 'x', 't', ','}, {0x05E2, 0x05D5, 0x05DC, 0x05DD},
      {0x0661, 0x0662, 0x0663}, {'[', 0x05D0, ']'},
  };
  std::string s;
  u64 n = 0;
  for (size_t i = 0; n < 2000; i++) {
    for (u32 cp : words[i % words.size()]) {
      if (n == 2000) break;
      append_utf8(s, cp);
      n++;
    }
    if (n < 2000) {
      s += ' ';
      n++;
    }
  }
  return s;
}

// 500 Arabic words with spaces between them.
std::string arabic_text() {
  const std::vector<std::vector<u32>> words = {
      {0x0627, 0x0644, 0x0633, 0x0644, 0x0627, 0x0645}, {0x0639, 0x0644, 0x064A, 0x0643, 0x0645},
      {0x0645, 0x062D, 0x0645, 0x062F}, {0x0643, 0x062A, 0x0627, 0x0628}, {0x0628, 0x0650, 0x0644, 0x0627},
      {0x0641, 0x064A}, {0x0627, 0x0644, 0x0639, 0x0631, 0x0628, 0x064A, 0x0629}, {0x0645, 0x0631, 0x062D, 0x0628, 0x0627},
  };
  std::string s;
  for (int w = 0; w < 500; w++) {
    if (w) s += ' ';
    for (u32 cp : words[w % words.size()]) append_utf8(s, cp);
  }
  return s;
}

// Levels, shaping and advances, then the visual order of the whole paragraph;
// with the font's kerning (arg 1) or without (arg 0).
void BM_BidiTextMixedParagraph(benchmark::State& state) {
  Setup su;
  if (!su.ok) return state.SkipWithError("DejaVu Sans or text memory missing");
  su.style.kerning = state.range(0);
  std::string text = mixed_paragraph();
  for (auto _ : state) {
    u64 n = text_bidi_prepare(&su.dc, &su.style, text.data(), text.size());
    benchmark::DoNotOptimize(text_bidi_line_layout(&su.dc, &su.style, 0, n));
  }
  state.SetItemsProcessed((int64_t)state.iterations() * 2000);
}
BENCHMARK(BM_BidiTextMixedParagraph)->Arg(1)->Arg(0);

// The same paragraph broken into lines of 600 pixels, each laid out.
void BM_BidiTextMixedParagraphLines(benchmark::State& state) {
  Setup su;
  if (!su.ok) return state.SkipWithError("DejaVu Sans or text memory missing");
  std::string text = mixed_paragraph();
  u64 lines = 0;
  for (auto _ : state) {
    u64 n = text_bidi_prepare(&su.dc, &su.style, text.data(), text.size());
    lines = 0;
    for (u64 h = 0; h < n; lines++) {
      u64 next;
      u64 end = text_bidi_break_line(&su.dc, &su.style, h, n, &next, 600);
      benchmark::DoNotOptimize(text_bidi_line_layout(&su.dc, &su.style, h, end));
      h = next;
    }
  }
  state.counters["lines"] = (double)lines;
  state.SetItemsProcessed((int64_t)state.iterations() * 2000);
}
BENCHMARK(BM_BidiTextMixedParagraphLines);

// A 500-word Arabic text: levels, GSUB shaping and advances.
void BM_BidiTextArabicShaping(benchmark::State& state) {
  Setup su;
  if (!su.ok) return state.SkipWithError("DejaVu Sans or text memory missing");
  std::string text = arabic_text();
  u64 n = 0;
  for (auto _ : state) {
    n = text_bidi_prepare(&su.dc, &su.style, text.data(), text.size());
    benchmark::DoNotOptimize(n);
  }
  state.counters["code_points"] = (double)n;
  state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)n);
}
BENCHMARK(BM_BidiTextArabicShaping);

}  // namespace
