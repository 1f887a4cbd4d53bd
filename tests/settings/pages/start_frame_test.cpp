// Start-up draws its first frame and traces it at once: the first input step
// takes the input that is there and does not wait for more (on the virtual
// clock, a wait would move the clock on).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "tests/support/page_rig.h"

PAGE_TEST(StartUp, FirstFrameIsTracedWithoutWaitingForInput) {
  PageRig rig;
  u64 before = host_clock_ms();
  ASSERT_TRUE(rig.start({"debug"}));
  EXPECT_EQ(host_clock_ms(), before) << "start-up waited before its first frame";
  EXPECT_NE(rig.output().find("settings: tiles n="), std::string::npos) << rig.output();
}

namespace {

// Where start-up first traced a line: before its first frame (the frame's
// trace begins with the window's rectangle), with that frame (before the next
// pass traces the window again), after the frame, or only in that next pass.
enum Where { BEFORE_FRAME, WITH_FRAME, AFTER_FRAME, NEXT_PASS };

struct Traced {
  const char* line;
  Where where;
};

}  // namespace

// The first frame waits for the start page's data alone: the other pages
// load right after it (the password page's service request, the package
// pages the apps tool finds), and before the first input is taken. The apps
// page lists what the package pages' discovery read.
TEST(StartUp, FirstFrameWaitsOnlyForTheStartPage) {
  struct Case {
    const char* page;
    std::vector<Traced> lines;
  } cases[] = {
      {"page=0",
       {{"settings: stand reiter=0 ", WITH_FRAME},
        {"settings: lock via ", AFTER_FRAME},
        {"settings: rect name=ptaba ", NEXT_PASS}}},
      {"page=4",
       {{"settings: lock via ", BEFORE_FRAME},
        {"settings: stand reiter=4 ", WITH_FRAME},
        {"settings: rect name=ptaba ", NEXT_PASS}}},
      {"page=18",
       {{"settings: stand reiter=18 ", WITH_FRAME},
        {"settings: apps row notiz ", WITH_FRAME},
        {"settings: rect name=ptaba ", WITH_FRAME},
        {"settings: lock via ", AFTER_FRAME}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    page_rig_isolated([&c] {
      PageRig rig;
      ASSERT_TRUE(rig.start({"debug", c.page}));
      std::string out = rig.output();
      size_t frame = out.find("settings: rect name=win ");
      size_t own = out.find("settings: layout nav=", frame);
      ASSERT_NE(own, std::string::npos) << out;
      size_t next = out.find("settings: layout nav=", own + 1);
      ASSERT_NE(next, std::string::npos) << out;
      for (const Traced& t : c.lines) {
        size_t at = out.find(t.line);
        ASSERT_NE(at, std::string::npos) << t.line << "\n" << out;
        bool right = t.where == BEFORE_FRAME ? at < frame
                     : t.where == WITH_FRAME ? at < next
                     : t.where == AFTER_FRAME ? at > frame
                                              : at > next;
        EXPECT_TRUE(right) << t.line << " where " << t.where << "\n" << out;
      }
    });
  }
}
