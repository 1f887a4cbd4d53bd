// Small numeric helpers shared by the graphics core's hot paths. Conversions
// to integers saturate and read NaN as 0, so hostile geometry never reaches
// an undefined conversion.
#pragma once
#include "lib/base/types.h"

// Truncation toward zero, saturating at +-9e18; NaN gives 0.
inline i64 num_trunc(double x) {
  if (!(x == x)) return 0;
  if (x >= 9e18) return (i64)9e18;
  if (x <= -9e18) return -(i64)9e18;
  return (i64)x;
}

// Whole number at or below x, for |x| < 9e18.
inline double num_floor(double x) {
  double t = (double)num_trunc(x);
  return t > x ? t - 1 : t;
}

inline double num_ceil(double x) {
  double t = (double)num_trunc(x);
  return t < x ? t + 1 : t;
}

// lo for v < lo and for NaN, hi for v > hi.
inline double num_clamp(double v, double lo, double hi) {
  if (!(v >= lo)) return lo;
  return v > hi ? hi : v;
}

inline double num_min(double a, double b) { return b < a ? b : a; }
inline double num_max(double a, double b) { return b > a ? b : a; }
inline double num_abs(double a) { return a < 0 ? -a : a; }
inline u64 num_umin(u64 a, u64 b) { return b < a ? b : a; }
inline u64 num_umax(u64 a, u64 b) { return b > a ? b : a; }
inline i64 num_imin(i64 a, i64 b) { return b < a ? b : a; }
inline i64 num_imax(i64 a, i64 b) { return b > a ? b : a; }
