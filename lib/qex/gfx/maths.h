// Scalar maths of the graphics core and the toolkit above it. There is no
// maths library: floor, ceiling, square root and the sine and cosine of an
// angle in degrees (exact at the right angles) are computed here. Every
// routine is a pure function of its arguments.
#pragma once
#include "lib/base/types.h"

// -x when x < 0, else x (so -0 and NaN come back unchanged).
double geom_abs(double x);
// The whole number at or below x. NaN and magnitudes above 9e15 (already
// whole in a double) come back unchanged.
double geom_floor(double x);
double geom_ceil(double x);
// Newton's method from a power-of-two start, at most 24 steps; NaN, negative
// and zero give 0.
double geom_sqrt(double x);

// Taylor polynomials of an angle in radians, meant for 0 <= r <= pi/4.
double geom_sin_poly(double r);
double geom_cos_poly(double r);

// An angle in degrees brought into [0, 360); NaN gives 0.
double geom_deg_normalise(double deg);
// Exact at 0, 90, 180 and 270 degrees.
double geom_sin_deg(double deg);
double geom_cos_deg(double deg);
