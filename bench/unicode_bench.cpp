// Unicode text work per frame: bidi levels and visual order of a mixed
// paragraph, character data lookups, and line-break opportunities.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/qex/text/unicode/bidi.h"
#include "lib/qex/text/unicode/chardata.h"
#include "lib/qex/text/unicode/linebreak.h"
#include "lib/qex/text/shape/shape_arabic.h"

namespace {

// About 2000 code points of Hebrew, Arabic and Latin words with digits,
// punctuation and brackets.
std::vector<u32> mixed_paragraph() {
  // One round of these ten words is 45 code points plus ten spaces, so 55. Strong left-to-right
  // and right-to-left words alternate with European and Arabic digits and with brackets around
  // either script, which keeps the bidi rules busy.
  const std::vector<std::vector<u32>> words = {
      {'T', 'h', 'e'}, {0x05E9, 0x05DC, 0x05D5, 0x05DD}, {'(', 'w', 'o', 'r', 'l', 'd', ')'},
      {0x0645, 0x0631, 0x062D, 0x0628, 0x0627}, {'1', '2', '3', '.', '5'}, {0x0627, 0x0644, 0x0639, 0x0627, 0x0644, 0x0645},
      {'t', 'e', 'x', 't', ','}, {0x05E2, 0x05D5, 0x05DC, 0x05DD}, {0x0661, 0x0662, 0x0663}, {'[', 0x05D0, ']'},
  };
  std::vector<u32> text;
  for (size_t i = 0; text.size() < 2000; i++) {
    for (u32 cp : words[i % words.size()]) text.push_back(cp);
    text.push_back(' ');
  }
  // The loop adds whole words and overshoots: 36 rounds give 1980, three more words 1997, and the
  // fourth ends at 2003. The cut makes the length exactly 2000.
  text.resize(2000);
  return text;
}

void BM_BidiParagraph(benchmark::State& state) {
  CharPropsTable* table = char_props_create();
  std::vector<u32> text = mixed_paragraph();
  u64 n = text.size();
  // The later calls receive only ctx and reach these buffers through it, so the vectors must not
  // be resized or destroyed before the loop ends. The scratch size comes from bidi_work_size, not
  // from n.
  std::vector<u8> classes(n), resolved(n), levels(n), para(n), work(bidi_work_size(n)), line(n);
  std::vector<u32> order(n);
  BidiContext ctx;
  bidi_context_init(&ctx, table, text.data(), n, classes.data(), resolved.data(), levels.data(), para.data(),
                    work.data());
  for (auto _ : state) {
    // The answer is only consumed, never used to skip the rest, so each iteration pays for the
    // check and the full path.
    benchmark::DoNotOptimize(bidi_needs_reorder(table, text.data(), n, BIDI_DIR_AUTO));
    bidi_resolve_paragraphs(&ctx, BIDI_DIR_AUTO);
    bidi_line_levels(&ctx, 0, n, line.data());
    bidi_reorder_line(line.data(), n, order.data());
    benchmark::DoNotOptimize(order.data());
  }
  state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)n);
  char_props_free(table);
}
BENCHMARK(BM_BidiParagraph);

void BM_CharBidiClass(benchmark::State& state) {
  CharPropsTable* table = char_props_create();
  std::vector<u32> text = mixed_paragraph();
  for (auto _ : state) {
    // Summing the classes makes every lookup contribute to a value that is used, so none can be
    // optimised away.
    u32 sum = 0;
    for (u32 cp : text) sum += char_bidi_class(table, cp);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)text.size());
  char_props_free(table);
}
BENCHMARK(BM_CharBidiClass);

void BM_LineBreakOpportunities(benchmark::State& state) {
  LineBreakTable* table = linebreak_table_create();
  std::string text;
  while (text.size() < 8000) text += "The quick brown fox, 1,000.50 $ (jumps) — über 世界の 😀 dogs; ";
  // Cutting at a byte count can split a UTF-8 sequence, so the next line drops trailing
  // continuation bytes and then a lead byte. Here 112 repeats of 71 bytes and 48 more end on the
  // "e" of "über", so nothing is dropped; other text or another size may end shorter.
  text.resize(8000);
  while ((text.back() & 0xC0) == 0x80 || (u8)text.back() >= 0xC0) text.pop_back();
  // A text of n bytes has n + 1 positions counting its end, hence the extra element.
  std::vector<u8> flags(text.size() + 1);
  for (auto _ : state) {
    linebreak_opportunities(table, (const u8*)text.data(), text.size(), flags.data());
    benchmark::DoNotOptimize(flags.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_LineBreakOpportunities);

// Classifies single code points without applying break rules, which separates the table's cost
// from that of the full pass above.
void BM_LineBreakLookup(benchmark::State& state) {
  LineBreakTable* table = linebreak_table_create();
  std::vector<u32> text = mixed_paragraph();
  for (auto _ : state) {
    u32 sum = 0;
    for (u32 cp : text) sum += linebreak_class(table, cp);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_LineBreakLookup);

// A 500-word Arabic text shaped with DejaVu Sans, through its GSUB lookups
// (arg 1) or the presentation forms (arg 0).
void BM_ArabicShape(benchmark::State& state) {
  std::ifstream f("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  std::vector<u8> font((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  FontFace face;
  font_face_init(&face);
  // A file that does not open merely leaves the vector empty, so this parse is the only check for
  // the font.
  if (!font_face_parse(&face, font.data(), font.size())) {
    state.SkipWithError("DejaVu Sans not found");
    return;
  }
  ShapePlan plan;
  shape_plan_init(&plan);
  shape_plan_build(&face, &plan);
  CharPropsTable* table = char_props_create();
  // Several words contain lam followed by alef, which Arabic joins into a ligature, and one has
  // the combining mark U+0650 between two joining letters. Eight words with their spaces make 45
  // code points; 500 words make 2813.
  const std::vector<std::vector<u32>> words = {
      {0x0627, 0x0644, 0x0633, 0x0644, 0x0627, 0x0645}, {0x0639, 0x0644, 0x064A, 0x0643, 0x0645},
      {0x0645, 0x062D, 0x0645, 0x062F}, {0x0643, 0x062A, 0x0627, 0x0628}, {0x0628, 0x0650, 0x0644, 0x0627},
      {0x0641, 0x064A}, {0x0627, 0x0644, 0x0639, 0x0631, 0x0628, 0x064A, 0x0629}, {0x0645, 0x0631, 0x062D, 0x0628, 0x0627},
  };
  std::vector<u32> text;
  for (int w = 0; w < 500; w++) {
    for (u32 cp : words[w % words.size()]) text.push_back(cp);
    text.push_back(' ');
  }
  u64 n = text.size();
  // Level 1 is odd and so right-to-left; setting it everywhere lets the text be shaped without
  // running the bidi steps first.
  std::vector<u8> classes(n), levels(n, 1), skip(n), forms(n);
  std::vector<u32> glyphs(n);
  for (u64 i = 0; i < n; i++) classes[i] = char_bidi_class(table, text[i]);
  u32 components[SHAPE_LIGATURE_COMPONENTS];
  u64 missing = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(arabic_shape(table, &face, &plan, state.range(0) != 0, text.data(), classes.data(),
                                          levels.data(), n, glyphs.data(), skip.data(), forms.data(), components,
                                          &missing));
  }
  state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)n);
  char_props_free(table);
}
BENCHMARK(BM_ArabicShape)->Arg(1)->Arg(0);

}  // namespace
