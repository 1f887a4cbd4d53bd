/*
 * Builds TextStyle records by value: text_style_init fills a complete base, and each builder
 * derives a changed record from a finished one. All return the result pointer, so a call can be
 * passed straight on as an argument, as text_width does with text_style_init.
 */
#include "lib/qex/text/layout/text_style.h"

TextStyle* text_style_init(TextStyle* r, double size) {
  *r = TextStyle{};
  r->size = size;
  r->kerning = 1;
  r->weight = TEXT_WEIGHT_REGULAR;
  return r;
}

// Each builder works on a copy, so result and source may be one record.
TextStyle* text_style_with_letter_spacing(TextStyle* r, const TextStyle* s, double px) {
  TextStyle t = *s;
  // Counted between characters: 2 px widens a three-character text by 4 px, since text_advance
  // adds none after the last.
  t.letter_spacing = px;
  *r = t;
  return r;
}

TextStyle* text_style_with_word_spacing(TextStyle* r, const TextStyle* s, double px) {
  TextStyle t = *s;
  t.word_spacing = px;
  *r = t;
  return r;
}

TextStyle* text_style_with_kerning(TextStyle* r, const TextStyle* s, bool on) {
  TextStyle t = *s;
  t.kerning = on ? 1 : 0;
  *r = t;
  return r;
}

TextStyle* text_style_with_weight(TextStyle* r, const TextStyle* s, u64 weight) {
  TextStyle t = *s;
  t.weight = weight;
  *r = t;
  return r;
}

TextStyle* text_style_with_italic(TextStyle* r, const TextStyle* s, i64 italic) {
  TextStyle t = *s;
  t.italic = italic;
  *r = t;
  return r;
}

TextStyle* text_style_with_line_height(TextStyle* r, const TextStyle* s, double px) {
  TextStyle t = *s;
  t.line_height = px;
  *r = t;
  return r;
}

TextStyle* text_style_with_outline(TextStyle* r, const TextStyle* s, Colour colour, double width) {
  TextStyle t = *s;
  t.outline_colour = colour;
  t.outline_width = width;
  // Set whatever the width, so a width of 0 still leaves the flag at 1.
  t.outline_on = 1;
  *r = t;
  return r;
}

TextStyle* text_style_with_shadow(TextStyle* r, const TextStyle* s, Colour colour, double dx, double dy) {
  TextStyle t = *s;
  t.shadow_colour = colour;
  t.shadow_dx = dx;
  t.shadow_dy = dy;
  t.shadow_on = 1;
  *r = t;
  return r;
}

TextStyle* text_style_with_direction(TextStyle* r, const TextStyle* s, u32 direction) {
  TextStyle t = *s;
  // Stored unchecked; text_measure keys its kept widths on it, so one text measured in two
  // directions never shares a width.
  t.direction = direction;
  *r = t;
  return r;
}

TextStyle* text_style_with_gradient(TextStyle* r, const TextStyle* s, Colour colour) {
  TextStyle t = *s;
  t.gradient_colour = colour;
  t.gradient_on = 1;
  *r = t;
  return r;
}
