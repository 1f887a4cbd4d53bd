// One 1000x700x4-byte frame copied with the
// runtime's own copy routine mem_copy (lib/base/mem.h), between two 64-byte
// aligned buffers written once, as the peer copies with std::memcpy.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "bench/workload_common.h"
#include "lib/base/mem.h"

namespace {

void BM_project_mem_copy_frame(benchmark::State& state) {
  const size_t bytes = size_t(workload::kFrameW) * workload::kFrameH * 4;
  auto alloc = [&] {
    return std::unique_ptr<unsigned char, decltype(&std::free)>(
        static_cast<unsigned char*>(std::aligned_alloc(64, bytes)), &std::free);
  };
  auto src = alloc();
  auto dst = alloc();
  std::memset(src.get(), 0x5A, bytes);
  std::memset(dst.get(), 0, bytes);
  for (auto _ : state) {
    mem_copy(dst.get(), src.get(), bytes);
    benchmark::DoNotOptimize(dst.get());
    benchmark::ClobberMemory();
  }
  if (std::memcmp(dst.get(), src.get(), bytes) != 0) state.SkipWithError("copy differs");
  const double n = double(state.iterations());
  state.counters["frames"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  state.counters["bytes"] = benchmark::Counter(n * double(bytes), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_project_mem_copy_frame)->Unit(benchmark::kMicrosecond);
