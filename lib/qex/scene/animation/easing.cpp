/*
 * Turns linear progress into eased progress according to a small curve record. Evaluation clamps
 * the input, then picks a direct formula for linear, steps and spring; for other kinds it first
 * solves the Bezier's x axis for the parameter t and then reads the y axis at that t. The setters
 * start from the linear defaults and override the control points, so no field is left unset.
 */
#include "lib/qex/scene/animation/easing.h"

#include <cmath>

#include "lib/qex/gfx/maths.h"

void ease_init(EaseCurve* curve) {
  curve->kind = EASE_LINEAR;
  curve->x1 = 0.0;
  curve->y1 = 0.0;
  curve->x2 = 1.0;
  curve->y2 = 1.0;
  curve->steps = 1;
  curve->mass = 1.0;
  curve->stiffness = 100.0;
  curve->damping = 10.0;
}

void ease_set_bezier(EaseCurve* curve, i32 kind, double x1, double y1, double x2, double y2) {
  ease_init(curve);
  curve->kind = kind;
  curve->x1 = x1;
  curve->y1 = y1;
  curve->x2 = x2;
  curve->y2 = y2;
}

void ease_preset(EaseCurve* curve, i32 kind) {
  switch (kind) {
    case EASE_IN: ease_set_bezier(curve, EASE_IN, 0.42, 0.0, 1.0, 1.0); break;
    case EASE_OUT: ease_set_bezier(curve, EASE_OUT, 0.0, 0.0, 0.58, 1.0); break;
    case EASE_IN_OUT: ease_set_bezier(curve, EASE_IN_OUT, 0.42, 0.0, 0.58, 1.0); break;
    default: ease_init(curve); break;
  }
}

// With x1 and x2 both 0, x is t cubed: at x = 0.125, t is 0.5 and y is 0.375 + 0.125 = 0.5, half
// the change in an eighth of the time.
void ease_strong_out(EaseCurve* curve) { ease_set_bezier(curve, EASE_OUT, 0.0, 0.0, 0.0, 1.0); }

double ease_bezier_coord(double a, double b, double t) {
  double u = 1.0 - t;
  return 3.0 * u * u * t * a + 3.0 * u * t * t * b + t * t * t;
}

double ease_bezier_slope(double a, double b, double t) {
  double u = 1.0 - t;
  return 3.0 * u * u * a + 6.0 * u * t * (b - a) + 3.0 * t * t * (1.0 - b);
}

static double clamp_unit(double x) {
  if (!(x > 0.0)) return 0.0;  // NaN included
  return x > 1.0 ? 1.0 : x;
}

double ease_bezier_solve(double x1, double x2, double x) {
  if (!(x > 0.0)) return 0.0;
  if (x >= 1.0) return 1.0;
  double t = x;
  // Each step corrects t by the x error over the slope. A nearly flat slope would throw t far off,
  // so it leaves for the bisection.
  for (u64 i = 0; i < EASE_NEWTON_STEPS; i++) {
    double d = ease_bezier_coord(x1, x2, t) - x;
    if (geom_abs(d) < EASE_NEWTON_EPSILON) return t;
    double s = ease_bezier_slope(x1, x2, t);
    if (geom_abs(s) < EASE_FLAT_SLOPE) break;
    t = clamp_unit(t - d / s);
  }
  // Newton did not settle: bisect the whole range afresh.
  double lo = 0.0, hi = 1.0, m = 0.5;
  // Halving relies on x(t) rising, which holds for x1 and x2 within 0..1. After 40 halvings the
  // interval is about 1e-12 wide.
  for (u64 i = 0; i < EASE_BISECT_STEPS; i++) {
    m = (lo + hi) / 2.0;
    if (ease_bezier_coord(x1, x2, m) < x)
      lo = m;
    else
      hi = m;
  }
  return m;
}

double ease_spring(double mass, double stiffness, double damping, double t) {
  double m = mass > 0.0 ? mass : 1.0;
  double k = stiffness > 0.0 ? stiffness : 1.0;
  double c = damping;
  double w0 = geom_sqrt(k / m);
  double zeta = c / (2.0 * geom_sqrt(k * m));
  // The band keeps wd here, and r1 - r2 below, away from zero, since both are divisors. The
  // default spring has w0 = 10 and zeta = 0.5, so it overshoots before settling.
  if (zeta < 1.0 - EASE_CRITICAL_BAND) {
    double wd = w0 * geom_sqrt(1.0 - zeta * zeta);
    return 1.0 - std::exp(-zeta * w0 * t) * (std::cos(wd * t) + (zeta * w0 / wd) * std::sin(wd * t));
  }
  if (zeta <= 1.0 + EASE_CRITICAL_BAND) return 1.0 - std::exp(-w0 * t) * (1.0 + w0 * t);
  double s = geom_sqrt(zeta * zeta - 1.0);
  double r1 = -w0 * (zeta - s);
  double r2 = -w0 * (zeta + s);
  double c1 = -r2 / (r1 - r2);
  double c2 = r1 / (r1 - r2);
  return 1.0 - (c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t));
}

double ease_eval(const EaseCurve* curve, double x) {
  x = clamp_unit(x);
  switch (curve->kind) {
    case EASE_LINEAR: return x;
    case EASE_STEPS: {
      // A count below 1 would divide by zero or step backwards: one step.
      double n = curve->steps > 1 ? (double)curve->steps : 1.0;
      // With 4 steps, x = 0.3 gives floor(1.2) / 4 = 0.25; each jump comes at the end of its step,
      // so the value stays 0 until x reaches 0.25.
      double v = geom_floor(x * n) / n;
      return v > 1.0 ? 1.0 : v;
    }
    case EASE_SPRING: return ease_spring(curve->mass, curve->stiffness, curve->damping, x);
    default: {
      double t = ease_bezier_solve(curve->x1, curve->x2, x);
      return ease_bezier_coord(curve->y1, curve->y2, t);
    }
  }
}
