#include "lib/qex/text/layout/text_measure.h"

#include <cstring>

#include "lib/base/bytes.h"
#include "lib/base/utf8.h"
#include "lib/qex/gfx/numeric.h"
#include "lib/qex/text/font/font.h"
#include "lib/qex/text/font/font_manager.h"
#include "lib/qex/text/layout/bidi_text.h"

namespace {

constexpr u32 SPACE = 0x20;
constexpr u32 PERIOD = 0x2E;

// Widths measured before: a label is measured again at every layout of its
// page. A slot holds the font (its record, its bytes and its fallback, and
// the number of font files loaded, since a face loaded later may be a
// fallback), every style field
// a width reads and the text itself, so a hit is the width the walk would
// give; longer texts are measured every time.
constexpr u64 MEASURED_SLOT_BITS = 10;
constexpr u64 MEASURED_TEXT = 48;

struct MeasuredWidth {
  const Font* font;
  const u8* data;
  u64 data_length;
  const FontFace* fallback1;  // the faces that stand in for glyphs it lacks
  const FontFace* fallback2;
  FontFallback fallback_fn;
  u64 fallback_on;
  u64 loads;              // font files loaded so far: a fallback face may come later
  u64 size, letter, word;  // bits of the doubles
  u64 flags;               // kerning, the bidirectional path's memory, direction
  u64 length;              // 0: empty
  char text[MEASURED_TEXT];
  double width;
};

MeasuredWidth g_measured[1ull << MEASURED_SLOT_BITS];
bool g_measured_off;

u64 bits_of(double v) {
  u64 b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The slot of this measure, filled with its key; null for a text too long.
MeasuredWidth* measured_slot(const DrawContext* ctx, const TextStyle* style, const char* text, u64 length,
                             MeasuredWidth* key) {
  if (g_measured_off || length > MEASURED_TEXT) return nullptr;
  key->font = ctx->font;
  key->data = ctx->font->face.data;
  key->data_length = ctx->font->face.length;
  key->fallback1 = ctx->font->face.fallback1;
  key->fallback2 = ctx->font->face.fallback2;
  key->fallback_fn = ctx->font->face.fallback_fn;
  key->fallback_on = ctx->font->face.fallback_on;
  key->loads = font_manager_loads();
  key->size = bits_of(style->size);
  key->letter = bits_of(style->letter_spacing);
  key->word = bits_of(style->word_spacing);
  // Without the character data and the arena a text takes the plain walk.
  key->flags = (u64)(style->kerning != 0) | (u64)(ctx->char_props && ctx->text_arena) << 1 | (u64)style->direction << 2;
  key->length = length;
  // By the text alone: the same text in another font or style takes its place.
  u64 h = bytes_hash(text, length) * 0x9E3779B97F4A7C15ull;
  return &g_measured[h >> (64 - MEASURED_SLOT_BITS)];
}

bool measured_same(const MeasuredWidth* slot, const MeasuredWidth* key, const char* text) {
  return slot->length == key->length && slot->font == key->font && slot->data == key->data &&
         slot->data_length == key->data_length && slot->fallback1 == key->fallback1 &&
         slot->fallback2 == key->fallback2 && slot->fallback_fn.fn == key->fallback_fn.fn &&
         slot->fallback_fn.user == key->fallback_fn.user && slot->fallback_on == key->fallback_on &&
         slot->loads == key->loads &&
         slot->size == key->size && slot->letter == key->letter && slot->word == key->word &&
         slot->flags == key->flags && std::memcmp(slot->text, text, key->length) == 0;
}

}  // namespace

// ---------------------------------------------------------------- characters

u8 text_byte_at(const char* text, u64 index) { return (u8)text[index]; }

u32 text_utf8_decode(const char* text, u64 length, u64 position, u64* out_length) {
  Utf8Decoded d = utf8_decode(text, length, position);
  if (d == 0) {
    // At or past the end: nothing to read, but callers step by the length.
    *out_length = 1;
    return 0;
  }
  *out_length = utf8_len(d);
  return utf8_cp(d);
}

u32 text_next_code_point(const char* text, u64 length, u64 position, u64 char_length) {
  u64 next = position + char_length;
  if (next >= length) return 0;
  u64 n;
  return text_utf8_decode(text, length, next, &n);
}

// ---------------------------------------------------------------- widths

double text_kerning(DrawContext* ctx, const TextStyle* style, u32 left, u32 right) {
  if (!style->kerning) return 0;
  return font_kern_px(ctx->font, left, right, style->size);
}

double text_advance(DrawContext* ctx, const TextStyle* style, u32 c, u32 next) {
  double a = font_advance_px(ctx->font, c, style->size);
  if (c == SPACE) a += style->word_spacing;
  if (next == 0) return a;
  return a + text_kerning(ctx, style, c, next) + style->letter_spacing;
}

double text_measure(DrawContext* ctx, const TextStyle* style, const char* text, u64 length) {
  if (!font_loaded(ctx->font) || length == 0) return 0;
  MeasuredWidth key;
  MeasuredWidth* slot = measured_slot(ctx, style, text, length, &key);
  if (slot && measured_same(slot, &key, text)) return slot->width;
  double total = 0;
  u64 n = text_bidi_prepare(ctx, style, text, length);
  if (n) {
    total = text_bidi_width(ctx, style, 0, n);
  } else {
    for (TextChars k = text_chars(text, length); k.at < length; text_chars_step(&k))
      total += text_advance(ctx, style, k.c, k.next);
  }
  if (slot) {
    key.width = total;
    std::memcpy(key.text, text, length);
    *slot = key;
  }
  return total;
}

void text_measure_cache_enable(bool on) { g_measured_off = !on; }

u64 text_hit_index(DrawContext* ctx, const TextStyle* style, const char* text, u64 length, double x) {
  if (!font_loaded(ctx->font)) return length;
  if (length == 0) return 0;
  u64 n = text_bidi_prepare(ctx, style, text, length);
  if (n) return text_bidi_byte_offset(ctx, text_bidi_fit(ctx, style, 0, n, x).index);
  double total = 0;
  for (TextChars k = text_chars(text, length); k.at < length; text_chars_step(&k)) {
    total += text_advance(ctx, style, k.c, k.next);
    if (x < total) return k.at;
  }
  return length;
}

double text_ellipsis_width(DrawContext* ctx, const TextStyle* style) {
  return 2 * text_advance(ctx, style, PERIOD, PERIOD) + text_advance(ctx, style, PERIOD, 0);
}

u64 text_fit_ellipsis(DrawContext* ctx, const TextStyle* style, const char* text, u64 length, bool* cut,
                      double width) {
  *cut = false;
  if (!font_loaded(ctx->font) || length == 0) return length;
  if (text_measure(ctx, style, text, length) <= width) return length;
  *cut = true;
  double e = text_ellipsis_width(ctx, style);
  if (e > width) return 0;
  return text_hit_index(ctx, style, text, length, width - e);
}

// ---------------------------------------------------------------- vertical metrics

double text_line_height(DrawContext* ctx, const TextStyle* style) {
  if (style->line_height > 0) return style->line_height;
  return font_ascent_px(ctx->font, style->size) + font_descent_px(ctx->font, style->size);
}

double text_ascent(DrawContext* ctx, double size) { return font_ascent_px(ctx->font, size); }

double text_descent(DrawContext* ctx, double size) { return font_descent_px(ctx->font, size); }

// ---------------------------------------------------------------- shorthands

double text_width(DrawContext* ctx, const char* text, u64 length, double size) {
  TextStyle style;
  return text_measure(ctx, text_style_init(&style, size), text, length);
}

u64 text_index_at(DrawContext* ctx, const char* text, u64 length, double size, double x) {
  TextStyle style;
  return text_hit_index(ctx, text_style_init(&style, size), text, length, x);
}

double text_baseline_centred(DrawContext* ctx, double y, double height, double size) {
  double ascent = text_ascent(ctx, size), descent = text_descent(ctx, size);
  return (double)num_trunc(y + (height + ascent - descent) / 2 + 0.5);
}
