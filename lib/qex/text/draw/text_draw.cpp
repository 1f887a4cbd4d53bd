// Index of this file
//   lines      text_draw_line, text_draw, text_draw_plain_line, text_draw_ellipsis, the caret
//   the run    text_draw_run with shadow, outline, gamma and gradient
//   glyphs     the run's glyphs into the raster, fake bold and italic
//   fills      the finished raster onto the canvas, plain or with a gradient
#include "lib/qex/text/draw/text_draw.h"

#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/gpu_hooks.h"
#include "lib/qex/gfx/numeric.h"
#include "lib/qex/gfx/raster.h"
#include "lib/qex/text/font/font.h"
#include "lib/qex/text/font/font_outline.h"
#include "lib/qex/text/draw/text_cache.h"
#include "lib/qex/text/draw/text_gamma.h"
#include "lib/qex/text/layout/text_measure.h"
#include "lib/qex/text/layout/bidi_text.h"

// 0.7071 is about 1 / sqrt(2), which gives the diagonals length 1 too, so the outline is equally
// wide in all eight directions: a width of 2 shifts a diagonal copy by 1.4142 each way.
const TextOffset OUTLINE_DIRECTIONS[TEXT_OUTLINE_PASSES] = {
    {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7071, 0.7071}, {-0.7071, 0.7071}, {0.7071, -0.7071}, {-0.7071, -0.7071},
};

namespace {

// The line functions return x unchanged when this fails. text_draw_run does not test again, so
// whoever calls it directly must have done so.
bool can_draw(const DrawContext* ctx, u64 length) { return ctx->ready && font_loaded(ctx->font) && length != 0; }

double whole_pixel(double x) { return (double)num_trunc(x + 0.5); }

// One walk over a line of text without bidirectional runs: true, with its
// width in *m, when every prefix of it fits `width`. A plain line then draws
// it whole, as measuring, fitting and cutting it apart would.
bool fits_whole(DrawContext* ctx, const TextStyle* style, const char* text, u64 length, double width, double* m) {
  double total = 0;
  for (TextChars k = text_chars(text, length); k.at < length; text_chars_step(&k)) {
    total += text_advance(ctx, style, k.c, k.next);
    // Testing each prefix matters where an advance is negative: with a width of 100 and totals of
    // 60, 101 and 99 the answer is false although the end would fit. *m is then left unset.
    if (width < total) return false;
  }
  *m = total;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- lines

double text_draw_line(DrawContext* ctx, const TextStyle* style, Colour colour, const char* text, u64 length,
                      u64 align, double x, double y, double width) {
  if (!can_draw(ctx, length)) return x;
  u64 n = text_bidi_prepare(ctx, style, text, length);
  if (n) {
    if (width > 0) n = text_bidi_fit(ctx, style, 0, n, width).index;
    return text_bidi_draw_line(ctx, style, colour, 0, n, align, x, y, width);
  }
  return text_draw_plain_line(ctx, style, colour, text, length, align, x, y, width);
}

double text_draw(DrawContext* ctx, Colour colour, const char* text, u64 length, u64 align, double x, double y,
                 double width, double size) {
  TextStyle style;
  return text_draw_line(ctx, text_style_init(&style, size), colour, text, length, align, x, y, width);
}

double text_draw_plain_line(DrawContext* ctx, const TextStyle* style, Colour colour, const char* text, u64 length,
                            u64 align, double x, double y, double width) {
  if (!can_draw(ctx, length)) return x;
  if (width > 0) {
    // The text is cut before it is measured, so that the alignment below places only what is left.
    length = text_hit_index(ctx, style, text, length, width);
    if (length == 0) return x;
  }
  double m = text_measure(ctx, style, text, length);
  // With x = 10, width = 100 and m = 40, centring starts at 40 and right alignment at 70. A width
  // of 0 gives -10 and -30, which puts the middle or the end on x.
  if (align == TEXT_ALIGN_CENTRE) x += (width - m) / 2;
  else if (align == TEXT_ALIGN_RIGHT) x = x + width - m;
  // Only the line start is rounded; y and the pens inside stay fractional.
  return text_draw_run(ctx, style, colour, text, length, 0, whole_pixel(x), y, m);
}

double text_draw_ellipsis(DrawContext* ctx, const TextStyle* style, Colour colour, const char* text, u64 length,
                          u64 align, double x, double y, double width) {
  if (!can_draw(ctx, length)) return x;
  if (width <= 0) return text_draw_line(ctx, style, colour, text, length, align, x, y, width);
  u64 n = text_bidi_prepare(ctx, style, text, length);
  if (n) return text_bidi_draw_ellipsis(ctx, style, colour, 0, n, align, x, y, width);
  double whole;
  if (fits_whole(ctx, style, text, length, width, &whole)) {
    // Most labels fit: measured once, drawn as text_draw_plain_line would.
    if (align == TEXT_ALIGN_CENTRE) x += (width - whole) / 2;
    else if (align == TEXT_ALIGN_RIGHT) x = x + width - whole;
    return text_draw_run(ctx, style, colour, text, length, 0, whole_pixel(x), y, whole);
  }

  bool cut;
  u64 keep = text_fit_ellipsis(ctx, style, text, length, &cut, width);
  if (!cut) return text_draw_line(ctx, style, colour, text, length, align, x, y, width);
  // No lone ellipsis is drawn when none of the text can be kept.
  if (keep == 0) return x;
  double m = text_measure(ctx, style, text, keep);
  double e = text_ellipsis_width(ctx, style);
  double x0 = x;
  // With width = 100, m = 70 and e = 12, the block moves right by 9 when centred and by 18 when
  // right-aligned.
  if (align == TEXT_ALIGN_CENTRE) x0 = x + (width - (m + e)) / 2;
  else if (align == TEXT_ALIGN_RIGHT) x0 = x + width - (m + e);
  // Both parts are drawn with width 0, so neither is cut or aligned again, and the first call's
  // return value is where the ellipsis starts.
  double xe = text_draw_line(ctx, style, colour, text, keep, TEXT_ALIGN_LEFT, x0, y, 0);
  return text_draw_line(ctx, style, colour, TEXT_ELLIPSIS, TEXT_ELLIPSIS_BYTES, TEXT_ALIGN_LEFT, xe, y, 0);
}

void text_caret_draw(DrawContext* ctx, Colour colour, double x, double y, double height, double width) {
  draw_fill_rect(ctx, colour, whole_pixel(x), y, width > 1 ? width : 1, height);
}

// ---------------------------------------------------------------- the run

double text_draw_run(DrawContext* ctx, const TextStyle* style, Colour colour, const char* text, u64 length,
                     u64 visual, double x, double y, double w) {
  // Works out the ink box, then takes the first way that applies: GPU, culled, cached, or layers
  // rendered one at a time into ctx->raster, back to front.
  double s = style->size;
  // How far ink may reach beyond the advances: outline, slant and bold.
  double p = 0;
  // At size 20 an outline of 2 gives 3, italic adds 4.2 and bold 2.1, so p is 9.3. Bold reckons
  // three steps where the last copy moves only two, which leaves some room.
  if (style->outline_on) p = style->outline_width + 1;
  if (style->italic) p += TEXT_ITALIC_SHEAR * s;
  if (style->weight >= TEXT_WEIGHT_BOLD) p += TEXT_BOLD_STEP * s * TEXT_BOLD_PASSES;
  double sx = style->shadow_on ? num_abs(style->shadow_dx) : 0;
  double sy = style->shadow_on ? num_abs(style->shadow_dy) : 0;
  // With no effects, size 20 and y = 100, the box runs from 72 to 112: 28 above the baseline and
  // 12 below.
  double bx = x - p - sx, by = y - TEXT_RUN_TOP * s - p - sy;
  double bw = w + 2 * p + 2 * sx, bh = TEXT_RUN_HEIGHT * s + 2 * p + 2 * sy;

  Canvas* canvas = ctx->canvas;
  // Asked before the cull, as the GPU path makes its own clip test with a wider margin.
  GpuContext* gpu = gpu_hook_for_canvas(canvas);
  if (gpu) {
    gpu_text_draw_run(gpu, ctx, style, colour, text, length, x, y, w, bx, by, bw, bh, visual);
    return x + w;
  }
  // Cull against the clip before any glyph is rendered.
  if (!(canvas_clip_left(canvas) < bx + bw && canvas_clip_right(canvas) > bx && canvas_clip_top(canvas) < by + bh &&
        canvas_clip_bottom(canvas) > by))
    return x + w;

  // Only a left-to-right run of one colour can go to the cache; bold and italic still count as
  // plain. When the cache declines, the run is rendered below.
  bool plain = visual == 0 && !style->shadow_on && !style->outline_on && !style->gradient_on;
  if (plain && text_draw_plain_cached(ctx, style, colour, text, length, x, y, bx, by, bw, bh)) return x + w;

  i64 ox, oy;
  if (!draw_raster_begin_clipped(ctx, &ox, &oy, bx, by, bw, bh, s)) return x + w;
  Raster* raster = &ctx->raster;
  if (style->shadow_on) {
    // A hard shadow: the glyph shape itself, offset and not blurred.
    text_run_glyphs_at(ctx, style, visual, text, length, x, y, style->shadow_dx, style->shadow_dy);
    raster_finish(raster);
    text_fill_raster(ctx, style->shadow_colour, (double)ox, (double)oy);
    // The raster is begun again for the next layer; otherwise the shadow's coverage would still be
    // in it and be filled with the next colour too.
    if (!draw_raster_begin_clipped(ctx, &ox, &oy, bx, by, bw, bh, s)) return x + w;
  }
  if (style->outline_on && style->outline_width > 0) {
    // All eight copies are gathered in one raster and filled once, so a translucent outline is not
    // laid over itself where they overlap.
    for (u64 k = 0; k < TEXT_OUTLINE_PASSES; k++)
      text_run_glyphs_at(ctx, style, visual, text, length, x, y, OUTLINE_DIRECTIONS[k].dx * style->outline_width,
                         OUTLINE_DIRECTIONS[k].dy * style->outline_width);
    raster_finish(raster);
    text_fill_raster(ctx, style->outline_colour, (double)ox, (double)oy);
    if (!draw_raster_begin_clipped(ctx, &ox, &oy, bx, by, bw, bh, s)) return x + w;
  }
  text_run_glyphs_at(ctx, style, visual, text, length, x, y, 0, 0);
  raster_finish(raster);
  if (style->gradient_on) {
    text_fill_gradient(ctx, colour, style->gradient_colour, (double)ox, (double)oy, y - font_ascent_px(ctx->font, s),
                       y + font_descent_px(ctx->font, s));
  } else {
    // Gamma changes the finished coverage in place, so it comes between raster_finish and the
    // fill. Shadow and outline are filled without it, and so is a gradient, which has no single
    // luminance.
    text_gamma_apply(raster, text_gamma_level(colour_alpha_default(colour)));
    text_fill_raster(ctx, colour, (double)ox, (double)oy);
  }
  return x + w;
}

// ---------------------------------------------------------------- glyphs

void text_run_glyphs(DrawContext* ctx, const TextStyle* style, const char* text, u64 length, double x, double y,
                     double dx, double dy) {
  const FontFace* face = font_face(ctx->font);
  // Pixels per font unit: 0.02 for size 20 and 1000 units per em.
  double scale = style->size / font_units_per_em(ctx->font);
  double pen = x + dx, base = y + dy;
  for (TextChars k = text_chars(text, length); k.at < length; text_chars_step(&k)) {
    text_glyph_raster(ctx, style, face, font_glyph_index(face, k.c), pen, base, scale);
    pen += text_advance(ctx, style, k.c, k.next);
  }
}

void text_run_glyphs_at(DrawContext* ctx, const TextStyle* style, u64 visual, const char* text, u64 length,
                        double x, double y, double dx, double dy) {
  if (visual == 1) text_bidi_glyphs(ctx, style, x, y, dx, dy);
  else text_run_glyphs(ctx, style, text, length, x, y, dx, dy);
}

void text_glyph_raster(DrawContext* ctx, const TextStyle* style, const FontFace* face, u32 glyph, double x, double y,
                       double scale) {
  u64 passes = 1;
  double step = 0;
  if (style->weight >= TEXT_WEIGHT_BOLD) {
    // Overlapping copies widen the stroke to the right by 0.07 sizes.
    passes = TEXT_BOLD_PASSES;
    step = TEXT_BOLD_STEP * style->size;
  }
  double shear = style->italic ? TEXT_ITALIC_SHEAR : 0;
  // Scratch space that each pass uses again, so one context can render only one glyph at a time.
  // The buffer must be aligned for u32.
  u32* points = (u32*)(void*)ctx->glyph_buffer;
  for (u64 i = 0; i < passes; i++)
    font_glyph_rasterize(face, glyph, &ctx->raster, points, DRAW_GLYPH_BUFFER_BYTES, 0, x + (double)i * step, y,
                         scale, 1, 0, shear, 1, 0, 0);
}

// ---------------------------------------------------------------- fills

void text_fill_raster(DrawContext* ctx, Colour colour, double x, double y) {
  canvas_fill_raster(ctx->canvas, &ctx->raster, num_trunc(x), num_trunc(y), colour_alpha_default(colour));
}

void text_fill_gradient(DrawContext* ctx, Colour colour0, Colour colour1, double x, double y, double top,
                        double bottom) {
  const Raster* raster = &ctx->raster;
  const Canvas* canvas = ctx->canvas;
  double span = bottom - top;
  i64 ix = num_trunc(x), iy = num_trunc(y);
  u64 left = raster_left(raster), right = raster_right(raster);
  for (u64 r = raster_top(raster); r < raster_bottom(raster); r++) {
    // With top = 80 and bottom = 100, canvas row 85 has t = 0.25 and mixes at 250 of 1000. Rows
    // outside the span take the nearer end's colour, and a span of 0 or less takes colour0
    // throughout.
    double t = span > 0 ? num_clamp((y + (double)r - top) / span, 0, 1) : 0;
    // The gradient is always opaque, whatever alpha the colours carry.
    Colour c = colour_opaque(colour_mix(colour0, colour1, (u64)num_trunc(t * 1000)));
    // Fetched through raster_row for each r, because a row may share the storage of an earlier
    // one.
    const double* row = raster_row(raster, r);
    for (u64 col = left; col < right; col++) {
      double v = row[col];
      if (v > 0.001) canvas_plot(canvas, (u64)(ix + (i64)col), (u64)(iy + (i64)r), c, v);
    }
  }
}
