// Start-up of the settings program as a person sees it: from the exec of the
// program (headless, on a default root) to the trace line it writes once its
// first frame is out ("settings: tiles"), and to the line it writes once the
// window is open ("settings: ready", counter ready_ms). Each iteration starts
// the program afresh and ends it after the first frame.
//
//   build/test/bench/startup_bench --benchmark_repetitions=10
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/temp_root.h"

extern char** environ;

namespace {

constexpr int LINE_WAIT_MS = 10000;

double now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

struct StartTimes {
  double ready_ms = -1;
  double frame_ms = -1;
};

// Runs the program until its first-frame line (or the wait runs out), then
// ends it.
StartTimes start_once(const TempRoot& root, const std::string& page) {
  StartTimes t;
  int out[2];
  if (pipe(out) != 0) return t;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addclose(&fa, out[1]);
  std::vector<std::string> envs{"IVRA_ROOT=" + root.path};
  for (char** e = environ; *e; e++) {
    std::string v = *e;
    if (v.rfind("IVRA_ROOT=", 0) != 0 && v.rfind("DISPLAY=", 0) != 0) envs.push_back(v);
  }
  std::vector<std::string> args{settings_binary(), "debug", page};
  std::vector<char*> envp, argv;
  for (std::string& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  double t0 = now_ms();
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return t;
  }
  std::string seen;
  char buf[4096];
  pollfd p{out[0], POLLIN, 0};
  while (t.frame_ms < 0 && now_ms() - t0 < LINE_WAIT_MS && poll(&p, 1, LINE_WAIT_MS) > 0) {
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    double at = now_ms() - t0;
    seen.append(buf, (size_t)n);
    if (t.ready_ms < 0 && seen.find("settings: ready ") != std::string::npos) t.ready_ms = at;
    if (seen.find("settings: tiles ") != std::string::npos) t.frame_ms = at;
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(out[0]);
  return t;
}

// Argument: the start page.
void BM_ExecToFirstFrame(benchmark::State& state) {
  TempRoot root;
  root.populate_default();
  root.host_conf("wm=headless\n");
  std::string page = "page=" + std::to_string(state.range(0));
  double ready = 0;
  for (auto _ : state) {
    StartTimes t = start_once(root, page);
    if (t.frame_ms < 0) return state.SkipWithError("no first frame");
    state.SetIterationTime(t.frame_ms / 1e3);
    ready += t.ready_ms;
  }
  state.counters["ready_ms"] = benchmark::Counter(ready / (double)state.iterations());
}
BENCHMARK(BM_ExecToFirstFrame)->Arg(0)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
