// The font object of the text code: one parsed face and whether it may be
// used, with the pixel metrics layout asks for. Without a loaded font the
// metrics fall back to fixed proportions of the size, so text can still be
// measured before or without fonts.
#pragma once
#include "lib/qex/text/font/font_face.h"

struct Font {
  FontFace face;  // first, so a Font pointer is also a pointer to its face
  u64 loaded;     // 1 when the face holds a parsed font that may be used
};

Font* font_init(Font* font);
inline FontFace* font_face(Font* font) { return &font->face; }
inline const FontFace* font_face(const Font* font) { return &font->face; }
// A null font counts as not loaded.
bool font_loaded(const Font* font);

// Sizes are the em in pixels; results are pixels.
u32 font_units_per_em(const Font* font);
double font_ascent_px(const Font* font, double size);
double font_descent_px(const Font* font, double size);
double font_advance_px(const Font* font, u32 code_point, double size);
double font_kern_px(const Font* font, u32 left, u32 right, double size);

// Floor of x + 0.5 as a floating-point value; NaN and magnitudes beyond 9e15
// give 0.
double font_round_px(double x);
