/*
 * Builds and combines integer rectangles and 2D affine transforms as plain values, keeping no
 * state between calls. The pointer forms compute the complete value first and store it afterwards,
 * so the output may also be an input. Rotation about a point is composed from translations and a
 * plain rotation through affine_multiply.
 */
#include "lib/qex/gfx/geom.h"

#include "lib/qex/gfx/maths.h"

Rect rect_make(i64 x, i64 y, i64 w, i64 h) { return Rect{x, y, w, h}; }

Rect* rect_make(Rect* out, i64 x, i64 y, i64 w, i64 h) {
  *out = rect_make(x, y, w, h);
  return out;
}

i64 rect_x(Rect r) { return r.x; }
i64 rect_y(Rect r) { return r.y; }
i64 rect_w(Rect r) { return r.w; }
i64 rect_h(Rect r) { return r.h; }

// The corner moves by left and top even when the size is cut to 0: x 5, w 10 with left 6 and right
// 6 gives x 11, w 0.
Rect rect_inset(Rect r, i64 left, i64 top, i64 right, i64 bottom) {
  i64 w = r.w - left - right;
  i64 h = r.h - top - bottom;
  return Rect{r.x + left, r.y + top, w < 0 ? 0 : w, h < 0 ? 0 : h};
}

Rect* rect_inset(Rect* out, Rect r, i64 left, i64 top, i64 right, i64 bottom) {
  *out = rect_inset(r, left, top, right, bottom);
  return out;
}

Affine affine_identity() { return Affine{1, 0, 0, 1, 0, 0}; }

Affine affine_translate(double tx, double ty) { return Affine{1, 0, 0, 1, tx, ty}; }

Affine affine_scale(double sx, double sy) { return Affine{sx, 0, 0, sy, 0, 0}; }

Affine affine_rotate(double deg) {
  double c = geom_cos_deg(deg);
  double s = geom_sin_deg(deg);
  return Affine{c, s, -s, c, 0, 0};
}

Affine affine_rotate_about(double deg, double cx, double cy) {
  // The rightmost factor acts first: the centre moves to the origin, the turn happens there, then
  // the centre moves back.
  Affine m = affine_multiply(affine_translate(cx, cy), affine_rotate(deg));
  return affine_multiply(m, affine_translate(-cx, -cy));
}

// Order matters: translate(10, 0) times scale(2, 2) takes x 3 to 16, the reverse product takes it
// to 26.
Affine affine_multiply(const Affine& m, const Affine& n) {
  return Affine{
      m.a * n.a + m.c * n.b,
      m.b * n.a + m.d * n.b,
      m.a * n.c + m.c * n.d,
      m.b * n.c + m.d * n.d,
      m.a * n.e + m.c * n.f + m.e,
      m.b * n.e + m.d * n.f + m.f,
  };
}

double affine_apply_x(const Affine& m, double x, double y) { return m.a * x + m.c * y + m.e; }
double affine_apply_y(const Affine& m, double x, double y) { return m.b * x + m.d * y + m.f; }

double affine_get(const Affine& m, i64 i) {
  switch (i) {
    case 0: return m.a;
    case 1: return m.b;
    case 2: return m.c;
    case 3: return m.d;
    case 4: return m.e;
    default: return m.f;
  }
}

double affine_det(const Affine& m) { return m.a * m.d - m.b * m.c; }

Affine affine_invert(const Affine& m, bool* ok) {
  double det = affine_det(m);
  // NaN passes the test for 0 but differs from itself, which the second test catches.
  if (det == 0 || det != det) {
    if (ok) *ok = false;
    return affine_identity();
  }
  if (ok) *ok = true;
  Affine r;
  r.a = m.d / det;
  r.b = -m.b / det;
  r.c = -m.c / det;
  r.d = m.a / det;
  // The shift is undone through the inverted linear part, so r.a to r.d must be set first. Scale 2
  // with shift 10 gives r.a 0.5 and r.e -5, taking 16 back to 3.
  r.e = -(r.a * m.e + r.c * m.f);
  r.f = -(r.b * m.e + r.d * m.f);
  return r;
}

Affine* affine_identity(Affine* out) {
  *out = affine_identity();
  return out;
}

Affine* affine_translate(Affine* out, double tx, double ty) {
  *out = affine_translate(tx, ty);
  return out;
}

Affine* affine_scale(Affine* out, double sx, double sy) {
  *out = affine_scale(sx, sy);
  return out;
}

Affine* affine_rotate(Affine* out, double deg) {
  *out = affine_rotate(deg);
  return out;
}

Affine* affine_rotate_about(Affine* out, double deg, double cx, double cy) {
  *out = affine_rotate_about(deg, cx, cy);
  return out;
}

Affine* affine_multiply(Affine* out, const Affine* m, const Affine* n) {
  *out = affine_multiply(*m, *n);  // safe when out aliases m or n
  return out;
}

Affine* affine_invert(Affine* out, const Affine* m, bool* ok) {
  *out = affine_invert(*m, ok);
  return out;
}
