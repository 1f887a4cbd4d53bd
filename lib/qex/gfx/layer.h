// Group opacity layers: a subtree painted with an opacity below 255 fades as
// one picture. layer_begin makes an offscreen canvas of the target's size
// the draw context's target; layer_end scales the layer by the opacity and
// composites it back. Layers nest up to four deep; the stack is module state
// shared by every draw context, so layers of different contexts must not
// interleave.
#pragma once
#include "lib/base/types.h"

struct Canvas;
struct DrawContext;

constexpr u64 LAYER_LEVELS = 4;

// True when the layer is in force. A failed begin (a fifth level, missing
// memory) leaves the target unchanged; every begin, failed or not, takes
// exactly one layer_end.
bool layer_begin(DrawContext* dc, double x, double y, double w, double h, double margin);
// alpha 0..255 (larger values count as 255).
void layer_end(DrawContext* dc, u32 alpha);
// The canvas of level 0..3, the block of four made at first use; null when
// its memory cannot be had.
Canvas* layer_canvas(u64 level);
i64 layer_clamp(i64 v, i64 lo, i64 hi);
// Begins not yet ended, failed ones included; failed begins so far.
u64 layer_depth();
u64 layer_failures();
