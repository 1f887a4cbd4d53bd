#include <gtest/gtest.h>

#include "lib/qex/scene/animation/anim_ctx.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qex/scene/tree/widget.h"

namespace {

struct AnimFixture {
  AnimContext ctx;
  PaintContext pc{nullptr, nullptr};
  WidgetNode w;
  AnimFixture() {
    anim_ctx_init(&ctx);
    paint_ctx_init(&pc, nullptr, nullptr);
    pc.anim = &ctx;
    widget_init(&w, WIDGET_SWITCH);
  }
  double at(i64 now, double target, i64 duration = 150) {
    pc.clock_ms = now;
    return tween_number(&pc, &w, 1, duration, target);
  }
};

double strong_out(double x) {
  EaseCurve c;
  ease_strong_out(&c);
  return ease_eval(&c, x);
}

TEST(Tween, WithoutContextEveryRequestIsItsTarget) {
  PaintContext pc{nullptr, nullptr};
  paint_ctx_init(&pc, nullptr, nullptr);
  WidgetNode w;
  widget_init(&w, WIDGET_SWITCH);
  EXPECT_EQ(tween_number(&pc, &w, 1, 150, 0.25), 0.25);
  EXPECT_EQ(tween_colour(&pc, &w, 2, 0x80123456u, 150), 0x80123456u);
  tween_damage_box(&pc, 0, 0, 10, 10);  // nothing to record into
  tween_clear_damage_box(&pc);
}

TEST(Tween, StartMidpointEnd) {
  AnimFixture f;
  EXPECT_EQ(f.at(1000, 0.0), 0.0);  // the first request never animates
  EXPECT_FALSE(anim_needs_redraw(&f.ctx));
  EXPECT_EQ(f.at(1000, 1.0), 0.0);  // progress 0
  EXPECT_TRUE(anim_needs_redraw(&f.ctx));
  EXPECT_DOUBLE_EQ(f.at(1075, 1.0), strong_out(0.5));
  EXPECT_LT(f.at(1149, 1.0), 1.0);  // only a finished run shows the end exactly
  EXPECT_EQ(f.at(1150, 1.0), 1.0);
  anim_ctx_frame_taken(&f.ctx);
  EXPECT_EQ(f.at(1300, 1.0), 1.0);  // repeating the target does not restart
  EXPECT_FALSE(anim_needs_redraw(&f.ctx));
}

TEST(Tween, RetargetStartsFromTheShownValue) {
  AnimFixture f;
  f.at(0, 0.0);
  f.at(0, 1.0);
  double shown = f.at(75, 1.0);
  EXPECT_DOUBLE_EQ(f.at(75, 0.0), shown);  // the new run starts where the old one was
  EXPECT_DOUBLE_EQ(f.at(150, 0.0), shown * (1 - strong_out(0.5)));
  EXPECT_EQ(f.at(225, 0.0), 0.0);
  // A duration below 1 ms shows a new target at once.
  EXPECT_EQ(f.at(300, 5.0, 0), 5.0);
  EXPECT_EQ(f.at(300, 7.0, -3), 7.0);
}

TEST(Tween, ColoursBlend) {
  AnimFixture f;
  f.pc.clock_ms = 0;
  EXPECT_EQ(tween_colour(&f.pc, &f.w, 2, 0xFF000000u, 100), 0xFF000000u);
  EXPECT_EQ(tween_colour(&f.pc, &f.w, 2, 0xFFFFFFFFu, 100), 0xFF000000u);
  f.pc.clock_ms = 50;
  Colour mid = tween_colour(&f.pc, &f.w, 2, 0xFFFFFFFFu, 100);
  EXPECT_GT(mid & 0xFF, 0x80u);  // a steep start
  EXPECT_LT(mid & 0xFF, 0xFFu);
  f.pc.clock_ms = 100;
  EXPECT_EQ(tween_colour(&f.pc, &f.w, 2, 0xFFFFFFFFu, 100), 0xFFFFFFFFu);
}

TEST(Tween, SlotCapacityAndRecycling) {
  AnimFixture f;
  WidgetNode many[ANIM_TWEEN_SLOTS + 1];
  f.pc.clock_ms = 0;
  for (WidgetNode& m : many) {
    widget_init(&m, WIDGET_SWITCH);
    tween_number(&f.pc, &m, 1, 100, 0);
  }
  EXPECT_EQ(f.ctx.tween_count, ANIM_TWEEN_SLOTS);
  // The 49th key has no slot: its new target shows at once, no redraw.
  f.pc.clock_ms = 2000;
  EXPECT_EQ(tween_number(&f.pc, &many[ANIM_TWEEN_SLOTS], 1, 100, 1.0), 1.0);
  EXPECT_FALSE(anim_needs_redraw(&f.ctx));
  // Keep slot 0 in use; past 2000 ms idle the oldest other slot is taken.
  tween_number(&f.pc, &many[0], 1, 100, 0);
  f.pc.clock_ms = 2001;
  EXPECT_NE(tween_slot(&f.ctx, 2001, &many[ANIM_TWEEN_SLOTS], 1), nullptr);
  EXPECT_EQ(f.ctx.tween_keys[1], &many[ANIM_TWEEN_SLOTS]);
  EXPECT_EQ(f.ctx.tween_keys[0], &many[0]);
}

TEST(Tween, RunningTweensLeaveDamage) {
  AnimFixture f;
  f.at(0, 0.0);
  tween_damage_box(&f.pc, 10, 20, 30, 40);
  f.at(0, 1.0);
  tween_clear_damage_box(&f.pc);
  EXPECT_TRUE(anim_has_partial_damage(&f.ctx));
  EXPECT_EQ(anim_damage(&f.ctx)->count, 1u);
  EXPECT_EQ(anim_damage(&f.ctx)->x0[0], 10);
  EXPECT_EQ(anim_damage(&f.ctx)->y1[0], 40);
  f.at(10, 1.0);  // no box now: the whole canvas
  EXPECT_TRUE(f.ctx.full_redraw);
  EXPECT_FALSE(anim_has_partial_damage(&f.ctx));
}

TEST(Tween, ResolverKeysBySharedNode) {
  AnimFixture f;
  static int shared;
  static const AnimResolver resolver{[](void*, const WidgetNode*, const AnimResolver*) -> const void* { return &shared; }};
  f.ctx.resolver = &resolver;
  f.ctx.resolver_on = 1;
  WidgetNode other;
  widget_init(&other, WIDGET_SWITCH);
  f.at(0, 0.0);
  f.pc.clock_ms = 0;
  EXPECT_EQ(tween_number(&f.pc, &other, 1, 150, 1.0), 0.0);  // same slot: a run starts
  EXPECT_EQ(f.ctx.tween_count, 1u);
}

}  // namespace
