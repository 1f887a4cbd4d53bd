#include <gtest/gtest.h>

#include "lib/qex/gfx/corner.h"

namespace {

TEST(CornerCoverage, RadiusFourGrid) {
  // From the centre outward: x across, y down.
  const unsigned long long want[4][4] = {
      {255, 255, 255, 255},
      {255, 255, 255, 175},
      {255, 255, 239, 47},
      {255, 175, 47, 0},
  };
  corner_aa_reset();
  for (unsigned y = 0; y < 4; y++)
    for (unsigned x = 0; x < 4; x++) EXPECT_EQ(corner_coverage(x, y, 4), want[y][x]) << x << "," << y;
  // Seven pixels straddle the circle and are supersampled: (3,0) and (0,3),
  // whose samples all fall inside, and (3,1), (1,3), (2,2), (3,2), (2,3).
  EXPECT_EQ(corner_aa_count(), 7u);
}

TEST(CornerCoverage, SmallestRadiusSupersamples) {
  corner_aa_reset();
  EXPECT_EQ(corner_coverage(0, 0, 1), 207u);
  EXPECT_EQ(corner_aa_count(), 1u);
  corner_aa_reset();
  EXPECT_EQ(corner_aa_count(), 0u);
}

TEST(CornerCoverage, InsideAndOutsideAreExactAndUncounted) {
  corner_aa_reset();
  EXPECT_EQ(corner_coverage(0, 0, 8), 255u);
  EXPECT_EQ(corner_coverage(7, 7, 8), 0u);
  EXPECT_EQ(corner_coverage(20, 0, 8), 0u);
  EXPECT_EQ(corner_coverage(5, 5, 0), 255u);
  EXPECT_EQ(corner_aa_count(), 0u);
}

TEST(CornerCoverage, Supersample) {
  EXPECT_EQ(corner_supersample(0, 0, 0, 0, 0), 255u);
  // A pixel wholly inside a large circle and one wholly outside it.
  EXPECT_EQ(corner_supersample(10, 10, 10, 10, 5), 255u);
  EXPECT_EQ(corner_supersample(0, 0, 10, 10, 5), 0u);
  // The unit pixel beside the centre of a unit circle: 13 of 16 samples.
  EXPECT_EQ(corner_supersample(0, 0, 0, 0, 1), 207u);
  // A pixel whose samples the arc splits in half: 8 of 16 give 127.
  EXPECT_EQ(corner_supersample(1, 5, 11, 11, 11), 127u);
}

// Symmetric in x and y, and coverage never grows outward along a row.
TEST(CornerCoverage, SymmetricAndMonotonic) {
  for (unsigned r = 1; r <= 24; r++)
    for (unsigned y = 0; y < r; y++)
      for (unsigned x = 0; x < r; x++) {
        EXPECT_EQ(corner_coverage(x, y, r), corner_coverage(y, x, r));
        if (x > 0) {
          EXPECT_LE(corner_coverage(x, y, r), corner_coverage(x - 1, y, r));
        }
      }
}

}  // namespace
