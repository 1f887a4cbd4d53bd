// The default column widths of the multi-column lists, and how they give way
// in a card narrower than they are.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/list_widths.h"

TEST(ListWidths, DefaultsAndTheirFitInANarrowCard) {
  struct Case {
    i32 id;
    u64 room;
    std::vector<u64> widths;
  } cases[] = {
      {ID_SYSTEM_LIST, 0, {180, 90, 80, 370}},
      {ID_SYSTEM_LIST, 724, {180, 90, 80, 370}},  // the card of the 1000-wide window
      {ID_RIGHTS_RULES, 720, {40, 60, 130, 230, 80, 180}},
      {ID_RIGHTS_ACTIVITY, 720, {170, 90, 90, 90, 90, 90}},
      {ID_PROTOCOL_LIST, 710, {70, 120, 70, 205, 110, 135}},
      {ID_NET_PROGRAMS, 0, {122, 80, 80, 80}},
      {ID_NET_CONNECTIONS, 0, {34, 124, 124, 76}},
      // The 600-wide window: narrow columns keep their width, the wide ones
      // give up what is past 64 in proportion.
      {ID_RIGHTS_RULES, 556, {40, 60, 100, 155, 72, 127}},
      {ID_SYSTEM_LIST, 556, {139, 80, 74, 261}},
      // Less room than the narrow parts need: each keeps its floor.
      {ID_RIGHTS_RULES, 200, {40, 60, 64, 64, 64, 64}},
  };
  for (const Case& c : cases) {
    std::span<const u64> d = list_default_widths(c.id);
    ASSERT_EQ(d.size(), c.widths.size()) << c.id;
    std::vector<u64> out(d.size());
    list_widths_fit(d, c.room, out.data());
    EXPECT_EQ(out, c.widths) << c.id << " in " << c.room;
    u64 sum = 0;
    for (u64 w : out) sum += w;
    if (c.room >= 400) {
      EXPECT_LE(sum, c.room) << c.id;
    }
  }
  EXPECT_TRUE(list_default_widths(ID_SCHEME_LIST).empty());
}

// Fitted by what the columns show: the needs are of the titles and of the
// widest texts (cells of the connections list: "10.0.2.15:49152",
// "93.184.216.34:443").
TEST(ListWidths, FitByWhatTheColumnsShow) {
  const std::vector<u64> connections = {34, 124, 124, 76};
  const std::vector<ColumnNeed> connection_needs = {{52, 52}, {50, 127}, {67, 140}, {72, 76}};
  const std::vector<u64> system = {180, 90, 80, 370};
  const std::vector<ColumnNeed> system_needs = {{40, 142}, {50, 50}, {50, 74}, {50, 177}};
  struct Case {
    const char* what;
    const std::vector<u64>& defaults;
    const std::vector<ColumnNeed>& needs;
    u64 room;
    std::vector<u64> widths;
  } cases[] = {
      {"no room given: the defaults", system, system_needs, 0, {180, 90, 80, 370}},
      {"room for the defaults, texts within them", system, system_needs, 800, {180, 90, 80, 370}},
      // Narrower than the defaults: each column keeps what its texts need,
      // the rest takes them back towards their defaults alike.
      {"texts fit, defaults do not", system, system_needs, 710, {178, 88, 79, 363}},
      {"texts fit exactly", system, system_needs, 443, {142, 50, 74, 177}},
      // A column whose texts need more than its default gets it when the
      // room allows: the protocol column's title.
      {"texts fit past a default", connections, connection_needs, 500, {52, 127, 140, 76}},
      // Titles fit, cells not: the narrow columns keep their needs and the
      // two address columns share the rest.
      {"titles fit, cells shared", connections, connection_needs, 375, {52, 123, 123, 76}},
      {"titles just fit", connections, connection_needs, 241, {52, 50, 67, 72}},
      // Not even the titles: each keeps its floor, and gives up what is past it.
      {"titles do not fit", connections, connection_needs, 200, {52, 50, 64, 64}},
  };
  for (const Case& c : cases) {
    std::vector<u64> out(c.defaults.size());
    list_widths_fit_needs(c.defaults, c.needs, c.room, out.data());
    EXPECT_EQ(out, c.widths) << c.what;
    u64 sum = 0;
    for (u64 w : out) sum += w;
    if (c.room >= 241) {
      EXPECT_LE(sum, c.room) << c.what;
    }
  }
}
