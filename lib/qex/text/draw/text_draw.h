// Putting text on the canvas: one line at a pen position and baseline,
// aligned inside a width and cut to it (with or without a trailing "..."),
// the caret of a text field, and below them the run drawer, which turns a
// measured run into coverage and composites it with the style's effects: a
// hard drop shadow, an outline of eight offset copies, fake bold, fake
// italic and a vertical two-colour gradient. Plain runs go to the run and
// glyph-mask caches first (text_cache.h).
//
// Coordinates are floating-point canvas pixels; y is always the baseline.
// Colours with an alpha byte of 0 draw opaque. The context's raster holds
// one run at a time; runs are drawn one after another.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/text/font/font_face.h"
#include "lib/qex/text/layout/text_style.h"

// Alignment inside a width; any other value draws left-aligned.
constexpr u64 TEXT_ALIGN_LEFT = 0;
constexpr u64 TEXT_ALIGN_CENTRE = 1;
constexpr u64 TEXT_ALIGN_RIGHT = 2;

constexpr u64 TEXT_OUTLINE_PASSES = 8;
constexpr u64 TEXT_BOLD_PASSES = 3;
constexpr double TEXT_BOLD_STEP = 0.035;  // of the size, per bold pass
constexpr double TEXT_ITALIC_SHEAR = 0.21;
// The run box reaches 1.4 sizes above the baseline and is 2 sizes high.
constexpr double TEXT_RUN_TOP = 1.4;
constexpr double TEXT_RUN_HEIGHT = 2.0;

// Unit offsets of the outline passes, in pass order (y grows downwards).
struct TextOffset {
  double dx;
  double dy;
};
extern const TextOffset OUTLINE_DIRECTIONS[TEXT_OUTLINE_PASSES];

// Lines. Each returns the x after what it drew.
// A width above 0 cuts the text to what fits and aligns it inside the width;
// 0 or less draws it whole, placed against x (centred on x, or ending at x).
double text_draw_line(DrawContext* ctx, const TextStyle* style, Colour colour, const char* text, u64 length,
                      u64 align, double x, double y, double width);
// text_draw_line in the default style of a size.
double text_draw(DrawContext* ctx, Colour colour, const char* text, u64 length, u64 align, double x, double y,
                 double width, double size);
// A text wider than the width is cut and followed by "...", both aligned as
// one block; nothing is drawn when not even the ellipsis fits.
double text_draw_ellipsis(DrawContext* ctx, const TextStyle* style, Colour colour, const char* text, u64 length,
                          u64 align, double x, double y, double width);
// Fills (x + 0.5 truncated, y, max(width, 1), height).
void text_caret_draw(DrawContext* ctx, Colour colour, double x, double y, double height, double width);
// The left-to-right half of text_draw_line.
double text_draw_plain_line(DrawContext* ctx, const TextStyle* style, Colour colour, const char* text, u64 length,
                            u64 align, double x, double y, double width);

// The run drawer: draws a run whose width w the caller measured, with every
// effect of the style; returns x + w, drawn or not. With visual = 1 the text
// arguments are ignored and the run is the line the bidirectional path laid
// out in the context's text arena.
double text_draw_run(DrawContext* ctx, const TextStyle* style, Colour colour, const char* text, u64 length,
                     u64 visual, double x, double y, double w);
// Adds a run's glyphs to the context's raster from the pen (x + dx, y + dy);
// the pen is not rounded.
void text_run_glyphs(DrawContext* ctx, const TextStyle* style, const char* text, u64 length, double x, double y,
                     double dx, double dy);
void text_run_glyphs_at(DrawContext* ctx, const TextStyle* style, u64 visual, const char* text, u64 length,
                        double x, double y, double dx, double dy);
// One glyph, with the style's fake bold passes and italic shear.
void text_glyph_raster(DrawContext* ctx, const TextStyle* style, const FontFace* face, u32 glyph, double x, double y,
                       double scale);
// Composites the context's finished raster at (x, y) truncated.
void text_fill_raster(DrawContext* ctx, Colour colour, double x, double y);
// Composites the finished raster (origin x, y) with an opaque vertical
// gradient from colour0 at row `top` to colour1 at row `bottom`.
void text_fill_gradient(DrawContext* ctx, Colour colour0, Colour colour1, double x, double y, double top,
                        double bottom);
