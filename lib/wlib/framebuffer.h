// The band framebuffer: windows without a shared surface are painted one
// horizontal band at a time into this small buffer, which is then sent to
// the window server (wlib_band_blit). It also holds the display size, the
// clip rectangle and the pixel primitives of the library's own painters.
//
// Pixel words are 0x00RRGGBB (bytes blue, green, red, mark in memory); bit 24
// is the keep-opaque mark. Coordinates are window pixels; the band's row 0
// stands for window row `top`.
#pragma once
#include "lib/base/types.h"

constexpr u64 FB_BAND_BYTES_MAX = 1048576;  // the band never exceeds 1 MiB
constexpr u64 FB_DISPLAY_WIDTH_MAX = 8192;
constexpr u64 FB_RADIUS_MAX = 24;

struct FrameBand {
  u64 display_w;
  u64 display_h;
  u32* pixels;
  u64 stride;  // pixels per band row
  u64 rows;
  u64 bytes;
  u64 top;     // window row of band row 0
  u64 clip_x0, clip_y0, clip_x1, clip_y1;  // right and bottom exclusive
  bool ready;
};

// Set-up, once: display size, band memory, clipboard switch, first theme
// load. False when the display is unusable or the band cannot be mapped.
bool fb_init(bool clipboard_off);
const FrameBand* fb_state();

u64 wlib_font_px();       // 15 * scale
u64 wlib_mono_font_px();  // 16 * scale
u64 wlib_icon_px();       // 16 * scale

// Once ready, each call first asks the display again.
u64 display_width();
u64 display_height();
// True when the display answered a valid size that differs; the band is then
// resized to it.
bool fb_display_refresh();

u32* fb_pixels();
u64 fb_stride();
u64 fb_band_rows();
u64 fb_band_top();
void fb_set_band_top(u64 row);

void fb_set_clip(u64 x0, u64 y0, u64 x1, u64 y1);
u64 fb_clip_x0();
u64 fb_clip_y0();
u64 fb_clip_x1();
u64 fb_clip_y1();

// Stores the whole word inside the clip and the band; else nothing.
void fb_put(u64 x, u64 y, u32 colour);
// The stored word; 0 outside the band. The clip is not consulted.
u32 fb_get(u64 x, u64 y);

// Alpha 0..255 of src over dst; the result carries no mark.
u32 colour_blend(u32 dst, u32 src, u64 alpha);
u64 channel_blend(u64 dst, u64 src, u64 alpha, u64 inverse);

// Shapes (see framebuffer_shapes.cpp).
void fb_fill_rect(u64 x, u64 y, u64 w, u64 h, u32 colour);
void fb_hline(u64 x, u64 y, u64 length, u32 colour);
void fb_vline(u64 x, u64 y, u64 length, u32 colour);
void fb_frame_rect(u64 x, u64 y, u64 w, u64 h, u32 colour);
u64 fb_radius_clamp(u64 w, u64 h, u64 r);
void fb_fill_round_rect(u64 x, u64 y, u64 w, u64 h, u64 r, u32 colour);
void fb_box(u64 x, u64 y, u64 w, u64 h, u64 r, u64 border, u32 border_colour, u32 fill_colour);
void fb_round_border(u64 x, u64 y, u64 w, u64 h, u64 r, u64 n, u32 colour);
void fb_round_ring(u64 x, u64 y, u64 w, u64 h, u64 r, u32 colour, u64 alpha);
void fb_drop_shadow(u64 x, u64 y, u64 w, u64 h, u64 r, u64 strength, u64 layers, u32 colour);
void fb_divider(u64 x, u64 y, u64 length, u32 colour);

// Keep-opaque marks; nothing while the window opacity in force is 100.
void fb_mark_opaque_rect(u64 x, u64 y, u64 w, u64 h);
// After a text run drawn into the rectangle: pixels that differ from the
// sample at (x, y) mark their 5 x 5 neighbourhood, kept inside the rectangle
// and the band.
void fb_halo_text(u64 x, u64 y, u64 w, u64 h);

// Tests: forget the set-up (the band memory is given back).
void fb_reset_for_tests();
