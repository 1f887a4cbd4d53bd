/*
 * Tests the interaction state on bare widget arrays, with no scene or router. Row places widgets
 * side by side and binds them, and each test then calls hit testing, pointer, focus or key
 * functions with plain coordinates and indexes. Results are bit sets, and -1 stands for no widget.
 * The state works on the caller's widgets in place, so tests change a widget directly and the next
 * call sees it.
 */
#include "lib/qex/scene/input/interaction.h"

#include <gtest/gtest.h>

namespace {

// Widget i covers x from 100 * i up to 100 * (i + 1) and y from 0 up to 20. The state refers to
// this object's own array, so a Row should not be copied, and it holds at most eight widgets.
struct Row {
  InteractionState s;
  WidgetNode w[8];
  explicit Row(std::initializer_list<u32> types) {
    interact_init(&s);
    u64 i = 0;
    for (u32 t : types) {
      widget_init(&w[i], t);
      w[i].x = 100.0 * (double)i;
      w[i].y = 0;
      w[i].width = 100;
      w[i].height = 20;
      ++i;
    }
    interact_bind(&s, w, i);
  }
};

TEST(Interaction, ChangedListOverflowsTo255) {
  Row r({WIDGET_BUTTON});
  for (i64 i = 0; i < 7; ++i) interact_mark_changed(&r.s, i);
  // A mark made after the overflow must not bring the list back to normal. The first six entries
  // stay readable, and taking the list empties it.
  interact_mark_changed(&r.s, 3);
  u64 out[INTERACT_CHANGED_CAP];
  EXPECT_EQ(interact_take_changed(&r.s, out), INTERACT_CHANGED_ALL);
  for (u64 i = 0; i < 6; ++i) EXPECT_EQ(out[i], i);
  EXPECT_EQ(interact_take_changed(&r.s, out), 0u);
}

TEST(Interaction, TopmostEnabledWidgetIsHit) {
  Row r({WIDGET_BUTTON, WIDGET_BUTTON});
  // Puts both widgets on the same spot. The later index counts as on top, and once it is disabled
  // the hit falls through to the one beneath.
  r.w[1].x = 0;
  EXPECT_EQ(interact_hit(&r.s, 10, 10), 1);
  widget_set_disabled(&r.w[1], true);
  EXPECT_EQ(interact_hit(&r.s, 10, 10), 0);
  EXPECT_EQ(interact_hit(&r.s, 100, 10), -1);  // right edge is outside
}

TEST(Interaction, PressMoveOffAndReleaseDoesNotToggle) {
  Row r({WIDGET_SWITCH, WIDGET_BUTTON});
  EXPECT_EQ(interact_pointer_down(&r.s, 10, 10), INTERACT_REPAINT | INTERACT_FOCUS);
  EXPECT_TRUE(widget_is_pressed(&r.w[0]));
  // x = 150 lies over the second widget, which gets the hover while the switch still owns the
  // press. Moving back shows the switch pressed again.
  interact_pointer_move(&r.s, 150, 10);
  EXPECT_FALSE(widget_is_pressed(&r.w[0]));
  EXPECT_TRUE(widget_is_hover(&r.w[1]));
  interact_pointer_move(&r.s, 20, 10);
  EXPECT_TRUE(widget_is_pressed(&r.w[0]));
  interact_pointer_move(&r.s, 150, 10);
  // Only a repaint: the release is not over the pressed switch, and the button under it never had
  // the press.
  EXPECT_EQ(interact_pointer_up(&r.s, 150, 10), INTERACT_REPAINT);
  EXPECT_EQ(r.w[0].value, 0u);
  // A release over the switch toggles it.
  interact_pointer_down(&r.s, 10, 10);
  EXPECT_EQ(interact_pointer_up(&r.s, 10, 10), INTERACT_REPAINT | INTERACT_ACTIVATED | INTERACT_VALUE);
  EXPECT_EQ(r.w[0].value, 1u);
  EXPECT_TRUE(widget_is_selected(&r.w[0]));
}

TEST(Interaction, SliderPressJumpsAndDrags) {
  Row r({WIDGET_SLIDER});
  EXPECT_EQ(interact_pointer_down(&r.s, 10, 5), INTERACT_REPAINT | INTERACT_FOCUS);  // value stays 0
  EXPECT_EQ(r.w[0].value, 0u);
  // y = 50 is below the slider, but a drag goes on outside the widget and only x matters.
  EXPECT_EQ(interact_pointer_move(&r.s, 60, 50), INTERACT_REPAINT | INTERACT_VALUE);
  EXPECT_EQ(r.w[0].value, 625u);  // (60 - 10) * 1000 / 80
  interact_pointer_move(&r.s, 500, 5);
  EXPECT_EQ(r.w[0].value, 1000u);
  interact_pointer_up(&r.s, 500, 5);
  EXPECT_EQ(r.s.drag, -1);
  // Vertical: 0 at the top.
  WidgetNode v;
  widget_init(&v, WIDGET_SCROLLBAR);
  v.x = 0; v.y = 0; v.width = 10; v.height = 110;
  EXPECT_EQ(slider_value_at(&v, 5, 5), 0u);
  // 55 is the middle of the 110 high bar, so the value is half of 1000.
  EXPECT_EQ(slider_value_at(&v, 5, 55), 500u);
}

TEST(Interaction, TabTraversal) {
  Row r({WIDGET_BUTTON, WIDGET_LABEL, WIDGET_SWITCH, WIDGET_SLIDER});
  // Going backwards with nothing focused starts at the last focusable widget.
  EXPECT_EQ(interact_focus_next(&r.s, true), 9u);
  EXPECT_EQ(r.s.focus, 3);
  EXPECT_EQ(interact_focus_next(&r.s, false), 9u);
  EXPECT_EQ(r.s.focus, 0);  // wraps from the last
  interact_focus_next(&r.s, false);
  EXPECT_EQ(r.s.focus, 2);  // label skipped
  EXPECT_TRUE(widget_is_focused(&r.w[2]));
  EXPECT_FALSE(widget_is_focused(&r.w[0]));
  // An explicit order replaces index order. Widget 2 has the focus but is not listed, so the next
  // step goes to the first entry, 3.
  const u64 order[] = {3, 0};
  r.s.focus_order = order;
  r.s.focus_order_count = 2;
  interact_focus_next(&r.s, false);
  EXPECT_EQ(r.s.focus, 3);
  interact_focus_next(&r.s, false);
  EXPECT_EQ(r.s.focus, 0);
  Row lone({WIDGET_BUTTON, WIDGET_LABEL});
  interact_set_focus(&lone.s, 0);
  // The only focusable widget already has the focus, so there is nothing to change or repaint.
  EXPECT_EQ(interact_focus_next(&lone.s, false), 0u);
}

TEST(Interaction, FocusOnDisabledAndEmptySpace) {
  Row r({WIDGET_BUTTON, WIDGET_BUTTON});
  widget_set_disabled(&r.w[1], true);
  // The result is 9 although focus ends at -1, so a caller must read the focus field to learn
  // where it went.
  EXPECT_EQ(interact_set_focus(&r.s, 1), 9u);
  EXPECT_EQ(r.s.focus, -1);
  interact_set_focus(&r.s, 0);
  EXPECT_EQ(interact_set_focus(&r.s, 0), 0u);
  // A press on empty space clears the focus. The second one finds none to clear, so the focus bit
  // is missing and only 1 remains.
  EXPECT_EQ(interact_pointer_down(&r.s, 500, 500), 9u);
  EXPECT_EQ(r.s.focus, -1);
  EXPECT_EQ(interact_pointer_down(&r.s, 500, 500), 1u);
}

TEST(Interaction, RadioStepping) {
  Row r({WIDGET_BUTTON, WIDGET_BUTTON, WIDGET_BUTTON, WIDGET_BUTTON, WIDGET_RADIO, WIDGET_RADIO,
         WIDGET_RADIO, WIDGET_BUTTON});
  widget_set_disabled(&r.w[5], true);
  // Stepping skips the disabled radio at 5, and from 6 it wraps to 4 instead of going on to the
  // button at 7.
  EXPECT_EQ(interact_radio_step(&r.s, 4, true), 6);
  EXPECT_EQ(interact_radio_step(&r.s, 6, true), 4);
  r.w[4].value = 1;
  interact_set_focus(&r.s, 4);
  // 11 is repaint, value and focus together: the arrow moves the focus and the selection in one
  // step, clearing the old radio.
  EXPECT_EQ(interact_key(&r.s, STEP_DOWN), 11u);
  EXPECT_EQ(r.s.focus, 6);
  EXPECT_EQ(r.w[4].value, 0u);
  EXPECT_EQ(r.w[6].value, 1u);
  EXPECT_TRUE(widget_is_selected(&r.w[6]));
  EXPECT_EQ(interact_key(&r.s, STEP_HOME), 0u);
}

TEST(Interaction, SliderKeysClamp) {
  // Arrows move by 10 and pages by 100 within 0 to 1000. Paging down from 50 stops at 0 instead of
  // wrapping the unsigned value, and 995 + 10 stops at 1000. A key that changes nothing returns 0.
  struct { u64 value; u32 step; u32 result; u64 after; } rows[] = {
      {50, STEP_PAGE_DOWN, 3, 0}, {0, STEP_PAGE_DOWN, 0, 0},  {995, STEP_RIGHT, 3, 1000},
      {500, STEP_UP, 3, 510},     {500, STEP_DOWN, 3, 490},   {500, STEP_HOME, 3, 0},
      {500, STEP_END, 3, 1000},   {500, 99, 0, 500},          {500, STEP_PAGE_UP, 3, 600},
  };
  for (const auto& row : rows) {
    Row r({WIDGET_SLIDER});
    r.w[0].value = row.value;
    interact_set_focus(&r.s, 0);
    EXPECT_EQ(interact_key(&r.s, row.step), row.result);
    EXPECT_EQ(r.w[0].value, row.after);
  }
}

TEST(Interaction, StrideAndStaleFocusAfterRebind) {
  // The padding makes the distance between widgets larger than a WidgetNode, so a hit on index 2
  // works only if the given stride is used.
  struct Node { u64 pad; WidgetNode w; } nodes[3];
  InteractionState s;
  interact_init(&s);
  for (u64 i = 0; i < 3; ++i) {
    widget_init(&nodes[i].w, WIDGET_BUTTON);
    nodes[i].w.x = 50.0 * (double)i;
    nodes[i].w.width = 50;
    nodes[i].w.height = 10;
  }
  interact_bind_strided(&s, &nodes[0].w, 3, sizeof(Node));
  EXPECT_EQ(interact_hit(&s, 120, 5), 2);
  interact_set_focus(&s, 2);
  interact_bind_strided(&s, &nodes[0].w, 1, sizeof(Node));
  EXPECT_EQ(s.focus, 2);  // kept, but beyond the new count
  // Both calls have to compare the kept index 2 with the new count of 1, or they would act on a
  // widget that is no longer bound.
  EXPECT_EQ(interact_activate_focused(&s), 0u);
  EXPECT_EQ(interact_key(&s, STEP_LEFT), 0u);
}

}  // namespace
