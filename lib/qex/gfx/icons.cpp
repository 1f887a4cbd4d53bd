/*
 * Turns small widget glyphs into filled rectangles and rounded rectangles on the draw context,
 * keeping nothing between calls. The check mark is two strokes through three shared corner points,
 * and icon_segment stamps each stroke as a row of overlapping squares. The animated form cuts the
 * current stroke short at a point found by toward. The arrow head is built separately, from lines
 * that shrink by two pixels each.
 */
#include "lib/qex/gfx/icons.h"

#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/numeric.h"

namespace {

struct Point {
  double x, y;
};

// The check mark's corners: A to B is the short stroke, B to C the long one.
void check_points(double x, double y, double s, Point* a, Point* b, Point* c) {
  *a = Point{x + 0.22 * s, y + 0.52 * s};
  *b = Point{x + 0.42 * s, y + 0.72 * s};
  *c = Point{x + 0.78 * s, y + 0.28 * s};
}

Point toward(Point p, Point q, double f) { return Point{p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f}; }

}  // namespace

void icon_segment(DrawContext* dc, Colour colour, double x0, double y0, double x1, double y1, double lw) {
  double dx = num_abs(x1 - x0), dy = num_abs(y1 - y0);
  i64 n = num_trunc(2 * (dx > dy ? dx : dy));
  // Keeps the division by n valid; a line of no length still stamps its square.
  if (n < 1) n = 1;
  if (n > ICON_SEGMENT_MAX_STEPS) n = ICON_SEGMENT_MAX_STEPS;
  // The negated test also turns a NaN width into 1.
  if (!(lw >= 1)) lw = 1;
  for (i64 i = 0; i <= n; i++) {
    double f = (double)i / (double)n;
    double px = x0 + (x1 - x0) * f, py = y0 + (y1 - y0) * f;
    draw_fill_rect(dc, colour, px - lw / 2, py - lw / 2, lw, lw);
  }
}

void icon_check(DrawContext* dc, Colour colour, double x, double y, double s, double lw) {
  Point a, b, c;
  check_points(x, y, s, &a, &b, &c);
  icon_segment(dc, colour, a.x, a.y, b.x, b.y, lw);
  icon_segment(dc, colour, b.x, b.y, c.x, c.y, lw);
}

void icon_check_animated(DrawContext* dc, Colour colour, double x, double y, double s, double lw, double t) {
  if (t >= 1) {
    icon_check(dc, colour, x, y, s, lw);
    return;
  }
  // Written this way so that NaN draws nothing as well.
  if (!(t > 0)) return;
  Point a, b, c;
  check_points(x, y, s, &a, &b, &c);
  if (t <= ICON_CHECK_FIRST) {
    Point e = toward(a, b, t / ICON_CHECK_FIRST);
    icon_segment(dc, colour, a.x, a.y, e.x, e.y, lw);
    return;
  }
  icon_segment(dc, colour, a.x, a.y, b.x, b.y, lw);
  // Rescales the rest of the progress to 0..1 along the long stroke: t = 0.68 gives 0.32 / 0.64 =
  // 0.5, half of B to C.
  Point e = toward(b, c, (t - ICON_CHECK_FIRST) / (1 - ICON_CHECK_FIRST));
  icon_segment(dc, colour, b.x, b.y, e.x, e.y, lw);
}

void icon_dot(DrawContext* dc, Colour colour, double x, double y, double s) {
  draw_fill_rrect(dc, colour, x, y, s, s, s / 2);
}

void icon_dash(DrawContext* dc, Colour colour, double x, double y, double s, double thickness) {
  if (!(thickness >= 1)) thickness = 1;
  draw_fill_rect(dc, colour, x + 0.2 * s, y + s / 2 - thickness / 2, 0.6 * s, thickness);
}

void icon_chevron_dir(DrawContext* dc, u32 direction, Colour colour, double x, double y, double s) {
  // Half of s lines, each 2 shorter than the last, make the triangle: s = 10 gives lengths 10, 8,
  // 6, 4, 2. Up and left place line i at k - 1 - i, so the longest line lies farthest from the
  // tip.
  i64 k = num_trunc(s * 0.5);
  for (i64 i = 0; i < k; i++) {
    double len = s - 2 * (double)i;
    if (!(len > 0)) break;
    double fi = (double)i;
    switch (direction) {
      case ICON_DOWN: draw_fill_rect(dc, colour, x + fi, y + fi, len, 1); break;
      case ICON_UP: draw_fill_rect(dc, colour, x + fi, y + (double)(k - 1 - i), len, 1); break;
      case ICON_LEFT: draw_fill_rect(dc, colour, x + (double)(k - 1 - i), y + fi, 1, len); break;
      default: draw_fill_rect(dc, colour, x + fi, y + fi, 1, len); break;
    }
  }
}

void icon_chevron(DrawContext* dc, Colour colour, double x, double y, double s) {
  icon_chevron_dir(dc, ICON_DOWN, colour, x, y, s);
}
