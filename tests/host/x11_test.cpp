// The window server on a real X display: Xvfb, driven with xdotool.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/window_server.h"
#include "lib/base/sys.h"
#include "lib/wlib/platform.h"
#include "lib/wlib/shm.h"
#include "tests/support/temp_root.h"

namespace {

constexpr int WAIT_MS = 10000;

// Xvfb on a display it picks itself (-displayfd); stopped on destruction.
struct Xvfb {
  pid_t pid = -1;
  std::string display;
  std::string why;

  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) {
      why = "no pipe";
      return;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "640x480x24"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int r = posix_spawnp(&pid, "Xvfb", &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (r != 0) {
      pid = -1;
      why = "Xvfb is not installed";
      close(fds[0]);
      return;
    }
    pollfd p{fds[0], POLLIN, 0};
    char buf[32] = {};
    if (poll(&p, 1, WAIT_MS) == 1 && read(fds[0], buf, sizeof buf - 1) > 0) {
      display = ":" + std::string(buf, strcspn(buf, "\n"));
    } else {
      why = "Xvfb did not start within 10 s";
    }
    close(fds[0]);
  }
  ~Xvfb() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

// Runs a program and waits for it, at most WAIT_MS.
int run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(2000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(HostX11, KeyAndClickFromTheXTools) {
  Xvfb x;
  if (x.display.empty()) GTEST_SKIP() << "Xvfb cannot start here: " << x.why;
  setenv("DISPLAY", x.display.c_str(), 1);
  TempRoot root;
  root.host_conf("wm=x11\ndisplay_width=640\ndisplay_height=480");
  host_wm_reset();
  i64 fd = -1;
  u32* surface = (u32*)shm_buffer_create(200 * 100 * 4);
  ASSERT_NE(surface, nullptr);
  fd = shm_last_fd();
  i64 h = sys_window_create(0, 0, 200, 100, "xvfb window", fd);
  shm_close_fd(fd);
  ASSERT_GT(h, 0);
  std::string id = std::to_string(host_wm_x11_window((u64)h));
  ASSERT_NE(id, "0");
  for (int i = 0; i < 200 * 100; i++) surface[i] = 0x336699;
  ASSERT_EQ(sys_window_present((u64)h, 0, 0, 200, 100), 0);
  WinEvent ev;
  sys_window_next_event((u64)h, &ev);  // shows the image
  ASSERT_EQ(run({"xdotool", "windowfocus", "--sync", id}), 0);
  ASSERT_EQ(run({"xdotool", "key", "a", "Up"}), 0);
  ASSERT_EQ(run({"xdotool", "mousemove", "--sync", "--window", id, "10", "20", "click", "1"}), 0);

  std::vector<WinEvent> got;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
  bool released = false;
  while (!released && std::chrono::steady_clock::now() < end) {
    while (sys_window_next_event((u64)h, &ev)) {
      if (ev.type == WIN_EV_MOVE) continue;
      got.push_back(ev);
      released |= ev.type == WIN_EV_RELEASE;
    }
    usleep(2000);
  }
  std::vector<WinEvent> want = {
      {WIN_EV_KEY, win_event_payload('a', 0, 0)},  {WIN_EV_KEY, win_event_payload(27, 0, 0)},
      {WIN_EV_KEY, win_event_payload('[', 0, 0)},  {WIN_EV_KEY, win_event_payload('A', 0, 0)},
      {WIN_EV_PRESS, win_event_payload(10, 20, WIN_PTR_PRIMARY)},
      {WIN_EV_RELEASE, win_event_payload(10, 20, 0)},
  };
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) {
    EXPECT_EQ(got[i].type, want[i].type) << i;
    EXPECT_EQ(got[i].payload, want[i].payload) << i;
  }
  EXPECT_EQ(sys_window_attribute((u64)h, WIN_ATTR_ACTIVE), 1);

  // What the display shows is the presented image.
  u32 shown = 0;
  ASSERT_TRUE(host_wm_x11_pixel((u64)h, 50, 50, &shown));
  EXPECT_EQ(shown, 0x336699u);

  host_wm_reset();
  host_wm_x11_disconnect();
  unsetenv("DISPLAY");
}
