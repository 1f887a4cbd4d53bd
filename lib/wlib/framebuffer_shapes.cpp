// The band framebuffer's shapes: rectangles, anti-aliased rounded boxes and
// rings, layered drop shadows and the divider line. Every pixel goes through
// the clipped store.
#include "lib/qex/gfx/corner.h"
#include "lib/theme/theme.h"
#include "lib/wlib/framebuffer.h"

namespace {

void blend_at(u64 x, u64 y, u32 colour, u64 alpha) { fb_put(x, y, colour_blend(fb_get(x, y), colour, alpha)); }

// Blends the corner cell (column j, row i) at the four mirrored places.
void blend_corners(u64 x, u64 y, u64 w, u64 h, u64 j, u64 i, u32 colour, u64 alpha) {
  // The - 1 turns the exclusive right and bottom edges into the last column and row.
  blend_at(x + j, y + i, colour, alpha);
  blend_at(x + w - j - 1, y + i, colour, alpha);
  blend_at(x + j, y + h - i - 1, colour, alpha);
  blend_at(x + w - j - 1, y + h - i - 1, colour, alpha);
}

// Coverage of the corner cell (column j, row i) of a box with corner radius r
// for a circle of radius g about the same centre; 0 when g is 0.
u64 coverage(u64 j, u64 i, u64 r, u64 g) { return g == 0 ? 0 : corner_coverage(r - j - 1, r - i - 1, g); }

}  // namespace

void fb_fill_rect(u64 x, u64 y, u64 w, u64 h, u32 colour) {
  for (u64 j = 0; j < h; j++) {
    for (u64 i = 0; i < w; i++) fb_put(x + i, y + j, colour);
  }
}

void fb_hline(u64 x, u64 y, u64 length, u32 colour) { fb_fill_rect(x, y, length, 1, colour); }
void fb_vline(u64 x, u64 y, u64 length, u32 colour) { fb_fill_rect(x, y, 1, length, colour); }

void fb_frame_rect(u64 x, u64 y, u64 w, u64 h, u32 colour) {
  // A frame needs two separate edges in each direction, so anything thinner draws nothing.
  if (w <= 1 || h <= 1) return;
  fb_hline(x, y, w, colour);
  fb_hline(x, y + h - 1, w, colour);
  fb_vline(x, y, h, colour);
  fb_vline(x + w - 1, y, h, colour);
}

// Limits r to 24 and to half of each side, so w - 2 * r and h - 2 * r in the callers cannot wrap.
// For w 40, h 20, r 30 the width gives 20 and the height then lowers it to 10.
u64 fb_radius_clamp(u64 w, u64 h, u64 r) {
  if (r > FB_RADIUS_MAX) {
    r = w >= 2 * FB_RADIUS_MAX ? FB_RADIUS_MAX : w / 2;
  } else if (w < 2 * r) {
    r = w / 2;
  }
  if (h < 2 * r) r = h / 2;
  return r;
}

void fb_fill_round_rect(u64 x, u64 y, u64 w, u64 h, u64 r, u32 colour) {
  if (w == 0 || h == 0) return;
  r = fb_radius_clamp(w, h, r);
  if (r == 0) {
    fb_fill_rect(x, y, w, h, colour);
    return;
  }
  // The middle block and the two strips leave out the four r by r corners, which are blended by
  // coverage so that the background shows through at the curve.
  fb_fill_rect(x, y + r, w, h - 2 * r, colour);
  fb_fill_rect(x + r, y, w - 2 * r, r, colour);
  fb_fill_rect(x + r, y + h - r, w - 2 * r, r, colour);
  for (u64 i = 0; i < r; i++) {
    for (u64 j = 0; j < r; j++) {
      u64 c = coverage(j, i, r, r);
      if (c > 0) blend_corners(x, y, w, h, j, i, colour, c);
    }
  }
}

void fb_box(u64 x, u64 y, u64 w, u64 h, u64 r, u64 border, u32 border_colour, u32 fill_colour) {
  if (w <= 1 || h <= 1 || border == 0) return;
  if (r == 0 && border == 1) {
    fb_fill_rect(x + 1, y + 1, w - 2, h - 2, fill_colour);
    fb_frame_rect(x, y, w, h, border_colour);
    return;
  }
  // A border that would leave no interior falls back to 1: with h 6 and border 3, 2 * 3 >= 6
  // holds.
  if (2 * border >= w || 2 * border >= h) border = 1;
  fb_fill_round_rect(x, y, w, h, r, border_colour);
  // The fill covers all but the rim of the box just painted. Shrinking the radius by the border
  // keeps both arcs on one centre, for example 8 and 6 with a border of 2.
  fb_fill_round_rect(x + border, y + border, w - 2 * border, h - 2 * border, r > border ? r - border : 0,
                     fill_colour);
}

// Unlike fb_box, this leaves the interior untouched, so it can go over finished content.
void fb_round_border(u64 x, u64 y, u64 w, u64 h, u64 r, u64 n, u32 colour) {
  if (w < 2 || h < 2 || n == 0) return;
  r = fb_radius_clamp(w, h, r);
  if (r == 0) {
    // Nested one-pixel frames; the loop ends when the next would have no width or height left.
    for (u64 i = 0; i < n && 2 * i < w && 2 * i < h; i++) fb_frame_rect(x + i, y + i, w - 2 * i, h - 2 * i, colour);
    return;
  }
  fb_fill_rect(x + r, y, w - 2 * r, n, colour);
  fb_fill_rect(x + r, y + h - n, w - 2 * r, n, colour);
  fb_fill_rect(x, y + r, n, h - 2 * r, colour);
  fb_fill_rect(x + w - n, y + r, n, h - 2 * r, colour);
  // Inner radius of the rim; at 0 the inner coverage is 0 too and the corner is filled out to its
  // outer arc.
  u64 g = n < r ? r - n : 0;
  for (u64 i = 0; i < r; i++) {
    for (u64 j = 0; j < r; j++) {
      u64 outer = coverage(j, i, r, r);
      u64 inner = coverage(j, i, r, g);
      if (inner >= outer) continue;
      blend_corners(x, y, w, h, j, i, colour, outer - inner);
    }
  }
}

void fb_round_ring(u64 x, u64 y, u64 w, u64 h, u64 r, u32 colour, u64 alpha) {
  if (w <= 1 || h <= 1 || alpha == 0) return;
  r = fb_radius_clamp(w, h, r);
  // The straight edges stop where the corner cells begin: w 20 and r 6 blend columns 6 to 13.
  for (u64 c = r; c + r < w; c++) {
    blend_at(x + c, y, colour, alpha);
    blend_at(x + c, y + h - 1, colour, alpha);
  }
  for (u64 row = r; row + r < h; row++) {
    blend_at(x, y + row, colour, alpha);
    blend_at(x + w - 1, y + row, colour, alpha);
  }
  u64 g = r > 1 ? r - 1 : 0;
  for (u64 i = 0; i < r; i++) {
    for (u64 j = 0; j < r; j++) {
      u64 outer = coverage(j, i, r, r);
      u64 inner = coverage(j, i, r, g);
      if (inner >= outer) continue;
      // The rim's share of the cell scales the opacity: alpha 100 with outer 255 and inner 102
      // gives 100 * 153 / 255 = 60.
      u64 a = alpha * (outer - inner) / 255;
      if (a > 0) blend_corners(x, y, w, h, j, i, colour, a);
    }
  }
}

void fb_drop_shadow(u64 x, u64 y, u64 w, u64 h, u64 r, u64 strength, u64 n, u32 colour) {
  if (strength == 0 || n == 0 || w == 0 || h == 0) return;
  u64 base = strength * 255 / 100;
  for (u64 i = n; i >= 1; i--) {
    // Rings go from the outermost inwards and get stronger: strength 40 makes base 102, and three
    // layers get alpha 25, 51 and 76.
    u64 alpha = base * (n - i + 1) / (n + 1);
    if (alpha == 0) continue;
    u64 rw = w + 2 * i, rh = h + 2 * i;
    // The shadow sits one pixel lower than its box.
    u64 left = x, top = y + 1;
    // Cut at the window's left and top edges, taken from the size.
    if (left >= i) {
      left -= i;
    } else {
      // Taking the cut from the width keeps the right edge in place: x 2 and i 5 give left 0 and
      // width w + 7, which still ends at x + w + 5.
      rw -= i - left;
      left = 0;
    }
    if (top >= i) {
      top -= i;
    } else {
      rh -= i - top;
      top = 0;
    }
    // The radius grows with the distance, so the rings stay parallel to the box's corners until
    // the clamp applies.
    fb_round_ring(left, top, rw, rh, r + i, colour, alpha);
  }
}

void fb_divider(u64 x, u64 y, u64 length, u32 colour) {
  u64 metric = g_shape_metrics.slot[METRIC_DIVIDER];
  if (metric == 0) return;
  if (metric >= 100) {
    fb_hline(x, y, length, colour);
    return;
  }
  // Between 1 and 99 the metric is an opacity in percent, so 50 becomes alpha 127.
  u64 alpha = metric * 255 / 100;
  for (u64 i = 0; i < length; i++) blend_at(x + i, y, colour, alpha);
}
