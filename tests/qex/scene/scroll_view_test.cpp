/*
 * Checks the geometry and movement of a scroll view on bare numbers, without a scene tree or a
 * canvas. The bars take room from the view, the room left sets the largest offset, and movement is
 * clamped to it, so a change in bar thickness shifts many of the expected values. The bar calls
 * depend on order: a press on the thumb starts a drag, later drags move the content, and a release
 * ends it. The final test covers list helpers that need no view.
 */
#include "lib/qex/scene/input/scroll_view.h"

#include <gtest/gtest.h>

namespace {

// Takes the content size first, while scroll_init wants the window size first.
ScrollView view(double cw, double ch, double w = 100, double h = 100) {
  ScrollView v;
  scroll_init(&v, 0, 0, w, h, cw, ch);
  return v;
}

TEST(ScrollView, BarsDecideEachOther) {
  // A bar is 12 thick. In the second row the height of 150 needs a vertical bar, which leaves 88
  // for a width of 95, so a horizontal bar follows. The ranges are then 95 - 88 = 7 and 150 - 88 =
  // 62.
  struct { double cw, ch; bool hbar, vbar; double vis_w, vis_h, max_x, max_y; } rows[] = {
      {80, 150, false, true, 88, 100, 0, 50},
      {95, 150, true, true, 88, 88, 7, 62},
      {150, 95, true, true, 88, 88, 62, 7},
      {150, 80, true, false, 100, 88, 50, 0},
      {50, 50, false, false, 100, 100, 0, 0},  // content smaller than the view
  };
  for (const auto& r : rows) {
    ScrollView v = view(r.cw, r.ch);
    EXPECT_EQ(scroll_has_hbar(&v), r.hbar);
    EXPECT_EQ(scroll_has_vbar(&v), r.vbar);
    EXPECT_EQ(scroll_visible_width(&v), r.vis_w);
    EXPECT_EQ(scroll_visible_height(&v), r.vis_h);
    EXPECT_EQ(scroll_max_x(&v), r.max_x);
    EXPECT_EQ(scroll_max_y(&v), r.max_y);
  }
}

TEST(ScrollView, ClampsAtBothEnds) {
  ScrollView v = view(80, 150);
  scroll_set_offset(&v, 0, -5);
  EXPECT_EQ(v.offset_y, 0);
  scroll_set_offset(&v, 30, 1000);
  EXPECT_EQ(v.offset_y, 50);
  EXPECT_EQ(v.offset_x, 0);  // nothing to scroll across
  scroll_set_offset(&v, 0, 25);
  // The position is in thousandths of the range: 25 of 50 gives 500.
  EXPECT_EQ(scroll_position_y(&v), 500);
  scroll_set_content_size(&v, 80, 120);
  // The shorter content cuts the range to 120 - 100 = 20, and the offset of 25 is pulled back at
  // once.
  EXPECT_EQ(v.offset_y, 20);
  ScrollView small = view(50, 50);
  EXPECT_FALSE(scroll_step(&small, SCROLL_STEP_DOWN));
  EXPECT_EQ(small.offset_y, 0);
  EXPECT_EQ(scroll_position_y(&small), 0);
}

TEST(ScrollView, KeyboardSteps) {
  ScrollView v = view(80, 1000);
  // The rows run in sequence on one view, so each starts at the offset the previous row left. An
  // unknown code changes nothing.
  struct { i64 code; bool changed; double after; } rows[] = {
      {SCROLL_STEP_UP, false, 0},        {SCROLL_STEP_DOWN, true, 24},     {SCROLL_STEP_PAGE_DOWN, true, 124},
      {SCROLL_STEP_PAGE_UP, true, 24},   {SCROLL_STEP_BOTTOM, true, 900},  {SCROLL_STEP_DOWN, false, 900},
      {SCROLL_STEP_TOP, true, 0},        {99, false, 0},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(scroll_step(&v, r.code), r.changed) << r.code;
    EXPECT_EQ(v.offset_y, r.after) << r.code;
  }
}

TEST(ScrollView, RevealScrollsTheLeast) {
  ScrollView v = view(80, 1000);
  EXPECT_TRUE(scroll_reveal(&v, 0, 200, 10, 40));
  // The item ends at 240, so 240 - 100 = 140 just brings its lower edge into view. An item taller
  // than the view is aligned by its top instead.
  EXPECT_EQ(v.offset_y, 140);
  scroll_set_offset(&v, 0, 0);
  scroll_reveal(&v, 0, 200, 10, 300);
  EXPECT_EQ(v.offset_y, 200);
  EXPECT_FALSE(scroll_reveal(&v, 0, 250, 10, 10));
}

TEST(ScrollView, TrackPressPagesAndThumbDragFollows) {
  ScrollView v = view(80, 1000);
  // Thumb at the top; a press low on the track pages down without a drag.
  EXPECT_TRUE(scroll_bar_press(nullptr, &v, 94, 90));
  EXPECT_EQ(v.offset_y, 100);
  EXPECT_EQ(scroll_bar_drag_axis(&v), SCROLL_AXIS_NONE);
  EXPECT_FALSE(scroll_bar_press(nullptr, &v, 50, 50));  // not on a bar
  scroll_set_offset(&v, 0, 0);
  Rect t = scroll_thumb_rect(nullptr, &v, SCROLL_AXIS_V);
  EXPECT_EQ(t.y, 2);
  EXPECT_EQ(t.h, 24);  // shortest thumb: 96 * 0.1 is below 24
  EXPECT_TRUE(scroll_bar_press(nullptr, &v, (double)t.x, (double)t.y + 1));
  EXPECT_EQ(scroll_bar_drag_axis(&v), SCROLL_AXIS_V);
  double travel = scroll_thumb_travel(nullptr, &v, SCROLL_AXIS_V);
  EXPECT_EQ(travel, 72);
  // The press was 1 below the thumb's top, and keeping that 1 here moves the thumb by exactly half
  // its travel.
  EXPECT_TRUE(scroll_bar_drag(nullptr, &v, 94, (double)t.y + 1 + travel / 2));
  EXPECT_EQ(v.offset_y, 450);  // half of max y
  EXPECT_TRUE(scroll_bar_drag(nullptr, &v, 94, 500));
  EXPECT_EQ(v.offset_y, 900);
  scroll_bar_release(&v);
  EXPECT_FALSE(scroll_bar_drag(nullptr, &v, 94, 0));
}

TEST(ScrollView, ContentPointExcludesBars) {
  ScrollView v = view(80, 1000);
  scroll_set_offset(&v, 0, 30);
  double cx, cy;
  EXPECT_TRUE(scroll_content_point(&v, 10, 10, &cx, &cy));
  EXPECT_EQ(cy, 40);
  EXPECT_FALSE(scroll_content_point(&v, 90, 10, &cx, &cy));
  EXPECT_EQ(scroll_content_origin_y(&v), -30);
}

TEST(ScrollView, RubberBand) {
  double o = scroll_rubber_band(true, false, 0, -20, 30);
  EXPECT_EQ(o, -10);
  o = scroll_rubber_band(true, false, o, -20, 30);
  // The same push of -20 moved 10 at first and now adds only about 6.67, so resistance grows with
  // the stretch.
  EXPECT_NEAR(o, -16.6667, 1e-3);
  EXPECT_EQ(scroll_rubber_band(false, false, o, 25, 30), 0);
  EXPECT_EQ(scroll_rubber_band(false, false, 0, 5, 30), 0);
  ScrollView v = view(80, 1000);
  scroll_set_elastic(&v, true);
  scroll_apply_overscroll(&v, 0, -20);
  EXPECT_EQ(v.overscroll_y, -10);
  EXPECT_EQ(scroll_content_origin_y(&v), 10);
  scroll_set_elastic(&v, false);
  EXPECT_EQ(v.overscroll_y, 0);
}

TEST(ScrollView, FlingTargetClamps) {
  ScrollView v = view(80, 1000);
  scroll_fling_to(&v, 0, 600);
  scroll_fling_to(&v, 0, 600);
  // The second fling adds to the first one's target, not to the offset: 600 + 600 is clamped to
  // 900. A direct scroll then cancels the fling.
  EXPECT_EQ(v.fling_y, 900);
  EXPECT_EQ(v.offset_y, 0);
  scroll_by(&v, 0, 1);
  EXPECT_EQ(v.fling_active, 0u);
}

TEST(ScrollView, ListBarAndBaseline) {
  EXPECT_EQ(list_thumb_length(100, 10, 1000, 24), 24);
  EXPECT_EQ(list_thumb_length(10, 10, 1000, 24), 10);
  EXPECT_EQ(list_thumb_length(100, 50, 100, 24), 50);
  // The thumb can travel 100 - 24 = 76, and 495 is half of the 990 rows that can be scrolled,
  // which gives 38.
  EXPECT_EQ(list_thumb_offset(100, 24, 495, 1000, 10), 38);
  EXPECT_EQ(baseline_estimate(0, 28, 14), 18);
}

}  // namespace
