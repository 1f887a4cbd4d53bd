/*
 * Walks UTF-8 text one character at a time through TextWalk and turns cached glyph advances and
 * kerning into pen positions. Drawing, widths, caret positions and hit tests share that walk, so
 * measured text agrees with drawn text. Each loop calls next() first, which brings the pen to the
 * character, then advance(), which moves past it. Beside the walk, font metrics are derived from
 * single glyphs and finished band rows go to the kernel.
 */
#include "lib/wlib/text.h"

#include "lib/base/sys.h"
#include "lib/base/utf8.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/glyph_cache.h"

namespace {

constexpr u64 FONT_MONO = 1;
constexpr u32 CP_ASCENT = 0x6C;  // small letter l
constexpr u32 CP_CELL = 0x30;    // digit zero

bool g_pointer_claimed = false;

// Walks the characters of a text: kerning with the previous one, then the
// glyph. Stops at the end, a NUL or a decoded length of 0.
struct TextWalk {
  u64 font, size;
  const char* text;
  u64 len;
  u64 offset = 0;      // start of the current character
  u64 char_len = 0;
  u32 cp = 0;
  bool has_prev = false;
  u32 prev = 0;
  i64 pen = 0;         // 1/64 pixel, before the current character's advance

  // Moves to the next character and adds the kerning with the previous one.
  bool next() {
    // char_len still belongs to the previous character, and is 0 on the first call. When the walk
    // stops at a NUL the offset stays on it, which wlib_text_index_at relies on for its result.
    offset += char_len;
    if (offset >= len) return false;
    Utf8Decoded d = utf8_decode(text, len, offset);
    char_len = utf8_len(d);
    cp = utf8_cp(d);
    if (char_len == 0 || cp == 0) return false;
    if (has_prev) pen += wlib_glyph_kern(font, size, prev, cp);
    return true;
  }
  // The current character's slot; adds its advance and remembers it.
  u64 advance() {
    u64 slot = wlib_glyph_lookup(font, size, cp);
    // A glyph without a slot adds no width but still becomes the previous character for kerning.
    if (slot != GLYPH_NO_SLOT) pen += wlib_glyph_slot(slot)->advance;
    prev = cp;
    has_prev = true;
    return slot;
  }
};

TextWalk walk_of(u64 font, u64 size, const char* text, u64 len) {
  // A null text becomes an empty one, so the walking functions need no check of their own.
  TextWalk w{font, size, text, text ? len : 0};
  return w;
}

}  // namespace

i64 wlib_text_draw(u64 font, u64 size, i64 x, i64 baseline_y, const char* text, u64 len, u32 colour) {
  TextWalk w = walk_of(font, size, text, len);
  w.pen = x * 64;
  while (w.next()) {
    // Read before advance() moves the pen; next() has already added the kerning.
    i64 at = w.pen >> 6;
    u64 slot = w.advance();
    if (slot != GLYPH_NO_SLOT) wlib_glyph_draw(slot, at, baseline_y, colour);
  }
  i64 end = w.pen >> 6;
  if (end > x) {
    i64 ascent = (i64)wlib_font_ascent(font, size);
    i64 top = baseline_y > ascent + 1 ? baseline_y - ascent - 1 : 0;
    fb_halo_text(x < 0 ? 0 : (u64)x, (u64)top, (u64)(end - x + 1), wlib_line_height(size) + 2);
  }
  return end;
}

u64 wlib_text_width(u64 font, u64 size, const char* text, u64 len) {
  TextWalk w = walk_of(font, size, text, len);
  while (w.next()) w.advance();
  // Kerning could leave the pen below zero, which would wrap in the unsigned result.
  return w.pen > 0 ? (u64)(w.pen >> 6) : 0;
}

u64 wlib_text_x_at(u64 font, u64 size, const char* text, u64 len, u64 offset) {
  TextWalk w = walk_of(font, size, text, len);
  while (w.next()) {
    if (w.offset == offset) return w.pen > 0 ? (u64)(w.pen >> 6) : 0;
    w.advance();
  }
  return w.pen > 0 ? (u64)(w.pen >> 6) : 0;
}

u64 wlib_text_pens(u64 font, u64 size, const char* text, u64 len, u64* offsets, u64* pens, u64 cap) {
  TextWalk w = walk_of(font, size, text, len);
  u64 n = 0;
  while (n < cap && w.next()) {
    offsets[n] = w.offset;
    pens[n++] = w.pen > 0 ? (u64)(w.pen >> 6) : 0;
    w.advance();
  }
  return n;
}

u64 wlib_text_index_at(u64 font, u64 size, const char* text, u64 len, u64 x) {
  TextWalk w = walk_of(font, size, text, len);
  while (w.next()) {
    w.advance();
    // With right edges at 8 and 16 pixels, x = 10 passes the first character and returns the
    // second one's offset.
    if ((w.pen >> 6) > (i64)x) return w.offset;
  }
  return w.offset >= w.len ? w.len : w.offset;
}

u64 wlib_text_cp_count(const char* text, u64 len) { return text ? utf8_count(text, len) : 0; }

u64 wlib_font_ascent(u64 font, u64 size) {
  u64 slot = wlib_glyph_lookup(font, size, CP_ASCENT);
  if (slot == GLYPH_NO_SLOT) return size;
  i64 top = wlib_glyph_slot(slot)->top;
  return top > 0 ? (u64)top : 0;
}

u64 wlib_line_height(u64 size) { return size + size / 4; }

u64 wlib_mono_cell_width(u64 size) {
  u64 slot = wlib_glyph_lookup(FONT_MONO, size, CP_CELL);
  if (slot == GLYPH_NO_SLOT) return size;
  i64 adv = wlib_glyph_slot(slot)->advance;
  // Rounds up so that the advance fits its cell: 500/64 pixel gives 563 >> 6 = 8.
  return adv > 0 ? (u64)((adv + 63) >> 6) : 0;
}

i64 wlib_band_blit(u64 handle, u64 x, u64 y, u64 w, u64 h) {
  if (w == 0 || h == 0) return 0;
  u64 top = fb_band_top(), rows = fb_band_rows(), stride = fb_stride();
  if (y < top) return 0;
  u64 rel = y - top;
  if (rel >= rows) return 0;
  // Rows beyond the band are cut: top 64, 32 rows, y 80 and h 40 give rel 16 and h 16.
  if (rel + h > rows) h = rows - rel;
  // A rectangle wider than the band's rows would be read past them.
  if (x >= stride || w > stride - x) return 0;
  const u32* first = fb_pixels() + rel * stride + x;
  // Each packed argument holds two 16-bit halves, so y and h must stay below 65536.
  return sys_call(KSYS_BLIT, handle, (x << 16) | y, (w << 16) | h, (u64)first, stride);
}

void wlib_pointer_shape_set(u64 shape) { sys_call(KSYS_POINTER, shape, 0, 0); }
void wlib_pointer_claim() { g_pointer_claimed = true; }
bool wlib_pointer_claimed() { return g_pointer_claimed; }
