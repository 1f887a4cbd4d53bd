// The power page's file: read over the defaults, clamped, with the lid
// actions and profiles in their dropdowns.
#include <gtest/gtest.h>

#include <string>

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/pages/power_page.h"
#include "lib/base/msg.h"
#include "tests/support/page_rig.h"
#include "tests/support/temp_root.h"

namespace {

class PowerData : public ::testing::Test {
 protected:
  TempRoot root;
  void SetUp() override {
    root.populate_default();
    msg_init();
    dropdowns = DropdownState{};
  }
};

}  // namespace

TEST_F(PowerData, PowerFileReadOverDefaults) {
  power_conf_load();
  EXPECT_EQ(power.screen[0], 5u);
  EXPECT_EQ(power.screen[1], 10u);
  EXPECT_EQ(power.standby[0], 15u);
  EXPECT_EQ(power.standby[1], 0u);
  EXPECT_EQ(power.profile[1], 1u);
  EXPECT_EQ(power.bright[0], 101u);
  EXPECT_EQ(dropdowns.selected[ID_PROFILE_MAINS], 1u);
  root.write("/etc/power.conf",
             "lid_bat=shutdown\nlid_ac=hibernate\nscreen_bat=7200\nscreen_ac=x\nstandby_bat=119\n"
             "standby_ac=99999\nprofile_bat=performance\nprofile_ac=zzz\nbright_bat=7\n");
  power_conf_load();
  EXPECT_EQ(power.lid[0], 3u);
  EXPECT_EQ(power.lid[1], 1u);
  EXPECT_EQ(power.screen[0], 60u);  // clamped
  EXPECT_EQ(power.screen[1], 10u);  // no digits: the default
  EXPECT_EQ(power.standby[0], 1u);
  EXPECT_EQ(power.standby[1], 240u);
  EXPECT_EQ(power.profile[0], 2u);
  EXPECT_EQ(power.profile[1], 1u);
  EXPECT_EQ(power.bright[0], 7u);
  EXPECT_EQ(dropdowns.selected[ID_LID_BATTERY], 3u);
  EXPECT_EQ(dropdowns.selected[ID_LID_MAINS], 1u);
  EXPECT_EQ(dropdowns.selected[ID_PROFILE_BATTERY], 2u);
  // The key is found anywhere, not only at a line start.
  power_conf_parse("# xlid_bat=sleep\nlid_bat=nothing\n");
  EXPECT_EQ(power.lid[0], 0u);
  power_conf_parse("lid_bat=sx");
  EXPECT_EQ(power.lid[0], 0u);
}

// Opening the page reads the file again: what another program wrote shows.
PAGE_TEST(PowerPage, EnteringReadsTheFileAgain) {
  PageRig rig;
  rig.root.write("/etc/power.conf", "lid_bat=hibernate\nprofile_ac=save\n");
  ASSERT_TRUE(rig.start());
  EXPECT_EQ(dropdowns.selected[ID_LID_BATTERY], 1u);
  rig.root.write("/etc/power.conf", "lid_bat=nothing\nprofile_ac=performance\n");
  rig.open(PAGE_POWER);
  EXPECT_EQ(dropdowns.selected[ID_LID_BATTERY], 2u);
  EXPECT_EQ(dropdowns.selected[ID_PROFILE_MAINS], 2u);
  EXPECT_EQ(power.screen[0], 5u);
}
