// A canvas, a bound draw context and a font for the text tests.
//
// blocks.ttf (tools/make_text_fixtures.py) draws every glyph as one upright
// rectangle; at size 10 one font unit is 0.01 pixel: 'a' advances 6 pixels
// and inks x 1..5, y -7..0 from the pen; space 3, '.' 4, 'i' 3, 'm' 10,
// 'W' 30, U+FFFD 9; the pair A V kerns -1 and V A -0.8; ascent 8, descent 2.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/text/draw/draw_hooks.h"
#include "lib/qex/text/font/font.h"
#include "lib/qex/text/draw/text_gamma.h"
#include "lib/qex/text/layout/text_style.h"
#include "tests/qex/text/font_test_util.h"

inline Bytes blocks_font_bytes() { return file_bytes(std::string(IVRA_SOURCE_DIR) + "/tests/qex/text/text_fixtures/blocks.ttf"); }

// A font over bytes that the record keeps alive.
struct TestFont {
  Bytes bytes;
  Font font;
  explicit TestFont(Bytes b) : bytes(std::move(b)) {
    font_init(&font);
    EXPECT_TRUE(font_face_parse(&font.face, bytes.data(), bytes.size()));
    font.loaded = 1;
  }
};

struct TextScene {
  std::vector<u32> px;
  Canvas canvas;
  DrawContext dc;
  u64 w, h;
  TextScene(u64 w_, u64 h_, Font* font) : px(w_ * h_, 0), w(w_), h(h_) {
    text_gamma_set(0, 0);  // coverage as rasterised, as the program draws it
    canvas_init(&canvas);
    canvas_bind_pixels(&canvas, px.data(), w, h);
    text_draw_hooks_install();
    draw_init(&dc);
    EXPECT_EQ(draw_bind(&dc, &canvas, w + 8, h + 8), 1u);
    draw_set_font(&dc, font);
  }
  void clear() { std::fill(px.begin(), px.end(), 0u); }
  // 0xAARRGGBB of a pixel (canvas bytes R, G, B, A, premultiplied).
  u32 at(u64 x, u64 y) const {
    u32 v = px[y * w + x];
    return (v & 0xFF00FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF);
  }
  u32 alpha(u64 x, u64 y) const { return px[y * w + x] >> 24; }
  bool blank() const {
    for (u32 v : px)
      if (v) return false;
    return true;
  }
  // Inked pixels (alpha above 0) in the box [x0, x1) x [y0, y1).
  u64 ink(u64 x0, u64 y0, u64 x1, u64 y1) const {
    u64 n = 0;
    for (u64 y = y0; y < y1 && y < h; y++)
      for (u64 x = x0; x < x1 && x < w; x++) n += alpha(x, y) != 0;
    return n;
  }
  u64 ink() const { return ink(0, 0, w, h); }
  // Smallest box holding every inked pixel; false when nothing is inked.
  bool ink_box(u64* x0, u64* y0, u64* x1, u64* y1) const {
    *x0 = w, *y0 = h, *x1 = 0, *y1 = 0;
    for (u64 y = 0; y < h; y++)
      for (u64 x = 0; x < w; x++)
        if (alpha(x, y)) {
          if (x < *x0) *x0 = x;
          if (y < *y0) *y0 = y;
          if (x + 1 > *x1) *x1 = x + 1;
          if (y + 1 > *y1) *y1 = y + 1;
        }
    return *x1 > 0;
  }
};

inline TextStyle style_of(double size) {
  TextStyle s;
  text_style_init(&s, size);
  return s;
}
