// The held clock (clock=held): time stands still through the program's sleeps
// and its waits for input, which take real time, and moves only when the
// driving tool moves it on; a clock that is not held is never moved by the
// tool.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "host/window_server.h"
#include "lib/base/sys.h"
#include "lib/wlib/platform.h"
#include "tests/support/screen_reader.h"
#include "tests/support/temp_root.h"

namespace {

// A program in this process with one headless window, its loop one poll.
struct HeldProgram {
  TempRoot root;
  u64 window = 0;

  explicit HeldProgram(const std::string& clock) {
    root.host_conf("wm=headless\nclock=" + clock + "\n");
    host_wm_reset();
    window = (u64)sys_window_create(0, 0, 100, 80, "held", -1);
    pass();
  }
  ~HeldProgram() { host_wm_reset(); }

  void pass() const {
    WinEvent ev;
    while (sys_window_next_event(window, &ev)) {
    }
  }
  ToolResult tool(const std::vector<std::string>& args) const {
    return wmctl_run(root.path, getpid(), args, [this] { pass(); });
  }
};

u64 real_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (u64)t.tv_sec * 1000 + (u64)t.tv_nsec / 1000000;
}

}  // namespace

TEST(HeldClock, StandsStillUntilTheToolMovesItOn) {
  HeldProgram p("held");
  ASSERT_GT(p.window, 0u);
  u64 t0 = sys_clock_ticks();
  // A sleep and a wait for input take their real time, so a loop that waits
  // does not spin, and the clock stays where it was.
  u64 real0 = real_ms();
  struct {
    i64 sec, nsec;
  } req = {0, 30000000};
  EXPECT_EQ(sys_call(SYS_NANOSLEEP, (u64)&req, 0), 0);
  EXPECT_EQ(sys_window_wait(30), 0);
  EXPECT_GE(real_ms() - real0, 60u);
  EXPECT_EQ(sys_clock_ticks(), t0);

  ToolResult moved = p.tool({"advance", "2500"});
  ASSERT_EQ(moved.status, 0) << moved.err;
  EXPECT_EQ(sys_clock_ticks(), t0 + 250);

  // A move that is not a count of milliseconds changes nothing.
  const std::vector<std::vector<std::string>> wrong = {{"advance", "-5"}, {"advance", "1s"}, {"advance", ""}};
  for (const auto& args : wrong) {
    ToolResult r = p.tool(args);
    EXPECT_EQ(r.status, 1) << args[1];
    EXPECT_EQ(r.err, "wmctl: advance takes milliseconds\n") << args[1];
  }
  ToolResult none = p.tool({"advance"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(sys_clock_ticks(), t0 + 250);
}

TEST(HeldClock, ARealOrVirtualClockIsNotTheToolsToMove) {
  for (const char* clock : {"real", "virtual"}) {
    HeldProgram p(clock);
    ASSERT_GT(p.window, 0u) << clock;
    u64 before = host_clock_ms();
    ToolResult r = p.tool({"advance", "600000"});
    EXPECT_EQ(r.status, 1) << clock;
    EXPECT_EQ(r.err, "wmctl: the clock is not held (clock=held)\n") << clock;
    EXPECT_LT(host_clock_ms() - before, 600000u) << clock;
  }
}
