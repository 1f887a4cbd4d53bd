// The bidirectional text path: text that holds right-to-left characters
// (Hebrew, Arabic, Arabic digits, right-to-left embeddings) or that is set in
// a right-to-left base direction. The text is decoded into the context's text
// arena, given its embedding levels (bidi.h), shaped into glyphs with Arabic
// joining forms and ligatures (shape_arabic.h), given per-glyph advances, and
// then measured, hit-tested, broken into lines, cut with an ellipsis and drawn
// in visual order. Every text operation of measuring, breaking and drawing
// asks text_bidi_prepare first; when it answers 0 the text takes the plain
// left-to-right path.
//
// Code points are addressed by index 0 .. n - 1 of the prepared text; ranges
// are [start, end) and are clamped to the prepared count. Everything works in
// the arena: nothing is allocated, and each call replaces what the previous
// text operation on the same context left there.
//
// Lines end after spaces only (no Unicode line-break rules), and at paragraph
// separators: a character of bidi class B (line feed, carriage return, U+2029
// and the like) or U+2028 ends its line when the line holds more than
// whitespace; a carriage return and line feed count as one separator.
//
// text_mask_bullets turns a secret text into one bullet per character.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/text/unicode/bidi.h"
#include "lib/qex/text/shape/shape_arabic.h"
#include "lib/qex/text/layout/text_arena.h"
#include "lib/qex/text/layout/text_style.h"

constexpr u32 TEXT_BULLET_BYTES = 3;  // U+2022 BULLET in UTF-8: E2 80 A2

// Where a hit test stops: the code point under x (the range end when none
// is) and the width walked up to and including it.
struct TextBidiFit {
  u64 index;
  double width;
};

// Preparing. The number n of code points prepared, or 0 for the plain path:
// no character data or arena, no loaded font, an empty text, more than
// TEXT_ARENA_CAPACITY code points, or a text that needs no reordering in the
// style's direction.
u64 text_bidi_prepare(DrawContext* ctx, const TextStyle* style, const char* text, u64 length);
// Byte offset of code point i; the text length for i = n (and beyond).
u64 text_bidi_byte_offset(const DrawContext* ctx, u64 i);
// A bidi context over the arena's arrays and the prepared count.
BidiContext text_bidi_context(const DrawContext* ctx);
// The context's shaping plan (held in the draw context's plan storage).
ShapePlan* text_bidi_shape_plan(DrawContext* ctx);
// 1 when code point i is not drawn: taken into a ligature, or removed by
// rule X9 (BN and the embedding and override codes).
int text_bidi_hidden(const DrawContext* ctx, u64 i);
// 1 when code point i separates paragraphs here (bidi class B or U+2028).
int text_bidi_separator(const DrawContext* ctx, u64 i);

// Measuring, in pixels.
// Sum of the advances plus letter spacing between visible code points.
double text_bidi_width(DrawContext* ctx, const TextStyle* style, u64 start, u64 end);
// Advance of i, plus letter spacing unless i is hidden or the last of the range.
double text_bidi_advance(DrawContext* ctx, const TextStyle* style, u64 i, u64 end);
// Hit test in logical order: the first visible code point whose running
// width passes x (strictly), or the range end.
TextBidiFit text_bidi_fit(DrawContext* ctx, const TextStyle* style, u64 start, u64 end, double x);

// Lines.
// End of the first line of [start, end) in `width`; *next is where the
// following line starts.
u64 text_bidi_break_line(DrawContext* ctx, const TextStyle* style, u64 start, u64 end, u64* next, double width);
// Lays out [start, end) in visual order (rules L1 and L2): x positions and
// the visual glyph list. Returns the line width.
double text_bidi_line_layout(DrawContext* ctx, const TextStyle* style, u64 start, u64 end);
// The laid-out line's drawn glyphs: their number, and entry k from the left
// as its glyph id with its x position from the line's left edge (glyph 0 at
// 0 for k past the end).
u64 text_bidi_visual_count(const DrawContext* ctx);
u32 text_bidi_visual_glyph(const DrawContext* ctx, u64 k, double* x_position);
// Adds the laid-out line's glyphs to the context's raster, the line's left
// edge at x + dx and its baseline at y + dy.
void text_bidi_glyphs(DrawContext* ctx, const TextStyle* style, double x, double y, double dx, double dy);

// Drawing. Each returns the x after what it drew.
double text_bidi_draw_line(DrawContext* ctx, const TextStyle* style, Colour colour, u64 start, u64 end, u64 align,
                           double x, double y, double width);
// Cuts the range to the width with "..." at the end of the reading direction:
// at the left of a right-to-left paragraph, at the right otherwise.
double text_bidi_draw_ellipsis(DrawContext* ctx, const TextStyle* style, Colour colour, u64 start, u64 end,
                               u64 align, double x, double y, double width);
// Breaks the prepared text into at most max_lines lines and, with `draw`,
// draws them line_step apart. When text remains, the last line shows the
// rest of its paragraph (up to the next separator) cut with "...". Returns
// the number of lines.
u64 text_bidi_lines(DrawContext* ctx, const TextStyle* style, Colour colour, u64 n, u64 align, u64 max_lines,
                    double x, double y, double width, double line_step, bool draw);

// Secret text: one U+2022 for every byte that starts a character (every byte
// but 0x80..0xBF), as many as fit whole in `capacity`. Returns bytes written.
u64 text_mask_bullets(const char* text, u64 length, char* out, u64 capacity);
