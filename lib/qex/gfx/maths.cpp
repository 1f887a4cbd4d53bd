/*
 * Works out roots and angles with plain arithmetic and no stored state. The cosine is the sine
 * shifted by 90 degrees, and the sine first normalises its angle, then folds it into the first
 * quadrant and picks whichever polynomial gets an argument of at most pi/4.
 */
#include "lib/qex/gfx/maths.h"

#include "lib/qex/gfx/numeric.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// Reciprocal factorials 1/1! .. 1/15!.
constexpr double INV_FACT[16] = {
    1.0,
    1.0,
    1.0 / 2.0,
    1.0 / 6.0,
    1.0 / 24.0,
    1.0 / 120.0,
    1.0 / 720.0,
    1.0 / 5040.0,
    1.0 / 40320.0,
    1.0 / 362880.0,
    1.0 / 3628800.0,
    1.0 / 39916800.0,
    1.0 / 479001600.0,
    1.0 / 6227020800.0,
    1.0 / 87178291200.0,
    1.0 / 1307674368000.0,
};

}  // namespace

double geom_abs(double x) { return x < 0 ? -x : x; }

double geom_floor(double x) {
  if (x != x || x > 9e15 || x < -9e15) return x;
  return num_floor(x);
}

double geom_ceil(double x) {
  double f = geom_floor(x);
  return x > f ? f + 1 : f;
}

double geom_sqrt(double x) {
  if (x != x || x <= 0) return 0;
  double a;
  // Both loops leave a at or above the root, so Newton's steps come down from there: for 10 the
  // start is 4, then 3.25, then about 3.163.
  if (x > 1) {
    a = 1;
    while (a * a < x) a *= 2;
  } else if (x < 1) {
    a = 1;
    while (a * a > x) a *= 0.5;
    a *= 2;
  } else {
    a = 2;
  }
  for (int i = 0; i < 24; i++) {
    double b = 0.5 * (a + x / a);
    if (b == a) break;
    a = b;
  }
  return a;
}

double geom_sin_poly(double r) {
  double r2 = r * r;
  // Odd terms 1/1! - r^2/3! + ... - r^14/15!, Horner form in r^2.
  double p = -INV_FACT[15];
  p = p * r2 + INV_FACT[13];
  p = p * r2 - INV_FACT[11];
  p = p * r2 + INV_FACT[9];
  p = p * r2 - INV_FACT[7];
  p = p * r2 + INV_FACT[5];
  p = p * r2 - INV_FACT[3];
  p = p * r2 + INV_FACT[1];
  return p * r;
}

double geom_cos_poly(double r) {
  double r2 = r * r;
  double p = -INV_FACT[14];
  p = p * r2 + INV_FACT[12];
  p = p * r2 - INV_FACT[10];
  p = p * r2 + INV_FACT[8];
  p = p * r2 - INV_FACT[6];
  p = p * r2 + INV_FACT[4];
  p = p * r2 - INV_FACT[2];
  p = p * r2 + INV_FACT[0];
  return p;
}

double geom_deg_normalise(double deg) {
  if (deg != deg) return 0;
  // Floor rounds down for negative angles too: -725 / 360 floors to -3, giving 355.
  if (deg >= 360 || deg <= -360) deg = deg - geom_floor(deg / 360) * 360;
  if (deg < 0) deg = deg + 360;
  // A sum like -1e-17 + 360 rounds to 360 itself.
  if (deg >= 360) return 0;
  return deg;
}

double geom_sin_deg(double deg) {
  double a = geom_deg_normalise(deg);
  // The right angles return early because PI is rounded and the polynomials would only come close.
  if (a == 0) return 0;
  if (a == 90) return 1;
  if (a == 180) return 0;
  if (a == 270) return -1;
  double sign = 1;
  // Folding keeps the sign apart: 210 becomes 30 with sign -1, giving -0.5.
  if (a >= 180) {
    a = a - 180;
    sign = -1;
  }
  if (a > 90) a = 180 - a;
  double r = a * PI / 180;
  if (a <= 45) return sign * geom_sin_poly(r);
  // Above 45 degrees the complement is used, so sin 60 is computed as cos 30.
  return sign * geom_cos_poly(PI / 2 - r);
}

double geom_cos_deg(double deg) { return geom_sin_deg(deg + 90); }
