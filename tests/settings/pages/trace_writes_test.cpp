// The lines a quiet pass traces after a change (without the UI trace, the
// element rectangles and navigation rows that are always written) go out
// together: one write for the pass, not one per line.
#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <string>

#include "kernel/user/settings/main_loop.h"
#include "kernel/user/settings/pages.h"
#include "lib/wlib/event_loop.h"
#include "tests/support/page_rig.h"
#include "tests/support/syscall_gate.h"

PAGE_TEST(ShellTraces, QuietPassWritesItsLinesInOneWrite) {
  PageRig rig;
  rig.open(PAGE_MOUSE);
  size_t mark = rig.output().size();
  long writes = 0;
  {
    SyscallGate gate([&](long nr, const long* args, long*) {
      if (nr == SYS_write && args[0] == 1) writes++;
      return false;
    });
    trace_pending = 1;
    wlib_wake_within(0);
    ASSERT_TRUE(main_loop_pass());
  }
  std::string lines = rig.output().substr(mark);
  EXPECT_EQ(writes, 1) << lines;
  EXPECT_NE(lines.find("settings: rect name=tabp "), std::string::npos) << lines;
  EXPECT_NE(lines.find("wlib: tab i=15 "), std::string::npos) << lines;
  EXPECT_EQ(lines.find("settings: stand "), std::string::npos) << "a switched line without the UI trace";
}
