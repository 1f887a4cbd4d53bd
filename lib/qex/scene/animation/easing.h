// Easing curves: a linear progress 0..1 mapped to an eased progress.
//
// A curve is a plain record copied by value. Kinds 1 to 3 are cubic Bezier
// curves from (0, 0) to (1, 1) whose presets differ only in the control
// points; evaluation reads the control points, never the kind, so every kind
// other than linear, steps and spring is evaluated as a Bezier. The spring is
// the step response of a damped spring over one unit of spring time per
// animation; it is not normalised and need not end exactly at 1.
#pragma once
#include "lib/base/types.h"

enum EaseKind : i32 {
  EASE_LINEAR = 0,
  EASE_IN = 1,
  EASE_OUT = 2,
  EASE_IN_OUT = 3,
  EASE_STEPS = 4,
  EASE_SPRING = 5,
};

// Bezier solving: Newton steps from t = x, then (when Newton does not settle)
// a bisection of a fixed number of halvings.
constexpr u64 EASE_NEWTON_STEPS = 8;
constexpr double EASE_NEWTON_EPSILON = 1e-9;  // |x(t) - x| that ends Newton
constexpr double EASE_FLAT_SLOPE = 1e-6;      // slopes below this leave Newton
constexpr u64 EASE_BISECT_STEPS = 40;
// Damping ratios within this distance of 1 count as critically damped.
constexpr double EASE_CRITICAL_BAND = 0.000001;

struct EaseCurve {
  i32 kind;          // EaseKind; unknown values are Bezier curves
  double x1, y1;     // first control point
  double x2, y2;     // second control point
  i64 steps;         // steps of EASE_STEPS; below 1 counts as 1
  double mass;       // spring parameters of EASE_SPRING
  double stiffness;
  double damping;
};

// Curves. Every setter writes the whole record.
// Linear: control points (0, 0) and (1, 1), 1 step, mass 1, stiffness 100,
// damping 10.
void ease_init(EaseCurve* curve);
void ease_set_bezier(EaseCurve* curve, i32 kind, double x1, double y1, double x2, double y2);
// EASE_IN (0.42, 0, 1, 1), EASE_OUT (0, 0, 0.58, 1), EASE_IN_OUT
// (0.42, 0, 0.58, 1); any other kind gives the linear default.
void ease_preset(EaseCurve* curve, i32 kind);
// EASE_OUT with (0, 0, 0, 1): a steep start that settles slowly.
void ease_strong_out(EaseCurve* curve);

// The eased progress at x, which is clamped to 0..1 first.
double ease_eval(const EaseCurve* curve, double x);

// One axis of the Bezier at parameter t, with a and b that axis's control
// coordinates, and its derivative.
double ease_bezier_coord(double a, double b, double t);
double ease_bezier_slope(double a, double b, double t);
// The parameter t whose x coordinate is x (0 at or below 0, 1 at or above 1).
double ease_bezier_solve(double x1, double x2, double x);
// Step response of a damped spring at time t. A mass or stiffness at or below
// 0 is taken as 1.
double ease_spring(double mass, double stiffness, double damping, double t);
