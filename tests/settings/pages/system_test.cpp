// The system page: its list's row height is written whether or not the UI
// trace is on, after the page's element names.
#include <gtest/gtest.h>

#include <string>

#include "kernel/user/settings/element_ids.h"
#include "tests/support/page_rig.h"

PAGE_TEST(SystemPage, RowHeightLineWithoutTheTrace) {
  PageRig rig;
  ASSERT_TRUE(rig.start({"page=11"}));
  std::string out = rig.output();
  EXPECT_NE(out.find("settings: rowh="), std::string::npos) << out;
  EXPECT_EQ(out.find("settings: stand"), std::string::npos) << out;
}
