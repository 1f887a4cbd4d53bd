// Icons of the window library's painters: glyphs of the icon font (font role
// 2) in any colour, and small pixel-art icons (PixelIcon records) drawn at
// an integer scale with some pixels taking a colour role of the theme.
//
// PixelIcon, 32-bit words little-endian: "QZIC", width 1..64, height 1..64,
// then width * height pixel words, top row first. A pixel's top byte is its
// tone: 0 transparent, 255 the low 24 bits, 1..5 a colour role (window-text,
// text-muted, accent, focus-ring, panel-bg), 6..254 window-text.
#pragma once
#include "lib/base/types.h"

constexpr u64 ICON_FONT = 2;
constexpr u64 PIXEL_ICON_SIDE_MAX = 64;
constexpr u64 PIXEL_ICON_SCALE_MAX = 8;
constexpr u64 PIXEL_ICON_HEADER_BYTES = 12;

u64 wlib_icon_width(u32 code_point, u64 size);
// Pen at x, baseline at y + size; false when the glyph has no slot or is empty.
bool wlib_icon_draw(u32 code_point, u64 x, u64 y, u64 size, u32 colour);
// Centred vertically in a box of that height starting at y.
bool wlib_icon_draw_centred(u32 code_point, u64 x, u64 y, u64 box_h, u64 size, u32 colour);

u32 wlib_icon_tone_colour(u64 tone);
bool wlib_pixel_icon_valid(const void* icon);
u64 wlib_pixel_icon_width(const void* icon);   // 0 without the magic
u64 wlib_pixel_icon_height(const void* icon);
// Each icon pixel as a scale x scale block (scale 0 is 1, above 8 is 8);
// colours replace the band's pixels.
bool wlib_pixel_icon_draw(const void* icon, u64 x, u64 y, u64 scale);
