// Index of this file
//   preparing   decoding into the arena, levels, shaping, advances
//   access      byte offsets, the bidi context, hidden code points, separators
//   measuring   widths, advances and the hit test
//   breaking    the first line of a range
#include "lib/qex/text/layout/bidi_text.h"

#include "lib/qex/text/font/font.h"
#include "lib/qex/text/layout/text_measure.h"

static_assert(sizeof(ShapePlan) == DRAW_SHAPE_PLAN_BYTES, "the draw context's plan storage holds one ShapePlan");
static_assert(alignof(ShapePlan) <= alignof(DrawShapePlanStore));

namespace {

constexpr u32 SPACE = 0x20;
constexpr u32 CARRIAGE_RETURN = 0x0D;
constexpr u32 LINE_FEED = 0x0A;
constexpr u32 LINE_SEPARATOR = 0x2028;

// The prepared count, and a range clamped to it.
u64 prepared(const DrawContext* ctx) {
  return ctx->text_arena && ctx->code_point_count <= TEXT_ARENA_CAPACITY ? ctx->code_point_count : 0;
}

void clamp_range(const DrawContext* ctx, u64* start, u64* end) {
  u64 n = prepared(ctx);
  if (*end > n) *end = n;
  if (*start > *end) *start = *end;
}

double scale_of(const DrawContext* ctx, const TextStyle* style) {
  return style->size / (double)font_units_per_em(ctx->font);
}

// Whitespace for line content: a line of only these does not end at a
// separator (the separator then starts the next line's content).
bool blank_class(u8 cls) { return cls == BIDI_B || cls == BIDI_S || cls == BIDI_WS; }

}  // namespace

// ---------------------------------------------------------------- preparing

u64 text_bidi_prepare(DrawContext* ctx, const TextStyle* style, const char* text, u64 length) {
  ctx->code_point_count = 0;
  TextArena* a = ctx->text_arena;
  if (!ctx->char_props || !a || length == 0 || !font_loaded(ctx->font)) return 0;

  u64 n = 0;
  for (u64 pos = 0; pos < length;) {
    if (n == TEXT_ARENA_CAPACITY) return 0;  // longer texts take the plain path, whatever they hold
    u64 len;
    a->code_points[n] = text_utf8_decode(text, length, pos, &len);
    a->offsets[n] = (u32)pos;
    n++;
    pos += len;
  }
  a->offsets[n] = (u32)length;
  const CharPropsTable* table = ctx->char_props;
  if (!bidi_needs_reorder(table, a->code_points, n, style->direction)) return 0;

  ctx->code_point_count = n;
  BidiContext bc = text_bidi_context(ctx);
  ctx->paragraph_level = bidi_resolve_paragraphs(&bc, style->direction);

  ShapePlan* plan = text_bidi_shape_plan(ctx);
  const FontFace* face = font_face(ctx->font);
  if (ctx->shape_font != ctx->font) {
    // Remembered even when the face has no usable lookups: built once per font.
    shape_plan_build(face, plan);
    ctx->shape_font = ctx->font;
  }
  u64 missing = 0;
  arabic_shape(table, face, plan, true, a->code_points, a->classes, a->levels, n, a->glyphs, a->skip, a->forms,
               a->components, &missing);

  double scale = scale_of(ctx, style);
  for (u64 i = 0; i < n; i++) {
    if (text_bidi_hidden(ctx, i)) {
      a->advances[i] = 0;
      continue;
    }
    double adv = (double)font_glyph_advance(face, a->glyphs[i]) * scale;
    if (a->code_points[i] == SPACE) adv += style->word_spacing;
    // Only left-to-right neighbours at one level are kerned; right-to-left
    // runs never are.
    if (adv > 0 && style->kerning && i + 1 < n && !text_bidi_hidden(ctx, i + 1) && a->levels[i] == a->levels[i + 1] &&
        (a->levels[i] & 1) == 0)
      adv += (double)font_glyph_kern(face, a->glyphs[i], a->glyphs[i + 1]) * scale;
    a->advances[i] = adv;
  }
  return n;
}

// ---------------------------------------------------------------- access

u64 text_bidi_byte_offset(const DrawContext* ctx, u64 i) {
  if (!ctx->text_arena) return 0;
  u64 n = prepared(ctx);
  return ctx->text_arena->offsets[i < n ? i : n];
}

BidiContext text_bidi_context(const DrawContext* ctx) {
  TextArena* a = ctx->text_arena;
  BidiContext bc;
  if (!a) return *bidi_context_init(&bc, ctx->char_props, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
  bidi_context_init(&bc, ctx->char_props, a->code_points, prepared(ctx), a->classes, a->resolved, a->levels,
                    a->paragraph_levels, a->work);
  return bc;
}

ShapePlan* text_bidi_shape_plan(DrawContext* ctx) { return reinterpret_cast<ShapePlan*>(ctx->shape_plan.bytes); }

int text_bidi_hidden(const DrawContext* ctx, u64 i) {
  if (i >= prepared(ctx)) return 1;
  const TextArena* a = ctx->text_arena;
  return a->skip[i] != 0 || bidi_is_removed(a->classes[i]);
}

int text_bidi_separator(const DrawContext* ctx, u64 i) {
  if (i >= prepared(ctx)) return 0;
  const TextArena* a = ctx->text_arena;
  return a->classes[i] == BIDI_B || a->code_points[i] == LINE_SEPARATOR;
}

// ---------------------------------------------------------------- measuring

double text_bidi_width(DrawContext* ctx, const TextStyle* style, u64 start, u64 end) {
  clamp_range(ctx, &start, &end);
  const TextArena* a = ctx->text_arena;
  double total = 0;
  u64 visible = 0;
  for (u64 i = start; i < end; i++) {
    total += a->advances[i];
    visible += !text_bidi_hidden(ctx, i);
  }
  if (visible > 1) total += (double)(visible - 1) * style->letter_spacing;
  return total;
}

double text_bidi_advance(DrawContext* ctx, const TextStyle* style, u64 i, u64 end) {
  if (i >= prepared(ctx)) return 0;
  double adv = ctx->text_arena->advances[i];
  if (!text_bidi_hidden(ctx, i) && i + 1 != end) adv += style->letter_spacing;
  return adv;
}

TextBidiFit text_bidi_fit(DrawContext* ctx, const TextStyle* style, u64 start, u64 end, double x) {
  clamp_range(ctx, &start, &end);
  double t = 0;
  for (u64 i = start; i < end; i++) {
    t += text_bidi_advance(ctx, style, i, end);
    if (!text_bidi_hidden(ctx, i) && x < t) return {i, t};
  }
  return {end, t};
}

// ---------------------------------------------------------------- breaking

u64 text_bidi_break_line(DrawContext* ctx, const TextStyle* style, u64 start, u64 end, u64* next, double width) {
  clamp_range(ctx, &start, &end);
  const TextArena* a = ctx->text_arena;
  u64 last_space = start, after_space = start;
  double t = 0;
  bool content = false;  // a visible code point other than whitespace since start
  for (u64 i = start; i < end; i++) {
    u32 cp = a->code_points[i];
    if (content && text_bidi_separator(ctx, i)) {
      // A carriage return and line feed are one separator.
      *next = cp == CARRIAGE_RETURN && i + 1 < end && a->code_points[i + 1] == LINE_FEED ? i + 2 : i + 1;
      return i;
    }
    if (cp == SPACE) {
      last_space = i;
      after_space = i + 1;
    }
    double adv = text_bidi_advance(ctx, style, i, end);
    bool visible = !text_bidi_hidden(ctx, i);
    if (visible && t + adv > width) {
      if (last_space > start) {
        // The breaking space is left out; earlier spaces stay in the line.
        *next = after_space;
        return last_space;
      }
      if (i > start) {
        *next = i;
        return i;
      }
      // A line always takes one code point, with the hidden ones after it.
      u64 j = start + 1;
      while (j < end && text_bidi_hidden(ctx, j)) j++;
      *next = j;
      return j;
    }
    t += adv;
    if (visible && !blank_class(a->classes[i])) content = true;
  }
  *next = end;
  return end;
}
