// Design units to pixels at the theme's UI scale, the one rule of the scene,
// its painters and its input code.
#pragma once
#include "lib/base/types.h"

struct PaintContext;

// (v x scale + 500) / 1000, at least 1 for v other than 0; a negative length
// keeps its sign.
double scene_scale(const PaintContext* pc, i64 v);
// The UI scale in per mille (1000 without a theme).
u64 scene_ui_scale(const PaintContext* pc);
