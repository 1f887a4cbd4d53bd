// The process table as pages ask it, cell by cell: the network-view page's
// list refresh, and a page's worth of single process-table calls, on a root
// with a few registered programs.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/host.h"
#include "kernel/user/settings/pages/netview_list.h"
#include "lib/base/sys.h"
#include "tests/support/temp_root.h"

namespace {

// Paused children registered in the root's table, ended with the fixture.
struct Registered {
  static constexpr int COUNT = 4;
  pid_t pids[COUNT] = {};
  bool ok = true;

  Registered() {
    for (pid_t& pid : pids) {
      pid = fork();
      if (pid == 0) {
        pause();
        _exit(0);
      }
      ok = ok && pid > 0 && host_process_register(pid, "konto");
    }
  }
  ~Registered() {
    for (pid_t pid : pids)
      if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
  }
};

void BM_NetViewListRefresh(benchmark::State& state) {
  TempRoot root;
  Registered programs;
  if (!programs.ok) state.SkipWithError("cannot register the programs");
  for (auto _ : state) {
    netview_list_refresh();
    benchmark::DoNotOptimize(netview_list.count);
  }
  if (netview_list.count < (u64)Registered::COUNT) state.SkipWithError("the programs are not listed");
}
BENCHMARK(BM_NetViewListRefresh)->Unit(benchmark::kMicrosecond);

void BM_ProcTableCalls50(benchmark::State& state) {
  TempRoot root;
  Registered programs;
  if (!programs.ok) state.SkipWithError("cannot register the programs");
  for (auto _ : state) {
    i64 sum = 0;
    for (u64 i = 0; i < 50; i++) sum += sys_call(KSYS_PROC_TABLE, i % 10, 1);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ProcTableCalls50)->Unit(benchmark::kMicrosecond);

}  // namespace
