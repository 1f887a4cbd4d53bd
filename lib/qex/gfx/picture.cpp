/*
 * Turns a view of RGBA bytes into scaled pixels on a canvas. A fit mode places the picture in a
 * box, then each canvas pixel inside the clipped box is mapped back to a source range and sampled
 * by area or bilinearly. The sample's colour and its alpha, as coverage, go to the canvas.
 * Pictures only borrow their bytes, so the image must outlive every use of the view.
 */
#include "lib/qex/gfx/picture.h"

#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/gpu_hooks.h"
#include "lib/qex/gfx/numeric.h"

void picture_clear(Picture* p) {
  p->pixels = nullptr;
  p->width = 0;
  p->height = 0;
  p->stride = 0;
}

Picture* picture_init(Picture* p, const u8* pixels, i64 w, i64 h, u64 stride) {
  p->pixels = pixels;
  p->width = w;
  p->height = h;
  p->stride = stride ? stride : (u64)w * 4;
  return p;
}

bool icon_image_valid(const IconImage* image) { return image && image->valid != 0; }
i64 icon_image_width(const IconImage* image) { return image->width; }
i64 icon_image_height(const IconImage* image) { return image->height; }

Picture* picture_from_image(Picture* p, const IconImage* image) {
  // A cleared picture has null pixels, so picture_valid rejects it and the draw functions return
  // without drawing.
  if (!icon_image_valid(image)) {
    picture_clear(p);
    return p;
  }
  i64 w = icon_image_width(image);
  return picture_init(p, image->pixels, w, icon_image_height(image), (u64)w * 4);
}

bool picture_valid(const Picture* p) { return p->pixels && p->width != 0 && p->height != 0; }
i64 picture_width(const Picture* p) { return p->width; }
i64 picture_height(const Picture* p) { return p->height; }

Colour picture_pixel(const Picture* p, u64 x, u64 y) {
  // The signs are tested before the casts below, since a negative size cast to unsigned would let
  // huge coordinates through.
  if (!p->pixels || p->width <= 0 || p->height <= 0) return 0;
  if (x >= (u64)p->width || y >= (u64)p->height) return 0;
  const u8* q = p->pixels + y * p->stride + x * 4;
  return (Colour)q[3] << 24 | (Colour)q[0] << 16 | (Colour)q[1] << 8 | q[2];
}

PictureBox picture_fit(const Picture* p, u32 mode, double x, double y, double w, double h) {
  if (mode == PICTURE_STRETCH) return PictureBox{x, y, w, h};
  double pw = (double)p->width, ph = (double)p->height;
  double ow = pw, oh = ph;
  if (mode == PICTURE_CONTAIN) {
    double sx = w / pw, sy = h / ph;
    double s = sx < sy ? sx : sy;
    // The negated test also catches NaN; the resulting empty box is then refused by picture_draw.
    if (!(s > 0)) s = 0;
    ow = pw * s;
    oh = ph * s;
  }
  // Whole offsets keep a natural-size picture on the pixel grid when x and y are whole. A 200x100
  // picture contained in a 100x100 box becomes 100x50, moved down by 25.
  double ox = x + (double)num_trunc((w - ow) / 2 + 0.5);
  double oy = y + (double)num_trunc((h - oh) / 2 + 0.5);
  return PictureBox{ox, oy, ow, oh};
}

void picture_fit(const Picture* p, u32 mode, double* ox, double* oy, double* ow, double* oh, double x, double y,
                 double w, double h) {
  PictureBox b = picture_fit(p, mode, x, y, w, h);
  *ox = b.x;
  *oy = b.y;
  *ow = b.w;
  *oh = b.h;
}

namespace {

// Rounds to the nearest byte; clamping first keeps 255.5 at 255 and turns NaN into 0.
u32 octet(double v) { return (u32)num_trunc(num_clamp(v + 0.5, 0, 255)); }

}  // namespace

Colour picture_sample_area(const Picture* p, double sx0, double sx1, double sy0, double sy1) {
  double pw = (double)p->width, ph = (double)p->height;
  // Only the part inside the picture counts, so a range hanging over an edge is averaged over what
  // remains and does not fade.
  double xs = sx0 > 0 ? sx0 : 0, xe = sx1 < pw ? sx1 : pw;
  double ys = sy0 > 0 ? sy0 : 0, ye = sy1 < ph ? sy1 : ph;
  if (!(xe > xs) || !(ye > ys)) return 0;
  double sum_a = 0, sum_w = 0, sum_r = 0, sum_g = 0, sum_b = 0;
  // The small step back keeps a range ending exactly at 2 from visiting pixel 2, which it does not
  // cover.
  i64 row0 = (i64)num_floor(ys), row1 = (i64)num_floor(ye - 1e-7);
  i64 col0 = (i64)num_floor(xs), col1 = (i64)num_floor(xe - 1e-7);
  for (i64 r = row0; r <= row1; r++) {
    double oy = canvas_overlap((double)r, (double)r + 1, ys, ye);
    for (i64 q = col0; q <= col1; q++) {
      double area = canvas_overlap((double)q, (double)q + 1, xs, xe) * oy;
      if (!(area > 0)) continue;
      Colour c = picture_pixel(p, (u64)q, (u64)r);
      double w = area * ((c >> 24) / 255.0);
      sum_a += area;
      sum_w += w;
      sum_r += w * ((c >> 16) & 0xFF);
      sum_g += w * ((c >> 8) & 0xFF);
      sum_b += w * (c & 0xFF);
    }
  }
  if (sum_a == 0 || sum_w == 0) return 0;
  // Alpha is averaged over area, colour over area times alpha. Half opaque red and half
  // transparent gives alpha 128 with red still 255.
  return octet(sum_w / sum_a * 255) << 24 | octet(sum_r / sum_w) << 16 | octet(sum_g / sum_w) << 8 |
         octet(sum_b / sum_w);
}

Colour picture_sample_bilinear(const Picture* p, double fx, double fy) {
  double x0 = num_floor(fx), y0 = num_floor(fy);
  // The fractions split the weight between neighbours: fx = 2.25 gives column 2 a share of 0.75
  // and column 3 a share of 0.25.
  double ax = fx - x0, ay = fy - y0;
  i64 last_x = p->width - 1, last_y = p->height - 1;
  struct Tap {
    double dx, dy, weight;
  } taps[4] = {
      {0, 0, (1 - ax) * (1 - ay)},
      {1, 0, ax * (1 - ay)},
      {0, 1, (1 - ax) * ay},
      {1, 1, ax * ay},
  };
  double sum_a = 0, sum_r = 0, sum_g = 0, sum_b = 0;
  for (const Tap& t : taps) {
    if (!(t.weight > 0)) continue;
    // Every edge repeats its pixels.
    i64 tx = num_imin(num_imax(num_trunc(x0 + t.dx), 0), last_x);
    i64 ty = num_imin(num_imax(num_trunc(y0 + t.dy), 0), last_y);
    Colour c = picture_pixel(p, (u64)tx, (u64)ty);
    double w = t.weight * ((c >> 24) / 255.0);
    // The four weights add up to 1, so this sum is already the alpha and needs no division by
    // area.
    sum_a += w;
    sum_r += w * ((c >> 16) & 0xFF);
    sum_g += w * ((c >> 8) & 0xFF);
    sum_b += w * (c & 0xFF);
  }
  if (sum_a == 0) return 0;
  return octet(sum_a * 255) << 24 | octet(sum_r / sum_a) << 16 | octet(sum_g / sum_a) << 8 | octet(sum_b / sum_a);
}

void picture_draw(DrawContext* dc, const Picture* p, Colour tint, double x, double y, double w, double h) {
  if (!draw_ready(dc) || !draw_canvas(dc) || !picture_valid(p) || !(w > 0) || !(h > 0)) return;
  // picture_valid tests only for zero, so negative sizes are stopped here.
  if (p->width < 0 || p->height < 0) return;
  Canvas* canvas = draw_canvas(dc);
  double W = (double)canvas_width(canvas), H = (double)canvas_height(canvas);
  i64 jx0 = (i64)num_floor(x > 0 ? x : 0);
  // Adding just under 1 before the floor rounds the end up: 10.3 gives 11 while 10 stays 10.
  i64 jx1 = (i64)num_floor((x + w < W ? x + w : W) + 0.999999);
  i64 iy0 = (i64)num_floor(y > 0 ? y : 0);
  i64 iy1 = (i64)num_floor((y + h < H ? y + h : H) + 0.999999);
  if (jx1 <= jx0 || iy1 <= iy0) return;
  GpuContext* g = gpu_hook_for_canvas(canvas);
  // The read-back comes before the first plot and the write-back after the last, over the same
  // rectangle. No return lies between them, so the pair stays matched.
  if (g) gpu_hook_read_back(g, canvas, jx0, iy0, jx1, iy1);

  double kx = (double)p->width / w, ky = (double)p->height / h;
  // Shrinking in one direction is enough to need the area average, because four taps would skip
  // source pixels there.
  bool shrink = kx > 1 || ky > 1;
  for (i64 i = iy0; i < iy1; i++) {
    // Each range is computed from its index, so no rounding error builds up across rows. With h =
    // 50 and a picture 100 high, ky is 2 and the box's first row covers source rows 0 to 2.
    double sy0 = ((double)i - y) * ky, sy1 = ((double)i + 1 - y) * ky;
    for (i64 j = jx0; j < jx1; j++) {
      double sx0 = ((double)j - x) * kx, sx1 = ((double)j + 1 - x) * kx;
      // The bilinear sampler puts pixel centres at whole numbers, hence the half subtracted from
      // the midpoint: at scale 1, range 3 to 4 samples exactly pixel 3.
      Colour s = shrink ? picture_sample_area(p, sx0, sx1, sy0, sy1)
                        : picture_sample_bilinear(p, (sx0 + sx1) / 2 - 0.5, (sy0 + sy1) / 2 - 0.5);
      u32 a = s >> 24;
      if (a == 0) continue;
      // The sample's alpha is passed on as coverage, so the colour itself is made opaque to keep
      // alpha from counting twice.
      Colour colour = colour_opaque(tint ? tint : s);
      canvas_plot(canvas, (u64)j, (u64)i, colour, a / 255.0);
    }
  }
  if (g) gpu_hook_write_back(g, canvas, jx0, iy0, jx1, iy1);
}

void picture_draw_fit(DrawContext* dc, const Picture* p, u32 mode, Colour tint, double x, double y, double w,
                      double h) {
  // Checked before fitting because the contain mode divides by the picture's size.
  if (!picture_valid(p)) return;
  PictureBox b = picture_fit(p, mode, x, y, w, h);
  picture_draw(dc, p, tint, b.x, b.y, b.w, b.h);
}
