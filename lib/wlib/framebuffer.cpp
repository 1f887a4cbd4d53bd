/*
 * Keeps the one static band that the pixel primitives read and write, together with the display
 * size and the clip. fb_init has to succeed first; it maps the band and loads the theme. A painter
 * then sets the band top and the clip, and fb_put drops whatever falls outside either. Later size
 * queries ask the display again and may resize the band on the way.
 */
#include "lib/wlib/framebuffer.h"

#include "lib/base/clip.h"
#include "lib/base/sys.h"
#include "lib/theme/theme.h"
#include "lib/wlib/platform.h"
#include "lib/base/sys_flags.h"

namespace {

FrameBand g_band;

// Rows of a band for a display width; 0 when the width is unusable.
u64 band_rows_for(u64 width, u64 height) {
  if (width == 0 || width > FB_DISPLAY_WIDTH_MAX) return 0;
  // As many whole rows as fit into 1 MiB: a width of 1920 needs 7680 bytes per row, which gives
  // 136 rows. The widest display allowed still gets 32, unless its height is smaller.
  u64 rows = FB_BAND_BYTES_MAX / (width * 4);
  return rows < height ? rows : height;
}

i64 display_query(u64 selector) { return sys_call(KSYS_DISPLAY, selector); }

bool usable(i64 r) { return !sys_failed(r) && r != 0; }

void band_resize() {
  if (!g_band.ready) return;
  u64 rows = band_rows_for(g_band.display_w, g_band.display_h);
  if (rows == 0) return;
  u64 need = rows * g_band.display_w * 4;
  // The first mapping is only as large as fb_init needed, so a new size can need more. Growing
  // takes the full 1 MiB at once, after which no size needs another mapping.
  if (g_band.bytes < need) {
    i64 at = mem_map_anon(FB_BAND_BYTES_MAX);
    if (sys_failed(at) || at == 0) return;
    // The old band is released only once the new one exists; a failed mapping leaves the old
    // pixels, stride and rows in use.
    mem_unmap(g_band.pixels, g_band.bytes);
    g_band.pixels = (u32*)at;
    g_band.bytes = FB_BAND_BYTES_MAX;
  }
  g_band.stride = g_band.display_w;
  g_band.rows = rows;
  g_band.top = 0;
}

}  // namespace

bool fb_init(bool clipboard_off) {
  if (g_band.ready) return true;
  i64 w = display_query(DISPLAY_WIDTH);
  i64 h = display_query(DISPLAY_HEIGHT);
  g_band.display_w = (u64)w;
  g_band.display_h = (u64)h;
  if (!usable(w) || (u64)w > FB_DISPLAY_WIDTH_MAX || !usable(h)) return false;
  u64 rows = band_rows_for((u64)w, (u64)h);
  if (rows == 0) return false;
  u64 bytes = rows * (u64)w * 4;
  i64 at = mem_map_anon(bytes);
  if (sys_failed(at) || at == 0) return false;
  g_band.pixels = (u32*)at;
  g_band.bytes = bytes;
  g_band.stride = (u64)w;
  g_band.rows = rows;
  if (clipboard_off) clip_set_disabled(true);
  theme_load();
  // Set last, so a failed set-up can be tried again and the size getters do not query the display
  // before the band exists.
  g_band.ready = true;
  return true;
}

const FrameBand* fb_state() { return &g_band; }

void fb_reset_for_tests() {
  if (g_band.pixels) mem_unmap(g_band.pixels, g_band.bytes);
  g_band = FrameBand{};
}

u64 wlib_font_px() { return 15 * display_scale(); }
u64 wlib_mono_font_px() { return 16 * display_scale(); }
u64 wlib_icon_px() { return 16 * display_scale(); }

bool fb_display_refresh() {
  i64 w = display_query(DISPLAY_WIDTH);
  i64 h = display_query(DISPLAY_HEIGHT);
  if (!usable(w) || !usable(h)) return false;
  if ((u64)w == g_band.display_w && (u64)h == g_band.display_h) return false;
  g_band.display_w = (u64)w;
  g_band.display_h = (u64)h;
  band_resize();
  return true;
}

// A changed size can remap the band and puts its top back to 0, so a pointer taken from fb_pixels
// before this call may no longer be valid.
u64 display_width() {
  if (g_band.ready) fb_display_refresh();
  return g_band.display_w;
}

u64 display_height() {
  if (g_band.ready) fb_display_refresh();
  return g_band.display_h;
}

u32* fb_pixels() { return g_band.pixels; }
u64 fb_stride() { return g_band.stride; }
u64 fb_band_rows() { return g_band.rows; }
u64 fb_band_top() { return g_band.top; }
void fb_set_band_top(u64 row) { g_band.top = row; }

// Until the first call the clip is empty and fb_put stores nothing.
void fb_set_clip(u64 x0, u64 y0, u64 x1, u64 y1) {
  g_band.clip_x0 = x0;
  g_band.clip_y0 = y0;
  g_band.clip_x1 = x1;
  g_band.clip_y1 = y1;
}
u64 fb_clip_x0() { return g_band.clip_x0; }
u64 fb_clip_y0() { return g_band.clip_y0; }
u64 fb_clip_x1() { return g_band.clip_x1; }
u64 fb_clip_y1() { return g_band.clip_y1; }

void fb_put(u64 x, u64 y, u32 colour) {
  const FrameBand& b = g_band;
  if (x < b.clip_x0 || x >= b.clip_x1 || y < b.clip_y0 || y >= b.clip_y1) return;
  // y is compared with the top before the subtraction, which would otherwise wrap for rows above
  // the band.
  if (x >= b.stride || y < b.top || y - b.top >= b.rows || !b.pixels) return;
  b.pixels[x + (y - b.top) * b.stride] = colour;
}

u32 fb_get(u64 x, u64 y) {
  const FrameBand& b = g_band;
  if (x >= b.stride || y < b.top || y - b.top >= b.rows || !b.pixels) return 0;
  return b.pixels[x + (y - b.top) * b.stride];
}

// alpha and inverse must add up to 255. The 127 rounds to nearest: dst 10, src 20, alpha 200 gives
// 4677 / 255 = 18, where plain truncation would give 17.
u64 channel_blend(u64 dst, u64 src, u64 alpha, u64 inverse) { return (src * alpha + dst * inverse + 127) / 255; }

u32 colour_blend(u32 dst, u32 src, u64 alpha) {
  if (alpha == 0) return dst;
  if (alpha >= 255) return src;
  u64 out = 0;
  for (u64 shift = 0; shift <= 16; shift += 8) {
    out |= channel_blend((dst >> shift) & 0xFF, (src >> shift) & 0xFF, alpha, 255 - alpha) << shift;
  }
  return (u32)out;
}

void fb_mark_opaque_rect(u64 x, u64 y, u64 w, u64 h) {
  if (w == 0 || h == 0 || theme_window_alpha_effective() >= 100) return;
  for (u64 j = 0; j < h; j++) {
    for (u64 i = 0; i < w; i++) fb_put(x + i, y + j, (fb_get(x + i, y + j) & PIXEL_RGB) | PIXEL_KEEP_OPAQUE);
  }
}

void fb_halo_text(u64 x, u64 y, u64 w, u64 h) {
  if (w == 0 || h == 0 || theme_window_alpha_effective() >= 100) return;
  FrameBand& b = g_band;
  if (!b.pixels) return;
  // The halo stays inside the rectangle and the band on every side.
  u64 x0 = x, y0 = y > b.top ? y : b.top;
  u64 x1 = x + w < b.stride ? x + w : b.stride;
  u64 y1 = y + h < b.top + b.rows ? y + h : b.top + b.rows;
  if (x0 >= x1 || y0 >= y1) return;
  u32 sample = fb_get(x, y) & PIXEL_RGB;
  for (u64 py = y0; py < y1; py++) {
    for (u64 px = x0; px < x1; px++) {
      // Compares colour alone, so marks set around earlier pixels do not make the background count
      // as text.
      if ((fb_get(px, py) & PIXEL_RGB) == sample) continue;
      // The neighbourhood starts two pixels back but not before the rectangle: with x0 = 0, px = 1
      // covers columns 0 to 3.
      u64 nx0 = px >= x0 + 2 ? px - 2 : x0, ny0 = py >= y0 + 2 ? py - 2 : y0;
      for (u64 ny = ny0; ny <= py + 2 && ny < y1; ny++) {
        for (u64 nx = nx0; nx <= px + 2 && nx < x1; nx++) {
          u32* p = &b.pixels[nx + (ny - b.top) * b.stride];
          // Writes straight into the band, so the bounds computed above are its only limits and
          // the clip has no effect.
          if ((*p >> 24) != 1) *p = (*p & PIXEL_RGB) | PIXEL_KEEP_OPAQUE;
        }
      }
    }
  }
}
