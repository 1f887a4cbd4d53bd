// The network-view page: the running processes of the kernel's table with
// their views, a process's view and the system-wide fallback set through the
// kernel, and the kernel's refusals.
#include <gtest/gtest.h>

#include <string>

#include "kernel/user/settings/pages/netview_list.h"
#include "lib/base/netview.h"
#include "lib/qexapp/table.h"
#include "tests/support/page_rig.h"

PAGE_TEST(NetViewPage, TheRunningProcessesWithTheirViews) {
  PageRig rig;
  rig.open(PAGE_NETVIEW);
  // The host's system processes that run (quillo sleeps), then this program.
  std::string text = netview_list.text;
  EXPECT_EQ(text.rfind("1 real\n7 real\n15 real\n34 real\n", 0), 0u) << text;
  EXPECT_EQ(text.find("\n21 "), std::string::npos) << text;  // quillo's line, not a pid ending in 21
  EXPECT_EQ(netview_list.count, 5u) << text;
  EXPECT_EQ(netview_list.pids[1], 7u);
}

PAGE_TEST(NetViewPage, AProcessAndTheFallback) {
  PageRig rig;
  ASSERT_TRUE(rig.start({"debug"}));
  rig.open(PAGE_NETVIEW);
  table_select_row(ID_NETVIEW_LIST, 1);
  ASSERT_TRUE(rig.choose(ID_NETVIEW_MODE, 1));
  ASSERT_TRUE(rig.click(ID_NETVIEW_APPLY));
  EXPECT_EQ(rig.status(), "View set for process 7");
  EXPECT_EQ(std::string(netview_list.text).rfind("1 real\n7 filtered\n", 0), 0u) << netview_list.text;
  EXPECT_EQ(netview_query(7), (u64)NETVIEW_FILTERED);
  ASSERT_TRUE(rig.choose(ID_NETVIEW_FALLBACK, 2));
  ASSERT_TRUE(rig.click(ID_NETVIEW_FALLBACK_APPLY));
  EXPECT_EQ(rig.status(), "Fallback set: always");
  EXPECT_EQ(netview_fallback_query(), (u64)NETVIEW_FALLBACK_ALWAYS);
  EXPECT_TRUE(rig.root.exists("/etc/netview.conf"));
  // Without a process picked the apply button only writes the state line.
  table_select_row(ID_NETVIEW_LIST, -1);
  size_t mark = rig.output().size();
  ASSERT_TRUE(rig.click(ID_NETVIEW_APPLY));
  EXPECT_EQ(rig.status(), "Fallback set: always");
  EXPECT_NE(rig.output().find("settings: stand reiter=5 ", mark), std::string::npos);
}

PAGE_TEST(NetViewPage, TheKernelRefuses) {
  PageRig rig("netview_refuse=1\n");
  rig.open(PAGE_NETVIEW);
  table_select_row(ID_NETVIEW_LIST, 0);
  ASSERT_TRUE(rig.choose(ID_NETVIEW_MODE, 3));
  ASSERT_TRUE(rig.click(ID_NETVIEW_APPLY));
  EXPECT_EQ(rig.status(), "The kernel refused the view.");
  EXPECT_EQ(netview_query(1), (u64)NETVIEW_REAL);
  ASSERT_TRUE(rig.choose(ID_NETVIEW_FALLBACK, 1));
  ASSERT_TRUE(rig.click(ID_NETVIEW_FALLBACK_APPLY));
  EXPECT_EQ(rig.status(), "The kernel refused the fallback.");
  EXPECT_FALSE(rig.root.exists("/etc/netview.conf"));
}
