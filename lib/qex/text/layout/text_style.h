// The text style: how a run of text is measured and drawn. A plain value
// record, copied whole wherever it travels and built on the caller's stack.
//
// Each builder copies the source into the result, changes the named fields
// and returns the result; the source is left as it was (result and source
// may be the same record). There is no builder that turns an outline, a
// shadow or a gradient off again: start from text_style_init instead.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour.h"

constexpr u64 TEXT_WEIGHT_REGULAR = 400;
constexpr u64 TEXT_WEIGHT_BOLD = 700;  // this weight and above draws fake bold

// Base directions.
constexpr u32 TEXT_DIRECTION_AUTO = 0;
constexpr u32 TEXT_DIRECTION_LTR = 1;
constexpr u32 TEXT_DIRECTION_RTL = 2;

struct TextStyle {
  double size;            // font size in pixels
  double letter_spacing;  // after every character that has a successor
  double word_spacing;    // added to the advance of U+0020 only
  double line_height;     // 0 or less: ascent + descent of the font
  i64 kerning;            // non-zero applies the font's pair kerning
  u64 weight;
  i64 italic;             // non-zero draws a sheared glyph
  double outline_width;
  Colour outline_colour;
  i64 outline_on;
  double shadow_dx;       // to the right, may be negative
  double shadow_dy;       // downwards, may be negative
  Colour shadow_colour;
  i64 shadow_on;
  Colour gradient_colour;  // at the bottom of a vertical gradient
  i64 gradient_on;
  u32 direction;          // TEXT_DIRECTION_*
};

// Kerning on, weight 400, everything else 0.
TextStyle* text_style_init(TextStyle* result, double size);
TextStyle* text_style_with_letter_spacing(TextStyle* result, const TextStyle* source, double px);
TextStyle* text_style_with_word_spacing(TextStyle* result, const TextStyle* source, double px);
TextStyle* text_style_with_kerning(TextStyle* result, const TextStyle* source, bool on);
TextStyle* text_style_with_weight(TextStyle* result, const TextStyle* source, u64 weight);
// Any non-zero flag counts as on; the value is kept as given.
TextStyle* text_style_with_italic(TextStyle* result, const TextStyle* source, i64 italic);
TextStyle* text_style_with_line_height(TextStyle* result, const TextStyle* source, double px);
TextStyle* text_style_with_outline(TextStyle* result, const TextStyle* source, Colour colour, double width);
TextStyle* text_style_with_shadow(TextStyle* result, const TextStyle* source, Colour colour, double dx, double dy);
TextStyle* text_style_with_direction(TextStyle* result, const TextStyle* source, u32 direction);
TextStyle* text_style_with_gradient(TextStyle* result, const TextStyle* source, Colour colour);
