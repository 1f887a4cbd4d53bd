// The GPU form of the run drawer: glyphs are queued as quads from the
// renderer's glyph atlas, and an outline is rendered on the processor and
// handed over as one coverage raster. No code of this program attaches a
// renderer to a canvas, so none of this runs; the text_gpu_* hand-over points
// at the end of this file reach the renderer's atlas through the graphics
// core's GPU hooks.
#include <cstring>

#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/gpu_hooks.h"
#include "lib/qex/gfx/raster.h"
#include "lib/qex/text/font/font.h"
#include "lib/qex/text/draw/glyph_mask_cache.h"
#include "lib/qex/text/draw/text_cache.h"
#include "lib/qex/text/draw/text_draw.h"
#include "lib/qex/text/draw/text_gamma.h"
#include "lib/qex/text/layout/text_measure.h"
#include "lib/qex/text/layout/bidi_text.h"

namespace {

// Gives the raw bits, so that a size can serve as an exact key word: sizes that differ in the last
// bit get separate atlas entries.
u64 bits_of(double v) {
  u64 b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// A position split into whole pixels and quarters (0..3).
void quarters(double v, double* whole, u64* q) {
  *whole = draw_floor(v);
  *q = (u64)scaled_round(v - *whole, 4);
  // A fraction close to 1 rounds up to four quarters and moves on to the next pixel: 7.9 has the
  // fraction 0.9, or 3.6 quarters, and becomes pixel 8, quarter 0.
  if (*q > 3) {
    *q = 0;
    *whole += 1;
  }
}

}  // namespace

// Draws back to front, shadow, outline, then the text itself, so that each layer covers the one
// before. The outline is built in ctx->raster, which gpu_text_glyph begins anew on an atlas miss;
// it is therefore handed over before the last gpu_text_run.
void gpu_text_draw_run(GpuContext* gpu, DrawContext* ctx, const TextStyle* style, Colour colour, const char* text,
                       u64 length, double x, double y, double w, double bx, double by, double bw, double bh,
                       u64 visual) {
  (void)w;
  double s = style->size;
  Canvas* canvas = ctx->canvas;
  // The test leaves one size of slack round the box: with s = 20 and a right edge of 100, the run
  // is dropped once the clip starts at 120.
  if (canvas_clip_left(canvas) >= bx + bw + s || canvas_clip_right(canvas) <= bx - s ||
      canvas_clip_top(canvas) >= by + bh + s || canvas_clip_bottom(canvas) <= by - s)
    return;
  if (style->shadow_on)
    gpu_text_run(gpu, ctx, style, visual, text, length, x, y, style->shadow_dx, style->shadow_dy, 0, 0,
                 colour_alpha_default(style->shadow_colour), false, 0);
  // When the raster cannot be begun, only the outline is left out; the text is still queued below.
  if (style->outline_on && style->outline_width > 0) {
    i64 ox, oy;
    if (draw_raster_begin_clipped(ctx, &ox, &oy, bx, by, bw, bh, s)) {
      for (u64 k = 0; k < TEXT_OUTLINE_PASSES; k++)
        text_run_glyphs_at(ctx, style, visual, text, length, x, y, OUTLINE_DIRECTIONS[k].dx * style->outline_width,
                           OUTLINE_DIRECTIONS[k].dy * style->outline_width);
      raster_finish(&ctx->raster);
      gpu_hook_fill_raster(gpu, &ctx->raster, ox, oy, colour_alpha_default(style->outline_colour));
    }
  }
  if (style->gradient_on)
    gpu_text_run(gpu, ctx, style, visual, text, length, x, y, 0, 0, y - font_ascent_px(ctx->font, s),
                 y + font_descent_px(ctx->font, s), colour_opaque(colour), true, colour_opaque(style->gradient_colour));
  else
    gpu_text_run(gpu, ctx, style, visual, text, length, x, y, 0, 0, 0, 0, colour_alpha_default(colour), false, 0);
}

void gpu_text_run(GpuContext* gpu, DrawContext* ctx, const TextStyle* style, u64 visual, const char* text, u64 length,
                  double x, double y, double dx, double dy, double top, double bottom, Colour colour, bool gradient,
                  Colour colour1) {
  const FontFace* face = font_face(ctx->font);
  double scale = style->size / font_units_per_em(ctx->font);
  // Here text and length are not read: the glyphs and their offsets from the run's start come from
  // the line laid out in ctx.
  if (visual == 1) {
    u64 n = text_bidi_visual_count(ctx);
    for (u64 k = 0; k < n; k++) {
      double position;
      u32 glyph = text_bidi_visual_glyph(ctx, k, &position);
      gpu_text_glyph(gpu, ctx, style, face, glyph, colour, x + dx + position, y + dy, scale, top, bottom, gradient,
                     colour1);
    }
    return;
  }
  double pen = x + dx;
  for (TextChars k = text_chars(text, length); k.at < length; text_chars_step(&k)) {
    gpu_text_glyph(gpu, ctx, style, face, font_glyph_index(face, k.c), colour, pen, y + dy, scale, top, bottom,
                   gradient, colour1);
    pen += text_advance(ctx, style, k.c, k.next);
  }
}

void gpu_text_glyph(GpuContext* gpu, DrawContext* ctx, const TextStyle* style, const FontFace* face, u32 glyph,
                    Colour colour, double x, double y, double scale, double top, double bottom, bool gradient,
                    Colour colour1) {
  double s = style->size, fx, fy;
  u64 qx, qy;
  quarters(x, &fx, &qx);
  quarters(y, &fy, &qy);
  // A gradient has no single luminance to correct for, so its glyphs are stored uncorrected under
  // level 0. Otherwise only the colour's level enters the key, and colours of the same level share
  // an entry.
  u64 level = gradient ? 0 : text_gamma_level(colour);
  // Capped to 16 bits, as bit 16 of the same key word holds the italic flag: a weight of 0x10000
  // would otherwise read as italic.
  u64 weight = style->weight < 0xFFFF ? style->weight : 0xFFFF;
  u64 key[TEXT_GPU_KEY_WORDS] = {};
  key[0] = 1;
  key[1] = (u64)(uintptr_t)ctx->font;
  key[2] = glyph;
  key[3] = bits_of(s);
  key[4] = weight | (u64)(style->italic != 0) << 16 | level << 32;
  key[5] = qy << 8 | qx;
  const void* entry = text_gpu_atlas_find(gpu, key);
  if (!entry) {
    // At size 16 this is 70 by 54 cells, beginning 18 left of and 34 above the pen pixel.
    double cw = 4 * s + 6, ch = 3 * s + 6;
    if (cw > (double)ctx->max_width) cw = (double)ctx->max_width;
    if (ch > (double)ctx->max_height) ch = (double)ctx->max_height;
    // A whole-pixel origin keeps the raster's cells on the pixel grid.
    double ox = draw_floor(fx - s - 2), oy = draw_floor(fy - 2 * s - 2);
    if (!raster_begin(&ctx->raster, (u64)cw, (u64)ch, ox, oy)) return;
    // Rendered at the snapped quarter, not at x and y, so the image fits every later position with
    // the same key: 10.3 is drawn as 10.25.
    text_glyph_raster(ctx, style, face, glyph, fx + (double)qx / 4, fy + (double)qy / 4, scale);
    raster_finish(&ctx->raster);
    text_gamma_apply(&ctx->raster, level);
    entry = text_gpu_atlas_insert(gpu, key, &ctx->raster, ox, oy, (i64)fx, (i64)fy);
    if (!entry) return;
  }
  text_gpu_draw_glyph(gpu, entry, (i64)fx, (i64)fy, colour, gradient, top, bottom, colour1);
}

// ---------------------------------------------------------------- renderer hand-over

const void* text_gpu_atlas_find(GpuContext* gpu, const u64* key) { return gpu_hook_atlas_find(gpu, key); }

const void* text_gpu_atlas_insert(GpuContext* gpu, const u64* key, const Raster* raster, double rx, double ry, i64 px,
                                  i64 py) {
  // rx and ry come from draw_floor, so the casts drop no fraction.
  return gpu_hook_atlas_insert(gpu, key, raster, (i64)rx, (i64)ry, px, py);
}

void text_gpu_draw_glyph(GpuContext* gpu, const void* entry, i64 x, i64 y, Colour colour, bool gradient, double top,
                         double bottom, Colour colour1) {
  gpu_hook_draw_glyph(gpu, entry, x, y, colour, gradient, top, bottom, colour1);
}
