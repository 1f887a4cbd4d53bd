// The draw context's shapes: rectangles, rounded rectangles, rings,
// gradients and the elliptical spot, with their plain (cornerless) forms.
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/gpu_hooks.h"
#include "lib/qex/gfx/numeric.h"

namespace {

// A ready context can still lack a target, since draw_bind and draw_swap_canvas both accept a null
// canvas, so the two are tested together.
bool drawable(const DrawContext* dc) { return dc->ready && dc->canvas; }

// The rounded shape is in the raster, its straight rows and the columns
// between its sides declared: finish and composite.
void fill_rrect_raster(DrawContext* dc, i64 ox, i64 oy, Colour colour) {
  // Alpha 0 becomes opaque here, so the CPU paths of the fill and the ring pass their colour on as
  // given.
  canvas_fill_raster_finishing(dc->canvas, &dc->raster, ox, oy, colour_alpha_default(colour));
}

}  // namespace

void draw_fill_rect(DrawContext* dc, Colour colour, double x, double y, double w, double h) {
  // Written as !(w > 0) so that a NaN size is refused along with zero and negative ones.
  if (!drawable(dc) || !(w > 0) || !(h > 0)) return;
  Colour c = colour_alpha_default(colour);
  if (GpuContext* g = gpu_hook_for_canvas(dc->canvas)) {
    gpu_hook_fill_rect(g, c, x, y, x + w, y + h);
    return;
  }
  canvas_fill_rect(dc->canvas, c, x, y, x + w, y + h);
}

void draw_fill_raster(DrawContext* dc, const Raster* raster, i64 x, i64 y, Colour colour) {
  // Takes the caller's raster instead of dc->raster, so nothing is begun or finished here.
  if (!drawable(dc)) return;
  if (GpuContext* g = gpu_hook_for_canvas(dc->canvas)) {
    gpu_hook_fill_raster(g, raster, x, y, colour);
    return;
  }
  canvas_fill_raster(dc->canvas, raster, x, y, colour);
}

void draw_fill_rrect(DrawContext* dc, Colour colour, double x, double y, double w, double h, double r) {
  if (!drawable(dc) || !(w > 0) || !(h > 0)) return;
  // A zero, negative or NaN radius takes the plain rectangle, which makes its own choice between
  // GPU and canvas.
  if (!(r > 0)) {
    draw_fill_rect(dc, colour, x, y, w, h);
    return;
  }
  if (GpuContext* g = gpu_hook_for_canvas(dc->canvas)) {
    Colour c = colour_alpha_default(colour);
    // Line width 0 asks for a filled shape and the false flag for one flat colour; the ring and
    // the gradient below use the same call with those arguments set.
    gpu_hook_rrect(g, c, c, false, x, y, w, h, r, 0, 0, 0);
    return;
  }
  i64 ox, oy;
  if (!draw_raster_begin_narrow(dc, &ox, &oy, x, y, w, h, 1)) return;
  // Both ranges count from the origin chosen by the begin, so they can only be worked out after
  // it. With x = y = 10, w = h = 40, r = 8 and an origin of 9, the rows are [10, 32) and the gap
  // columns [10, 33).
  DrawRows rows = draw_rrect_inner_rows(x, y, w, h, r, (double)oy);
  DrawRows gap = draw_rrect_gap_columns(x, w, h, r, (double)ox);
  raster_copy_rows(&dc->raster, rows.a, rows.b);
  raster_gap_columns(&dc->raster, gap.a, gap.b);
  draw_rrect_path(&dc->raster, x, y, w, h, r);
  fill_rrect_raster(dc, ox, oy, colour);
}

void draw_stroke_rrect(DrawContext* dc, Colour colour, double x, double y, double w, double h, double r, double lw) {
  if (!drawable(dc) || !(w > 0) || !(h > 0) || !(lw > 0)) return;
  if (GpuContext* g = gpu_hook_for_canvas(dc->canvas)) {
    Colour c = colour_alpha_default(colour);
    gpu_hook_rrect(g, c, c, false, x, y, w, h, r, lw, 0, 0);
    return;
  }
  i64 ox, oy;
  if (!draw_raster_begin_narrow(dc, &ox, &oy, x, y, w, h, 1)) return;
  DrawRows rows = draw_rrect_inner_rows(x, y, w, h, r, (double)oy);
  // The inner outline runs the other way, so its inside winds to 0.
  double iw = w - 2 * lw, ih = h - 2 * lw, ir = r - lw > 0 ? r - lw : 0;
  // A line width of half the smaller side or more leaves no hole: the inner outline is dropped and
  // the whole shape is filled.
  bool inner = iw > 0 && ih > 0;
  if (inner) {
    DrawRows in = draw_rrect_inner_rows(x + lw, y + lw, iw, ih, ir, (double)oy);
    // A row counts as straight only if it is so for both outlines. With y = 0, h = 40, r = 4, lw =
    // 10 and oy = 0, the outer range [5, 35) and the inner [11, 29) give [11, 29). If either is
    // none, b becomes 0 and no row is left.
    rows.a = num_umax(rows.a, in.a);
    rows.b = num_umin(rows.b, in.b);
  }
  raster_copy_rows(&dc->raster, rows.a, rows.b);
  // Inside the ring the gap lies between the inner outline's sides.
  if (inner) {
    DrawRows gap = draw_rrect_gap_columns(x + lw, iw, ih, ir, (double)ox);
    raster_gap_columns(&dc->raster, gap.a, gap.b);
  }
  draw_rrect_path(&dc->raster, x, y, w, h, r);
  if (inner) draw_rrect_path_reverse(&dc->raster, x + lw, y + lw, iw, ih, ir);
  fill_rrect_raster(dc, ox, oy, colour);
}

// Adding 0.5 before the truncation rounds to nearest, so 0 to 255 at t = 0.5 gives 128. The clamp
// keeps a t outside 0..1 from spilling into the neighbouring byte.
Colour draw_colour_lerp(double t, Colour a, Colour b) {
  Colour out = 0;
  for (u32 shift = 0; shift < 32; shift += 8) {
    double ca = (double)((a >> shift) & 0xFF), cb = (double)((b >> shift) & 0xFF);
    double v = num_clamp(ca + (cb - ca) * t + 0.5, 0, 255);
    out |= (Colour)(u32)v << shift;
  }
  return out;
}

// Moves each edge to the nearest pixel boundary: x = 2.4 and w = 3.2 give columns 2 to 5, with x1
// = 6 exclusive. The outputs are written even when the result is false.
bool draw_pixel_box(const Canvas* c, double x, double y, double w, double h, i64* x0, i64* y0, i64* x1, i64* y1) {
  double W = (double)canvas_width(c), H = (double)canvas_height(c);
  *x0 = num_trunc(num_clamp(x + 0.5, 0, W));
  *y0 = num_trunc(num_clamp(y + 0.5, 0, H));
  *x1 = num_trunc(num_clamp(x + w + 0.5, 0, W));
  *y1 = num_trunc(num_clamp(y + h + 0.5, 0, H));
  return *x1 > *x0 && *y1 > *y0;
}

namespace {

// The length the gradient runs over and its start corner.
struct GradientFrame {
  double len, sx, sy;
};

// The start corner is picked by the signs of dx and dy, so t is 0 there and 1 at the opposite
// corner, and the length of (dx, dy) cancels out. With w = 100 and direction (-1, 0) the start is
// x + 100, and the leftmost pixel centre, at x + 0.5, gets t = 0.995.
GradientFrame gradient_frame(double x, double y, double w, double h, double dx, double dy) {
  double len = w * num_abs(dx) + h * num_abs(dy);
  // A zero direction would divide by 0; with length 1 every t is 0 and the shape takes the first
  // colour.
  if (!(len > 0)) len = 1;
  return GradientFrame{len, dx < 0 ? x + w : x, dy < 0 ? y + h : y};
}

}  // namespace

void draw_gradient_plain(const Canvas* c, Colour c0, Colour c1, double x, double y, double w, double h, double dx,
                         double dy) {
  i64 bx0, by0, bx1, by1;
  if (!draw_pixel_box(c, x, y, w, h, &bx0, &by0, &bx1, &by1)) return;
  GradientFrame f = gradient_frame(x, y, w, h, dx, dy);
  // Without a horizontal part t depends on the row alone, so each row is one rectangle instead of
  // a plot per pixel.
  if (dx == 0) {
    for (i64 i = by0; i < by1; i++) {
      double t = draw_clamp01(((double)i + 0.5 - f.sy) * dy / f.len);
      canvas_fill_rect(c, draw_colour_lerp(t, c0, c1), (double)bx0, (double)i, (double)bx1, (double)i + 1);
    }
    return;
  }
  for (i64 i = by0; i < by1; i++) {
    for (i64 j = bx0; j < bx1; j++) {
      double t = draw_clamp01((((double)j + 0.5 - f.sx) * dx + ((double)i + 0.5 - f.sy) * dy) / f.len);
      canvas_plot(c, (u64)j, (u64)i, draw_colour_lerp(t, c0, c1), 1);
    }
  }
}

void draw_fill_rrect_gradient(DrawContext* dc, Colour colour0, Colour colour1, double x, double y, double w, double h,
                              double r, double dx, double dy) {
  if (!drawable(dc) || !(w > 0) || !(h > 0)) return;
  Colour c0 = colour_alpha_default(colour0), c1 = colour_alpha_default(colour1);
  if (GpuContext* g = gpu_hook_for_canvas(dc->canvas)) {
    gpu_hook_rrect(g, c0, c1, true, x, y, w, h, r, 0, dx, dy);
    return;
  }
  i64 ox, oy;
  // The begin also fails when the box exceeds the raster's limits, not only when it misses the
  // clip; the plain form then draws square corners.
  if (!draw_raster_begin_clipped(dc, &ox, &oy, x, y, w, h, 1)) {
    draw_gradient_plain(dc->canvas, c0, c1, x, y, w, h, dx, dy);
    return;
  }
  Raster* ras = &dc->raster;
  draw_rrect_path(ras, x, y, w, h, r);
  // The cells are read directly below, so the raster must be finished first; the solid shapes
  // leave that to the canvas call.
  raster_finish(ras);
  GradientFrame f = gradient_frame(x, y, w, h, dx, dy);
  u64 left = raster_left(ras), right = raster_right(ras);
  for (u64 j = raster_top(ras); j < raster_bottom(ras); j++) {
    const double* cells = raster_row(ras, j);
    double py = (double)oy + (double)j + 0.5;
    // Final for the whole row when dx is 0; otherwise each covered pixel computes its own colour
    // below.
    Colour row_colour = draw_colour_lerp(draw_clamp01((py - f.sy) * dy / f.len), c0, c1);
    for (u64 i = left; i < right; i++) {
      double cov = cells[i];
      if (!(cov > 0)) continue;
      Colour colour = row_colour;
      if (dx != 0) {
        double px = (double)ox + (double)i + 0.5;
        colour = draw_colour_lerp(draw_clamp01(((px - f.sx) * dx + (py - f.sy) * dy) / f.len), c0, c1);
      }
      canvas_plot(dc->canvas, (u64)(ox + (i64)i), (u64)(oy + (i64)j), colour, cov < 1 ? cov : 1);
    }
  }
}

namespace {

// Alpha of the spot at normalised squared distance d < 1: A (1 - d)^2, rounded.
inline u32 spot_alpha(u32 A, double d) {
  // Squaring makes the fade flatten out towards the rim: A = 200 at d = 0.5 gives 50.
  double f = 1 - d;
  return (u32)num_trunc((double)A * f * f + 0.5);
}

}  // namespace

// Uses the alpha byte as given, so draw_spot resolves alpha 0 before calling. The radii must not
// be 0, because their squares are divided by.
void draw_spot_plain(const Canvas* c, Colour colour, double x, double y, double w, double h, double cx, double cy,
                     double rx, double ry) {
  i64 bx0, by0, bx1, by1;
  if (!draw_pixel_box(c, x, y, w, h, &bx0, &by0, &bx1, &by1)) return;
  u32 A = colour >> 24, part = colour & 0xFFFFFF;
  double kx = 1 / (rx * rx), ky = 1 / (ry * ry);
  for (i64 i = by0; i < by1; i++) {
    double ddy = (double)i + 0.5 - cy;
    double m = ddy * ddy * ky;
    // m is the row's own share of the squared distance; at 1 or more the row misses the ellipse,
    // and the root below would get a zero or negative argument.
    if (!(m < 1)) continue;
    double s = draw_sqrt(1 - m);
    // The span errs on the wide side and the test on d trims it. With cx = 10, rx = 4 and m =
    // 0.75, s is 0.5 and the span is [8, 13), but column 12 has d of about 1.14 and is skipped.
    i64 from = num_imax(bx0, num_trunc(cx - rx * s));
    i64 to = num_imin(bx1, num_trunc(cx + rx * s + 1));
    for (i64 j = from; j < to; j++) {
      double ddx = (double)j + 0.5 - cx;
      double d = ddx * ddx * kx + m;
      if (!(d < 1)) continue;
      u32 alpha = spot_alpha(A, d);
      if (alpha) canvas_plot(c, (u64)j, (u64)i, alpha << 24 | part, 1);
    }
  }
}

void draw_spot(DrawContext* dc, Colour colour, double x, double y, double w, double h, double r, double cx, double cy,
               double rx, double ry) {
  if (!drawable(dc) || !(w > 0) || !(h > 0) || !(rx > 0) || !(ry > 0)) return;
  Canvas* canvas = dc->canvas;
  GpuContext* g = gpu_hook_for_canvas(canvas);
  i64 gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
  if (g) {
    // The spot is drawn on the CPU between a read-back and a write-back.
    double W = (double)canvas_width(canvas), H = (double)canvas_height(canvas);
    // Rounded outwards to hold each pixel the shape touches, unlike draw_pixel_box: x = 2.4 and w
    // = 3.2 give [2, 6).
    gx0 = (i64)num_floor(num_clamp(x, 0, W));
    gy0 = (i64)num_floor(num_clamp(y, 0, H));
    gx1 = num_trunc(num_clamp(x + w + 1, 0, W));
    gy1 = num_trunc(num_clamp(y + h + 1, 0, H));
    // Leaves before the read-back; once that has run, every path reaches the write-back at the end
    // with the same box.
    if (gx1 <= gx0 || gy1 <= gy0) return;
    gpu_hook_read_back(g, canvas, gx0, gy0, gx1, gy1);
  }
  Colour c = colour_alpha_default(colour);
  u32 A = c >> 24, part = c & 0xFFFFFF;
  double kx = 1 / (rx * rx), ky = 1 / (ry * ry);
  i64 ox, oy;
  // With no radius the raster is not even begun, as the plain form needs no corner coverage.
  if (!(r > 0) || !draw_raster_begin_clipped(dc, &ox, &oy, x, y, w, h, 1)) {
    draw_spot_plain(canvas, c, x, y, w, h, cx, cy, rx, ry);
  } else {
    Raster* ras = &dc->raster;
    draw_rrect_path(ras, x, y, w, h, r);
    raster_finish(ras);
    u64 left = raster_left(ras), right = raster_right(ras);
    for (u64 j = raster_top(ras); j < raster_bottom(ras); j++) {
      double ddy = (double)oy + (double)j + 0.5 - cy;
      double m = ddy * ddy * ky;
      if (!(m < 1)) continue;
      const double* cells = raster_row(ras, j);
      for (u64 i = left; i < right; i++) {
        double cov = cells[i];
        if (!(cov > 0)) continue;
        double ddx = (double)ox + (double)i + 0.5 - cx;
        double d = ddx * ddx * kx + m;
        if (!(d < 1)) continue;
        u32 alpha = spot_alpha(A, d);
        // The spot's alpha and the outline's coverage are passed separately, with coverage capped
        // at 1.
        if (alpha) canvas_plot(canvas, (u64)(ox + (i64)i), (u64)(oy + (i64)j), alpha << 24 | part, cov < 1 ? cov : 1);
      }
    }
  }
  if (g) gpu_hook_write_back(g, canvas, gx0, gy0, gx1, gy1);
}
