// The draw context: what the toolkit paints through. It holds the target
// canvas, one reusable coverage raster with its buffer, the working memory
// of the text code (glyph buffer, character data, bidirectional arena,
// shaping plan) and the current font.
//
// Shape operations draw solid and rounded rectangles, the ring of a rounded
// rectangle, rounded rectangles with a linear gradient and an elliptical
// highlight, anti-aliased and under the canvas's clip stack. They read a
// colour whose alpha byte is 0 as opaque (colour_alpha_default). Shapes
// share the one raster, so they are drawn one after the other, never nested.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/colour.h"
#include "lib/qex/gfx/raster.h"
#include "lib/qex/gfx/text_hooks.h"

constexpr u64 DRAW_GLYPH_BUFFER_BYTES = 65536;
constexpr u64 DRAW_FONT_SLOTS = 4;  // entries 1..3 are style font slots
constexpr double DRAW_KAPPA = 0.5522847498307933;  // Bezier quarter circle

struct Font;

struct DrawContext {
  Canvas* canvas;
  Raster raster;
  void* raster_buffer;     // (max width + 2) x max height x 8 bytes
  u64 raster_buffer_size;
  u8* glyph_buffer;        // DRAW_GLYPH_BUFFER_BYTES of glyph coverage work
  Font* font;              // current font
  u64 max_width;           // largest raster the buffer allows
  u64 max_height;
  u64 ready;               // every operation does nothing while 0
  CharPropsTable* char_props;  // null when it could not be built
  TextArena* text_arena;       // null when its memory was not obtained
  u64 code_point_count;    // filled by the bidirectional text path
  u64 paragraph_level;
  u64 visual_count;
  DrawShapePlanStore shape_plan;  // Arabic shaping plan of shape_font
  Font* shape_font;
  Font* font_table[DRAW_FONT_SLOTS];
};

// A row range [a, b) of a raster whose rows are identical; none is (0, 0).
struct DrawRows {
  u64 a;
  u64 b;
};

// Set-up and access.
void draw_init(DrawContext* dc);
// Takes raster, glyph and text memory for rasters up to max_w x max_h.
// A second bind frees what the first one took. 0 when memory is missing
// (the context is then not ready).
u64 draw_bind(DrawContext* dc, Canvas* canvas, u64 max_w, u64 max_h);
u64 draw_ready(const DrawContext* dc);
Canvas* draw_canvas(const DrawContext* dc);
Font* draw_font(const DrawContext* dc);
void draw_set_font(DrawContext* dc, Font* font);
// Makes another canvas the target; returns the previous one.
Canvas* draw_swap_canvas(DrawContext* dc, Canvas* canvas);
// Font table entry i for i = 1..3, null otherwise.
Font* draw_font_slot(const DrawContext* dc, u64 i);

// Scalars.
double draw_floor(double x);
double draw_clamp(double v, double lo, double hi);
double draw_clamp01(double v);
double draw_sqrt(double x);
double draw_kappa();

// Shapes, in floating-point canvas pixels.
void draw_fill_rect(DrawContext* dc, Colour colour, double x, double y, double w, double h);
// A finished raster at integer (x, y); the colour is used unchanged (alpha 0 draws nothing).
void draw_fill_raster(DrawContext* dc, const Raster* raster, i64 x, i64 y, Colour colour);
void draw_fill_rrect(DrawContext* dc, Colour colour, double x, double y, double w, double h, double r);
// The ring between the rounded rectangle and the same one inset by lw.
void draw_stroke_rrect(DrawContext* dc, Colour colour, double x, double y, double w, double h, double r, double lw);
// A linear gradient from colour0 to colour1 along the direction (dx, dy).
void draw_fill_rrect_gradient(DrawContext* dc, Colour colour0, Colour colour1, double x, double y, double w, double h,
                              double r, double dx, double dy);
// An elliptical highlight centred at (cx, cy), radii rx, ry, inside the
// rounded rectangle; the colour's alpha is the strength at the centre.
void draw_spot(DrawContext* dc, Colour colour, double x, double y, double w, double h, double r, double cx, double cy,
               double rx, double ry);

// Building blocks.
// Starts the raster over the shape's box grown by margin m, clamped to the
// canvas (and with clip set, to the clip's rows); false when rejected.
bool draw_raster_begin(DrawContext* dc, i64* ox, i64* oy, bool clip, double x, double y, double w, double h, double m);
bool draw_raster_begin_clipped(DrawContext* dc, i64* ox, i64* oy, double x, double y, double w, double h, double m);
// The clipped box with its columns cut to the clip's as well, for shapes
// composited whole through canvas_fill_raster: the raster deposits what lies
// left of its first column there, so the cells inside keep their coverage and
// a small clip no longer walks the whole width of a wide shape.
bool draw_raster_begin_narrow(DrawContext* dc, i64* ox, i64* oy, double x, double y, double w, double h, double m);
// Narrows [top, bottom) to the clip's rows; false when the box misses the clip.
bool draw_raster_clip_rows(const DrawContext* dc, double x, double w, double m, double* top, double* bottom);
// The rounded-rectangle outline, clockwise (on a y-down screen) or reversed.
void draw_rrect_path(Raster* raster, double x, double y, double w, double h, double r);
void draw_rrect_path_reverse(Raster* raster, double x, double y, double w, double h, double r);
// Rows of the straight middle part, relative to the raster origin oy.
DrawRows draw_rrect_inner_rows(double x, double y, double w, double h, double r, double oy);
// Raster columns [a, b) (origin ox) between a rounded rectangle's sides,
// which its outline leaves alone in every row; none is (0, 0).
DrawRows draw_rrect_gap_columns(double x, double w, double h, double r, double ox);
// Pixel box of a shape: each edge + 0.5, clamped to the canvas, truncated.
// False when empty.
bool draw_pixel_box(const Canvas* c, double x, double y, double w, double h, i64* x0, i64* y0, i64* x1, i64* y1);
void draw_gradient_plain(const Canvas* c, Colour c0, Colour c1, double x, double y, double w, double h, double dx,
                         double dy);
void draw_spot_plain(const Canvas* c, Colour colour, double x, double y, double w, double h, double cx, double cy,
                     double rx, double ry);
// Each byte (alpha too) from a to b at t, rounded.
Colour draw_colour_lerp(double t, Colour a, Colour b);
