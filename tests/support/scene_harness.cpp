/*
 * Builds an in-memory drawing stack and lets a test clear it, render a scene tree into it, read
 * single pixels back and save the result. harness_init must succeed before the other calls,
 * because they use the sizes, pixels and paint context it fills in. That paint context holds the
 * addresses of the harness's own theme and draw context, so the harness has to stay at one address
 * afterwards.
 */
#include "tests/support/scene_harness.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "lib/qex/text/draw/draw_hooks.h"
#include "lib/qex/text/draw/text_gamma.h"

namespace {
constexpr const char* FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

bool harness_init(SceneHarness* h, u64 width, u64 height) {
  std::ifstream f(FONT_PATH, std::ios::binary);
  // A file that cannot be opened yields no characters, so font_bytes ends up empty and init
  // returns false.
  h->font_bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  text_draw_hooks_install();
  font_init(&h->font);
  if (h->font_bytes.empty() || !font_face_parse(&h->font.face, h->font_bytes.data(), h->font_bytes.size()))
    return false;
  h->font.loaded = 1;
  h->width = width;
  h->height = height;
  h->pixels.assign(width * height, 0);
  text_gamma_set(0, 0);
  canvas_init(&h->canvas);
  canvas_bind_pixels(&h->canvas, h->pixels.data(), width, height);
  draw_init(&h->dc);
  if (draw_bind(&h->dc, &h->canvas, width + 8, height + 8) != 1) return false;
  draw_set_font(&h->dc, &h->font);
  uitheme_init(&h->theme, 0);
  h->pc = PaintContext{&h->theme, &h->dc, 0};
  return true;
}

void harness_clear(SceneHarness* h, u32 rgb) {
  // Red and blue swap places: 0x2563EB becomes 0xFFEB6325, which little-endian memory holds as 25
  // 63 EB FF, the R, G, B, A order of the canvas.
  u32 v = 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  std::fill(h->pixels.begin(), h->pixels.end(), v);
}

void harness_render(SceneHarness* h, SceneTree* tree, const StyleSheet* sheet) {
  scene_render(tree, &h->pc, sheet, 0, 0, double(h->width), double(h->height));
}

u32 harness_pixel(const SceneHarness* h, u64 x, u64 y) {
  u32 v = h->pixels[y * h->width + x];
  return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

bool harness_write_png(const SceneHarness* h, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // info also stays null when png could not be made, so one test covers both failures.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(h->width), png_uint_32(h->height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (u64 y = 0; y < h->height; ++y)
    png_write_row(png, reinterpret_cast<png_const_bytep>(h->pixels.data() + y * h->width));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // fclose flushes what stdio still buffers, so a write that fails only here still gives false.
  return std::fclose(f) == 0;
}
