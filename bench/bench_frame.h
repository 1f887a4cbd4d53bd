// A window-sized canvas (1000 x 700) in the light window background, with a
// draw context bound for shapes as large as the canvas.
#pragma once
#include <vector>

#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"

constexpr u64 W = 1000, H = 700;

struct Frame {
  std::vector<u32> px;
  Canvas canvas;
  DrawContext dc;
  Frame() : px(W * H, 0xFFF3F3F3) {
    canvas_init(&canvas);
    canvas_bind_pixels(&canvas, px.data(), W, H);
    draw_init(&dc);
    draw_bind(&dc, &canvas, W + 8, H + 8);
  }
};
