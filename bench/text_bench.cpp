// Catalogue lookups and UTF-8 stepping, the base services' per-frame work.
#include <benchmark/benchmark.h>

#include <string>

#include "lib/base/msg.h"
#include "lib/base/utf8.h"

// Each loop runs one function over input built before timing: utf8_count walks 4352 bytes of one-,
// two- and three-byte sequences, and msg_hash takes a 34-byte key whose length is written by hand.
static void BM_Utf8Count(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 256; i++) text += "Grüße, 世界! ";
  for (auto _ : state) benchmark::DoNotOptimize(utf8_count(text.data(), text.size()));
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_Utf8Count);

static void BM_MsgHash(benchmark::State& state) {
  const char* key = "settings.appearance.mode.automatic";
  for (auto _ : state) benchmark::DoNotOptimize(msg_hash(key, 34));
}
BENCHMARK(BM_MsgHash);
