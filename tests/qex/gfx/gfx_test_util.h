// Small fixtures of the graphics tests: a canvas with a bound draw context,
// and a raster over a zeroed buffer.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <random>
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

// Exact areas for the rasteriser tests.
struct Pt {
  double x, y;
};

// Area of a simple polygon clipped to a cell (Sutherland-Hodgman against the
// four sides of the convex cell, then the shoelace formula).
inline double clipped_area(const std::vector<Pt>& poly, double cx0, double cy0, double cx1, double cy1) {
  std::vector<Pt> out = poly;
  auto clip = [&](auto inside, auto cross) {
    std::vector<Pt> in = out;
    out.clear();
    for (size_t i = 0; i < in.size(); i++) {
      Pt cur = in[i], prev = in[(i + in.size() - 1) % in.size()];
      bool ci = inside(cur), pi = inside(prev);
      if (ci) {
        if (!pi) out.push_back(cross(prev, cur));
        out.push_back(cur);
      } else if (pi) {
        out.push_back(cross(prev, cur));
      }
    }
  };
  auto at_x = [](double x) {
    return [x](Pt a, Pt b) { return Pt{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
  };
  auto at_y = [](double y) {
    return [y](Pt a, Pt b) { return Pt{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
  };
  clip([&](Pt p) { return p.x >= cx0; }, at_x(cx0));
  if (!out.empty()) clip([&](Pt p) { return p.x <= cx1; }, at_x(cx1));
  if (!out.empty()) clip([&](Pt p) { return p.y >= cy0; }, at_y(cy0));
  if (!out.empty()) clip([&](Pt p) { return p.y <= cy1; }, at_y(cy1));
  double a = 0;
  for (size_t i = 0; i < out.size(); i++) {
    const Pt& p = out[i];
    const Pt& q = out[(i + 1) % out.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return std::fabs(a) * 0.5;
}

// A simple polygon: vertices at increasing angles around a centre.
inline std::vector<Pt> star_polygon(std::mt19937& rng, double cx, double cy, double rmin, double rmax, int n) {
  std::uniform_real_distribution<double> rad(rmin, rmax), jitter(0, 0.8);
  std::vector<Pt> p;
  for (int i = 0; i < n; i++) {
    double ang = (i + jitter(rng)) * 2 * M_PI / n;
    double rr = rad(rng);
    p.push_back({cx + rr * std::cos(ang), cy + rr * std::sin(ang)});
  }
  return p;
}
