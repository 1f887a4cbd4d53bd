// Whether the navigation fits beside the status line or its rows must scroll:
// the height the navigation needs against the height of the body row.
#include <gtest/gtest.h>

#include "kernel/user/settings/layout.h"

TEST(NavigationFit, NeedAgainstTheBodyRow) {
  constexpr u64 HEADING = 20;  // a compact label
  struct Case {
    u64 w, h, c, n;
    u64 body, need;
    bool fits;
  } cases[] = {
      {1000, 700, 8, 19, 656, 614, true},    // rows of 22, gap 0
      {1000, 900, 8, 19, 856, 841, true},    // rows of 31, gap 2
      {1000, 810, 8, 19, 766, 746, true},    // rows of 26, gap 2
      {1000, 560, 8, 19, 516, 538, false},   // rows at their floor of 18
      {1000, 480, 8, 19, 432, 538, false},   // the page scrolls: a body of h - 48
      {640, 400, 8, 19, 352, 538, false},    // widest of the short navigation
      {1000, 480, 1, 3, 432, 125, true},     // a search that keeps three pages
      {1000, 148, 0, 0, 0, 36, false},       // too low for any body
  };
  for (const Case& k : cases) {
    bool tall = k.h >= LAYOUT_TALL_FROM;
    u64 base = tall ? 32 : (layout_is_short_at(k.h) ? 23 : 25);
    u64 gap = tall ? 2 : 0;
    u64 rh = nav_row_height_at(base, !tall, k.h, k.c, k.n);
    u64 body = body_height_at(k.w, k.h, HEADING);
    u64 need = nav_list_height_at(k.c, k.n, rh, gap, HEADING);
    EXPECT_EQ(body, k.body) << k.w << "x" << k.h;
    EXPECT_EQ(need, k.need) << k.w << "x" << k.h;
    EXPECT_EQ(need <= body, k.fits) << k.w << "x" << k.h;
  }
}
