// Setting up a face: defaults, the table directory and parsing.
#include "lib/qex/text/font/font_face.h"

#include "lib/qex/text/font/font_read.h"

namespace {

// Sets up a FontFace record and fills it from the bytes of a font file. font_face_init writes the
// defaults; font_face_parse then walks the table directory for metrics and table offsets, has the
// cmap subtable and the GPOS kern lookups picked, and fills small_cmap last. The reads here go
// through the record's own data and length, so parsing stores those two first. Parsing leaves the
// fallback fields alone, so font_set_fallbacks may run before or after it, but not before
// font_face_init, which clears them.
u32 fallback_none(u32, u32, void*) { return 0; }

constexpr u32 TAG_TRUE = 0x74727565;  // "true", the old Apple version tag
constexpr u32 VERSION_1 = 0x00010000;

}  // namespace

FontFace* font_face_init(FontFace* face) {
  face->data = nullptr;
  face->length = 0;
  face->parsed = 0;
  face->units_per_em = FONT_UPEM_DEFAULT;
  face->glyph_count = 0;
  face->loca_offset = face->loca_length = 0;
  face->index_to_loc_format = 0;
  face->glyf_offset = face->glyf_length = 0;
  face->hmtx_offset = face->hmtx_length = 0;
  face->number_of_hmetrics = 0;
  face->cmap_subtable = 0;
  face->cmap_format = 0;
  face->kern_offset = face->kern_length = 0;
  face->gpos_offset = face->gpos_length = 0;
  for (u64 i = 0; i < FONT_KERN_LOOKUPS_MAX; i++) face->kern_lookups[i] = 0;
  face->kern_lookup_count = 0;
  // Ascent and descent add up to 1000, one em at the default units_per_em.
  face->ascent = 800;
  face->descent = 200;
  face->line_gap = 0;
  for (u64 i = 0; i < FONT_SMALL_CMAP; i++) face->small_cmap[i] = 0;
  face->small_cmap_valid = 0;
  face->fallback1 = nullptr;
  face->fallback2 = nullptr;
  face->fallback_fn = FontFallback{fallback_none, nullptr};
  face->fallback_on = 0;
  return face;
}

u8 font_read_u8(const FontFace* face, u64 offset) { return font_bytes_u8(face->data, face->length, offset); }
u16 font_read_u16(const FontFace* face, u64 offset) { return font_bytes_u16(face->data, face->length, offset); }
u32 font_read_u32(const FontFace* face, u64 offset) { return font_bytes_u32(face->data, face->length, offset); }
i32 font_read_s16(const FontFace* face, u64 offset) { return font_s16_from(font_read_u16(face, offset)); }

u64 font_count_fit(const FontFace* face, u64 at, u64 count, u64 size) {
  // Without this test the subtraction below would wrap to a huge room.
  if (at >= face->length) return 0;
  // Only whole records count: with length 100, at 12 and size 16, 88 / 16 leaves room for 5, so a
  // stored count of 9 becomes 5. size must not be 0.
  u64 room = (face->length - at) / size;
  return count < room ? count : room;
}

// The directory is walked in order; a first match whose offset lies outside
// the file ends the search without trying later records.
static bool table_find(const FontFace* face, u8 t1, u8 t2, u8 t3, u8 t4, u64* out_offset, u64* out_length) {
  u64 count = font_count_fit(face, 12, font_read_u16(face, 4), 16);
  for (u64 i = 0; i < count; i++) {
    u64 rec = 12 + 16 * i;
    if (font_read_u8(face, rec) != t1 || font_read_u8(face, rec + 1) != t2 || font_read_u8(face, rec + 2) != t3 ||
        font_read_u8(face, rec + 3) != t4)
      continue;
    u64 offset = font_read_u32(face, rec + 8);
    if (offset >= face->length) return false;
    *out_offset = offset;
    *out_length = font_read_u32(face, rec + 12);
    return true;
  }
  return false;
}

bool font_table_find(const FontFace* face, u8 t1, u8 t2, u8 t3, u8 t4, u64* out_offset, u64* out_length) {
  // font_face_parse calls table_find directly, because parsed is still 0 while it runs.
  if (!face->parsed) return false;
  return table_find(face, t1, t2, t3, t4, out_offset, out_length);
}

namespace {
// Grows with each call of font_face_parse, failed ones included.
u64 g_generation = 1;
}  // namespace

u64 font_face_generation() { return g_generation; }

bool font_face_parse(FontFace* face, const u8* data, u64 length) {
  font_kern_pairs_forget();
  font_cmap_memo_forget();
  ++g_generation;
  face->data = data;
  face->length = length;
  // Stays 0 on every early return below, even though some fields may already hold values of the
  // new file.
  face->parsed = 0;
  if (!data || length < FONT_MIN_FILE) return false;
  u32 version = font_read_u32(face, 0);
  if (version != VERSION_1 && version != TAG_TRUE) return false;

  u64 off = 0, len = 0;
  if (!table_find(face, 'h', 'e', 'a', 'd', &off, &len)) return false;
  face->units_per_em = font_read_u16(face, off + 18);
  // Scaling divides by this value, so a stored 0 gives way to the default.
  if (face->units_per_em == 0) face->units_per_em = FONT_UPEM_DEFAULT;
  face->index_to_loc_format = font_read_s16(face, off + 50);

  if (!table_find(face, 'h', 'h', 'e', 'a', &off, &len)) return false;
  face->ascent = font_read_s16(face, off + 4);
  // The file counts upwards from the baseline: a stored -200 becomes 200.
  face->descent = -font_read_s16(face, off + 6);
  face->line_gap = font_read_s16(face, off + 8);
  face->number_of_hmetrics = font_read_u16(face, off + 34);

  if (!table_find(face, 'm', 'a', 'x', 'p', &off, &len)) return false;
  face->glyph_count = font_read_u16(face, off + 4);

  if (!table_find(face, 'h', 'm', 't', 'x', &face->hmtx_offset, &face->hmtx_length)) return false;

  bool has_loca = table_find(face, 'l', 'o', 'c', 'a', &face->loca_offset, &face->loca_length);
  bool has_glyf = table_find(face, 'g', 'l', 'y', 'f', &face->glyf_offset, &face->glyf_length);
  if (!has_loca || !has_glyf) {
    // A bitmap-only face: accepted without outlines.
    if (!table_find(face, 'C', 'B', 'D', 'T', &off, &len)) return false;
    // One of the two tables may have been found and stored, so both lengths are cleared.
    face->loca_length = 0;
    face->glyf_length = 0;
  }

  // table_find leaves its outputs untouched when it fails, so a length from an earlier parse has
  // to be cleared here.
  if (!table_find(face, 'k', 'e', 'r', 'n', &face->kern_offset, &face->kern_length)) face->kern_length = 0;
  if (table_find(face, 'G', 'P', 'O', 'S', &face->gpos_offset, &face->gpos_length)) font_gpos_collect(face);
  if (table_find(face, 'c', 'm', 'a', 'p', &off, &len))
    font_cmap_choose(face, off);
  else
    face->cmap_subtable = 0;

  // Set before the loop, since lookups answer 0 on an unparsed face.
  face->parsed = 1;
  face->small_cmap_valid = 0;
  for (u32 cp = 0; cp < FONT_SMALL_CMAP; cp++) face->small_cmap[cp] = font_glyph_index(face, cp);
  face->small_cmap_valid = 1;
  return true;
}

void font_set_fallbacks(FontFace* face, FontFace* first, FontFace* second, FontFallback callback) {
  face->fallback1 = first;
  face->fallback2 = second;
  // A null fn is replaced, so fallback_fn.fn can be called without a test.
  face->fallback_fn = callback.fn ? callback : FontFallback{fallback_none, nullptr};
  face->fallback_on = 1;
}

const FontFace* font_glyph_face(const FontFace* face, u32 glyph, u32* out_local) {
  *out_local = glyph & FONT_GLYPH_LOCAL_MASK;
  if (glyph <= FONT_GLYPH_LOCAL_MASK) return face;
  // Glyph 0x02000005 has tag 2 and local glyph 5, so it is glyph 5 of fallback2; a tag above 2
  // gives null.
  u32 tag = glyph >> FONT_GLYPH_TAG_SHIFT;
  if (tag == 1) return face->fallback1;
  if (tag == 2) return face->fallback2;
  return nullptr;
}
