// The main loop asleep on the virtual clock: an idle pass sleeps until the
// page's own timer is due (the network sample, the display countdown), and
// with nothing due until input comes (on the virtual clock, the server's
// longest wait passes).
#include <gtest/gtest.h>

#include "kernel/user/settings/pages/display/display_page.h"
#include "kernel/user/settings/main_loop.h"
#include "kernel/user/settings/pages/network/network_page.h"
#include "kernel/user/settings/page_rows.h"
#include "kernel/user/settings/pages.h"
#include "lib/base/msg.h"
#include "tests/qexapp/ui_fixture.h"

namespace {

void build_label() { label_create(ui_content_parent(), "idle"); }

constexpr u64 MODE_1024_768 = (1024u << 16) | 768u;
constexpr u64 DISPLAY_SET_MODE = 0;

class LoopIdle : public ::testing::Test {
 protected:
  UiRoot r{"display_test_ms=3000\n"};
  void SetUp() override {
    msg_init();
    ASSERT_TRUE(r.start(build_label));
  }
  void TearDown() override { page_table.current = PAGE_APPEARANCE; }

  // Virtual milliseconds one pass of the loop took.
  static u64 pass_ms() {
    u64 before = host_clock_ms();
    EXPECT_TRUE(main_loop_pass());
    return host_clock_ms() - before;
  }
  // The passes that finish what activity set in motion (a rebuild or a
  // frame still owed), which never sleep.
  static void settle() {
    pages_watch();  // what the pages take in at start (the theme) asks for a rebuild
    for (int i = 0; i < 8 && (ui_state()->rebuild_flag || router_needs_redraw(ui_router())); i++)
      ASSERT_EQ(pass_ms(), 0u);
  }
};

}  // namespace

TEST_F(LoopIdle, QuietPageSleepsUntilInput) {
  settle();
  for (int i = 0; i < 3; i++) EXPECT_EQ(pass_ms(), HOST_WM_WAIT_MAX_MS) << i;
}

TEST_F(LoopIdle, NetworkPageWakesForTheNextSample) {
  page_table.current = PAGE_NETWORK;
  host_clock_advance_ms(10000);
  ASSERT_TRUE(main_loop_pass());  // samples at once
  u64 filled = net_samples.filled;
  host_clock_advance_ms(300);
  settle();
  EXPECT_EQ(pass_ms(), 700u) << "asleep until the second is full";
  EXPECT_EQ(net_samples.filled, filled);
  ASSERT_TRUE(main_loop_pass());
  EXPECT_EQ(net_samples.filled, filled + 1);
}

TEST_F(LoopIdle, DisplayCountdownIsLookedAtWhileItRuns) {
  page_table.current = PAGE_DISPLAY;
  settle();
  EXPECT_EQ(pass_ms(), HOST_WM_WAIT_MAX_MS) << "no test running";
  ASSERT_EQ(display_set(DISPLAY_SET_MODE, MODE_1024_768), 0);
  ASSERT_TRUE(main_loop_pass());
  settle();
  EXPECT_EQ(pass_ms(), DISPLAY_COUNTDOWN_LOOK_MS);
  EXPECT_EQ(pass_ms(), DISPLAY_COUNTDOWN_LOOK_MS);
}
