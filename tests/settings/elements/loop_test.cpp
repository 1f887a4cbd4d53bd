// The main loop's timers in a real (headless) window on the virtual clock:
// the display driver's keep-or-revert countdown and the network page's
// traffic sample and gateway ping.
#include <gtest/gtest.h>

#include <string>

#include "kernel/user/settings/pages/display/display_page.h"
#include "kernel/user/settings/main_loop.h"
#include "kernel/user/settings/pages/network/network_page.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/pages.h"
#include "lib/base/msg.h"
#include "tests/qexapp/ui_fixture.h"

namespace {

void build_nothing() { label_create(ui_content_parent(), "loop"); }

// The mode value packs the width above bit 16 and the height below it: 1024 * 65536 + 768 =
// 67109632.
constexpr u64 MODE_1024_768 = (1024u << 16) | 768u;
constexpr u64 DISPLAY_SET_MODE = 0;
constexpr u64 DISPLAY_SET_KEEP = 7;

class Loop : public ::testing::Test {
 protected:
  // The keep-or-revert test lasts 1500 virtual ms, so the clock steps in the tests decide exactly
  // when it runs out.
  UiRoot r{"display_test_ms=1500\n"};
  void SetUp() override {
    msg_init();
    ASSERT_TRUE(r.start(build_nothing));
    // The status line is global and outlives a test, so it is emptied here; otherwise a revert
    // reported earlier could still be standing in it.
    overview.status_line[0] = 0;
  }
  void TearDown() override { page_table.current = PAGE_APPEARANCE; }
};

}  // namespace

TEST_F(Loop, DisplayTestThatRunsOutReportsTheRevert) {
  page_table.current = PAGE_DISPLAY;
  ASSERT_EQ(display_set(DISPLAY_SET_MODE, MODE_1024_768), 0);
  ASSERT_TRUE(main_loop_pass());
  EXPECT_NE(std::string(display_page.countdown_line).find("in 2 s "), std::string::npos)
      << display_page.countdown_line;
  // The seconds shown are rounded up: 1500 ms left reads as 2 s, and the 900 ms left after this
  // step as 1 s.
  host_clock_advance_ms(600);
  ASSERT_TRUE(main_loop_pass());
  EXPECT_NE(std::string(display_page.countdown_line).find("in 1 s "), std::string::npos)
      << display_page.countdown_line;
  EXPECT_STREQ(overview.status_line, "");
  // 1600 ms have now passed in all, beyond the 1500 ms limit, so the next pass finds the test
  // over.
  host_clock_advance_ms(1000);
  ASSERT_TRUE(main_loop_pass());
  EXPECT_STREQ(overview.status_line, "The display mode was reverted.");
  EXPECT_STREQ(display_page.countdown_line, " ");
  // Once only.
  overview.status_line[0] = 0;
  ASSERT_TRUE(main_loop_pass());
  EXPECT_STREQ(overview.status_line, "");
}

TEST_F(Loop, KeptModeIsNoRevert) {
  page_table.current = PAGE_DISPLAY;
  ASSERT_EQ(display_set(DISPLAY_SET_MODE, MODE_1024_768), 0);
  ASSERT_TRUE(main_loop_pass());
  display_set(DISPLAY_SET_KEEP, 0);
  // The clock never moves in this test, so the countdown ends only through the keep; this flag
  // marks that end as a keep, not a revert.
  display_kept = 1;
  ASSERT_TRUE(main_loop_pass());
  EXPECT_STREQ(overview.status_line, "");
}

TEST_F(Loop, NetworkSamplesOnceASecondAndPingsEveryFive) {
  net_samples = NetSamples{};
  net_samples.rtt = NET_RTT_WAITING;
  page_table.current = PAGE_NETWORK;
  host_clock_advance_ms(10000);  // long past the last sample: both run at once
  ASSERT_TRUE(main_loop_pass());
  EXPECT_EQ(net_samples.valid, 1u);
  EXPECT_NE(net_samples.rtt, NET_RTT_WAITING);
  u64 filled = net_samples.filled;
  ASSERT_TRUE(main_loop_pass());  // within the second: no sample
  EXPECT_EQ(net_samples.filled, filled);
  // Putting the waiting mark back makes a ping visible, since a finished one would overwrite it.
  net_samples.rtt = NET_RTT_WAITING;
  host_clock_advance_ms(1000);
  ASSERT_TRUE(main_loop_pass());
  EXPECT_EQ(net_samples.filled, filled + 1);
  EXPECT_EQ(net_samples.rtt, NET_RTT_WAITING);  // the ping waits for its five seconds
  EXPECT_NE(std::string(net_texts.round_trip).find("measuring"), std::string::npos);
  // Another page: no sampling.
  page_table.current = PAGE_DISPLAY;
  // 6000 ms is past both the sample and the ping period, so only the change of page can explain an
  // unchanged count.
  host_clock_advance_ms(6000);
  ASSERT_TRUE(main_loop_pass());
  EXPECT_EQ(net_samples.filled, filled + 1);
}
