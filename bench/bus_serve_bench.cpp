// The settings service's work per request before its handler runs: frames
// gathered into a request, and the sender's identity: its program looked up
// through its pidfd (the walk from the root folder to the program file
// included), which a session does once, and the session's token checked,
// which every request then costs.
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
#include "host/port_session.h"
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
struct Sleeper {
  TempRoot root;
  pid_t child = -1;
  int pidfd = -1;

  Sleeper() {
    root.mkdir("/bin");
    chmod(root.host_path("/bin").c_str(), 0755);
    std::filesystem::copy_file("/bin/sleep", root.host_path("/bin/sleeper"));
    chmod(root.host_path("/bin/sleeper").c_str(), 0755);
    std::string path = root.host_path("/bin/sleeper");
    child = fork();
    if (child == 0) {
      execl(path.c_str(), "sleeper", "30", (char*)nullptr);
      _exit(127);
    }
    pidfd = (int)syscall(SYS_pidfd_open, child, 0);
    char program[256];
    pid_t pid;
    for (int i = 0; i < 1000 && host_peer_program(pidfd, &pid, program, sizeof program) != HOST_PEER_PROGRAM; i++)
      usleep(1000);  // until it runs the program
  }
  ~Sleeper() {
    close(pidfd);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
};

static void BM_SenderProgram(benchmark::State& state) {
  Sleeper s;
  char program[256];
  pid_t pid;
  for (auto _ : state) {
    HostPeerKind kind = host_peer_program(s.pidfd, &pid, program, sizeof program);
    if (kind != HOST_PEER_PROGRAM) state.SkipWithError("not taken for the root's program");
    benchmark::DoNotOptimize(kind);
  }
}
BENCHMARK(BM_SenderProgram)->Unit(benchmark::kMicrosecond);

// The check of a request that carries its session's token: the token looked
// up and the session's process asked whether it still runs.
static void BM_SessionToken(benchmark::State& state) {
  Sleeper s;
  uint8_t token[HOST_SESSION_TOKEN];
  HostSessionPeer peer;
  host_session_reset();
  if (!host_session_open(s.pidfd, s.child, token, &peer) || peer.kind != HOST_PEER_PROGRAM)
    state.SkipWithError("no session");
  for (auto _ : state) {
    const HostSessionPeer* found = host_session_find(token, s.child);
    if (!found) state.SkipWithError("session not found");
    benchmark::DoNotOptimize(found);
  }
  host_session_reset();
}
BENCHMARK(BM_SessionToken)->Unit(benchmark::kMicrosecond);
