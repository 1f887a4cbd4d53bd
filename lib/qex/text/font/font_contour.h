// What simple glyphs of the glyf table share between the two outline paths
// (font_outline's general one and font_glyph_coverage's): the point flags and
// the walk of a closed contour into lines and quadratic curves.
#pragma once
#include "lib/base/types.h"

// Point flags of simple glyphs.
constexpr u8 FONT_ON_CURVE = 0x01;
constexpr u8 FONT_X_SHORT = 0x02;
constexpr u8 FONT_Y_SHORT = 0x04;
constexpr u8 FONT_REPEAT = 0x08;
constexpr u8 FONT_X_SAME_OR_POSITIVE = 0x10;
constexpr u8 FONT_Y_SAME_OR_POSITIVE = 0x20;

// One closed contour of points first..last: point(i) gives the placed point
// (a record of x and y), on(i) whether it lies on the curve; two off-curve
// points in a row imply the on-curve point halfway between them. Emits
// line(a, b) and quad(a, control, b) in order, closing on the start.
template <typename Point, typename PointAt, typename OnAt, typename Line, typename Quad>
void font_contour_walk(u64 first, u64 last, PointAt point, OnAt on, Line line, Quad quad) {
  auto mid = [](Point a, Point b) { return Point{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
  Point start;
  u64 walk_from = first;
  bool close_on_first = false;
  if (on(first)) {
    start = point(first);
    walk_from = first + 1;
    close_on_first = true;
  } else if (on(last)) {
    start = point(last);
  } else {
    start = mid(point(first), point(last));
  }
  Point cur = start, ctrl{0, 0};
  bool pending = false;
  auto visit = [&](u64 i) {
    Point q = point(i);
    if (on(i)) {
      if (pending)
        quad(cur, ctrl, q);
      else
        line(cur, q);
      pending = false;
      cur = q;
    } else {
      if (pending) {
        Point m = mid(ctrl, q);
        quad(cur, ctrl, m);
        cur = m;
      }
      ctrl = q;
      pending = true;
    }
  };
  for (u64 i = walk_from; i <= last; i++) visit(i);
  if (close_on_first) visit(first);
  if (pending)
    quad(cur, ctrl, start);
  else
    line(cur, start);
}
