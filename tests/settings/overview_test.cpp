// The overview facts: resolution, clock, network addresses, hardware address
// and the logged-in user, from the kernel's answers on a fresh root.
#include <gtest/gtest.h>

#include <string>

#include "kernel/user/settings/overview_texts.h"
#include "lib/base/msg.h"
#include "lib/base/text.h"
#include "lib/wlib/window.h"
#include "tests/support/temp_root.h"

namespace {

// Each test gets its own TempRoot, so settings written by one test never reach the next.
class Overview : public ::testing::Test {
 protected:
  TempRoot root;
  // The root and its host settings must stand before msg_init and wlib_init. The overview texts
  // are a global, so they are cleared for each test.
  void SetUp() override {
    root.populate_default();
    // 5 May 2024, 09:07:30 in UTC.
    root.host_conf("clock=virtual\nclock_epoch=1714900050\nzone_minutes=0\nzone_flags=0\n");
    msg_init();
    wlib_init(false, false);  // the display size comes from the window library
    overview = OverviewTexts{};
  }
};

}  // namespace

TEST_F(Overview, FactsFromTheKernel) {
  overview_texts();
  EXPECT_STREQ(overview.resolution_line, "Resolution: 1920 x 1080");
  // 1714900050 is 19848 whole days plus 32850 seconds, which is 9 h 7 min 30 s; the line drops the
  // seconds.
  EXPECT_STREQ(overview.clock_line, "Date and time: 2024-05-05 09:07");
  EXPECT_STREQ(overview.address_line, "Address: 10.0.2.15");
  EXPECT_STREQ(overview.mask_line, "Network mask: 255.255.255.0");
  EXPECT_STREQ(overview.gateway_line, "Gateway: 10.0.2.2");
  // The six bytes are printed in decimal without padding: 82-84-0 is 52:54:00 in hexadecimal.
  EXPECT_STREQ(overview.hardware_line, "Hardware address: 82-84-0-18-52-86");
  EXPECT_STREQ(overview.address_field, "10.0.2.15");
  EXPECT_STREQ(overview.mask_field, "255.255.255.0");
  EXPECT_STREQ(overview.gateway_field, "10.0.2.2");
  EXPECT_STREQ(overview.user_line, "Signed in as ada, user id 1000");
  EXPECT_STREQ(overview.status_line, "");
}

TEST_F(Overview, WithoutNetworkTheFieldsKeepWhatWasTyped) {
  root.host_conf("net_link=0\nnet_address=192.168.0.1\n");
  str_copy_bounded(overview.address_field, "192.168.7.7", OVERVIEW_FIELD_CAP);
  overview_texts();
  EXPECT_STREQ(overview.address_line, "Address: no network");
  EXPECT_STREQ(overview.hardware_line, "Hardware address: no network");
  EXPECT_STREQ(overview.address_field, "192.168.7.7");
  // Only net_link is named here, yet the address from the first host_conf call is expected below,
  // so later calls add to the earlier settings.
  root.host_conf("net_link=1\n");
  overview_texts();
  EXPECT_STREQ(overview.address_line, "Address: 192.168.0.1");
  EXPECT_STREQ(overview.address_field, "192.168.0.1");
}

TEST_F(Overview, UnknownUserAndLongLabels) {
  root.host_conf("uid=4242\n");
  // A label longer than the line is cut at a character boundary.
  std::string label = "settings.label.resolution = " + std::string(61, 'x') + "\xC3\xA4\n";
  root.write("/usr/share/locale/en/messages", label + "settings.label.loggedin = User \n");
  msg_init();
  overview_texts();
  // The label is 61 + 2 = 63 bytes. The two-byte character stays whole and nothing of the
  // resolution follows it.
  EXPECT_EQ(std::string(overview.resolution_line), std::string(61, 'x') + "\xC3\xA4");
  // rfind with position 0 is a starts-with test; the rest of the line is left open.
  EXPECT_EQ(std::string(overview.user_line).rfind("User ?", 0), 0u) << overview.user_line;
}
