// The window server's control socket is there as soon as the program's
// window is, and the driving tool started before the program waits for it:
// a script that starts a program and drives it at once never races its
// start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/host.h"
#include "host/window_server.h"
#include "lib/wlib/platform.h"
#include "tests/support/screen_reader.h"
#include "tests/support/temp_root.h"

namespace {

// Connects to the socket at the Linux path (through the folder's descriptor:
// a temporary root's path may be too long for a socket address).
bool accepts(const std::string& folder, const std::string& name) {
  int dir = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  snprintf(addr.sun_path, sizeof addr.sun_path, "/proc/self/fd/%d/%s", dir, name.c_str());
  int s = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  bool ok = s >= 0 && connect(s, (sockaddr*)&addr, sizeof addr) == 0;
  if (s >= 0) close(s);
  close(dir);
  return ok;
}

}  // namespace

// Before the window is made there is no socket; once the call returns (and
// before the program has polled for a single event) the socket listens.
TEST(ControlSocket, ListensOnceTheWindowIsMade) {
  TempRoot root;
  root.host_conf("wm=headless\nclock=virtual\n");
  host_wm_reset();
  std::string name = std::to_string(getpid()) + ".sock";
  EXPECT_FALSE(root.exists("/run/wm/" + name));
  i64 h = sys_window_create(0, 0, 120, 80, "early", -1);
  ASSERT_GT(h, 0);
  EXPECT_TRUE(accepts(root.host_path("/run/wm"), name));
  host_wm_reset();
}

// The tool looks into the run folder, finds no program and keeps looking; the
// window made after its first look is found, and its request answered.
TEST(ControlSocket, ToolStartedBeforeTheProgramWaitsForIt) {
  TempRoot root;
  root.host_conf("wm=headless\nclock=virtual\n");
  host_wm_reset();
  // The folder a program of an earlier run left behind, watched for the
  // tool's look into it.
  root.mkdir("/run/wm");
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, root.host_path("/run/wm").c_str(), IN_OPEN), 0);
  i64 h = 0;
  bool looked = false;
  auto step = [&] {
    if (!looked) {
      char buf[4096];
      looked = read(watch, buf, sizeof buf) > 0;
      if (!looked) {
        usleep(1000);
        return;
      }
      h = sys_window_create(0, 0, 120, 80, "late", -1);
    }
    WinEvent ev;
    if (h > 0) sys_window_next_event((u64)h, &ev);
  };
  ToolResult r = wmctl_run(root.path, 0, {"--timeout", "30", "list"}, step, 40);
  close(watch);
  EXPECT_TRUE(looked);
  ASSERT_GT(h, 0);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::to_string(h) + " 120 80 late\n");
  host_wm_reset();
}

// A program named by its pid that has ended is said to have ended at once,
// without waiting out the timeout, whether or not its parent collected it.
TEST(ControlSocket, ToolSaysAtOnceThatTheProgramEnded) {
  TempRoot root;
  root.mkdir("/run/wm");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  // Not collected yet: the process stays as a zombie until waitpid.
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, (id_t)child, &info, WEXITED | WNOWAIT), 0);
  ToolResult zombie = wmctl_run(root.path, child, {"--timeout", "600", "list"}, nullptr, 60);
  EXPECT_EQ(zombie.status, 1);
  EXPECT_EQ(zombie.err, "wmctl: the program has ended (its window closed?)\n");
  waitpid(child, nullptr, 0);
  ToolResult gone = wmctl_run(root.path, child, {"--timeout", "600", "list"}, nullptr, 60);
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.err, "wmctl: the program has ended (its window closed?)\n");
}
