// Drawing through the transform stack: masks, quadrilaterals, rounded
// rectangles, pictures and text.
#include "lib/base/mem.h"
#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/gpu_hooks.h"
#include "lib/qex/gfx/maths.h"
#include "lib/qex/gfx/numeric.h"
#include "lib/qex/gfx/picture.h"
#include "lib/qex/scene/layout/transform.h"
#include "lib/qex/text/font/font.h"
#include "lib/qex/text/font/font_face.h"
#include "lib/qex/text/font/font_outline.h"
#include "lib/qex/text/layout/text_measure.h"

namespace {

struct Bounds {
  double x0, y0, x1, y1;
};

Bounds bounds_of(const double* xs, const double* ys, u64 n) {
  // The first point seeds all four limits, so n must be at least 1.
  Bounds b{xs[0], ys[0], xs[0], ys[0]};
  for (u64 i = 1; i < n; i++) {
    b.x0 = num_min(b.x0, xs[i]);
    b.y0 = num_min(b.y0, ys[i]);
    b.x1 = num_max(b.x1, xs[i]);
    b.y1 = num_max(b.y1, ys[i]);
  }
  return b;
}

// The four corners of the local box (x, y, w, h) through m, clockwise from
// the top left.
void box_corners(const Affine& m, double x, double y, double w, double h, double* xs, double* ys) {
  // Neighbouring indices share an edge of the box. xform_fill_quad joins the corners in this
  // order, so another order would cross the outline over itself.
  const double lx[4] = {x, x + w, x + w, x};
  const double ly[4] = {y, y, y + h, y + h};
  for (u64 i = 0; i < 4; i++) {
    xs[i] = affine_apply_x(m, lx[i], ly[i]);
    ys[i] = affine_apply_y(m, lx[i], ly[i]);
  }
}

// A mask over device bounds, cut at the canvas's right and bottom edges
// (the raster clips edges beyond them) so a shape reaching far off the
// canvas never asks for more than a canvas-sized mask.
ShapeMask mask_on_canvas(DrawContext* dc, Bounds b) {
  Canvas* c = draw_canvas(dc);
  double cw = c ? (double)canvas_width(c) : 0.0;
  double ch = c ? (double)canvas_height(c) : 0.0;
  // On a canvas 800 wide, a shape reaching x = 5000 is cut to 800, and the extra pixel in
  // shape_mask_begin makes the mask end at 801. The left and top are clamped to 0 there.
  return shape_mask_begin(b.x0, b.y0, num_min(b.x1, cw), num_min(b.y1, ch));
}

// Runs once the last edge is in the mask. It does not free the mask; the caller does that
// afterwards.
void mask_composite(DrawContext* dc, ShapeMask* mask, Colour colour) {
  raster_finish(&mask->raster);
  draw_fill_raster(dc, &mask->raster, mask->x, mask->y, colour_alpha_default(colour));
}

}  // namespace

// The mask starts out empty with ok false, and each early return hands it back that way. A caller
// that finds ok false therefore holds no memory and may simply leave.
ShapeMask shape_mask_begin(double x0, double y0, double x1, double y1) {
  ShapeMask mask;
  raster_init(&mask.raster);
  mask.buffer = nullptr;
  mask.bytes = 0;
  mask.x = 0;
  mask.y = 0;
  mask.ok = false;
  // For x from 10.3 to 20.2 the cells start at 10 - 1 = 9 and end before 21 + 1 = 22, which makes
  // 13 columns. A shape starting at -5 starts at column 0 instead.
  i64 ix0 = num_imax(num_trunc(geom_floor(x0)) - 1, 0);
  i64 iy0 = num_imax(num_trunc(geom_floor(y0)) - 1, 0);
  i64 ix1 = num_trunc(geom_ceil(x1)) + 1;
  i64 iy1 = num_trunc(geom_ceil(y1)) + 1;
  i64 w = ix1 - ix0;
  i64 h = iy1 - iy0;
  // A shape wholly left of or above the canvas gives a negative size here: x1 = -5 ends at -4
  // while the origin is 0. The test must come before the casts to u64, which would turn it into a
  // huge size.
  if (w <= 0 || h <= 0) return mask;
  u64 bytes = raster_buffer_size((u64)w, (u64)h);
  void* buffer = mem_alloc_pages(bytes);
  if (!buffer) return mask;
  mask.buffer = buffer;
  mask.bytes = bytes;
  raster_bind(&mask.raster, buffer, bytes);
  // Passing the origin lets later edges be given in device coordinates, without subtracting mask.x
  // and mask.y first.
  raster_begin(&mask.raster, (u64)w, (u64)h, (double)ix0, (double)iy0);
  mask.x = ix0;
  mask.y = iy0;
  mask.ok = true;
  return mask;
}

void shape_mask_free(ShapeMask* mask) {
  // The page count comes from the stored byte size, so it must stay as allocated. Clearing the
  // pointer makes a second call do nothing.
  if (mask->buffer) mem_free_pages(mask->buffer, mask->bytes);
  mask->buffer = nullptr;
  mask->bytes = 0;
  mask->ok = false;
}

// An affine map keeps straight lines straight, so mapping the two ends is enough.
void xform_raster_line(ShapeMask* mask, const Affine& m, double x0, double y0, double x1, double y1) {
  raster_line(&mask->raster, affine_apply_x(m, x0, y0), affine_apply_y(m, x0, y0), affine_apply_x(m, x1, y1),
              affine_apply_y(m, x1, y1));
}

// Mapping the four control points gives exactly the mapped curve, so the curve is flattened only
// after the transform and stays smooth at large scales.
void xform_raster_cubic(ShapeMask* mask, const Affine& m, double x0, double y0, double c1x, double c1y, double c2x,
                        double c2y, double x1, double y1) {
  raster_cubic(&mask->raster, affine_apply_x(m, x0, y0), affine_apply_y(m, x0, y0), affine_apply_x(m, c1x, c1y),
               affine_apply_y(m, c1x, c1y), affine_apply_x(m, c2x, c2y), affine_apply_y(m, c2x, c2y),
               affine_apply_x(m, x1, y1), affine_apply_y(m, x1, y1));
}

void xform_fill_quad(DrawContext* dc, Colour colour, double x0, double y0, double x1, double y1, double x2, double y2,
                     double x3, double y3) {
  const double xs[4] = {x0, x1, x2, x3};
  const double ys[4] = {y0, y1, y2, y3};
  ShapeMask mask = mask_on_canvas(dc, bounds_of(xs, ys, 4));
  if (!mask.ok) return;
  for (u64 i = 0; i < 4; i++) {
    // Wraps from corner 3 back to 0, which closes the outline.
    u64 j = (i + 1) % 4;
    raster_line(&mask.raster, xs[i], ys[i], xs[j], ys[j]);
  }
  mask_composite(dc, &mask, colour);
  shape_mask_free(&mask);
}

void xform_fill_rrect(DrawContext* dc, const TransformStack* stack, Colour colour, double x, double y, double w,
                      double h, double radius) {
  // Written as a negated comparison so that NaN sizes leave here too.
  if (!(w > 0) || !(h > 0)) return;
  Affine m = xform_top(stack);
  double half = num_min(w, h) / 2.0;
  // A box of 40 by 20 with radius 15 gets 10, and its short sides shrink to nothing between two
  // half circles.
  double rr = radius > half ? half : radius;
  if (!(rr > 0)) rr = 0.0;
  double xs[4], ys[4];
  box_corners(m, x, y, w, h, xs, ys);
  if (rr == 0.0) {
    xform_fill_quad(dc, colour, xs[0], ys[0], xs[1], ys[1], xs[2], ys[2], xs[3], ys[3]);
    return;
  }
  // The rounded outline lies inside the plain box, so the bounds of the four corners hold it as
  // well.
  ShapeMask mask = mask_on_canvas(dc, bounds_of(xs, ys, 4));
  if (!mask.ok) return;
  // Distance from each tangent point to its control point, measured towards the corner, for a
  // cubic that approximates a quarter circle.
  double k = rr * DRAW_KAPPA;
  double r = x + w, b = y + h;
  // The outline runs clockwise from the top edge, each piece starting where the previous one ends.
  // A gap between pieces would leave the contour open and spoil the coverage beside it.
  xform_raster_line(&mask, m, x + rr, y, r - rr, y);
  xform_raster_cubic(&mask, m, r - rr, y, r - rr + k, y, r, y + rr - k, r, y + rr);
  xform_raster_line(&mask, m, r, y + rr, r, b - rr);
  xform_raster_cubic(&mask, m, r, b - rr, r, b - rr + k, r - rr + k, b, r - rr, b);
  xform_raster_line(&mask, m, r - rr, b, x + rr, b);
  xform_raster_cubic(&mask, m, x + rr, b, x + rr - k, b, x, b - rr + k, x, b - rr);
  xform_raster_line(&mask, m, x, b - rr, x, y + rr);
  xform_raster_cubic(&mask, m, x, y + rr, x, y + rr - k, x + rr - k, y, x + rr, y);
  mask_composite(dc, &mask, colour);
  shape_mask_free(&mask);
}

namespace {

// The CPU drawing of a picture over the device box [bx0, bx1) x [by0, by1).
void picture_pixels(Canvas* canvas, const Affine& n, const Picture* picture, Colour tint, double x, double y,
                    double w, double h, double opacity, i64 bx0, i64 by0, i64 bx1, i64 by1) {
  i64 cw = (i64)canvas_width(canvas);
  i64 ch = (i64)canvas_height(canvas);
  double pw = (double)picture_width(picture);
  double ph = (double)picture_height(picture);
  // Local lengths of one device pixel along x and y.
  double ux = geom_sqrt(n.a * n.a + n.c * n.c);
  double uy = geom_sqrt(n.b * n.b + n.d * n.d);
  // Both lengths are divisors below.
  if (!(ux > 0) || !(uy > 0)) return;
  if (opacity > 1.0) opacity = 1.0;  // above 1 would blend more than the pixel
  bool tinted = tint != 0;
  // The tint's own alpha byte is dropped. Since only 0 means no tint, black has to be passed as
  // 0xFF000000.
  Colour tint_colour = (tint & 0xFFFFFF) | 0xFF000000u;
  for (i64 py = by0; py < by1 && py < ch; py++) {
    // Only the far ends are clipped here. The caller must pass bx0 and by0 of at least 0, because
    // px and py are cast to u64 for the plot.
    for (i64 px = bx0; px < bx1 && px < cw; px++) {
      double cx = (double)px + 0.5, cy = (double)py + 0.5;
      double lx = affine_apply_x(n, cx, cy);
      double ly = affine_apply_y(n, cx, cy);
      // Signed distance in device pixels to the nearest edge, negative outside. At double size one
      // pixel is 0.5 local units, so a point 1 unit inside an edge is 2 pixels from it.
      double d = num_min(num_min((lx - x) / ux, (x + w - lx) / ux), num_min((ly - y) / uy, (y + h - ly) / uy));
      // A pixel centre on the edge gets coverage 0.5, one half a pixel inside gets 1, and one half
      // a pixel outside gets 0.
      double cov = d + 0.5;
      if (cov > 1.0) cov = 1.0;
      if (!(cov > 0.0)) continue;
      Colour s = 0;
      // The half subtracted moves from pixel centres to sample indices: drawn at its own size from
      // x = 0, device pixel 0 has lx = 0.5 and reads column 0 exactly.
      if (pw > 0 && ph > 0) s = picture_sample_bilinear(picture, (lx - x) / w * pw - 0.5, (ly - y) / h * ph - 0.5);
      double a = (double)colour_alpha(s) / 255.0 * opacity * cov;
      if (!(a > 0.0)) continue;
      // The colour goes in opaque because the sample's alpha is already part of a.
      Colour c = tinted ? tint_colour : ((s & 0xFFFFFF) | 0xFF000000u);
      canvas_plot(canvas, (u64)px, (u64)py, c, a);
    }
  }
}

}  // namespace

void xform_draw_picture_tinted(DrawContext* dc, const TransformStack* stack, const Picture* picture, Colour tint,
                               double x, double y, double w, double h, double opacity) {
  if (!picture_valid(picture) || !(w > 0) || !(h > 0)) return;
  Affine m = xform_top(stack);
  bool ok = false;
  Affine n = affine_invert(m, &ok);
  // A singular transform flattens the picture to a line or a point, and there is no way back from
  // device pixels to picture pixels.
  if (!ok) return;
  Canvas* canvas = draw_canvas(dc);
  if (!canvas || !canvas_valid(canvas)) return;
  double xs[4], ys[4];
  box_corners(m, x, y, w, h, xs, ys);
  Bounds b = bounds_of(xs, ys, 4);
  i64 bx0 = num_imax(num_trunc(geom_floor(b.x0)), 0);
  i64 by0 = num_imax(num_trunc(geom_floor(b.y0)), 0);
  i64 bx1 = num_trunc(geom_ceil(b.x1)) + 1;
  i64 by1 = num_trunc(geom_ceil(b.y1)) + 1;
  if (GpuContext* g = gpu_hook_for_canvas(canvas)) {
    bx1 = num_imin(bx1, (i64)canvas_width(canvas));
    by1 = num_imin(by1, (i64)canvas_height(canvas));
    if (bx1 <= bx0 || by1 <= by0) return;
    // Plotting blends with what is already on the canvas, so the pixels must come back from the
    // GPU before the CPU draws and be written back afterwards. The box is clipped first to keep
    // both transfers within the canvas.
    gpu_hook_read_back(g, canvas, bx0, by0, bx1, by1);
    picture_pixels(canvas, n, picture, tint, x, y, w, h, opacity, bx0, by0, bx1, by1);
    gpu_hook_write_back(g, canvas, bx0, by0, bx1, by1);
    return;
  }
  picture_pixels(canvas, n, picture, tint, x, y, w, h, opacity, bx0, by0, bx1, by1);
}

void xform_draw_picture(DrawContext* dc, const TransformStack* stack, const Picture* picture, double x, double y,
                        double w, double h, double opacity) {
  xform_draw_picture_tinted(dc, stack, picture, 0, x, y, w, h, opacity);
}

// The caller must keep i below length. At least one byte is consumed whatever the input, so a loop
// over the text moves forward.
u32 xform_utf8_next(const char* text, u64 length, u64 i, u64* n) {
  const u8* s = (const u8*)text;
  u32 b = s[i];
  if (b < 0x80) {
    *n = 1;
    return b;
  }
  // Longer forms are tested first, because their lead bytes also pass the tests for shorter ones.
  if (b >= 0xF0 && i + 3 < length) {
    *n = 4;
    return ((b & 7) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
  }
  // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC. If the text ends after E2 82, the two-byte form
  // below answers 0x82 instead.
  if (b >= 0xE0 && i + 2 < length) {
    *n = 3;
    return ((b & 0xF) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
  }
  if (b >= 0xC0 && i + 1 < length) {
    *n = 2;
    return ((b & 0x1F) << 6) | (s[i + 1] & 0x3Fu);
  }
  *n = 1;
  return b;
}

double xform_draw_text(DrawContext* dc, const TransformStack* stack, Colour colour, const char* text, u64 length,
                       u32 alignment, double x, double baseline, double width, double size) {
  if (length == 0 || !(size > 0) || !(width > 0)) return x;
  Font* font = draw_font(dc);
  if (!font_loaded(font)) return x;
  Affine m = xform_top(stack);
  if (affine_det(m) == 0.0) return x;
  // A byte count, not a character count; the drawing loop stops there.
  u64 fit = text_index_at(dc, text, length, size, width);
  if (fit == 0) return x;
  double tw = text_width(dc, text, fit, size);
  double x0 = x;
  // With a width of 100 and text 60 wide, centring starts at x + 20 and right alignment at x + 40.
  // Other alignment values start at x.
  if (alignment == XFORM_ALIGN_CENTRE) x0 = x + (width - tw) / 2.0;
  if (alignment == XFORM_ALIGN_RIGHT) x0 = x + width - tw;
  double asc = text_ascent(dc, size);
  double desc = text_descent(dc, size);
  double xs[4], ys[4];
  // One unit is added on each side for glyph parts that reach slightly past the advance width or
  // the ascent and descent.
  box_corners(m, x0 - 1.0, baseline - asc - 1.0, tw + 2.0, asc + desc + 2.0, xs, ys);
  ShapeMask mask = mask_on_canvas(dc, bounds_of(xs, ys, 4));
  // From here on a failure draws nothing but still answers where the text would have ended.
  if (!mask.ok) return x0 + tw;
  u32* scratch = (u32*)mem_alloc_pages(XFORM_TEXT_SCRATCH_BYTES);
  if (!scratch) {
    shape_mask_free(&mask);
    return x0 + tw;
  }
  const FontFace* face = font_face(font);
  // Font units to local units: at size 16 with 2048 units per em, 1024 units become 8.
  double scale = size / (double)font_units_per_em(font);
  double pen = x0;
  // The font's y axis points up: a glyph point (fx, fy) lands at
  // m(pen + fx * scale, baseline - fy * scale).
  for (u64 i = 0; i < fit;) {
    u64 n = 1;
    u32 cp = xform_utf8_next(text, fit, i, &n);
    u32 glyph = font_glyph_index(face, cp);
    // The transform reaches the glyph in two parts: the mapped pen position as its origin, and the
    // matrix without its translation. The two off-diagonal terms change sign because the font's y
    // axis is reversed.
    font_glyph_rasterize(face, glyph, &mask.raster, scratch, XFORM_TEXT_SCRATCH_BYTES, 0,
                         affine_apply_x(m, pen, baseline), affine_apply_y(m, pen, baseline), scale, m.a, -m.b,
                         -m.c, m.d, 0.0, 0.0);
    double advance = font_advance_px(font, cp, size);
    i += n;
    if (i < fit) {
      u64 next_n = 1;
      // The next character is decoded only within the fitted text, so the last drawn glyph is not
      // kerned against one that was cut off.
      advance += font_kern_px(font, cp, xform_utf8_next(text, fit, i, &next_n), size);
    }
    pen += advance;
  }
  // All glyphs share one mask and are composited once, so a translucent colour is laid down once
  // even where glyphs overlap.
  mask_composite(dc, &mask, colour);
  mem_free_pages(scratch, XFORM_TEXT_SCRATCH_BYTES);
  shape_mask_free(&mask);
  return x0 + tw;
}
