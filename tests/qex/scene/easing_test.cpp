// Easing curves and the animation track: the CSS timing functions against the
// bezier-easing package, the stepped curve, and the spring against a
// numerical solution of its differential equation.
#include <gtest/gtest.h>

#include "lib/qex/scene/animation/anim_track.h"
#include "lib/qex/scene/animation/easing.h"

namespace {

struct BezierCase {
  double x1, y1, x2, y2, x, y;
};

#include "tests/qex/scene/bezier_oracle.inc"

EaseCurve preset(i32 kind) {
  EaseCurve c;
  ease_preset(&c, kind);
  return c;
}

TEST(Easing, DefaultsAndPresets) {
  EaseCurve c;
  ease_set_bezier(&c, 7, 0.1, 0.2, 0.3, 0.4);
  c.steps = 9;
  c.mass = 3;
  ease_init(&c);
  EXPECT_EQ(c.kind, EASE_LINEAR);
  EXPECT_EQ(c.x1, 0.0);
  EXPECT_EQ(c.y1, 0.0);
  EXPECT_EQ(c.x2, 1.0);
  EXPECT_EQ(c.y2, 1.0);
  EXPECT_EQ(c.steps, 1);
  EXPECT_EQ(c.mass, 1.0);
  EXPECT_EQ(c.stiffness, 100.0);
  EXPECT_EQ(c.damping, 10.0);

  c.steps = 5;
  ease_set_bezier(&c, EASE_IN_OUT, 0.1, 0.2, 0.3, 0.4);
  EXPECT_EQ(c.steps, 1);  // the rest is back at its defaults
  EXPECT_EQ(c.kind, EASE_IN_OUT);

  struct Row {
    i32 kind;
    i32 stored;
    double x1, y1, x2, y2;
  } rows[] = {
      {EASE_IN, EASE_IN, 0.42, 0, 1, 1},       {EASE_OUT, EASE_OUT, 0, 0, 0.58, 1},
      {EASE_IN_OUT, EASE_IN_OUT, 0.42, 0, 0.58, 1}, {EASE_LINEAR, EASE_LINEAR, 0, 0, 1, 1},
      {EASE_STEPS, EASE_LINEAR, 0, 0, 1, 1},   {-3, EASE_LINEAR, 0, 0, 1, 1},
  };
  for (const Row& r : rows) {
    EaseCurve p = preset(r.kind);
    EXPECT_EQ(p.kind, r.stored) << r.kind;
    EXPECT_EQ(p.x1, r.x1);
    EXPECT_EQ(p.y1, r.y1);
    EXPECT_EQ(p.x2, r.x2);
    EXPECT_EQ(p.y2, r.y2);
  }
  EaseCurve s;
  ease_strong_out(&s);
  EXPECT_EQ(s.kind, EASE_OUT);
  EXPECT_EQ(s.x1, 0.0);
  EXPECT_EQ(s.y1, 0.0);
  EXPECT_EQ(s.x2, 0.0);
  EXPECT_EQ(s.y2, 1.0);
}

TEST(Easing, CubicBezierMatchesOracle) {
  u64 n = 0;
  for (const BezierCase& b : BEZIER_CASES) {
    EaseCurve c;
    // The kind does not choose the curve: an unknown kind is a Bezier too.
    ease_set_bezier(&c, n % 2 ? EASE_IN_OUT : 42, b.x1, b.y1, b.x2, b.y2);
    EXPECT_NEAR(ease_eval(&c, b.x), b.y, 1e-6) << b.x1 << " " << b.y1 << " " << b.x2 << " " << b.y2 << " x=" << b.x;
    n++;
  }
  EXPECT_GT(n, 800u);
}

TEST(Easing, WorkedValues) {
  EaseCurve in = preset(EASE_IN), out = preset(EASE_OUT), io = preset(EASE_IN_OUT);
  EXPECT_NEAR(ease_eval(&in, 0.5), 0.3154, 1e-4);
  EXPECT_NEAR(ease_eval(&out, 0.5), 0.6846, 1e-4);
  EXPECT_EQ(ease_eval(&io, 0.5), 0.5);
  // Outside 0..1 the ends hold.
  for (EaseCurve* c : {&in, &out, &io}) {
    EXPECT_EQ(ease_eval(c, -0.5), ease_eval(c, 0.0));
    EXPECT_EQ(ease_eval(c, 1.5), ease_eval(c, 1.0));
    EXPECT_EQ(ease_eval(c, 1.0), 1.0);
    EXPECT_EQ(ease_eval(c, 0.0), 0.0);
  }
  EaseCurve lin;
  ease_init(&lin);
  EXPECT_EQ(ease_eval(&lin, 0.37), 0.37);
  EXPECT_EQ(ease_eval(&lin, -2.0), 0.0);
  EXPECT_EQ(ease_eval(&lin, 3.0), 1.0);
}

TEST(Easing, StrongOutFallsBackToBisection) {
  // At x = 0.0001 the slope at t = x is flat, so Newton gives up and the
  // bisection answers; at 0.5 Newton converges.
  EXPECT_LT(ease_bezier_slope(0.0, 0.0, 0.0001), 1e-6);
  EXPECT_NEAR(ease_bezier_solve(0.0, 0.0, 0.0001), 0.04642, 1e-5);
  EaseCurve s;
  ease_strong_out(&s);
  EXPECT_NEAR(ease_eval(&s, 0.0001), 0.00626, 1e-5);
  EXPECT_NEAR(ease_bezier_solve(0.0, 0.0, 0.5), 0.79370, 1e-5);
  EXPECT_NEAR(ease_eval(&s, 0.5), 0.88988, 1e-5);
}

TEST(Easing, BezierSolveInvertsTheCurve) {
  const double xs[] = {1e-7, 0.001, 0.2, 0.5, 0.77, 0.999999};
  const double ctl[][2] = {{0.42, 0.58}, {0.0, 0.0}, {1.0, 1.0}, {0.9, 0.1}, {0.0, 1.0}};
  for (const auto& k : ctl)
    for (double x : xs) {
      double t = ease_bezier_solve(k[0], k[1], x);
      EXPECT_NEAR(ease_bezier_coord(k[0], k[1], t), x, 1e-9) << k[0] << " " << k[1] << " " << x;
    }
  EXPECT_EQ(ease_bezier_solve(0.3, 0.6, -1.0), 0.0);
  EXPECT_EQ(ease_bezier_solve(0.3, 0.6, 1.0), 1.0);
}

TEST(Easing, Steps) {
  EaseCurve c;
  ease_init(&c);
  c.kind = EASE_STEPS;
  c.steps = 4;
  struct Row {
    double x, y;
  } rows[] = {{0.0, 0.0}, {0.24, 0.0}, {0.26, 0.25}, {0.5, 0.5}, {0.74, 0.5}, {0.999, 0.75}, {1.0, 1.0}, {2.0, 1.0}};
  for (const Row& r : rows) EXPECT_EQ(ease_eval(&c, r.x), r.y) << r.x;
  // One step (the default) holds 0 until the end (jump-end).
  c.steps = 1;
  EXPECT_EQ(ease_eval(&c, 0.99), 0.0);
  EXPECT_EQ(ease_eval(&c, 1.0), 1.0);
  // A count below 1 counts as one step rather than dividing by zero.
  for (i64 n : {0, -3}) {
    c.steps = n;
    EXPECT_EQ(ease_eval(&c, 0.5), 0.0) << n;
    EXPECT_EQ(ease_eval(&c, 1.0), 1.0) << n;
  }
}

// Displacement response of m y'' + c y' + k y = k from rest at 0, by RK4.
double spring_rk4(double m, double k, double c, double t_end) {
  const int n = 20000;
  double h = t_end / n, y = 0, v = 0;
  auto acc = [&](double yy, double vv) { return (k - c * vv - k * yy) / m; };
  for (int i = 0; i < n; i++) {
    double k1y = v, k1v = acc(y, v);
    double k2y = v + h / 2 * k1v, k2v = acc(y + h / 2 * k1y, v + h / 2 * k1v);
    double k3y = v + h / 2 * k2v, k3v = acc(y + h / 2 * k2y, v + h / 2 * k2v);
    double k4y = v + h * k3v, k4v = acc(y + h * k3y, v + h * k3v);
    y += h / 6 * (k1y + 2 * k2y + 2 * k3y + k4y);
    v += h / 6 * (k1v + 2 * k2v + 2 * k3v + k4v);
  }
  return y;
}

TEST(Easing, SpringIsTheDampedStepResponse) {
  struct Row {
    double m, k, c;
  } rows[] = {
      {1, 100, 10},  // under-damped, zeta 0.5
      {2, 50, 3},    // lightly damped
      {1, 100, 20},  // critically damped
      {1, 100, 35},  // over-damped
      {0.5, 300, 40},
  };
  for (const Row& r : rows)
    for (double t : {0.05, 0.2, 0.36, 0.7, 1.0})
      EXPECT_NEAR(ease_spring(r.m, r.k, r.c, t), spring_rk4(r.m, r.k, r.c, t), 1e-8)
          << r.m << " " << r.k << " " << r.c << " t=" << t;
  // Non-positive mass and stiffness count as 1.
  EXPECT_EQ(ease_spring(0, 100, 10, 0.5), ease_spring(1, 100, 10, 0.5));
  EXPECT_EQ(ease_spring(2, -1, 1, 0.5), ease_spring(2, 1, 1, 0.5));
}

TEST(Easing, SpringDefaultsOvershootAndAreNotNormalised) {
  EaseCurve c;
  ease_init(&c);
  c.kind = EASE_SPRING;
  EXPECT_NEAR(ease_eval(&c, 1.0), 1.0022, 1e-4);
  EXPECT_NEAR(ease_eval(&c, 0.36), 1.163, 1e-3);
  EXPECT_EQ(ease_eval(&c, 0.0), 0.0);
  EXPECT_EQ(ease_eval(&c, 5.0), ease_eval(&c, 1.0));
  double peak = 0;
  for (int i = 0; i <= 1000; i++) peak = std::max(peak, ease_eval(&c, i / 1000.0));
  EXPECT_NEAR(peak, 1.163, 1e-3);
}

TEST(AnimTrack, InitFillsTheRecord) {
  EaseCurve curve;
  ease_preset(&curve, EASE_OUT);
  double target = 5;
  struct Row {
    i64 count, stored;
  } rows[] = {{0, 1}, {-5, 1}, {1, 1}, {7, 7}};
  for (const Row& r : rows) {
    AnimTrack t;
    EXPECT_EQ(anim_track_init(&t, &target, r.count, &curve, 2.5, -4.0), &t);
    EXPECT_EQ(t.count, r.stored);
    EXPECT_EQ(t.target, &target);
    EXPECT_EQ(t.target_copy, &target);
    EXPECT_EQ(t.value, 0.0);
    EXPECT_EQ(t.from, 2.5);
    EXPECT_EQ(t.to, -4.0);
    EXPECT_EQ(t.curve.kind, EASE_OUT);
    EXPECT_EQ(t.curve.x2, 0.58);
    EXPECT_EQ(t.word_a, 1);
    EXPECT_EQ(t.word_b, 0);
    EXPECT_EQ(t.word_c, 1);
  }
  EXPECT_EQ(target, 5.0);  // creation does not touch the target
  AnimTrack none;
  anim_track_init(&none, nullptr, 1, &curve, 0, 0);
  EXPECT_EQ(none.target, nullptr);
  EXPECT_EQ(none.target_copy, nullptr);
}

}  // namespace
