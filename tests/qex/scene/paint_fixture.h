// A small render target for painter tests: a canvas over its own memory, a
// draw context with DejaVu Sans, a theme (light or dark, any UI scale) and a
// paint context over them. IVRA_WRITE_PNG=dir writes reference frames there.
#pragma once
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qex/scene/tree/widget.h"
#include "lib/qex/text/font/font.h"
#include "lib/qex/text/font/font_face.h"
#include "lib/qex/text/draw/draw_hooks.h"
#include "lib/qex/text/draw/text_gamma.h"

// The parts refer to one another: the canvas to pixels, the draw context to the canvas and font,
// the paint context to the theme and draw context. Do not copy or move a fixture after init(), and
// do not resize pixels.
struct PaintFixture {
  u64 width = 0, height = 0;
  std::vector<u32> pixels;
  std::vector<u8> font_bytes;
  Font font;
  Canvas canvas;
  DrawContext dc;
  UiTheme theme;
  PaintContext pc{nullptr, nullptr};

  // Returns false when the font file is missing or does not parse, or when the draw context cannot
  // be bound; nothing may be painted then, so callers assert on it.
  bool init(u64 w, u64 h, bool dark = false, u64 scale = 1000) {
    std::ifstream f("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    font_bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    text_draw_hooks_install();
    font_init(&font);
    // A file that fails to open leaves the vector empty, so the first test covers a missing font.
    if (font_bytes.empty() || !font_face_parse(&font.face, font_bytes.data(), font_bytes.size())) return false;
    font.loaded = 1;
    width = w;
    height = h;
    // Sized before data() is taken below, because a later reallocation would leave the canvas with
    // a dangling pointer.
    pixels.assign(w * h, 0);
    text_gamma_set(0, 0);
    canvas_init(&canvas);
    canvas_bind_pixels(&canvas, pixels.data(), w, h);
    draw_init(&dc);
    if (draw_bind(&dc, &canvas, w + 8, h + 8) != 1) return false;
    draw_set_font(&dc, &font);
    uitheme_init(&theme, dark ? 1 : 0);
    uitheme_set_scale(&theme, scale);
    paint_ctx_init(&pc, &theme, &dc);
    clear(theme.palette[UI_WINDOW_BG]);
    return true;
  }
  // Every pixel becomes the opaque colour 0xRRGGBB.
  void clear(u32 rgb) {
    // Red and blue swap places: 0x123456 is stored as 0xFF563412, which on a little-endian machine
    // lies in memory as R, G, B, A.
    u32 v = 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    for (u32& p : pixels) p = v;
  }
  // 0xRRGGBB of a pixel.
  u32 at(u64 x, u64 y) const {
    // Undoes the swap made in clear() and drops alpha. There is no range check, so x and y must
    // lie inside the frame.
    u32 v = pixels[y * width + x];
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
  }
  // Without its top byte the entry can be compared directly with at().
  u32 palette(u32 i) const { return theme.palette[i] & 0xFFFFFF; }
  // Writes the frame as name.png into $IVRA_WRITE_PNG, when that is set
  // (an RGBA PNG with stored, uncompressed deflate blocks).
  void save(const std::string& name) const {
    const char* dir = std::getenv("IVRA_WRITE_PNG");
    if (!dir) return;
    std::vector<u8> raw;
    for (u64 y = 0; y < height; ++y) {
      // Each PNG row begins with a filter byte; 0 means unfiltered.
      raw.push_back(0);
      const u8* row = reinterpret_cast<const u8*>(pixels.data() + y * width);
      raw.insert(raw.end(), row, row + width * 4);
    }
    std::vector<u8> z = {0x78, 0x01};
    // A stored block has a 16-bit length, so the data is split at 65535 bytes: a 300 by 120 frame
    // has 144120 raw bytes and needs blocks of 65535, 65535 and 13050.
    for (u64 i = 0; i < raw.size(); i += 65535) {
      u64 n = raw.size() - i < 65535 ? raw.size() - i : 65535;
      // Only the last block carries the final flag.
      z.push_back(i + n == raw.size() ? 1 : 0);
      z.push_back(u8(n));
      z.push_back(u8(n >> 8));
      // The length is followed by its complement, as the deflate format requires.
      z.push_back(u8(~n));
      z.push_back(u8(~n >> 8));
      z.insert(z.end(), raw.begin() + i64(i), raw.begin() + i64(i + n));
    }
    // Adler-32 of the uncompressed bytes, which ends the zlib stream.
    u32 a = 1, b = 0;
    for (u8 c : raw) {
      a = (a + c) % 65521;
      b = (b + a) % 65521;
    }
    put32(&z, (b << 16) | a);
    std::vector<u8> out = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    std::vector<u8> ihdr;
    put32(&ihdr, u32(width));
    put32(&ihdr, u32(height));
    // 8 bits per channel, colour type 6 (RGBA), standard compression and filtering, no interlace.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(&out, "IHDR", ihdr);
    chunk(&out, "IDAT", z);
    chunk(&out, "IEND", {});
    std::ofstream(std::string(dir) + "/" + name + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  }
  // Big-endian, the byte order of PNG numbers and of the Adler sum.
  static void put32(std::vector<u8>* v, u32 x) {
    for (int s = 24; s >= 0; s -= 8) v->push_back(u8(x >> s));
  }
  static void chunk(std::vector<u8>* out, const char* type, const std::vector<u8>& data) {
    put32(out, u32(data.size()));
    // The checksum starts here, after the length, because a PNG CRC covers the type and data only.
    u64 at = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data.begin(), data.end());
    u32 crc = 0xFFFFFFFFu;
    for (u64 i = at; i < out->size(); ++i) {
      crc ^= (*out)[i];
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    put32(out, ~crc);
  }
};

// Channel distance of two 0xRRGGBB colours (largest channel difference).
inline u32 colour_distance(u32 a, u32 b) {
  // For example 0x102030 and 0x112530 differ by 1, 5 and 0, so the result is 5.
  u32 d = 0;
  for (u32 s = 0; s < 24; s += 8) {
    i32 x = i32((a >> s) & 0xFF) - i32((b >> s) & 0xFF);
    u32 m = u32(x < 0 ? -x : x);
    if (m > d) d = m;
  }
  return d;
}

inline WidgetNode make_widget(u32 type, double x, double y, double w, double h, const char* text = nullptr) {
  WidgetNode n;
  widget_init(&n, type);
  widget_set_rect(&n, x, y, w, h);
  if (text) {
    u64 len = 0;
    while (text[len]) ++len;
    // The length is in bytes, not characters, which matters for UTF-8 text.
    widget_set_text(&n, reinterpret_cast<const u8*>(text), len);
  }
  return n;
}
