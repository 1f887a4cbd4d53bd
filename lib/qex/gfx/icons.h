// Small widget glyphs drawn from geometry: the check mark (also while it
// animates in), a dot, a dash and a solid arrow head. They are made only of
// draw_fill_rect and draw_fill_rrect, so alpha 0 is opaque and the clip holds.
// Each takes a square of side s whose top-left corner is (x, y).
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour.h"

struct DrawContext;

// The check mark's first stroke takes this share of the animation.
constexpr double ICON_CHECK_FIRST = 0.36;
// Squares a thick segment is stamped with, at most (two per pixel of length).
constexpr i64 ICON_SEGMENT_MAX_STEPS = 65536;

enum IconDirection : u32 {
  ICON_DOWN = 0,
  ICON_UP = 1,
  ICON_LEFT = 2,
  ICON_RIGHT = 3,  // and any other value
};

void icon_check(DrawContext* dc, Colour colour, double x, double y, double s, double lw);
// The check mark drawn up to progress t (0 nothing, 1 whole).
void icon_check_animated(DrawContext* dc, Colour colour, double x, double y, double s, double lw, double t);
// A thick line of squares of side lw (at least 1) from (x0, y0) to (x1, y1).
void icon_segment(DrawContext* dc, Colour colour, double x0, double y0, double x1, double y1, double lw);
// A filled circle of diameter s.
void icon_dot(DrawContext* dc, Colour colour, double x, double y, double s);
// A horizontal bar at least 1 pixel thick.
void icon_dash(DrawContext* dc, Colour colour, double x, double y, double s, double thickness);
// A solid triangular arrow head of one-pixel lines.
void icon_chevron_dir(DrawContext* dc, u32 direction, Colour colour, double x, double y, double s);
void icon_chevron(DrawContext* dc, Colour colour, double x, double y, double s);
