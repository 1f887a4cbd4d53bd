// The frosted backdrop as painters reach it: through their paint context's
// theme (its frost level and dark flag) and draw context.
#pragma once
#include "lib/base/types.h"

struct PaintContext;

// The theme's frost level, 0 (off) to 2.
u64 frost_level(const PaintContext* pc);
// Draws the frosted backdrop of the box on the paint context's canvas, slot
// 0..4; false when the level is 0, the canvas or the slot is missing, or
// nothing was drawn.
bool frost_draw(PaintContext* pc, u64 slot, u64 style, double x, double y, double w, double h, double radius);
