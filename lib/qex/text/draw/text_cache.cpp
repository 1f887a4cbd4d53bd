// Index of this file
//   keys       the packed style words of the run and glyph-mask keys
//   run cache  text_draw_cached_run
//   masks      text_glyph_masks and text_draw_from_masks, with the slot table
//   dispatch   text_draw_plain_cached, the run drawer's step for plain runs
#include "lib/qex/text/draw/text_cache.h"

#include <cstring>

#include "lib/base/mem.h"
#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/raster.h"
#include "lib/qex/text/font/font.h"
#include "lib/qex/text/draw/glyph_mask_cache.h"
#include "lib/qex/text/draw/run_cache.h"
#include "lib/qex/text/draw/text_draw.h"
#include "lib/qex/text/draw/text_gamma.h"
#include "lib/qex/text/layout/text_measure.h"

namespace {

// One run at a time: the mask entries of its glyphs and their whole-pixel x.
struct GlyphSlots {
  const GlyphMaskEntry* entry[TEXT_GLYPH_SLOTS];
  i64 x[TEXT_GLYPH_SLOTS];
};
static_assert(sizeof(GlyphSlots) == 4096);

GlyphSlots* g_slots = nullptr;

u64 bits_of(double v) {
  u64 b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Weight and slant as key bits. The weight is capped and the flags are made
// 0 or 1 so that no field runs into its neighbour: a style with weight
// 65536 must not share a key with an italic one of weight 0.
u64 weight_bits(const TextStyle* style) {
  u64 weight = style->weight < 0xFFFF ? style->weight : 0xFFFF;
  return weight | (u64)(style->italic != 0) << 16;
}

u64 run_style_word(const TextStyle* style, u64 gamma_level) {
  return weight_bits(style) | (u64)(style->kerning != 0) << 24 | (u64)(style->direction & 0xFF) << 32 |
         gamma_level << 40;
}

u64 colour_level(Colour colour) { return text_gamma_level(colour_alpha_default(colour)); }

}  // namespace

// ---------------------------------------------------------------- run cache

namespace {

// Nothing of the run, its box grown by the size, would be visible.
bool outside_clip(const Canvas* canvas, double s, double bx, double by, double bw, double bh) {
  return canvas_clip_left(canvas) >= bx + bw + s || canvas_clip_right(canvas) <= bx - s ||
         canvas_clip_top(canvas) >= by + bh + s || canvas_clip_bottom(canvas) <= by - s;
}

// The run rendered at its exact pen position, as the general path renders
// it, over its box grown by the size and cut to the canvas, and kept in the
// run cache. `key` is the run's key.
u64 draw_rendered_run(DrawContext* ctx, const TextStyle* style, Colour colour, const char* text, u64 length,
                      double x, double y, double bx, double by, double bw, double bh, RunCacheKey* key) {
  double s = style->size;
  i64 ox, oy;
  if (!draw_raster_begin(ctx, &ox, &oy, false, bx, by, bw, bh, s)) return 0;
  text_run_glyphs_at(ctx, style, 0, text, length, x, y, 0, 0);
  raster_finish(&ctx->raster);
  text_gamma_apply(&ctx->raster, colour_level(colour));
  run_cache_insert(key, (const u8*)text, length, &ctx->raster, (i64)draw_floor(x), (i64)draw_floor(y), (double)ox,
                   (double)oy);
  text_fill_raster(ctx, colour, (double)ox, (double)oy);
  return 1;
}

// A run whose box grown by the size leaves the canvas (a label at the
// window's edge): drawn as the general path draws it, at its exact pen
// position, and kept under a key of its own (first word TEXT_RUN_KEY_EDGE),
// so that each frame after the first composites it instead of rendering its
// glyphs again. Declined only where a cached copy would be placed left of or
// above the canvas.
u64 draw_edge_run(DrawContext* ctx, const TextStyle* style, Colour colour, const char* text, u64 length, double x,
                  double y, double bx, double by, double bw, double bh, RunCacheKey* key) {
  key->words[0] = TEXT_RUN_KEY_EDGE;
  RunCacheEntry* entry = run_cache_find(key, (const u8*)text, length);
  if (entry)
    return run_cache_draw(ctx->canvas, entry, (i64)draw_floor(x), (i64)draw_floor(y), colour_alpha_default(colour))
               ? 1
               : 0;
  if (outside_clip(ctx->canvas, style->size, bx, by, bw, bh)) return 1;
  return draw_rendered_run(ctx, style, colour, text, length, x, y, bx, by, bw, bh, key);
}

}  // namespace

u64 text_draw_cached_run(DrawContext* ctx, const TextStyle* style, Colour colour, const char* text, u64 length,
                         double x, double y, double bx, double by, double bw, double bh) {
  double s = style->size;
  Canvas* canvas = ctx->canvas;
  double cw = (double)canvas_width(canvas), ch = (double)canvas_height(canvas);

  // The pen's fractions are part of the key: another sub-pixel position is
  // another entry.
  double ix = draw_floor(x), iy = draw_floor(y);
  u64 level = colour_level(colour);
  RunCacheKey key;
  run_cache_key_init(&key, TEXT_RUN_KEY_PLAIN);
  key.words[1] = (u64)(uintptr_t)ctx->font;
  key.words[2] = bits_of(s);
  key.words[3] = run_style_word(style, level);
  key.words[4] = bits_of(style->letter_spacing);
  key.words[5] = bits_of(style->word_spacing);
  key.words[6] = bits_of(x - ix);
  key.words[7] = bits_of(y - iy);
  if (!(bx - s >= 0 && bx + bw + s <= cw))
    return draw_edge_run(ctx, style, colour, text, length, x, y, bx, by, bw, bh, &key);
  RunCacheEntry* entry = run_cache_find(&key, (const u8*)text, length);
  if (entry) return run_cache_draw(canvas, entry, (i64)ix, (i64)iy, colour_alpha_default(colour)) ? 1 : 0;

  if (!(by - s >= 0 && by + bh + s <= ch))
    return draw_edge_run(ctx, style, colour, text, length, x, y, bx, by, bw, bh, &key);
  // Nothing would be visible: the run counts as drawn.
  if (outside_clip(canvas, s, bx, by, bw, bh)) return 1;
  if (glyph_mask_cache_enabled() &&
      text_draw_from_masks(ctx, style, colour, text, length, false, x, y, bx, by, bw, bh, &key))
    return 1;
  return draw_rendered_run(ctx, style, colour, text, length, x, y, bx, by, bw, bh, &key);
}

// ---------------------------------------------------------------- masks

u64 text_glyph_masks(DrawContext* ctx, const TextStyle* style, const char* text, u64 length, double* out_y, double x,
                     double y) {
  double s = style->size;
  if (!(s >= TEXT_MASK_MIN_SIZE && s <= TEXT_MASK_MAX_SIZE) || length > TEXT_MASK_MAX_BYTES) return 0;
  if (!g_slots) g_slots = (GlyphSlots*)mem_alloc_pages(sizeof(GlyphSlots));
  if (!g_slots) return 0;
  double cell_w = 4 * s + 6, cell_h = 3 * s + 6;
  if (cell_w > (double)ctx->max_width || cell_h > (double)ctx->max_height) return 0;

  // One vertical phase for the whole run, in quarters of a pixel.
  double fy = draw_floor(y);
  u64 q = (u64)scaled_round(y - fy, TEXT_PHASES_Y);
  if (q > TEXT_PHASES_Y - 1) {
    q = 0;
    fy += 1;
  }
  const FontFace* face = font_face(ctx->font);
  double scale = s / font_units_per_em(ctx->font);
  u64 font_word = (u64)(uintptr_t)ctx->font, size_word = bits_of(s), style_word = weight_bits(style);
  double pen = x;
  u64 count = 0;
  for (TextChars k = text_chars(text, length); k.at < length; text_chars_step(&k)) {
    u32 glyph = font_glyph_index(face, k.c);
    // Horizontal phase of this glyph, in eighths of a pixel.
    double fx = draw_floor(pen);
    u64 e = (u64)scaled_round(pen - fx, TEXT_PHASES_X);
    if (e >= TEXT_PHASES_X) {
      e = 0;
      fx += 1;
    }
    u64 phase = e | q << 8;
    const GlyphMaskEntry* entry = glyph_mask_cache_find(font_word, glyph, size_word, style_word, phase);
    if (!entry) {
      Raster* raster = &ctx->raster;
      double ox = draw_floor(fx - s - 2), oy = draw_floor(fy - 2 * s - 2);
      if (!raster_begin(raster, (u64)cell_w, (u64)cell_h, ox, oy)) return 0;
      text_glyph_raster(ctx, style, face, glyph, fx + (double)e / TEXT_PHASES_X, fy + (double)q / TEXT_PHASES_Y,
                        scale);
      raster_finish(raster);
      entry = glyph_mask_cache_insert(font_word, glyph, size_word, style_word, phase, raster, (i64)ox, (i64)oy,
                                      (i64)fx, (i64)fy);
      if (!entry) return 0;
    }
    g_slots->entry[count] = entry;
    g_slots->x[count] = (i64)fx;
    count++;
    pen += text_advance(ctx, style, k.c, k.next);
  }
  *out_y = fy;
  return count;
}

u64 text_draw_from_masks(DrawContext* ctx, const TextStyle* style, Colour colour, const char* text, u64 length,
                         bool clip, double x, double y, double bx, double by, double bw, double bh,
                         const RunCacheKey* key) {
  double fy;
  u64 n = text_glyph_masks(ctx, style, text, length, &fy, x, y);
  if (n == 0) return 0;
  i64 ox, oy;
  if (!draw_raster_begin(ctx, &ox, &oy, clip, bx, by, bw, bh, style->size)) return 0;
  Raster* raster = &ctx->raster;
  for (u64 i = 0; i < n; i++)
    glyph_mask_cache_draw(g_slots->entry[i], raster, ox, oy, g_slots->x[i], (i64)fy);
  text_gamma_apply(raster, colour_level(colour));
  if (key) run_cache_insert(key, (const u8*)text, length, raster, (i64)draw_floor(x), (i64)draw_floor(y), (double)ox, (double)oy);
  text_fill_raster(ctx, colour, (double)ox, (double)oy);
  return 1;
}

// ---------------------------------------------------------------- dispatch

u64 text_draw_plain_cached(DrawContext* ctx, const TextStyle* style, Colour colour, const char* text, u64 length,
                           double x, double y, double bx, double by, double bw, double bh) {
  // With the run cache on, the masks are reached only through it.
  if (run_cache_enabled()) return text_draw_cached_run(ctx, style, colour, text, length, x, y, bx, by, bw, bh);
  if (glyph_mask_cache_enabled())
    return text_draw_from_masks(ctx, style, colour, text, length, true, x, y, bx, by, bw, bh, nullptr);
  return 0;
}
