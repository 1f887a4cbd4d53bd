// Start-up draws its first frame and traces it at once: the first input step
// takes the input that is there and does not wait for more (on the virtual
// clock, a wait would move the clock on).
#include <gtest/gtest.h>

#include <string>

#include "host/host.h"
#include "tests/support/page_rig.h"

PAGE_TEST(StartUp, FirstFrameIsTracedWithoutWaitingForInput) {
  PageRig rig;
  u64 before = host_clock_ms();
  ASSERT_TRUE(rig.start({"debug"}));
  EXPECT_EQ(host_clock_ms(), before) << "start-up waited before its first frame";
  EXPECT_NE(rig.output().find("settings: tiles n="), std::string::npos) << rig.output();
}
