// Small fixtures of the graphics tests: a canvas with a bound draw context,
// and a raster over a zeroed buffer.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/raster.h"

// A w x h canvas of pixels all `fill`, with a draw context bound for shapes up
// to max_w x max_h (4 more than the canvas when 0).
struct Scene {
  std::vector<u32> px;
  Canvas canvas;
  DrawContext dc;
  u64 w, h;
  explicit Scene(u64 w_ = 32, u64 h_ = 32, u32 fill = 0, u64 max_w = 0, u64 max_h = 0)
      : px(w_ * h_, fill), w(w_), h(h_) {
    canvas_init(&canvas);
    canvas_bind_pixels(&canvas, px.data(), w, h);
    draw_init(&dc);
    EXPECT_EQ(draw_bind(&dc, &canvas, max_w ? max_w : w + 4, max_h ? max_h : h + 4), 1u);
  }
  u32 at(u64 x, u64 y) const { return px[y * w + x]; }
  u32 alpha(u64 x, u64 y) const { return at(x, y) >> 24; }
  bool blank() const {
    for (u32 v : px)
      if (v) return false;
    return true;
  }
};

// A raster bound to a zeroed buffer of w x h cells.
struct TestRaster {
  std::vector<double> buf;
  Raster r;
  TestRaster(u64 w, u64 h) : buf(raster_buffer_size(w, h) / 8, 0.0) {
    raster_init(&r);
    raster_bind(&r, buf.data(), buf.size() * 8);
  }
};
