// Another user racing the host's run folder: swapping run/clipboard or
// run/ports for a link to an outside folder while the program stores to the
// clipboard and binds endpoints, and passing as the settings service by
// binding a socket of its own at the service's path for a moment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "host/host.h"
#include "lib/base/bus_frame.h"
#include "lib/base/sys.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_root.h"

namespace {

constexpr int RACE_ROUNDS = 300;
constexpr long RACE_MS = 1500;

long now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

int64_t port(uint64_t op, uint64_t a = 0, uint64_t b = 0, uint64_t c = 0, uint64_t d = 0) {
  return sys_call(KSYS_PORT, op, a, b, c, d, 0);
}
int64_t bind_name(const char* name) { return port(1, (uint64_t)name, strlen(name), 1); }
int64_t open_name(const char* name) { return port(2, (uint64_t)name, strlen(name)); }

bool wait_for(const std::string& path) {
  for (long end = now_ms() + 20000; now_ms() < end;) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) return true;
    timespec pause{0, 2000000};
    nanosleep(&pause, nullptr);
  }
  return false;
}

// Forks a process of this user that runs fn and exits with its result.
template <typename Fn>
pid_t child(Fn fn) {
  pid_t pid = fork();
  if (pid == 0) _exit(fn());
  return pid;
}

int exit_code(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct RunRace : ::testing::Test {
  TempRoot root;
  std::string outside;

  void SetUp() override {
    if (!can_switch_user()) GTEST_SKIP() << "switching users needs root";
    char tmpl[] = "/tmp/ivra-outside-XXXXXX";
    outside = mkdtemp(tmpl);
    // The run folder as a careless set-up might leave it: the user may rename
    // what is in it.
    root.mkdir("/run/clipboard");
    root.mkdir("/run/ports");
    root.mkdir("/run/ports.lock");
    for (const char* d : {"/run", "/run/clipboard", "/run/ports"}) give_to_other(root.host_path(d));
    for (const char* l : {"/run/clipboard.link", "/run/ports.link"}) {
      symlink(outside.c_str(), root.host_path(l).c_str());
      give_to_other(root.host_path(l));
    }
  }
  void TearDown() override {
    std::error_code ec;
    if (!outside.empty()) std::filesystem::remove_all(outside, ec);
  }

  pid_t swapper(const std::string& rel) {
    std::string a = root.host_path(rel), b = root.host_path(rel + ".link");
    return run_as_other([a, b] {
      for (long end = now_ms() + 4000; now_ms() < end;)
        syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    });
  }

  std::string outside_names() const {
    std::string names;
    for (const auto& e : std::filesystem::directory_iterator(outside)) names += e.path().filename().string() + " ";
    return names;
  }
};

TEST_F(RunRace, ClipboardStoresStayInTheRunFolder) {
  pid_t user = swapper("/run/clipboard");
  const char text[] = "copied text";
  long end = now_ms() + RACE_MS;
  for (int round = 0; round < 200 * RACE_ROUNDS && now_ms() < end; round++)
    sys_call(KSYS_CLIP_PUT_OLD, (u64)text, sizeof text - 1);
  stop_child(user);
  EXPECT_EQ(outside_names(), "");
}

TEST_F(RunRace, EndpointBindsDeleteNothingOutside) {
  std::string victim = outside + "/victim";
  close(open(victim.c_str(), O_CREAT | O_WRONLY, 0644));
  pid_t user = swapper("/run/ports");
  long end = now_ms() + RACE_MS;
  for (int round = 0; round < RACE_ROUNDS && now_ms() < end; round++)
    exit_code(child([] { return bind_name("victim") == 0 ? 0 : 1; }));
  stop_child(user);
  EXPECT_EQ(outside_names(), "victim ");
}

// A stranger moves the service's socket aside, binds its own at that path,
// sends an answer and moves the real one back: the answer must never carry
// the service's handle. The steps are ordered by pipes, not by time: the
// stranger starts once the client holds its handle to the service, and the
// client stops reading once the stranger has ended and its answers are read.
TEST_F(RunRace, StrangerAtTheServicesPathIsNotTheService) {
  pid_t service = child([] {
    if (bind_name("svc") != 0) return 1;
    pause();
    return 0;
  });
  ASSERT_TRUE(wait_for(root.host_path("/run/ports/svc")));
  int opened[2], ended[2];
  ASSERT_EQ(pipe(opened), 0);
  ASSERT_EQ(pipe(ended), 0);
  std::string client_sock = root.host_path("/run/ports/client");
  pid_t client = child([client_sock, service, opened, ended] {
    close(opened[0]);
    close(ended[1]);
    if (bind_name("client") != 0) return 3;
    chmod(client_sock.c_str(), 0777);  // the stranger may send to it
    int64_t h = open_name("svc");
    if (h <= 0) return 4;
    if (write(opened[1], "o", 1) != 1) return 5;
    int strangers = 0;
    bool stranger_done = false;
    // Until the stranger has ended and a read finds nothing more queued.
    for (long limit = now_ms() + 30000; now_ms() < limit;) {
      uint8_t frame[64];
      BusSender who;
      if (port(4, (uint64_t)frame, sizeof frame, (uint64_t)&who, 20) <= 0) {
        if (stranger_done) break;
        pollfd p{ended[0], POLLIN, 0};
        stranger_done = poll(&p, 1, 0) == 1;
        continue;
      }
      if (who.pid == (uint64_t)service) continue;
      strangers++;
      if (who.handle == (uint64_t)h) return 1;  // taken for the service
    }
    return strangers > 0 ? 0 : 2;
  });
  close(opened[1]);
  close(ended[0]);
  char byte = 0;
  ASSERT_EQ(read(opened[0], &byte, 1), 1) << "the client did not open the service: " << exit_code(client);
  close(opened[0]);
  std::string svc = root.host_path("/run/ports/svc"), aside = svc + ".aside";
  pid_t stranger = run_as_other([svc, aside, client_sock] {
    sockaddr_un own{}, to{};
    own.sun_family = to.sun_family = AF_UNIX;
    strcpy(own.sun_path, svc.c_str());
    strcpy(to.sun_path, client_sock.c_str());
    uint8_t answer[64] = {0xA7, 2, 3, 2, 1, 0, 0, 0, 'o', 'k'};
    long end = now_ms() + RACE_MS;
    for (int round = 0; round < RACE_ROUNDS && now_ms() < end; round++) {
      if (rename(svc.c_str(), aside.c_str()) != 0) continue;
      // Bound at the service's path, then moved away and the real socket
      // put back: the address the answer comes from names the service.
      int s = socket(AF_UNIX, SOCK_DGRAM, 0);
      bool bound = bind(s, (sockaddr*)&own, sizeof own) == 0;
      std::string mine = svc + ".mine";
      if (bound) rename(svc.c_str(), mine.c_str());
      rename(aside.c_str(), svc.c_str());
      if (bound) sendto(s, answer, sizeof answer, 0, (sockaddr*)&to, sizeof to);
      close(s);
      unlink(mine.c_str());
    }
  });
  exit_code(stranger);
  EXPECT_EQ(write(ended[1], "e", 1), 1);
  close(ended[1]);
  EXPECT_EQ(exit_code(client), 0);
  kill(service, SIGKILL);
  exit_code(service);
}

TEST(Root, TheHostsOwnRootIsRefused) {
  for (const char* path : {"/", "/tmp/..", "//"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(host_set_root(path));
  }
  TempRoot root;
  RunResult r = run_program(settings_binary(), {}, "/");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("never runs on the host's own files"), std::string::npos) << r.err << r.out;
}

}  // namespace
