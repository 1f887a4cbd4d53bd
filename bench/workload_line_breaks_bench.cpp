// The line-break opportunities of the 2,000 code
// points (2,352 bytes) of data/linebreak_mixed_2000.txt, UTF-8 in, one flag
// per input byte (plus one at the end). Setup: the class table built once.
// Pass: linebreak_opportunities (UAX #14 pair rules of Unicode 14.0, classes
// of Unicode 15.0). Check: break_opportunities = positions flagged
// BREAK_ALLOWED (the required break at the end of the text is not counted,
// as the peer does not count its LINEBREAK_MUSTBREAK there).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/workload_common.h"
#include "lib/qex/text/unicode/linebreak.h"

namespace {

size_t count_code_points(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

void BM_project_line_breaks(benchmark::State& state) {
  const std::string text = workload::read_data("linebreak_mixed_2000.txt");
  const size_t chars = count_code_points(text);
  std::vector<u8> flags(text.size() + 1);
  LineBreakTable* table = linebreak_table_create();
  if (!table) return state.SkipWithError("no line-break table");
  for (auto _ : state) {
    linebreak_opportunities(table, reinterpret_cast<const u8*>(text.data()), text.size(), flags.data());
    benchmark::DoNotOptimize(flags.data());
    benchmark::ClobberMemory();
  }
  size_t allowed = 0;
  for (size_t i = 0; i < text.size(); i++) allowed += flags[i] == BREAK_ALLOWED;
  state.counters["chars"] =
      benchmark::Counter(double(chars) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["chars_per_pass"] = double(chars);
  state.counters["break_opportunities"] = double(allowed);
}

}  // namespace

BENCHMARK(BM_project_line_breaks)->Unit(benchmark::kMicrosecond);
