/*
 * Drives the transition hook with hand-picked times and checks the colours, radius and opacity it
 * writes into a widget's own style. A fixture joins a paint context to an animation context, and
 * most tests call the hook directly, change a widget state and call it again at a later time. The
 * first call for a widget records its look, so it has to come before the state change. Later calls
 * blend towards the look of the new state, and the context keeps one slot per tracked widget.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "lib/qex/scene/animation/colour_interp.h"
#include "lib/qex/scene/paint/paint_box.h"
#include "lib/qex/scene/tree/style.h"
#include "lib/qex/scene/animation/transition.h"
#include "tests/qex/scene/paint_fixture.h"

namespace {

struct TransitionFixture {
  PaintFixture f;
  std::unique_ptr<AnimContext> ctx = std::make_unique<AnimContext>();
  WidgetNode button = make_widget(WIDGET_BUTTON, 10, 10, 100, 40);
  // The paint context keeps a raw pointer to the animation context, so it may be used only while
  // the fixture lives.
  TransitionFixture() {
    EXPECT_TRUE(f.init(120, 60));
    anim_ctx_init(ctx.get());
    f.pc.anim = ctx.get();
    f.pc.hook = transition_paint_hook;
  }
  // Calls the hook without painting, so the time is exactly the one given. True means a run was
  // active at this call, including the call on which it arrives.
  bool frame(i64 now, WidgetNode* w = nullptr) {
    return transition_paint_hook(ctx.get(), &f.pc, w ? w : &button, now) != 0;
  }
  // Drops the kind byte so the value compares with plain palette colours. A none or unset
  // reference reads as 0 here, the same as black.
  u32 background() const { return colour_ref_value(button.style.props.background); }
};

double ease_out(double x) {
  EaseCurve c;
  ease_preset(&c, EASE_OUT);
  return ease_eval(&c, x);
}

TEST(Transition, OnlyAnimatedTypesAreTrackedAndOnlyWithAContext) {
  TransitionFixture t;
  WidgetNode check = make_widget(WIDGET_CHECKBOX, 0, 0, 10, 10), label = make_widget(WIDGET_LABEL, 0, 0, 10, 10);
  EXPECT_FALSE(t.frame(0, &check));
  EXPECT_FALSE(t.frame(0, &label));
  EXPECT_EQ(t.ctx->transition_count, 0u);
  paint_widget(&t.f.pc, &label);  // labels skip the hook
  EXPECT_EQ(t.ctx->transition_count, 0u);
  PaintContext bare{nullptr, nullptr};
  paint_ctx_init(&bare, &t.f.theme, &t.f.dc);
  bare.hook = transition_paint_hook;
  paint_widget(&bare, &t.button);  // no animation context: no hook
  EXPECT_EQ(t.ctx->transition_count, 0u);
  for (u32 type : {2u, 3u, 6u, 11u, 19u}) EXPECT_TRUE(transition_type_animated(type));
  for (u32 type : {0u, 1u, 4u, 7u, 9u}) EXPECT_FALSE(transition_type_animated(type));
}

TEST(Transition, HoverBlendsOverTheDefaultDuration) {
  TransitionFixture t;
  EXPECT_FALSE(t.frame(1000));  // the first paint shows the normal look at once
  EXPECT_EQ(t.background(), t.f.palette(UI_CONTROL));
  EXPECT_EQ(t.button.style.props.radius, 4);
  EXPECT_EQ(t.button.style.props.border_width, 1);
  EXPECT_EQ(t.button.style.props.opacity, 255);
  // The state change alone does nothing; the next frame notices it and starts the run at that
  // frame's time, hence the unchanged colour at 1000.
  widget_set_hover(&t.button, true);
  EXPECT_TRUE(t.frame(1000));
  EXPECT_EQ(t.background(), t.f.palette(UI_CONTROL));
  EXPECT_TRUE(t.frame(1060));
  // 60 of 120 ms is half the time, but the curve decides how much colour that is. The blend works
  // on colours with alpha, so 0xFF is added for it and masked off again.
  u32 expect = anim_colour_lerp(0xFF000000u | t.f.palette(UI_CONTROL), 0xFF000000u | t.f.palette(UI_CONTROL_HOVER),
                                ease_out(0.5)) & 0xFFFFFF;
  EXPECT_EQ(t.background(), expect);
  EXPECT_TRUE(t.frame(1120));
  EXPECT_EQ(t.background(), t.f.palette(UI_CONTROL_HOVER));
  EXPECT_EQ(t.button.style.props.radius, 6);  // hover grows the radius by 2 units
  EXPECT_FALSE(t.frame(1200));
  // The painted widget shows the blend: paint through the hook.
  t.f.pc.clock_ms = 1200;
  paint_widget(&t.f.pc, &t.button);
  // The centre of the button, 10 + 50 and 10 + 20, well away from its border and corners.
  EXPECT_EQ(t.f.at(60, 30), t.f.palette(UI_CONTROL_HOVER));
}

TEST(Transition, LeavingHalfwayBlendsBackFromTheShownColour) {
  TransitionFixture t;
  t.frame(0);
  widget_set_hover(&t.button, true);
  t.frame(0);
  t.frame(60);
  u32 halfway = t.background();
  widget_set_hover(&t.button, false);
  // The new run starts from the colour on screen, so there is no jump. It gets a full 120 ms of
  // its own and ends at 60 + 120 = 180.
  EXPECT_TRUE(t.frame(60));
  EXPECT_EQ(t.background(), halfway);
  t.frame(180);
  EXPECT_EQ(t.background(), t.f.palette(UI_CONTROL));
}

TEST(Transition, StateDurationsAndLead) {
  TransitionFixture t;
  // The duration belongs to the state being entered. With the default 120 ms the blend would be
  // over by the check at 200.
  t.ctx->state_durations[STYLE_STATE_HOVER] = 400;
  t.frame(0);
  widget_set_hover(&t.button, true);
  t.frame(0);
  t.frame(200);
  EXPECT_NE(t.background(), t.f.palette(UI_CONTROL_HOVER));  // entering hover takes 400 ms
  t.frame(400);
  EXPECT_EQ(t.background(), t.f.palette(UI_CONTROL_HOVER));
  widget_set_hover(&t.button, false);
  t.frame(400);
  t.frame(520);  // leaving takes the default 120 ms
  EXPECT_EQ(t.background(), t.f.palette(UI_CONTROL));

  TransitionFixture l;
  l.ctx->lead = 40;
  WidgetNode* b = &l.button;
  l.frame(0);
  widget_set_hover(b, true);
  // The lead moves the start back: 1000 - 40 = 960.
  l.frame(1000);  // after a finished run: starts 40 ms in
  EXPECT_EQ(l.ctx->transitions[0].start, 960);
  widget_set_pressed(b, true);
  // The run from 960 lasts until 1080, so at 1010 it is still active and the lead is not applied.
  l.frame(1010);  // during a run: starts at 0
  EXPECT_EQ(l.ctx->transitions[0].start, 1010);
}

TEST(Transition, UnpaintableBackgroundFadesTheOpacity) {
  TransitionFixture t;
  StyleOverride hover;
  style_override_init(&hover);
  style_set_override(&t.button.style, STYLE_STATE_HOVER, style_override_with_background(hover, colour_ref_none()));
  t.frame(0);
  widget_set_hover(&t.button, true);
  t.frame(0);
  t.frame(120);
  // None has no colour to blend towards, so the opacity runs from 255 to 0 instead.
  EXPECT_EQ(t.button.style.props.opacity, 0);
  // The kind needs its own check, since background() would give 0 for none as well.
  EXPECT_EQ(colour_ref_kind(t.button.style.props.background), COLOUR_REF_LITERAL);
  EXPECT_EQ(t.background(), 0u);
}

TEST(Transition, SnapshotRestoresTheOwnStyleEveryPaint) {
  TransitionFixture t;
  t.button.style.props = style_with_radius(t.button.style.props, 10);
  // The hook writes its result over the widget's props, so each frame must begin from the saved
  // style. Otherwise the frame at 600 would take another 2 off and show 6.
  t.frame(0);
  widget_set_pressed(&t.button, true);
  t.frame(0);
  t.frame(500);
  EXPECT_EQ(t.button.style.props.radius, 8);  // 10 - 2 from the snapshot, not from last frame's 8
  t.frame(600);
  EXPECT_EQ(t.button.style.props.radius, 8);
}

TEST(Transition, CapacityAndRecycling) {
  TransitionFixture t;
  // One widget more than there are slots, so the last one finds the table full.
  std::unique_ptr<WidgetNode[]> many(new WidgetNode[ANIM_TRANSITION_SLOTS + 1]);
  for (u64 i = 0; i <= ANIM_TRANSITION_SLOTS; ++i) many[i] = make_widget(WIDGET_BUTTON, 0, 0, 10, 10);
  for (u64 i = 0; i < ANIM_TRANSITION_SLOTS; ++i) t.frame(0, &many[i]);
  WidgetNode* extra = &many[ANIM_TRANSITION_SLOTS];
  Style before = extra->style;
  // Every slot was last seen at 0. An age of 2000 ms is not yet enough to take one over, while
  // 2001 is; with all ages equal, slot 0 goes first.
  EXPECT_FALSE(t.frame(2000, extra));
  EXPECT_EQ(std::memcmp(&before, &extra->style, sizeof before), 0);  // untouched
  EXPECT_EQ(transition_find(t.ctx.get(), extra), TRANSITION_NONE);
  t.frame(2001, extra);
  EXPECT_EQ(transition_find(t.ctx.get(), extra), 0u);  // the slot seen longest ago
  EXPECT_EQ(transition_resolver_none()->resolve(nullptr, extra, transition_resolver_none()), nullptr);
}

TEST(Transition, RecordSetters) {
  TransitionRecord r;
  transition_init(&r, 0xFF112233u, 4, 1, 1);
  EXPECT_EQ(r.duration, 120);
  // Zero is raised to 1 ms, the shortest duration a record holds.
  transition_set_duration(&r, 0);
  EXPECT_EQ(r.duration, 1);
  transition_set_state_duration(&r, 6, 50);
  transition_set_state_duration(&r, 2, -5);
  EXPECT_EQ(transition_duration_for(&r, 2), 1);
  transition_set_state_duration(&r, 2, 70);
  EXPECT_EQ(transition_duration_for(&r, 2), 70);
  // State 9 has no duration of its own and gets the record's general one, which was set to 1
  // above.
  EXPECT_EQ(transition_duration_for(&r, 9), 1);
  EXPECT_EQ(transition_target_lift(1), -1);
  EXPECT_EQ(transition_target_lift(2), 1);
  EXPECT_EQ(transition_target_lift(3), 0);
}

}  // namespace
