// The time page's data: the regions, the zone list of a region and the
// preselection from the kernel's zone and the saved zone name.
#include <gtest/gtest.h>

#include <string>

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/pages/time_page.h"
#include "lib/base/msg.h"
#include "lib/base/tz.h"
#include "tests/support/temp_root.h"

namespace {

class TimeData : public ::testing::Test {
 protected:
  TempRoot root;
  void SetUp() override {
    root.populate_default();
    msg_init();
    dropdowns = DropdownState{};
  }
};

}  // namespace

TEST_F(TimeData, TimeZonePreselection) {
  EXPECT_EQ(time_region_letter(9), 'U');
  EXPECT_EQ(time_region_letter(3), 'A');
  EXPECT_EQ(time_region_of_letter('X'), 0u);
  EXPECT_EQ(time_region_of_letter('P'), 7u);
  std::string europe = time_zone_list_of_region(1);
  char city[TZ_CITY_CAP];
  tz_city(tz_nth_of_region('E', 0), city);
  EXPECT_EQ(europe.substr(0, europe.find('\n')), city);

  // The kernel's zone: UTC+60 with the EU rule. Pick a city that has it and
  // one that does not.
  u64 first = tz_find(60, 1);
  ASSERT_NE(first, TZ_NONE);
  u64 other = TZ_NONE;
  for (u64 z = first + 1; z < tz_count(); z++) {
    if (tz_offset(z) == 60 && tz_rule(z) == 1) other = z;
  }
  ASSERT_NE(other, TZ_NONE);
  char other_city[TZ_CITY_CAP], first_city[TZ_CITY_CAP];
  tz_city(other, other_city);
  tz_city(first, first_city);
  root.host_conf("zone_minutes=60\nzone_flags=1\n");
  struct Case {
    std::string file;
    u64 want;
  } cases[] = {
      {"", first},
      {std::string("offset=60\nzone=") + other_city + "\n", other},
      {std::string("# zone=") + other_city + "\n", first},           // not at a line start
      {std::string("zone=") + other_city + "\r\n", first},           // the CR stays in the name
      {"zone=Honolulu\n", first},                                    // another offset
  };
  for (const Case& c : cases) {
    if (c.file.empty()) {
      root.remove("/etc/time.conf");
    } else {
      root.write("/etc/time.conf", c.file);
    }
    time_zone_selection_load();
    EXPECT_EQ(time_zone_selected(), c.want) << c.file;
  }
  // A kernel zone that no table line has: region and zone 0.
  root.host_conf("zone_minutes=7\nzone_flags=0\n");
  time_zone_selection_load();
  EXPECT_EQ(dropdowns.selected[ID_TIME_REGION], 0u);
  EXPECT_EQ(dropdowns.selected[ID_TIME_ZONE], 0u);
}
