// A headless render target for scene tests and benchmarks: a canvas over
// memory of its own, a draw context bound to it with DejaVu Sans as the
// current font, the default light theme and a paint context over both. A
// frame can be written as PNG for a person to look at.
#pragma once
#include <string>
#include <vector>

#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qex/text/font/font.h"

struct SceneHarness {
  u64 width = 0, height = 0;
  std::vector<u32> pixels;  // canvas bytes R, G, B, A (premultiplied)
  std::vector<u8> font_bytes;
  Font font;
  Canvas canvas;
  DrawContext dc;
  UiTheme theme;
  PaintContext pc;
};

// False when the font cannot be read or the draw context cannot be bound.
bool harness_init(SceneHarness* h, u64 width, u64 height);
// Every pixel becomes the straight colour 0xRRGGBB, opaque.
void harness_clear(SceneHarness* h, u32 rgb);
// scene_render over the whole canvas.
void harness_render(SceneHarness* h, SceneTree* tree, const StyleSheet* sheet);
// 0xRRGGBB of a pixel (ignoring alpha).
u32 harness_pixel(const SceneHarness* h, u64 x, u64 y);
// Writes the canvas as 8-bit RGBA PNG; false on any failure.
bool harness_write_png(const SceneHarness* h, const std::string& path);
