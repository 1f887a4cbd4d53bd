// The glyph source of the window library: GlyphBitmap rendering and pair
// kerning in 26.6 fixed point.
#include "lib/base/bytes.h"
#include "lib/qex/gfx/numeric.h"
#include "lib/qex/text/font/font_glyph_coverage.h"
#include "lib/qex/text/font/font_manager.h"
#include "lib/qex/text/font/font_manager_state.h"
#include "lib/qex/text/font/font_outline.h"

namespace {

void put_header(u8* buffer, u64 width, u64 height, i64 left, i64 top, i64 advance) {
  const u64 words[6] = {width, height, (u64)left, (u64)top, (u64)advance, width * height};
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  __builtin_memcpy(buffer, words, sizeof words);  // the words' bytes are already in order
#else
  for (u64 i = 0; i < 6; i++) bytes_put_le64(buffer + 8 * i, words[i]);
#endif
}

// Largest kerning size the 26.6 conversion is kept exact for.
constexpr u64 KERN_SIZE_MAX = 0xFFFF;

}  // namespace

bool font_is_invisible(u32 cp) {
  return cp == 0x200B || cp == 0x200C || cp == 0x200D || cp == 0x2060 || cp == 0xFE0E || cp == 0xFE0F ||
         cp == 0xFEFF;
}

u64 font_scale_16(const FontFace* face, u64 pixel_size) {
  if (face->units_per_em == 0) return 0;
  return (pixel_size << 16) / face->units_per_em;
}

i64 font_units_to_26_6(i64 value, u64 scale) { return (value * (i64)scale) >> 10; }

u64 font_glyph_render_cb(u64 role, u64 size, u32 cp, u8* buffer, u64 length) {
  if (g_fonts.phase != FONT_MANAGER_READY || size < 1 || size > FONT_PIXEL_SIZE_MAX ||
      length < GLYPH_BITMAP_HEADER || !buffer)
    return 0;
  i64 slot = font_role_slot(role);
  if (slot < 0) return 0;
  const FontFace* face = &g_fonts.faces[slot];
  u32 glyph = font_glyph_index(face, cp);
  if (glyph == 0) {
    i64 fallback = font_fallback_slot(role, cp);
    if (fallback >= 0) {
      face = &g_fonts.faces[fallback];
      glyph = font_glyph_index(face, cp);
    } else if (font_is_invisible(cp)) {
      put_header(buffer, 0, 0, 0, 0, 0);
      return GLYPH_BITMAP_HEADER;
    }
    // Otherwise glyph 0, the face's missing-glyph shape, with its advance.
  }
  i64 advance = font_units_to_26_6(font_glyph_advance(face, glyph), font_scale_16(face, size));

  double s = (double)size / face->units_per_em;
  i64 left = 0, top = 0;
  u64 width = 0, height = 0;
  // The outline is located once: its header gives the bounds and the rest
  // is drawn.
  u32 local = 0;
  const FontFace* f = font_glyph_face(face, glyph, &local);
  u64 at = 0, len = 0;
  bool located = f && font_glyph_location(f, local, &at, &len);
  i32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (located) font_outline_bounds(f, at, &x0, &y0, &x1, &y1);
  if (located && x0 < x1 && y0 < y1) {
    left = (i64)num_floor(x0 * s);
    i64 right = (i64)num_ceil(x1 * s);
    i64 bottom = (i64)num_floor(y0 * s);
    top = (i64)num_ceil(y1 * s);
    width = (u64)(right - left);
    height = (u64)(top - bottom);
  }
  if (width > FONT_GLYPH_SIDE_MAX || height > FONT_GLYPH_SIDE_MAX || GLYPH_BITMAP_HEADER + width * height > length)
    return 0;

  // Simple glyphs inside their box take the glyph rasteriser; the rest (and
  // sizes the exact raster refuses, so that both refuse alike) the general path.
  bool drawn = width * height == 0;
  if (!drawn && raster_buffer_size(width, height) <= FONT_GLYPH_RASTER_BYTES)
    drawn = font_glyph_coverage_data(f->data + at, len, s, left, top, width, height, &g_fonts.glyph_raster,
                                     buffer + GLYPH_BITMAP_HEADER) == FONT_COVERAGE_DONE;
  if (!drawn) {
    Raster* r = &g_fonts.raster;
    if (!raster_begin(r, width, height, (double)left, (double)-top)) return 0;
    raster_mark_whole(r);  // the box is the glyph's: its edges reach nearly every row
    if (!font_glyph_draw(face, glyph, r, g_fonts.points, FONT_POINT_BUFFER_BYTES, 0, 0, 0, s)) return 0;
    raster_finish_octets(r, buffer + GLYPH_BITMAP_HEADER);
  }
  put_header(buffer, width, height, left, top, advance);
  return GLYPH_BITMAP_HEADER + width * height;
}

i64 font_kern_cb(u64 role, u64 size, u32 left, u32 right) {
  if (g_fonts.phase != FONT_MANAGER_READY || size > KERN_SIZE_MAX) return 0;
  i64 slot = font_role_slot(role);
  if (slot < 0) return 0;
  const FontFace* face = &g_fonts.faces[slot];
  u32 l = font_glyph_index(face, left), r = font_glyph_index(face, right);
  if (l == 0 || r == 0) return 0;
  return font_units_to_26_6(font_glyph_kern(face, l, r), font_scale_16(face, size));
}
