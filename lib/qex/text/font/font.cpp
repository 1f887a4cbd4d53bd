/*
 * Turns font units into pixels as value * size / units_per_em, testing font_loaded before a metric
 * is read from the face, so that a null or unloaded font gets a fallback value instead.
 */
#include "lib/qex/text/font/font.h"

Font* font_init(Font* font) {
  font_face_init(&font->face);
  font->loaded = 0;
  return font;
}

bool font_loaded(const Font* font) { return font && font->loaded != 0; }

u32 font_units_per_em(const Font* font) { return font_loaded(font) ? font->face.units_per_em : FONT_UPEM_DEFAULT; }

double font_round_px(double x) {
  // Keeps the cast to i64 below within range; converting NaN or a larger value would be undefined.
  if (x != x || x > 9e15 || x < -9e15) return 0;
  double t = x + 0.5;
  double r = (double)(i64)t;
  // The cast truncates towards zero, so negative values need a step down: -2.7 gives t = -2.2, r =
  // -2, and the result -3.
  return r > t ? r - 1 : r;
}

double font_ascent_px(const Font* font, double size) {
  if (!font_loaded(font)) return font_round_px(0.8 * size);
  return font_round_px(font->face.ascent * size / font->face.units_per_em);
}

double font_descent_px(const Font* font, double size) {
  if (!font_loaded(font)) return font_round_px(0.2 * size);
  return font_round_px(font->face.descent * size / font->face.units_per_em);
}

double font_advance_px(const Font* font, u32 code_point, double size) {
  if (!font_loaded(font)) return size;
  const FontFace* f = &font->face;
  return font_glyph_advance(f, font_glyph_index(f, code_point)) * size / f->units_per_em;
}

double font_kern_px(const Font* font, u32 left, u32 right, double size) {
  if (!font_loaded(font) || !font_has_kerning(&font->face)) return 0;
  const FontFace* f = &font->face;
  return font_glyph_kern(f, font_glyph_index(f, left), font_glyph_index(f, right)) * size / f->units_per_em;
}
