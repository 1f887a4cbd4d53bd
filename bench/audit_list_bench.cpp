// The settings service's answer to "audit 40" on logs of 100, 10,000 and
// 100,000 entries (84-byte lines, as the service writes them): the log read,
// its last 40 lines found and the answer composed. The service reads only the
// log's end, so the figure should not grow with the log.
#include <benchmark/benchmark.h>

#include <string>

#include "host/travin/travin.h"
#include "tests/support/temp_root.h"

namespace {

constexpr size_t LINE = 84;

void BM_AuditList40(benchmark::State& state) {
  TempRoot root;
  root.mkdir("/var/travin");
  root.mkdir("/host/log");
  root.write("/var/travin/state", "rotations=2\n");
  std::string text;
  for (long i = 0; i < state.range(0); i++) {
    std::string line = "t=" + std::to_string(1000 + i) + " client=settings verb=set action=display.brightness";
    line += " decision=allow result=ok";
    line.resize(LINE - 1, ' ');
    text += line + "\n";
  }
  root.write("/var/travin/audit", text);
  for (auto _ : state) {
    std::string answer = travin_audit_list(40);
    benchmark::DoNotOptimize(answer.data());
  }
  state.counters["log_kib"] = (double)text.size() / 1024;
}
BENCHMARK(BM_AuditList40)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
