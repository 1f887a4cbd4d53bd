// Embedding levels and visual order of the
// 2,000 code points of data/bidi_mixed_2000.txt, the whole paragraph as one
// line. Setup: UTF-8 decoded to code points, the character data table
// built, the bidi context set over caller-owned arrays. Pass:
// bidi_resolve_paragraphs in automatic mode (P2/P3: the first strong
// character, Hebrew, makes it right-to-left; bidi classes looked up, brackets
// paired, explicit, weak, neutral and implicit rules), bidi_line_levels
// (rule L1) and bidi_reorder_line (rule L2: the visual-to-logical index map).
// Not included, as on the peer's side: mirroring, shaping, line breaking.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/workload_common.h"
#include "lib/base/utf8.h"
#include "lib/qex/text/unicode/bidi.h"
#include "lib/qex/text/unicode/chardata.h"

namespace {

void BM_project_bidi_levels(benchmark::State& state) {
  const std::string utf8 = workload::read_data("bidi_mixed_2000.txt");
  std::vector<u32> text;
  for (u64 pos = 0; pos < utf8.size();) {
    Utf8Decoded d = utf8_decode(utf8.data(), utf8.size(), pos);
    text.push_back(utf8_cp(d));
    pos += utf8_len(d);
  }
  const u64 n = text.size();
  CharPropsTable* table = char_props_create();
  if (!table) return state.SkipWithError("no character data");
  std::vector<u8> classes(n), resolved(n), levels(n), para(n), work(bidi_work_size(n)), line(n);
  std::vector<u32> order(n);
  BidiContext ctx;
  bidi_context_init(&ctx, table, text.data(), n, classes.data(), resolved.data(), levels.data(), para.data(),
                    work.data());
  u8 base = 0;
  for (auto _ : state) {
    base = bidi_resolve_paragraphs(&ctx, BIDI_DIR_AUTO);
    bidi_line_levels(&ctx, 0, n, line.data());
    bidi_reorder_line(line.data(), n, order.data());
    benchmark::DoNotOptimize(order.data());
    benchmark::ClobberMemory();
  }
  u8 max_level = 0;
  for (u64 i = 0; i < n; i++) max_level = levels[i] > max_level ? levels[i] : max_level;
  // The visual order must be a permutation of 0..n-1.
  std::vector<u8> seen(n, 0);
  bool permutation = true;
  for (u64 i = 0; i < n; i++) {
    if (order[i] >= n || seen[order[i]]) permutation = false;
    else seen[order[i]] = 1;
  }
  if (!permutation) state.SkipWithError("visual order is not a permutation");
  char_props_free(table);
  state.counters["chars"] =
      benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["chars_per_pass"] = double(n);
  state.counters["rtl_base"] = base;
  state.counters["max_level"] = max_level;
}

}  // namespace

BENCHMARK(BM_project_bidi_levels)->Unit(benchmark::kMicrosecond);
