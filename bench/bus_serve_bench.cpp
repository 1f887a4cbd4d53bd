// The settings service's work per request before its handler runs: frames
// gathered into a request, and the sender's program looked up through its
// pidfd (the walk from the root folder to the program file included).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/bus_serve.h"
#include "host/host.h"
#include "lib/base/bus_frame.h"
#include "tests/support/temp_root.h"

static void BM_GatherRequest(benchmark::State& state) {
  const size_t bytes = (size_t)state.range(0);
  std::vector<std::vector<uint8_t>> frames;
  for (size_t pos = 0; pos < bytes; pos += BUS_PAYLOAD_MAX) {
    std::vector<uint8_t> f(BUS_FRAME_SIZE, 'k');
    f[BUS_OFF_MAGIC] = BUS_MAGIC;
    f[BUS_OFF_TYPE] = BUS_TYPE_REQUEST;
    f[BUS_OFF_FLAGS] = (uint8_t)((pos == 0 ? BUS_FLAG_FIRST : 0) | (pos + BUS_PAYLOAD_MAX >= bytes ? BUS_FLAG_LAST : 0));
    f[BUS_OFF_LENGTH] = (uint8_t)(bytes - pos < BUS_PAYLOAD_MAX ? bytes - pos : BUS_PAYLOAD_MAX);
    bus_put_u32le(f.data(), BUS_OFF_ID, 7);
    frames.push_back(f);
  }
  std::vector<BusGatherDropped> dropped;
  for (auto _ : state) {
    BusServeRequest done;
    for (const auto& f : frames) bus_gather_frame(f.data(), 1, "r.1", -1, 0, &done, &dropped);
    benchmark::DoNotOptimize(done.text.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes);
}
BENCHMARK(BM_GatherRequest)->Arg(40)->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// A process running /bin/sleeper of a root (a copy of sleep(1)).
static void BM_SenderProgram(benchmark::State& state) {
  TempRoot root;
  root.mkdir("/bin");
  chmod(root.host_path("/bin").c_str(), 0755);
  std::filesystem::copy_file("/bin/sleep", root.host_path("/bin/sleeper"));
  chmod(root.host_path("/bin/sleeper").c_str(), 0755);
  std::string path = root.host_path("/bin/sleeper");
  pid_t child = fork();
  if (child == 0) {
    execl(path.c_str(), "sleeper", "30", (char*)nullptr);
    _exit(127);
  }
  int pidfd = (int)syscall(SYS_pidfd_open, child, 0);
  char program[256];
  pid_t pid;
  for (int i = 0; i < 1000 && host_peer_program(pidfd, &pid, program, sizeof program) != HOST_PEER_PROGRAM; i++)
    usleep(1000);  // until it runs the program
  for (auto _ : state) {
    HostPeerKind kind = host_peer_program(pidfd, &pid, program, sizeof program);
    if (kind != HOST_PEER_PROGRAM) state.SkipWithError("not taken for the root's program");
    benchmark::DoNotOptimize(kind);
  }
  close(pidfd);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}
BENCHMARK(BM_SenderProgram)->Unit(benchmark::kMicrosecond);
