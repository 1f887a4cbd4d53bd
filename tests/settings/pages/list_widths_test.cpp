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
    if (c.room >= 400) EXPECT_LE(sum, c.room) << c.id;
  }
  EXPECT_TRUE(list_default_widths(ID_SCHEME_LIST).empty());
}
