// Per-glyph data: advances from hmtx, outline locations from loca and the
// bounds in each glyph's glyf header.
#include "lib/qex/text/font/font_face.h"

namespace {

// The face's reads, inline: these run for every glyph drawn or measured.
inline u16 read_u16(const FontFace* f, u64 offset) { return font_bytes_u16(f->data, f->length, offset); }
inline u32 read_u32(const FontFace* f, u64 offset) { return font_bytes_u32(f->data, f->length, offset); }

}  // namespace

u32 font_glyph_advance(const FontFace* face, u32 glyph) {
  u32 id = 0;
  const FontFace* f = font_glyph_face(face, glyph, &id);
  if (!f || !f->parsed || f->number_of_hmetrics == 0) return 0;
  // Glyphs past the last full metric share its advance (monospaced tails).
  if (id >= f->number_of_hmetrics) id = f->number_of_hmetrics - 1;
  return read_u16(f, f->hmtx_offset + 4 * (u64)id);
}

bool font_glyph_location(const FontFace* face, u32 glyph, u64* out_offset, u64* out_length) {
  if (!face->parsed || glyph >= face->glyph_count || face->loca_length == 0) return false;
  u64 start, end;
  if (face->index_to_loc_format != 0) {
    start = read_u32(face, face->loca_offset + 4 * (u64)glyph);
    end = read_u32(face, face->loca_offset + 4 * (u64)glyph + 4);
  } else {
    start = 2 * (u64)read_u16(face, face->loca_offset + 2 * (u64)glyph);
    end = 2 * (u64)read_u16(face, face->loca_offset + 2 * (u64)glyph + 2);
  }
  if (start >= end) return false;
  // Outline data that would run past the end of the file is no glyph.
  if (face->glyf_offset + end > face->length) return false;
  *out_offset = face->glyf_offset + start;
  *out_length = end - start;
  return true;
}

bool font_glyph_bounds(const FontFace* face, u32 glyph, i32* x_min, i32* y_min, i32* x_max, i32* y_max) {
  u32 id = 0;
  const FontFace* f = font_glyph_face(face, glyph, &id);
  u64 at = 0, len = 0;
  if (!f || !font_glyph_location(f, id, &at, &len)) return false;
  font_outline_bounds(f, at, x_min, y_min, x_max, y_max);
  return true;
}
