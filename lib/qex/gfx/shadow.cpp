/*
 * Draws a soft shadow around the lower half of a rounded box, either through the GPU hook or pixel
 * by pixel on the canvas. The pixel path clips the area to whole pixels, measures each pixel's
 * distance to the box and to the box moved by the lift, then turns the second distance into a fade
 * that weights the blend. No state is kept between calls.
 */
#include "lib/qex/gfx/shadow.h"

#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/canvas_steps.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/gpu_hooks.h"
#include "lib/qex/gfx/numeric.h"
#include "lib/qex/gfx/pixel_lanes.h"

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
i64 effect_round(double v) { return v < 0 ? num_trunc(v - 0.5) : num_trunc(v + 0.5); }

i64 effect_floor(double v) { return (i64)num_floor(v); }

i64 effect_ceil(double v) { return (i64)num_ceil(v); }

namespace {

// The colour's top byte, scaled by f, becomes a weight b of 0..255: alpha 128 at f = 0.5 gives 64.
inline void over(u32* pixel, Colour colour, double f) {
  i64 b = num_trunc((double)(colour >> 24) * f + 0.5);
  if (b <= 0) return;
  if (b >= 255) {
    *pixel = canvas_opaque_word(colour);
    return;
  }
  u64 s = lanes_spread(canvas_opaque_word(colour));  // alpha lane 255
  u64 p = lanes_spread(*pixel);
  *pixel = lanes_pack(lanes_div255(s * (u64)b + p * (u64)(255 - b)));
}

// Avoids a square root: past a corner the smaller offset is added at a fixed share, while beside a
// flat side it is 0 and the distance is exact. Negative means inside.
inline double box_distance(double px, double py, double cx, double cy, double hx, double hy, double r) {
  double qx = num_abs(px - cx) - hx, qy = num_abs(py - cy) - hy;
  double ox = qx > 0 ? qx : 0, oy = qy > 0 ? qy : 0;
  double m = qx > qy ? qx : qy;
  double inside = m < 0 ? m : 0;
  double big = ox > oy ? ox : oy, small = ox > oy ? oy : ox;
  return big + EFFECT_OCTAGON * small + inside - r;
}

}  // namespace

void effect_over(u32* pixel, Colour colour, double f) { over(pixel, colour, f); }

double effect_box_distance(double px, double py, double cx, double cy, double hx, double hy, double r) {
  return box_distance(px, py, cx, cy, hx, hy, r);
}

// Box edges round to nearest but clip edges round inward, so a partly clipped pixel is left out.
// The box is filled in even when the result is false.
bool effect_clip_box(const Canvas* c, EffectBox* box, double x, double y, double w, double h) {
  i64 W = (i64)canvas_width(c), H = (i64)canvas_height(c);
  box->x0 = num_imax(num_imax(effect_round(x), 0), effect_ceil(canvas_clip_left(c)));
  box->y0 = num_imax(num_imax(effect_round(y), 0), effect_ceil(canvas_clip_top(c)));
  box->x1 = num_imin(num_imin(effect_round(x + w), W), effect_floor(canvas_clip_right(c)));
  box->y1 = num_imin(num_imin(effect_round(y + h), H), effect_floor(canvas_clip_bottom(c)));
  return box->x1 > box->x0 && box->y1 > box->y0;
}

void effect_shadow(DrawContext* dc, Colour colour, double x, double y, double w, double h, double radius, double lift,
                   double blur) {
  Canvas* canvas = draw_canvas(dc);
  if (!canvas) return;
  if (GpuContext* g = gpu_hook_for_canvas(canvas)) {
    gpu_hook_shadow(g, colour, x, y, w, h, radius, lift, blur);
    return;
  }
  // Written as negated comparisons so that NaN is refused too; blur is a divisor below.
  if (!(w > 0) || !(h > 0) || !(blur > 0)) return;
  if (!canvas_valid(canvas) || !canvas_pixels(canvas)) return;
  double half = (w < h ? w : h) / 2;
  // Capping keeps hx and hy from going negative: 40 x 20 with radius 30 gives r = 10, hx = 10, hy
  // = 0.
  double r = radius < half ? radius : half;

  // From the box's vertical middle down to a blur below the moved box.
  i64 x0 = effect_floor(x - blur), x1 = effect_ceil(x + w + blur);
  i64 y0 = effect_floor(y + h / 2), y1 = effect_ceil(y + lift + h + blur);
  EffectBox box;
  if (!effect_clip_box(canvas, &box, (double)x0, (double)y0, (double)(x1 - x0), (double)(y1 - y0))) return;

  double cx = x + w / 2, cyb = y + h / 2, cys = y + lift + h / 2;
  double hx = w / 2 - r, hy = h / 2 - r;
  i64 skip_from = effect_ceil(x + r + 1), skip_to = effect_floor(x + w - r - 1);
  double span = blur * 1.5, lead = blur * 0.5;
  u32* pixels = (u32*)canvas_pixels(canvas);
  u64 W = canvas_width(canvas);

  for (i64 row = box.y0; row < box.y1; row++) {
    double py = (double)row + 0.5;
    bool skip_row = y + 1 < py && py < y + h - 1 && skip_to > skip_from;
    u32* line = pixels + (u64)row * W;
    for (i64 col = box.x0; col < box.x1; col++) {
      if (skip_row && col >= skip_from && col < skip_to) {
        // The loop's increment then lands on skip_to.
        col = skip_to - 1;  // the box's interior in one step
        continue;
      }
      double px = (double)col + 0.5;
      // Pixels up to one deep inside the unmoved box's edge still take shadow.
      if (box_distance(px, py, cx, cyb, hx, hy, r) < -1) continue;
      // Hides the parameter x. With blur 12, distance -6 gives t = 0 (full colour), 0 gives 1/3
      // (about 0.74) and 12 gives 1 (nothing).
      double x = box_distance(px, py, cx, cys, hx, hy, r) + lead;
      // x >= span gives t >= 1; a quotient that rounds up to 1 draws nothing either.
      if (x >= span) continue;
      double t = x / span;
      if (t >= 1) continue;
      if (t < 0) t = 0;
      over(line + col, colour, 1 - t * t * (3 - 2 * t));
    }
  }
}
