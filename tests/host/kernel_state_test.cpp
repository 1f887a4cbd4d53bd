// The kernel state the pages read and set: keyboard layout, assistant
// bridge, time zone, process and network tables, traffic over the clock and
// the display driver with its keep-or-revert countdown on the virtual clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "host/host.h"
#include "lib/base/sys.h"
#include "tests/support/temp_root.h"

namespace {

// Drives the emulated kernel through numbered calls and checks both the answers and what survives
// a restart. A test changes state with a setting call or host_conf, then reads it back with a
// query call. Settings live in /host/kernel.state, and host_conf("") loads them again as a new
// process would, so a value that outlasts it was really written. Traffic and display tests move
// the virtual clock by hand, which makes rates and countdowns exact.
constexpr u64 KEYMAP = 1703, BRIDGE = 1843, ZONE = 1971, CLOCK = 1002;
constexpr u64 PROCS = 1003, NET = 1300, TABLE = 1320, QUERY = 1810, SET = 1811;

// Width goes above bit 16 and height below it. The mode list and the custom modes use other
// layouts, so the packed values can't be exchanged.
i64 mode(i64 w, i64 h) { return w << 16 | h; }

TEST(KernelState, KeyboardLayoutIsSetAndKept) {
  TempRoot root;
  EXPECT_EQ(sys_call(KEYMAP, 0), 0);
  EXPECT_EQ(sys_call(KEYMAP, 1, 3), 0);
  EXPECT_EQ(sys_call(KEYMAP, 0), 3);
  EXPECT_EQ(sys_call(KEYMAP, 1, 99), -EINVAL);
  EXPECT_EQ(sys_call(KEYMAP, 7), -EINVAL);
  root.host_conf("");  // as the next process of the root reads it
  EXPECT_EQ(sys_call(KEYMAP, 0), 3);
  EXPECT_NE(root.read("/host/kernel.state").find("keymap=3\n"), std::string::npos);
}

// Damaged state files: a line with a NUL in it hides nothing after it, a
// line cut off at the reader's limit is not taken, and a file longer than
// the reader takes is never cut and written back.
TEST(KernelState, DamagedStateFilesAreReadLineByLine) {
  TempRoot root;
  const char damaged[] = "zone_minutes=60\nbridge_state=5\0junk\nkeymap=2\n";
  // The explicit length keeps the NUL inside the text and drops only the closing one; built from
  // the pointer alone, the string would end at bridge_state=5.
  root.write("/host/kernel.state", std::string(damaged, sizeof damaged - 1));
  root.host_conf("");
  EXPECT_EQ(sys_call(KEYMAP, 0), 2);
  EXPECT_EQ(host_config()->zone_minutes, 60);
  EXPECT_EQ(host_config()->bridge_state, 0);  // the damaged line
  ASSERT_EQ(sys_call(KEYMAP, 1, 3), 0);
  root.host_conf("");
  EXPECT_EQ(sys_call(KEYMAP, 0), 3);

  // The limit falls inside a line.
  std::string padding = "# " + std::string(HOST_CONFIG_MAX - 2 - 1 - 10, 'x') + "\n";
  // The padding line is HOST_CONFIG_MAX - 10 bytes long, so the first HOST_CONFIG_MAX bytes end at
  // keymap=123, in the middle of the number.
  root.write("/host/kernel.state", padding + "keymap=1234567\n");
  root.host_conf("");
  // Neither the cut number nor the 3 from the earlier load remains: the layout falls back to 0.
  EXPECT_EQ(sys_call(KEYMAP, 0), 0);
  std::string big = root.read("/host/kernel.state");
  EXPECT_EQ(sys_call(KEYMAP, 1, 4), -EIO);
  EXPECT_EQ(root.read("/host/kernel.state"), big);
}

TEST(KernelState, BridgeStateCountersAndSwitchOff) {
  TempRoot root;
  root.host_conf("bridge_state=2\nbridge_count1=17\nbridge_count2=4");
  EXPECT_EQ(sys_call(BRIDGE, 0, 0, 0), 2);
  EXPECT_EQ(sys_call(BRIDGE, 0, 3, 0), 17);
  EXPECT_EQ(sys_call(BRIDGE, 0, 4, 0), 4);
  EXPECT_EQ(sys_call(BRIDGE, 2, 0, 0), 0);
  EXPECT_EQ(sys_call(BRIDGE, 0, 0, 0), 0);
  EXPECT_EQ(sys_call(BRIDGE, 0, 9, 0), -EINVAL);
  root.host_conf("bridge=0");
  EXPECT_EQ(sys_call(BRIDGE, 0, 0, 0), -ENOSYS);  // a kernel without a bridge
}

TEST(KernelState, TimeZoneReachesTheClock) {
  TempRoot root;
  struct Case {
    u64 minutes, flags;
    i64 result;
  } cases[] = {{300, 258, 0}, {60, 1, 0}, {570, 3, 0}, {0, 0, 0}, {841, 0, -EINVAL}, {60, 5, -EINVAL}, {60, 512, -EINVAL}};
  // 841 is refused for its minutes, as its flags of 0 are accepted elsewhere. The two refused rows
  // with 60 minutes fail for their flags, since 60 passes with flags 1.
  for (const Case& c : cases) {
    EXPECT_EQ(sys_call(ZONE, c.minutes, c.flags), c.result) << c.minutes << " " << c.flags;
    if (c.result == 0) {
      EXPECT_EQ(sys_call(CLOCK, 19), (i64)c.minutes);
      EXPECT_EQ(sys_call(CLOCK, 20), (i64)c.flags);
    }
  }
}

TEST(KernelState, ProcessTableHasTheSystemAndThisProgram) {
  TempRoot root;
  // The first argument picks a row and the second a field; field 1 is the process id, which is why
  // row 5 must give getpid().
  EXPECT_EQ(sys_call(PROCS, 0, 0), 1);
  EXPECT_EQ(sys_call(PROCS, 0, 1), 1);
  EXPECT_EQ(sys_call(PROCS, 0, 3), 3);
  EXPECT_EQ(sys_call(PROCS, 4, 3), 1);  // a process that does not run
  EXPECT_EQ(sys_call(PROCS, 5, 1), getpid());
  // Row 31 is valid but empty and gives 0, while row 32 lies outside the table and is an error.
  EXPECT_EQ(sys_call(PROCS, 31, 0), 0);
  EXPECT_EQ(sys_call(PROCS, 32, 0), -EINVAL);
  EXPECT_EQ(sys_call(PROCS, 0, 2), -EINVAL);
}

TEST(KernelState, SocketsNameTheirOwners) {
  TempRoot root;
  EXPECT_EQ(sys_call(TABLE, 2, 2, 0), 1);
  EXPECT_EQ(sys_call(TABLE, 2, 2, 3), 1);  // tcp
  EXPECT_EQ(sys_call(TABLE, 2, 2, 5), 0x5DB8D822);
  EXPECT_EQ(sys_call(TABLE, 2, 2, 6), 993);
  i64 owner = sys_call(TABLE, 2, 2, 1);
  // Owners count from one, so the name is looked up at owner - 1. An owner of 0 would ask for row
  // -1.
  ASSERT_GT(owner, 0);
  char name[24] = {};
  // Stopping at 23 characters leaves the last byte of name zero, so the string stays terminated
  // even if no 0 arrives.
  for (u64 i = 0; i < 23; i++) {
    i64 ch = sys_call(TABLE, 3, owner - 1, i);
    if (ch <= 0) break;
    name[i] = (char)ch;
  }
  EXPECT_STREQ(name, "post");
  EXPECT_EQ(sys_call(TABLE, 2, 15, 0), 0);
  EXPECT_EQ(sys_call(TABLE, 2, 16, 0), -EINVAL);
  EXPECT_EQ(sys_call(TABLE, 5, 0, 0), 'p');
  EXPECT_EQ(sys_call(TABLE, 4, 0, 6), 1);
  EXPECT_EQ(sys_call(TABLE, 4, 23, 6), 0);
}

TEST(KernelState, TrafficGrowsWithTheClock) {
  TempRoot root;
  root.host_conf("clock=virtual\nnet_rate_up=1000\nnet_rate_down=4000\nnet_sent=100\nnet_received=200");
  // Start values are taken first and only differences compared, so the configured 100 and 200
  // don't matter.
  i64 sent = sys_call(NET, 15), received = sys_call(NET, 16);
  i64 row_sent = sys_call(TABLE, 4, 0, 2), row_received = sys_call(TABLE, 4, 0, 3);
  host_clock_advance_ms(1000);
  EXPECT_EQ(sys_call(NET, 15) - sent, 1000);
  EXPECT_EQ(sys_call(NET, 16) - received, 4000);
  // One second adds 1000 sent and 4000 received in total; this row gets half of the first and 30
  // percent of the second, 1200.
  EXPECT_EQ(sys_call(TABLE, 4, 0, 2) - row_sent, 500);  // the busiest program's share
  EXPECT_EQ(sys_call(TABLE, 4, 0, 3) - row_received, 1200);
  root.host_conf("net_link=0");
  EXPECT_EQ(sys_call(NET, 0), 0);  // no network
  EXPECT_EQ(sys_call(NET, 4), 0x52540012);
  EXPECT_EQ(sys_call(NET, 5), 0x3456);
}

class DisplayDriver : public ::testing::Test {
 protected:
  TempRoot root;
  void SetUp() override { root.host_conf("clock=virtual\ndisplay_test_ms=15000"); }
};

TEST_F(DisplayDriver, ListsModesAndTheCard) {
  EXPECT_EQ(sys_call(QUERY, 0), 1);
  EXPECT_EQ(sys_call(QUERY, 1), 10);
  // Query 1000 + n describes mode n, with the width from bit 32 and the height from bit 16. Ten
  // modes make 1009 the last, so 1010 fails.
  EXPECT_EQ(sys_call(QUERY, 1007), (i64)1920 << 32 | (i64)1080 << 16);
  EXPECT_EQ(sys_call(QUERY, 1010), -EINVAL);
  EXPECT_EQ(sys_call(QUERY, 9), 7);
  EXPECT_EQ(sys_call(QUERY, 10), 1920);
  EXPECT_EQ(sys_call(QUERY, 11), 1080);
  EXPECT_EQ(sys_call(QUERY, 31), 32);
  EXPECT_EQ(sys_call(QUERY, 5), 1);
  EXPECT_EQ(sys_call(QUERY, 33), -ENODATA);  // nothing checked yet
  root.host_conf("display_card=0");
  EXPECT_EQ(sys_call(QUERY, 0), 0);
  EXPECT_EQ(sys_call(QUERY, 1), -ENODEV);
}

TEST_F(DisplayDriver, ASwitchedModeRevertsAfterTheCountdown) {
  ASSERT_EQ(sys_call(SET, 0, mode(1280, 720)), 0);
  EXPECT_EQ(sys_call(QUERY, 20), 1);
  EXPECT_EQ(sys_call(QUERY, 21), 15000);
  EXPECT_EQ(sys_call(QUERY, 10), 1280);
  EXPECT_EQ(sys_call(1805, 0), 1280);
  host_clock_advance_ms(14000);
  // After 14000 of the 15000 ms the new mode still holds; the next 1000 ms end the countdown
  // exactly and bring back 1920x1080.
  EXPECT_EQ(sys_call(QUERY, 21), 1000);
  host_clock_advance_ms(1000);
  EXPECT_EQ(sys_call(QUERY, 20), 0);
  EXPECT_EQ(sys_call(QUERY, 10), 1920);
  EXPECT_EQ(sys_call(QUERY, 11), 1080);
  EXPECT_EQ(sys_call(SET, 7, 0), -EINVAL);  // nothing left to keep
  EXPECT_EQ(sys_call(SET, 0, mode(1000, 700)), -EINVAL);
}

TEST_F(DisplayDriver, AKeptModeStaysAndARevertedOneGoesBack) {
  ASSERT_EQ(sys_call(SET, 0, mode(1280, 720)), 0);
  // Call 7 keeps the mode on trial and call 8 gives it up. Once kept, even 60000 ms, four times
  // the countdown, must not revert it.
  ASSERT_EQ(sys_call(SET, 7, 0), 0);
  host_clock_advance_ms(60000);
  EXPECT_EQ(sys_call(QUERY, 20), 0);
  EXPECT_EQ(sys_call(QUERY, 10), 1280);
  root.host_conf("");  // the next start
  EXPECT_EQ(sys_call(QUERY, 9), 3);
  ASSERT_EQ(sys_call(SET, 0, mode(800, 600)), 0);
  ASSERT_EQ(sys_call(SET, 0, mode(1024, 768)), 0);  // a second switch during the test
  ASSERT_EQ(sys_call(SET, 8, 0), 0);
  // Reverting goes to the last kept mode, 1280x720, and not to 800x600, which was itself only on
  // trial when the second switch came.
  EXPECT_EQ(sys_call(QUERY, 10), 1280);
  EXPECT_EQ(sys_call(QUERY, 20), 0);
}

TEST_F(DisplayDriver, SettingsAreCheckedAndKept) {
  struct Case {
    u64 sel, value;
    i64 result;
    u64 query;
  } cases[] = {{3, 160, 0, 16}, {4, 70, 0, 17}, {5, 140, 0, 18}, {6, 0, 0, 19},
               {1, 270, 0, 14}, {2, 3, 0, 15},  {3, 500, -EINVAL, 16}, {1, 45, -EINVAL, 14},
               {2, 6, -EINVAL, 15}, {9, 0, -EINVAL, 0}};
  for (const Case& c : cases) {
    // The value is read before each call so that a refused one can be shown to change nothing:
    // after 500 is refused, query 16 still gives 160.
    i64 before = sys_call(QUERY, c.query);
    EXPECT_EQ(sys_call(SET, c.sel, c.value), c.result) << c.sel << " " << c.value;
    if (c.result == 0) EXPECT_EQ(sys_call(QUERY, c.query), (i64)c.value);
    else EXPECT_EQ(sys_call(QUERY, c.query), before);
  }
  root.host_conf("");
  EXPECT_EQ(sys_call(QUERY, 16), 160);
  EXPECT_EQ(sys_call(QUERY, 14), 270);
}

TEST_F(DisplayDriver, CustomModesAreCheckedThenSaved) {
  // Width starts at bit 32, height at bit 16 and depth at bit 0, unlike mode(), which has no
  // depth.
  auto custom = [](i64 w, i64 h, i64 d) { return (u64)(w << 32 | h << 16 | d); };
  struct Case {
    i64 w, h, d;
    i64 code, value;
  } cases[] = {
      {1368, 768, 32, 0, 1368 * 768 * 4}, {1366, 768, 32, 1, 1366}, {100, 768, 32, 1, 100},
      {1368, 100, 32, 5, 100},            {1368, 768, 8, 4, 8},     {4096, 2304, 32, 2, 4096 * 2304 * 4},
  };
  // With 16777216 bytes of display memory, 1368x768 at 4 bytes a pixel needs 4202496 and fits;
  // 4096x2304 needs 37748736 and gives code 2.
  root.host_conf("display_vram=16777216");
  for (const Case& c : cases) {
    // The check call returns 0 even for a bad mode. The verdict is read from query 33, and query
    // 34 gives the offending value, or the bytes needed.
    EXPECT_EQ(sys_call(SET, 12, custom(c.w, c.h, c.d)), 0);
    EXPECT_EQ(sys_call(QUERY, 33), c.code) << c.w << "x" << c.h << "x" << c.d;
    EXPECT_EQ(sys_call(QUERY, 34), c.value) << c.w << "x" << c.h << "x" << c.d;
  }
  sys_call(SET, 12, custom(1368, 100, 32));
  EXPECT_EQ(sys_call(QUERY, 36), 200);
  EXPECT_EQ(sys_call(QUERY, 38), 2304);
  // Checking saves nothing, so the count is still 0 until call 11 stores the mode and switches to
  // it.
  EXPECT_EQ(sys_call(QUERY, 40), 0);
  ASSERT_EQ(sys_call(SET, 11, custom(1368, 768, 32)), 0);
  EXPECT_EQ(sys_call(QUERY, 40), 1);
  EXPECT_EQ(sys_call(QUERY, 41), 1368);
  EXPECT_EQ(sys_call(QUERY, 42), 768);
  EXPECT_EQ(sys_call(QUERY, 44), 1);
  EXPECT_EQ(sys_call(QUERY, 46), 1);
  EXPECT_EQ(sys_call(QUERY, 10), 1368);
  // Unlike the check call, saving reports a bad mode through its own result.
  EXPECT_EQ(sys_call(SET, 11, custom(1366, 768, 32)), -EINVAL);
}

}  // namespace
