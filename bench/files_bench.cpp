// Reading past an over-long /etc/passwd line, and replacing a small file
// through a side file (create, write, flush, rename).
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "host/host.h"
#include "lib/base/file.h"
#include "lib/base/passwd.h"
#include "tests/support/temp_root.h"

// Each benchmark prepares a temporary root with its own /etc, then repeats one library call on a
// file there. The lookup checks its result and reports an error if the user is not found.
static void BM_PasswdPastLongLine(benchmark::State& state) {
  TempRoot root;
  root.mkdir("/etc");
  {
    std::ofstream out(root.host_path("/etc/passwd"), std::ios::binary);
    // The long line carries uid 77, so a search for 1000 has to get past it to reach ada.
    out << std::string((size_t)state.range(0), 'x') << ":x:77:0::/:/bin/sh\nada:x:1000:1000::/:/bin/sh\n";
  }
  char name[40];
  for (auto _ : state) {
    bool found = passwd_name_of_uid(1000, name, sizeof name);
    if (!found) state.SkipWithError("user not found");
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}
BENCHMARK(BM_PasswdPastLongLine)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

static void BM_WriteFile(benchmark::State& state) {
  TempRoot root;
  root.mkdir("/etc");
  const char text[] = "fallback=when-offline\n";
  for (auto _ : state) {
    // The size leaves out the terminating zero. Once a write has succeeded, later passes replace
    // an existing file.
    int ok = write_file("/etc/netview.conf", text, sizeof text - 1);
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_WriteFile)->Unit(benchmark::kMicrosecond);
