// The time page: the regions, the zone list of a region, the preselection
// from the kernel's zone and the saved zone name, and applying a zone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/user/settings/build.h"
#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/pages/time_page.h"
#include "lib/base/msg.h"
#include "lib/base/tz.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/ui_state.h"
#include "tests/support/page_data.h"
#include "tests/support/page_rig.h"
#include "tests/support/temp_root.h"

namespace {

using TimeData = PageData;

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

// Apply sets the kernel's zone (minutes, west bit 8 and rule) and writes the
// time file; without a zone it does neither and says so.
TEST(TimePage, ApplySetsTheZoneAndWritesTheFile) {
  struct Case {
    const char* city;  // nullptr: a zone position past the region's zones
    bool file_fails;
    const char* file;
    const char* state;  // the kernel's zone as it keeps it
    const char* status;
  } cases[] = {
      {"New York", false, "offset=-300\nrule=us\nzone=New York\n", "zone_minutes=300\nzone_flags=258\n",
       "settings.status.time_written"},
      {"Adelaide", false, "offset=570\nrule=au\nzone=Adelaide\n", "zone_minutes=570\nzone_flags=3\n",
       "settings.status.time_written"},
      {"Berlin", true, nullptr, "zone_minutes=60\nzone_flags=1\n", "settings.status.time_failed"},
      {nullptr, false, nullptr, nullptr, "settings.status.time_nozone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.city ? c.city : "no zone");
    page_rig_isolated([&c] {
      PageRig rig;
      if (c.file_fails) rig.root.mkdir("/etc/time.conf");
      rig.open(PAGE_TIME);
      if (c.city) {
        u64 zone = tz_find_city(c.city);
        ASSERT_NE(zone, TZ_NONE);
        u64 region = time_region_of_letter(tz_region(zone));
        u64 p = 0;
        while (tz_nth_of_region(tz_region(zone), p) != zone) p++;
        ASSERT_TRUE(rig.choose(ID_TIME_REGION, region));
        ASSERT_TRUE(rig.choose(ID_TIME_ZONE, p));
        EXPECT_EQ(time_zone_selected(), zone);
      } else {
        dropdowns.selected[ID_TIME_ZONE] = 40;
      }
      std::string before = rig.root.exists("/host/kernel.state") ? rig.root.read("/host/kernel.state") : "";
      ASSERT_TRUE(rig.click(ID_TIME_APPLY));
      EXPECT_EQ(rig.status(), msg_text(c.status));
      if (c.file) {
        EXPECT_EQ(rig.root.read("/etc/time.conf"), c.file);
      } else if (!c.file_fails) {
        EXPECT_FALSE(rig.root.exists("/etc/time.conf"));
      }
      std::string state = rig.root.exists("/host/kernel.state") ? rig.root.read("/host/kernel.state") : "";
      if (c.state) {
        EXPECT_NE(state.find(c.state), std::string::npos) << state;
      } else {
        EXPECT_EQ(state, before);
      }
    });
  }
}

// A region chosen in the dropdown starts at its first zone, and the zone
// dropdown lists that region's cities.
PAGE_TEST(TimePage, ChoosingARegionListsItsZones) {
  PageRig rig;
  rig.open(PAGE_TIME);
  dropdowns.selected[ID_TIME_ZONE] = 3;
  ASSERT_TRUE(rig.choose(ID_TIME_REGION, 3));
  EXPECT_EQ(dropdowns.selected[ID_TIME_ZONE], 0u);
  char city[TZ_CITY_CAP];
  tz_city(tz_nth_of_region('A', 0), city);
  EXPECT_STREQ(dropdowns.captions[ID_TIME_ZONE % DROPDOWN_CAPTIONS], city);
  EXPECT_EQ(std::string(dropdowns.choices[ID_TIME_ZONE]), time_zone_list_of_region(3));
}

namespace {

// The pixels of the page's first line, the clock line.
std::vector<u32> clock_pixels(const PageRig& rig) {
  SceneNode* card = scene_node(ui_scene(), card_left_node - 1);
  std::vector<u32> px;
  if (!card) return px;
  i64 line = (i64)card->first_child;
  for (i64 y = element_y(line); y < element_y(line) + element_height(line); y++)
    for (i64 x = element_x(line); x < element_x(line) + element_width(line); x++) px.push_back(rig.pixel(x, y));
  return px;
}

}  // namespace

// The clock line shows the time of the zone just applied, and goes on with
// the minutes while the page shows (15 January 2024, 20:34:30 UTC; the
// kernel's zone Berlin, UTC+1).
PAGE_TEST(TimePage, TheClockLineFollowsTheZoneAndTheMinute) {
  PageRig rig("clock_epoch=1705350870\nzone_minutes=60\nzone_flags=1\n");
  rig.open(PAGE_TIME);
  const std::string label = msg_text("settings.label.clock");
  EXPECT_EQ(overview.clock_line, label + "2024-01-15 21:34");
  u64 zone = tz_find_city("New York");
  ASSERT_NE(zone, TZ_NONE);
  u64 p = 0;
  while (tz_nth_of_region(tz_region(zone), p) != zone) p++;
  ASSERT_TRUE(rig.choose(ID_TIME_REGION, time_region_of_letter(tz_region(zone))));
  ASSERT_TRUE(rig.choose(ID_TIME_ZONE, p));
  std::vector<u32> before = clock_pixels(rig);
  ASSERT_TRUE(rig.click(ID_TIME_APPLY));
  EXPECT_EQ(overview.clock_line, label + "2024-01-15 15:34");
  std::vector<u32> applied = clock_pixels(rig);
  EXPECT_NE(applied, before);
  // Within the minute nothing changes; past it the line and the page do.
  rig.advance_ms(20000);
  EXPECT_EQ(overview.clock_line, label + "2024-01-15 15:34");
  rig.advance_ms(10000);
  EXPECT_EQ(overview.clock_line, label + "2024-01-15 15:35");
  EXPECT_NE(clock_pixels(rig), applied);
  rig.advance_ms(3600000);
  EXPECT_EQ(overview.clock_line, label + "2024-01-15 16:35");
}
