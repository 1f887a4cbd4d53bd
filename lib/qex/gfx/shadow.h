// The soft drop shadow of a rounded box: the box moved down by a lift, with
// an edge `blur` wide, blended into canvas memory pixel by pixel in octet
// arithmetic. Only the lower half of the box and its surroundings are
// visited and the box's interior is skipped. The GPU renderer's shadow quad
// uses the same rule, to the constant.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour.h"

struct Canvas;
struct DrawContext;

// The octagonal stand-in for the exact corner distance, shared with the shader.
constexpr double EFFECT_OCTAGON = 0.414;

// A pixel box, x1 and y1 exclusive.
struct EffectBox {
  i64 x0, y0, x1, y1;
};

// The colour's alpha is used as given (alpha 0 draws nothing).
void effect_shadow(DrawContext* dc, Colour colour, double x, double y, double w, double h, double radius, double lift,
                   double blur);
// Blends the straight colour with alpha round(A * f) into one premultiplied pixel.
void effect_over(u32* pixel, Colour colour, double f);
// The whole pixels of the box inside the canvas and its clip rectangle
// (a fractional clip edge excludes its partial pixel); false when empty.
bool effect_clip_box(const Canvas* c, EffectBox* box, double x, double y, double w, double h);
// Approximate signed distance from (px, py) to the rounded box centred at
// (cx, cy) whose straight parts reach hx, hy from the centre, corners r.
double effect_box_distance(double px, double py, double cx, double cy, double hx, double hy, double r);
// Half away from zero.
i64 effect_round(double v);
i64 effect_floor(double v);
i64 effect_ceil(double v);
