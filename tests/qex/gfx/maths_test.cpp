// Scalar maths, rectangles and transforms.
#include <gtest/gtest.h>

#include <cmath>

#include "lib/qex/gfx/geom.h"
#include "lib/qex/gfx/maths.h"

// Checks the scalar helpers, rectangles and affine transforms against hand-worked values, the C
// library or an algebraic identity. Exact comparison is used where callers may rely on the precise
// result, such as right angles and fallback values, and a small tolerance where rounding is
// expected. NaN, negative zero and singular input have defined results here, so changing one
// changes the contract.
TEST(GeomMaths, FloorAndCeil) {
  struct Case {
    double x, floor, ceil;
  } cases[] = {
      {-2.5, -3, -2}, {-3, -3, -3}, {2.9, 2, 3}, {2.1, 2, 3}, {-2.1, -3, -2}, {0, 0, 0}, {1e16, 1e16, 1e16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(geom_floor(c.x), c.floor) << c.x;
    EXPECT_EQ(geom_ceil(c.x), c.ceil) << c.x;
  }
  // Unlike the square root and the angle normaliser, which turn NaN into 0, floor passes it
  // through.
  EXPECT_TRUE(std::isnan(geom_floor(NAN)));
  EXPECT_EQ(geom_floor(-1e16), -1e16);
}

TEST(GeomMaths, AbsKeepsNegativeZeroAndNan) {
  EXPECT_EQ(geom_abs(-3.5), 3.5);
  EXPECT_TRUE(std::signbit(geom_abs(-0.0)));
  EXPECT_TRUE(std::isnan(geom_abs(NAN)));
}

TEST(GeomMaths, SquareRoot) {
  EXPECT_EQ(geom_sqrt(0.25), 0.5);
  EXPECT_EQ(geom_sqrt(-1), 0);
  EXPECT_EQ(geom_sqrt(NAN), 0);
  EXPECT_EQ(geom_sqrt(0), 0);
  EXPECT_EQ(geom_sqrt(1), 1);
  for (double x : {2.0, 1e-6, 3.0e7, 12345.678, 0.7}) EXPECT_NEAR(geom_sqrt(x), std::sqrt(x), 1e-12 * std::sqrt(x) + 1e-300) << x;
}

TEST(GeomMaths, SineAndCosineExactAtRightAngles) {
  // Going through radians would miss this: the C library's sine of M_PI is about 1.2e-16, not 0.
  EXPECT_EQ(geom_sin_deg(90), 1);
  EXPECT_EQ(geom_sin_deg(180), 0);
  EXPECT_EQ(geom_sin_deg(-90), -1);
  EXPECT_EQ(geom_cos_deg(0), 1);
  EXPECT_EQ(geom_cos_deg(90), 0);
  EXPECT_EQ(geom_sin_deg(720 + 30), geom_sin_deg(30));
  // Against the C library across the circle.
  for (double d = -725; d <= 725; d += 7.25)
    EXPECT_NEAR(geom_sin_deg(d), std::sin(d * M_PI / 180), 1e-14) << d;
}

TEST(GeomMaths, NormaliseJustBelowZero) {
  double tiny = -1e-14;
  // Doubles near 360 are about 5.7e-14 apart, so the sum rounds up to 360 itself. Adding a turn is
  // therefore not enough to stay below 360, and the result has to wrap to 0.
  ASSERT_EQ(tiny + 360.0, 360.0);
  EXPECT_EQ(geom_deg_normalise(tiny), 0);
  EXPECT_EQ(geom_deg_normalise(NAN), 0);
  EXPECT_EQ(geom_deg_normalise(-30), 330);
  EXPECT_EQ(geom_deg_normalise(725), 5);
}

TEST(GeomRect, InsetNeverNegative) {
  // The width would be 10 - 6 - 6 = -2 and stops at 0, while x still moves by the full inset.
  Rect r = rect_inset(rect_make(0, 0, 10, 4), 6, 1, 6, 1);
  EXPECT_EQ(r.x, 6);
  EXPECT_EQ(r.w, 0);
  EXPECT_EQ(r.h, 2);
  Rect g = rect_inset(rect_make(5, 5, 10, 10), -2, -2, -2, -2);
  EXPECT_EQ(g.x, 3);
  EXPECT_EQ(g.w, 14);
  Rect out;
  EXPECT_EQ(rect_make(&out, 1, 2, 3, 4), &out);
  EXPECT_EQ(rect_h(out), 4);
}

TEST(GeomAffine, RotateAboutAPoint) {
  Affine m = affine_rotate_about(90, 10, 0);
  EXPECT_NEAR(affine_apply_x(m, 10, 0), 10, 1e-12);
  EXPECT_NEAR(affine_apply_y(m, 10, 0), 0, 1e-12);
  EXPECT_NEAR(affine_apply_x(m, 11, 0), 10, 1e-12);
  EXPECT_NEAR(affine_apply_y(m, 11, 0), 1, 1e-12);
}

TEST(GeomAffine, InverseOfSingularIsIdentity) {
  for (Affine s : {affine_scale(0, 2), affine_scale(3, 0), Affine{NAN, 0, 0, 1, 0, 0}}) {
    // Starts as true so that the test proves the call writes the flag on failure.
    bool ok = true;
    Affine inv = affine_invert(s, &ok);
    EXPECT_FALSE(ok);
    for (int i = 0; i < 6; i++) EXPECT_EQ(affine_get(inv, i), affine_get(affine_identity(), i));
  }
}

TEST(GeomAffine, InverseOfRotationAndMultiply) {
  bool ok = false;
  Affine inv = affine_invert(affine_rotate(30), &ok);
  ASSERT_TRUE(ok);
  Affine back = affine_rotate(-30);
  for (int i = 0; i < 6; i++) EXPECT_NEAR(affine_get(inv, i), affine_get(back, i), 1e-15);
  // n first, then m: scale then shift.
  Affine mn = affine_multiply(affine_translate(5, 7), affine_scale(2, 3));
  EXPECT_EQ(affine_apply_x(mn, 1, 1), 7);
  EXPECT_EQ(affine_apply_y(mn, 1, 1), 10);
  // The determinant is 2 * 3 - 1 * 0.5 = 5.5, so an inverse exists.
  Affine general{2, 1, 0.5, 3, 4, -2};
  Affine gi = affine_invert(general, &ok);
  Affine id = affine_multiply(general, gi);
  for (int i = 0; i < 6; i++) EXPECT_NEAR(affine_get(id, i), affine_get(affine_identity(), i), 1e-15);
  EXPECT_EQ(affine_get(general, 9), -2);  // any other index gives f
  Affine out;
  affine_multiply(&out, &general, &gi);
  EXPECT_NEAR(out.a, 1, 1e-15);
}
