// The per-app network view and its file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "lib/base/netview.h"
#include "lib/base/sys.h"
#include "tests/support/temp_root.h"

namespace {

// Checks the names of modes and fallbacks, the text of the systemwide conf file, and the set and
// query calls against the emulated kernel. A view belongs to one process id, while the fallback is
// a single value for the whole system.
TEST(NetView, Names) {
  struct Case {
    u64 value;
    const char* mode;
    const char* fallback;
  };
  // Each value goes through both name functions. 3 is a mode but not a fallback, so it reads
  // "none" and "off"; 7 and 9 are neither and read as value 0 does.
  const Case cases[] = {
      {0, "real", "off"},     {1, "filtered", "when-offline"}, {2, "faked", "always"},
      {3, "none", "off"},     {7, "real", "off"},              {9, "real", "off"},
  };
  for (const Case& c : cases) {
    char buf[NETVIEW_NAME_CAP];
    EXPECT_EQ(netview_mode_name(c.value, buf), strlen(c.mode));
    EXPECT_STREQ(buf, c.mode);
    EXPECT_EQ(netview_fallback_name(c.value, buf), strlen(c.fallback));
    EXPECT_STREQ(buf, c.fallback);
  }
}

TEST(NetView, ConfFileIsWrittenWhole) {
  TempRoot root;
  root.mkdir("/etc");
  EXPECT_TRUE(netview_conf_write(2));
  EXPECT_EQ(root.read("/etc/netview.conf"),
            "# ivra, round NETVIEW: the systemwide network fallback.\nfallback=always\n");
  // "off" is three bytes shorter than "always", so a leftover tail of the earlier text would fail
  // the comparison.
  EXPECT_TRUE(netview_conf_write(0));
  EXPECT_EQ(root.read("/etc/netview.conf"),
            "# ivra, round NETVIEW: the systemwide network fallback.\nfallback=off\n");
  root.remove("/etc");
  EXPECT_FALSE(netview_conf_write(1));
}

TEST(NetView, ViewsAndFallbackThroughTheKernel) {
  TempRoot root;
  i64 me = getpid();
  EXPECT_EQ(netview_query(me), NETVIEW_REAL);
  EXPECT_EQ(netview_set(me, NETVIEW_FAKED), 0);
  EXPECT_EQ(netview_query(me), NETVIEW_FAKED);
  // 4 lies past the last mode; the refused call must leave the earlier view in force.
  EXPECT_TRUE(sys_failed(netview_set(me, 4)));
  EXPECT_EQ(netview_query(me), NETVIEW_FAKED);
  // A process the kernel does not know: the query gives "real".
  EXPECT_TRUE(sys_failed(netview_set(0x7ffffff0, NETVIEW_NONE)));
  EXPECT_EQ(netview_query(0x7ffffff0), NETVIEW_REAL);

  EXPECT_EQ(netview_fallback_query(), 0u);
  EXPECT_EQ(netview_fallback_set(2), 0);
  EXPECT_EQ(netview_fallback_query(), 2u);
  // With this setting the host refuses both setters, even for values that are otherwise valid.
  root.host_conf("netview_refuse=1");
  EXPECT_TRUE(sys_failed(netview_fallback_set(1)));
  EXPECT_TRUE(sys_failed(netview_set(me, NETVIEW_NONE)));
}

}  // namespace
