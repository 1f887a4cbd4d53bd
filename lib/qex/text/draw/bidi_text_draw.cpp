// Index of this file
//   layout     visual order and x positions of one line, its glyphs
//   drawing    one line, a line cut with "...", wrapped lines
//   bullets    the masked form of a secret text
#include "lib/qex/text/layout/bidi_text.h"

#include "lib/qex/gfx/numeric.h"
#include "lib/qex/text/font/font.h"
#include "lib/qex/text/draw/text_draw.h"
#include "lib/qex/text/layout/text_measure.h"

namespace {

constexpr u32 SPACE = 0x20;

double whole_pixel(double x) { return (double)num_trunc(x + 0.5); }

double aligned(u64 align, double x, double width, double w) {
  if (align == TEXT_ALIGN_CENTRE) return x + (width - w) / 2;
  if (align == TEXT_ALIGN_RIGHT) return x + width - w;
  return x;
}

}  // namespace

// ---------------------------------------------------------------- layout

double text_bidi_line_layout(DrawContext* ctx, const TextStyle* style, u64 start, u64 end) {
  ctx->visual_count = 0;
  u64 n = ctx->text_arena ? ctx->code_point_count : 0;
  if (end > n) end = n;
  if (start >= end) return 0;
  TextArena* a = ctx->text_arena;
  BidiContext bc = text_bidi_context(ctx);
  u64 count = end - start;
  bidi_line_levels(&bc, start, end, a->line_levels);
  bidi_reorder_line(a->line_levels, count, a->visual_order);

  u64 visible = 0;
  for (u64 i = start; i < end; i++) visible += !text_bidi_hidden(ctx, i);
  double x = 0;
  u64 j = 0;
  for (u64 k = 0; k < count; k++) {
    u64 i = start + a->visual_order[k];
    a->x_positions[i] = x;
    if (text_bidi_hidden(ctx, i)) continue;
    a->visual_glyphs[j++] = (u32)i;
    x += a->advances[i];
    if (j < visible) x += style->letter_spacing;
  }
  ctx->visual_count = j;
  return x;
}

u64 text_bidi_visual_count(const DrawContext* ctx) {
  if (!ctx->text_arena) return 0;
  return ctx->visual_count < TEXT_ARENA_CAPACITY ? ctx->visual_count : TEXT_ARENA_CAPACITY;
}

u32 text_bidi_visual_glyph(const DrawContext* ctx, u64 k, double* x_position) {
  *x_position = 0;
  if (k >= text_bidi_visual_count(ctx)) return 0;
  const TextArena* a = ctx->text_arena;
  u32 i = a->visual_glyphs[k];
  *x_position = a->x_positions[i];
  return a->glyphs[i];
}

void text_bidi_glyphs(DrawContext* ctx, const TextStyle* style, double x, double y, double dx, double dy) {
  if (!font_loaded(ctx->font)) return;
  const FontFace* face = font_face(ctx->font);
  double scale = style->size / (double)font_units_per_em(ctx->font);
  u64 count = text_bidi_visual_count(ctx);
  for (u64 k = 0; k < count; k++) {
    double at;
    u32 glyph = text_bidi_visual_glyph(ctx, k, &at);
    // A glyph id tagged for a fallback face is drawn from that face.
    text_glyph_raster(ctx, style, face, glyph, x + dx + at, y + dy, scale);
  }
}

// ---------------------------------------------------------------- drawing

double text_bidi_draw_line(DrawContext* ctx, const TextStyle* style, Colour colour, u64 start, u64 end, u64 align,
                           double x, double y, double width) {
  if (start >= end) return x;
  double w = text_bidi_line_layout(ctx, style, start, end);
  x = aligned(align, x, width, w);
  return text_draw_run(ctx, style, colour, "", 0, 1, whole_pixel(x), y, w);
}

namespace {

// [start, end) cut to the width with "..." at its reading end. With `more`
// (text follows after a paragraph separator) the ellipsis is drawn even when
// the range fits, and stands alone when not one code point fits before it.
double draw_cut(DrawContext* ctx, const TextStyle* style, Colour colour, u64 start, u64 end, u64 align, double x,
                double y, double width, bool more) {
  double full = text_bidi_width(ctx, style, start, end);
  if (width <= 0 || (!more && full <= width))
    return text_bidi_draw_line(ctx, style, colour, start, end, align, x, y, width);
  double el = text_ellipsis_width(ctx, style);
  if (el > width) return x;
  u64 keep = full + el <= width ? end : text_bidi_fit(ctx, style, start, end, width - el).index;
  if (keep <= start && !more) return x;
  // The kept part is the logical prefix, reordered on its own.
  double l = text_bidi_line_layout(ctx, style, start, keep);
  double x0 = aligned(align, x, width, l + el);
  // The ellipsis stands where reading continues: left of a right-to-left
  // paragraph's text, right of a left-to-right one.
  bool rtl = start < end && (ctx->text_arena->paragraph_levels[start] & 1) != 0;
  double text_x = whole_pixel(rtl ? x0 + el : x0);
  double dots_x = rtl ? x0 : x0 + l;
  // The text goes first: the ellipsis is drawn on the plain path, which may
  // prepare its three periods in this arena.
  if (keep > start) text_draw_run(ctx, style, colour, "", 0, 1, text_x, y, l);
  double after = text_draw_plain_line(ctx, style, colour, TEXT_ELLIPSIS, TEXT_ELLIPSIS_BYTES, TEXT_ALIGN_LEFT, dots_x,
                                      y, 0);
  return rtl ? text_x + l : after;
}

bool trailing_blank(u32 cp) { return cp == SPACE || cp == 0x0B || cp == 0x0C; }

// The last allowed line when text remains: the rest of the text up to its
// next paragraph separator, cut to the width and followed by "...", so the
// paragraphs after it never run into it. As on the plain path, a line that
// ends at a separator shows the ellipsis even when it fits.
void draw_last(DrawContext* ctx, const TextStyle* style, Colour colour, u64 start, u64 n, u64 align, double x,
               double y, double width) {
  const TextArena* a = ctx->text_arena;
  u64 s = start;
  while (s < n && text_bidi_separator(ctx, s)) s++;
  u64 h = s;
  while (h < n && !text_bidi_separator(ctx, h)) h++;
  u64 e = h;
  while (e > s && trailing_blank(a->code_points[e - 1])) e--;
  draw_cut(ctx, style, colour, s, e, align, x, y, width, h < n);
}

}  // namespace

double text_bidi_draw_ellipsis(DrawContext* ctx, const TextStyle* style, Colour colour, u64 start, u64 end,
                               u64 align, double x, double y, double width) {
  return draw_cut(ctx, style, colour, start, end, align, x, y, width, false);
}

u64 text_bidi_lines(DrawContext* ctx, const TextStyle* style, Colour colour, u64 n, u64 align, u64 max_lines,
                    double x, double y, double width, double line_step, bool draw) {
  u64 prepared = ctx->text_arena ? ctx->code_point_count : 0;
  if (n > prepared) n = prepared;
  u64 h = 0, lines = 0;
  double yy = y;
  while (h < n && lines < max_lines) {
    u64 rest = h;
    while (rest < n && ctx->text_arena->code_points[rest] == SPACE) rest++;
    if (rest == n) break;
    u64 next;
    u64 r = text_bidi_break_line(ctx, style, h, n, &next, width);
    if (r == h) break;
    lines++;
    if (draw) {
      if (lines == max_lines && next < n) draw_last(ctx, style, colour, h, n, align, x, yy, width);
      else text_bidi_draw_line(ctx, style, colour, h, r, align, x, yy, width);
    }
    yy += line_step;
    h = next;
  }
  return lines;
}

// ---------------------------------------------------------------- bullets

u64 text_mask_bullets(const char* text, u64 length, char* out, u64 capacity) {
  u64 o = 0;
  for (u64 i = 0; i < length; i++) {
    if (o + TEXT_BULLET_BYTES > capacity) break;
    u8 b = (u8)text[i];
    if (b >= 0x80 && b <= 0xBF) continue;  // a continuation byte: same character
    out[o] = (char)0xE2;
    out[o + 1] = (char)0x80;
    out[o + 2] = (char)0xA2;
    o += TEXT_BULLET_BYTES;
  }
  return o;
}
