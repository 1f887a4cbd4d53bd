// Damage rectangles merging as they are added, and the frame pacer on a fake
// clock.
#include <gtest/gtest.h>

#include <vector>

#include "lib/qex/scene/tree/damage.h"

namespace {

struct R {
  double x0, y0, x1, y1;
  bool operator==(const R&) const = default;
};

std::vector<R> rects(const DamageRegion& d) {
  std::vector<R> out;
  for (u64 i = 0; i < d.count; ++i) out.push_back({d.x0[i], d.y0[i], d.x1[i], d.y1[i]});
  return out;
}

TEST(Damage, MergesAsRectanglesArrive) {
  struct Case {
    const char* name;
    std::vector<R> add;
    std::vector<R> want;
  } cases[] = {
      {"shared edge", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
      {"shared corner", {{0, 0, 10, 10}, {10, 10, 20, 20}}, {{0, 0, 20, 20}}},
      {"apart", {{0, 0, 10, 10}, {11, 0, 20, 10}}, {{0, 0, 10, 10}, {11, 0, 20, 10}}},
      {"zero width ignored", {{0, 0, 10, 10}, {5, 5, 5, 9}}, {{0, 0, 10, 10}}},
      {"bridge merges both", {{0, 0, 10, 10}, {20, 0, 30, 10}, {100, 100, 110, 110}, {5, 0, 25, 5}},
       {{100, 100, 110, 110}, {0, 0, 30, 10}}},  // the last stored one moved into a merged slot
      // The merged box then touches a third rectangle: the scan starts again.
      {"cascade", {{0, 0, 10, 10}, {30, 0, 40, 10}, {12, 0, 28, 10}, {9, 0, 13, 1}},
       {{30, 0, 40, 10}, {0, 0, 28, 10}}},
      {"fifth folds all", {{0, 0, 1, 1}, {10, 0, 11, 1}, {20, 0, 21, 1}, {30, 0, 31, 1}, {0, 50, 1, 51}},
       {{0, 0, 31, 51}}},
  };
  for (const Case& c : cases) {
    DamageRegion d;
    damage_region_init(&d);
    for (const R& r : c.add) damage_region_add(&d, r.x0, r.y0, r.x1, r.y1);
    EXPECT_EQ(rects(d), c.want) << c.name;
  }
}

TEST(Damage, CountNeverExceedsFourAndFlagIsSeparate) {
  DamageRegion d;
  damage_region_init(&d);
  EXPECT_TRUE(damage_region_is_empty(&d));
  for (int i = 0; i < 50; ++i) {
    damage_region_add(&d, i * 7 % 97 * 10, i * 13 % 89 * 10, i * 7 % 97 * 10 + 3, i * 13 % 89 * 10 + 3);
    ASSERT_LE(d.count, DAMAGE_MAX_RECTS);
    for (u64 a = 0; a < d.count; ++a)  // stored rectangles never touch each other
      for (u64 b = a + 1; b < d.count; ++b) ASSERT_FALSE(damage_region_touches(&d, a, d.x0[b], d.y0[b], d.x1[b], d.y1[b]));
  }
  damage_region_reset(&d);
  EXPECT_TRUE(damage_region_is_empty(&d));
  damage_region_mark_all(&d);
  EXPECT_FALSE(damage_region_is_empty(&d));
  EXPECT_EQ(d.count, 0u);
  damage_region_add(&d, 0, 0, 1, 1);
  EXPECT_EQ(d.count, 1u);
}

TEST(Pacer, Intervals) {
  struct {
    i64 fps, interval;
  } cases[] = {{60, 16666}, {0, 16667}, {300, 16667}, {29, 16667}, {30, 33333}, {240, 4166}};
  for (auto c : cases) EXPECT_EQ(pacer_init(c.fps).interval, c.interval) << c.fps;
  FramePacer p = pacer_init(60);
  EXPECT_FALSE(pacer_set_fps(&p, 241));
  EXPECT_EQ(p.interval, 16666);
  EXPECT_TRUE(pacer_set_fps(&p, 120));
  EXPECT_EQ(p.interval, 8333);
}

TEST(Pacer, DecisionsOnAFakeClock) {
  FramePacer p = pacer_init(60);
  EXPECT_EQ(p.started, 0u);
  struct {
    i64 now_ms, deadline;
  } steps[] = {
      {0, 16666},    // first advance anchors
      {16, 33332},   // on time: cadence kept
      {33, 49998},   // on time
      {33, 49666},   // more than a quarter early: re-anchored at 33 ms
      {33, 49666},   // the same time again: re-anchored again
      {46, 66332},   // 46,000 lies in [45,500, 66,332): on time
      {200, 216666}, // at least one interval late: restart from now
      {212, 228666}, // 212,000 is before 216,666 - 4,166: early, re-anchored
      {228, 245332}, // on time again
  };
  for (auto s : steps) {
    pacer_advance(&p, s.now_ms);
    EXPECT_EQ(p.deadline, s.deadline) << s.now_ms;
  }
  EXPECT_EQ(p.started, 1u);
}

}  // namespace
