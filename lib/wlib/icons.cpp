/*
 * Draws icons from two sources into the framebuffer. Font icons go through the glyph cache under
 * the icon font and are blended in the caller's colour. Pixel icons are read word by word from a
 * caller's record, and each visible pixel becomes a filled square in its own colour or a theme
 * colour. The draw calls return false when there is nothing they can draw.
 */
#include "lib/wlib/icons.h"

#include "lib/base/mem.h"
#include "lib/base/sys_abi.h"
#include "lib/theme/roles.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/glyph_cache.h"

namespace {

constexpr u8 PIXEL_ICON_MAGIC[4] = {'Q', 'Z', 'I', 'C'};
constexpr u64 TONE_CLEAR = 0;
constexpr u64 TONE_OPAQUE = 255;
// Indexed by tone. Entry 0 only serves direct callers of the tone lookup, as the pixel drawing
// skips tone 0 first.
constexpr u64 TONE_ROLES[] = {ROLE_WINDOW_TEXT, ROLE_WINDOW_TEXT, ROLE_TEXT_MUTED, ROLE_ACCENT, ROLE_FOCUS_RING,
                              ROLE_PANEL_BG};

u32 word_at(const void* icon, u64 index) {
  u32 v;
  // Copied because the record need not be aligned to 4 bytes. The index is not checked against the
  // record's end.
  mem_copy(&v, (const u8*)icon + 4 * index, 4);
  return v;
}

// The icon glyph's slot, or GLYPH_NO_SLOT when it has nothing to draw.
u64 drawable_slot(u32 code_point, u64 size) {
  u64 slot = wlib_glyph_lookup(ICON_FONT, size, code_point);
  // Must come before the slot is read: this index is beyond the table and would yield null.
  if (slot == GLYPH_NO_SLOT) return slot;
  const GlyphSlot* s = wlib_glyph_slot(slot);
  return s->width == 0 || s->height == 0 ? GLYPH_NO_SLOT : slot;
}

}  // namespace

u64 wlib_icon_width(u32 code_point, u64 size) {
  u64 slot = wlib_glyph_lookup(ICON_FONT, size, code_point);
  return slot == GLYPH_NO_SLOT ? 0 : wlib_glyph_slot(slot)->width;
}

bool wlib_icon_draw(u32 code_point, u64 x, u64 y, u64 size, u32 colour) {
  u64 slot = drawable_slot(code_point, size);
  if (slot == GLYPH_NO_SLOT) return false;
  wlib_glyph_draw(slot, (i64)x, (i64)(y + size), colour);
  return true;
}

bool wlib_icon_draw_centred(u32 code_point, u64 x, u64 y, u64 box_h, u64 size, u32 colour) {
  u64 slot = drawable_slot(code_point, size);
  if (slot == GLYPH_NO_SLOT) return false;
  const GlyphSlot* s = wlib_glyph_slot(slot);
  // An icon taller than the box starts at its top, which also keeps the unsigned subtraction from
  // wrapping. An odd rest puts the spare row below.
  u64 row = box_h > s->height ? y + (box_h - s->height) / 2 : y;
  // Drawing subtracts top again, so adding it here puts the first bitmap row on row. With y 100,
  // box 20, height 12 and top 11, row is 104 and the baseline 115.
  wlib_glyph_draw(slot, (i64)x, (i64)row + s->top, colour);
  return true;
}

u32 wlib_icon_tone_colour(u64 tone) {
  u64 role = tone < sizeof TONE_ROLES / sizeof TONE_ROLES[0] ? TONE_ROLES[tone] : ROLE_WINDOW_TEXT;
  return (u32)(theme_role_colour(role) & PIXEL_RGB);
}

// Needs four readable bytes and says nothing about the dimensions.
bool wlib_pixel_icon_valid(const void* icon) {
  if (!icon) return false;
  const u8* b = (const u8*)icon;
  return b[0] == PIXEL_ICON_MAGIC[0] && b[1] == PIXEL_ICON_MAGIC[1] && b[2] == PIXEL_ICON_MAGIC[2] &&
         b[3] == PIXEL_ICON_MAGIC[3];
}

u64 wlib_pixel_icon_width(const void* icon) { return wlib_pixel_icon_valid(icon) ? word_at(icon, 1) : 0; }
u64 wlib_pixel_icon_height(const void* icon) { return wlib_pixel_icon_valid(icon) ? word_at(icon, 2) : 0; }

bool wlib_pixel_icon_draw(const void* icon, u64 x, u64 y, u64 scale) {
  u64 w = wlib_pixel_icon_width(icon), h = wlib_pixel_icon_height(icon);
  // An invalid or null icon has size 0 and ends here too. The upper limits bound the reads, but
  // the caller must supply the full 12 + 4 * w * h bytes.
  if (w == 0 || h == 0 || w > PIXEL_ICON_SIDE_MAX || h > PIXEL_ICON_SIDE_MAX) return false;
  if (scale == 0) scale = 1;
  if (scale > PIXEL_ICON_SCALE_MAX) scale = PIXEL_ICON_SCALE_MAX;
  for (u64 r = 0; r < h; r++) {
    for (u64 c = 0; c < w; c++) {
      // In an icon 16 wide, row 2, column 3 is word 38; at scale 2 its block starts 6 right and 4
      // down.
      u32 v = word_at(icon, 3 + r * w + c);
      u64 tone = v >> 24;
      if (tone == TONE_CLEAR) continue;
      // 0xFF102030 is drawn as 0x102030, while 0x03102030 takes the accent role and ignores its
      // low bits.
      u32 colour = tone == TONE_OPAQUE ? (v & PIXEL_RGB) : wlib_icon_tone_colour(tone);
      fb_fill_rect(x + c * scale, y + r * scale, scale, scale, colour);
    }
  }
  return true;
}
