// Procedural icons: the animated check mark, segments, dash, dot and arrow heads.
#include <gtest/gtest.h>

#include <vector>

#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/icons.h"
#include "tests/qex/gfx/gfx_test_util.h"

namespace {


// Draws icons into in-memory scenes and checks the resulting pixels. Where an icon reduces to
// simpler drawing calls, a second scene receives those calls directly and both pixel buffers must
// be equal, so the number of stamps matters as well as the shape. The dash and the arrow heads are
// checked against pixels worked out by hand. A scene keeps what was drawn before, so comparisons
// start from fresh scenes.
constexpr Colour INK = 0x80204080;  // translucent, so double stamping shows

}  // namespace

TEST(Icons, AnimatedCheckMark) {
  const double x = 2, y = 3, s = 20, lw = 2;
  // With these values a is (6.4, 13.4), b is (10.4, 17.4) and c is (17.6, 8.6).
  double ax = x + 0.22 * s, ay = y + 0.52 * s, bx = x + 0.42 * s, by = y + 0.72 * s;
  double cx = x + 0.78 * s, cy = y + 0.28 * s;

  Scene half, want_half;  // t = 0.18: half of the first stroke
  icon_check_animated(&half.dc, INK, x, y, s, lw, 0.18);
  icon_segment(&want_half.dc, INK, ax, ay, (ax + bx) / 2, (ay + by) / 2, lw);
  EXPECT_EQ(half.px, want_half.px);

  Scene more, want_more;  // t = 0.68: the first stroke and half of the second
  // The first stroke ends at t = 0.36 and the second takes the other 0.64, so 0.36 + 0.32 = 0.68
  // is its middle.
  icon_check_animated(&more.dc, INK, x, y, s, lw, 0.68);
  icon_segment(&want_more.dc, INK, ax, ay, bx, by, lw);
  icon_segment(&want_more.dc, INK, bx, by, (bx + cx) / 2, (by + cy) / 2, lw);
  EXPECT_EQ(more.px, want_more.px);

  Scene none, whole, check;
  icon_check_animated(&none.dc, INK, x, y, s, lw, 0);
  icon_check_animated(&none.dc, INK, x, y, s, lw, -2);
  EXPECT_TRUE(none.blank());
  icon_check_animated(&whole.dc, INK, x, y, s, lw, 1.5);
  icon_check(&check.dc, INK, x, y, s, lw);
  EXPECT_EQ(whole.px, check.px);
  EXPECT_FALSE(check.blank());
}

TEST(Icons, SegmentOfLengthZeroStampsTwice) {
  Scene seg, twice;
  icon_segment(&seg.dc, INK, 10, 10, 10, 10, 3);
  // Width 3 centred on 10 starts at 10 - 1.5 = 8.5.
  draw_fill_rect(&twice.dc, INK, 8.5, 8.5, 3, 3);
  draw_fill_rect(&twice.dc, INK, 8.5, 8.5, 3, 3);
  EXPECT_EQ(seg.px, twice.px);
  Scene thin, one;  // the width is at least 1
  icon_segment(&thin.dc, 0xFFFFFFFF, 4, 4, 4, 4, 0.2);
  draw_fill_rect(&one.dc, 0xFFFFFFFF, 3.5, 3.5, 1, 1);
  draw_fill_rect(&one.dc, 0xFFFFFFFF, 3.5, 3.5, 1, 1);
  EXPECT_EQ(thin.px, one.px);
}

TEST(Icons, DashAndDot) {
  Scene s;
  icon_dash(&s.dc, 0xFFFFFFFF, 0, 0, 11, 0.3);  // one pixel high: rows 5.0 to 6.0
  EXPECT_EQ(s.at(5, 4), 0u);
  EXPECT_EQ(s.at(5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(s.at(5, 6), 0u);
  EXPECT_EQ(s.at(1, 5), 0u);  // from 2.2 to 8.8
  // Column 2 is covered from 2.2 to 3, and 0.8 * 255 = 204.
  EXPECT_EQ(s.at(2, 5) >> 24, 204u);
  EXPECT_EQ(s.at(8, 5) >> 24, 204u);
  Scene dot, rrect;
  icon_dot(&dot.dc, 0x3366CC, 4.5, 6, 13);
  draw_fill_rrect(&rrect.dc, 0x3366CC, 4.5, 6, 13, 13, 6.5);
  EXPECT_EQ(dot.px, rrect.px);
  EXPECT_EQ(dot.at(11, 12), 0xFFCC6633u);  // alpha 0 reads as opaque
}

TEST(Icons, ArrowHeads) {
  // s = 9 gives k = 4 lines of 9, 7, 5 and 3 pixels, no line of 1.
  const u64 n = 9, k = 4;
  for (u32 dir : {0u, 1u, 2u, 3u}) {
    Scene s(16, 16);
    icon_chevron_dir(&s.dc, dir, 0xFFFFFFFF, 2, 3, n);
    for (u64 y = 0; y < 16; y++) {
      for (u64 x = 0; x < 16; x++) {
        bool on = false;
        for (u64 i = 0; i < k; i++) {
          // Lines lose a pixel at both ends per step, giving the 45 degree sides.
          u64 len = n - 2 * i;
          switch (dir) {
            // The longest line is on top, so direction 0 points down; 1 points up, 2 left and 3
            // right.
            case 0: on |= y == 3 + i && x >= 2 + i && x < 2 + i + len; break;
            case 1: on |= y == 3 + k - 1 - i && x >= 2 + i && x < 2 + i + len; break;
            case 2: on |= x == 2 + k - 1 - i && y >= 3 + i && y < 3 + i + len; break;
            default: on |= x == 2 + i && y >= 3 + i && y < 3 + i + len; break;
          }
        }
        EXPECT_EQ(s.at(x, y), on ? 0xFFFFFFFFu : 0u) << "direction " << dir << " at " << x << "," << y;
      }
    }
  }
  Scene down, chevron;
  icon_chevron_dir(&down.dc, 0, 0xFF00FF00, 1, 1, 7);
  icon_chevron(&chevron.dc, 0xFF00FF00, 1, 1, 7);
  EXPECT_EQ(down.px, chevron.px);
}
