// Integer rectangles and 2D affine transforms. Both are plain values; the
// out-parameter forms write the record they are given and return it, for
// callers that keep their transforms in place.
#pragma once
#include "lib/base/types.h"

struct Rect {
  i64 x;
  i64 y;
  i64 w;
  i64 h;
};

// A point (x, y) maps to (a*x + c*y + e, b*x + d*y + f): (a, b) is the image
// of the x unit vector, (c, d) that of the y unit vector, (e, f) the shift.
struct Affine {
  double a, b, c, d, e, f;
};

// Rectangles. No invariant is enforced; rect_inset never yields a negative
// width or height (negative insets grow the rectangle).
Rect rect_make(i64 x, i64 y, i64 w, i64 h);
Rect* rect_make(Rect* out, i64 x, i64 y, i64 w, i64 h);
i64 rect_x(Rect r);
i64 rect_y(Rect r);
i64 rect_w(Rect r);
i64 rect_h(Rect r);
Rect rect_inset(Rect r, i64 left, i64 top, i64 right, i64 bottom);
Rect* rect_inset(Rect* out, Rect r, i64 left, i64 top, i64 right, i64 bottom);

// Transforms.
Affine affine_identity();
Affine affine_translate(double tx, double ty);
Affine affine_scale(double sx, double sy);
// With y pointing down on the screen a positive angle turns clockwise.
Affine affine_rotate(double deg);
Affine affine_rotate_about(double deg, double cx, double cy);
// m * n: applies n first, then m.
Affine affine_multiply(const Affine& m, const Affine& n);
double affine_apply_x(const Affine& m, double x, double y);
double affine_apply_y(const Affine& m, double x, double y);
// Field i for i = 0..4 (a, b, c, d, e); every other index gives f.
double affine_get(const Affine& m, i64 i);
double affine_det(const Affine& m);
// The inverse; a determinant of 0 or NaN gives the identity and ok = false,
// so a caller that ignores the flag still gets a usable transform.
Affine affine_invert(const Affine& m, bool* ok);

Affine* affine_identity(Affine* out);
Affine* affine_translate(Affine* out, double tx, double ty);
Affine* affine_scale(Affine* out, double sx, double sy);
Affine* affine_rotate(Affine* out, double deg);
Affine* affine_rotate_about(Affine* out, double deg, double cx, double cy);
Affine* affine_multiply(Affine* out, const Affine* m, const Affine* n);
Affine* affine_invert(Affine* out, const Affine* m, bool* ok);
