// TrueType and OpenType faces read in place.
//
// A FontFace holds only offsets into the caller's bytes of a whole font file:
// parsing copies and allocates nothing, and every lookup reads the file
// through the bounds-checked reading rule of font_read.h. Only glyf (quadratic)
// outlines are supported: CFF files are refused, and a colour-bitmap (CBDT)
// font is a face without outlines.
//
// Glyph ids are 32-bit. Ids up to 0xFFFFFF are the face's own glyphs; a larger
// id names a fallback face in bits 24..31 (1 the first, 2 the second) and that
// face's glyph in bits 0..23. Advances, bounds and outlines follow the tag;
// kerning of a pair with a tagged id is 0.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/text/font/font_read.h"

constexpr u64 FONT_KERN_LOOKUPS_MAX = 16;    // GPOS kern lookups kept per face
constexpr u64 FONT_SMALL_CMAP = 256;         // code points answered without the file
constexpr u32 FONT_GLYPH_LOCAL_MASK = 0xFFFFFF;
constexpr u32 FONT_GLYPH_TAG_SHIFT = 24;
constexpr u32 FONT_FALLBACK_FROM = 160;      // code points below never go to a fallback
constexpr u64 FONT_MIN_FILE = 12;            // a file of fewer bytes is refused
constexpr u32 FONT_UPEM_DEFAULT = 1000;

struct FontFace;

// The fallback callback: (code point, units per em of the asking face, user
// data) -> tagged glyph id or 0.
using FontFallbackFn = u32 (*)(u32 code_point, u32 units_per_em, void* user);
struct FontFallback {
  FontFallbackFn fn;
  void* user;
};

struct FontFace {
  const u8* data;  // not owned; must outlive the face
  u64 length;
  u64 parsed;      // 1 after a successful parse; every lookup answers 0 before
  u32 units_per_em;
  u32 glyph_count;
  u64 loca_offset;
  u64 loca_length;
  i64 index_to_loc_format;  // 0 short offsets, anything else long offsets
  u64 glyf_offset;
  u64 glyf_length;
  u64 hmtx_offset;
  u64 hmtx_length;
  u32 number_of_hmetrics;
  u64 cmap_subtable;  // offset of the chosen subtable, 0 = none
  u32 cmap_format;
  u64 kern_offset;
  u64 kern_length;    // 0 = no kern table
  u64 gpos_offset;
  u64 gpos_length;
  u32 kern_lookups[FONT_KERN_LOOKUPS_MAX];  // ascending and distinct
  u64 kern_lookup_count;
  i32 ascent;
  i32 descent;  // positive below the baseline
  i32 line_gap;
  u32 small_cmap[FONT_SMALL_CMAP];
  u64 small_cmap_valid;
  FontFace* fallback1;
  FontFace* fallback2;
  FontFallback fallback_fn;
  u64 fallback_on;
};

// Setting up.
FontFace* font_face_init(FontFace* face);
bool font_face_parse(FontFace* face, const u8* data, u64 length);
void font_set_fallbacks(FontFace* face, FontFace* first, FontFace* second, FontFallback callback);

// Raw reads of the face's bytes under the reading rule.
u8 font_read_u8(const FontFace* face, u64 offset);
u16 font_read_u16(const FontFace* face, u64 offset);
u32 font_read_u32(const FontFace* face, u64 offset);
i32 font_read_s16(const FontFace* face, u64 offset);
// A record count read from the file, cut to the records of `size` bytes
// that fit between `at` and the end of the file.
u64 font_count_fit(const FontFace* face, u64 at, u64 count, u64 size);
// Binary search over `count` records of `stride` bytes from `first`, sorted by
// a big-endian key of 2 bytes (or 4 when wide) at `key_at` inside each record:
// the index of the first record whose key is not below `key`, count when none.
inline u64 font_lower_bound(const FontFace* face, u64 first, u64 count, u64 stride, u64 key_at, bool wide, u32 key) {
  u64 lo = 0, hi = count;
  while (lo < hi) {
    u64 mid = lo + (hi - lo) / 2;
    u64 at = first + stride * mid + key_at;
    u32 k = wide ? font_bytes_u32(face->data, face->length, at) : font_bytes_u16(face->data, face->length, at);
    if (k < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// The table record of a tag (first match in directory order).
bool font_table_find(const FontFace* face, u8 t1, u8 t2, u8 t3, u8 t4, u64* out_offset, u64* out_length);

// Steps of parsing: the cmap subtable choice and the GPOS kern lookups.
void font_cmap_choose(FontFace* face, u64 cmap_offset);
void font_gpos_collect(FontFace* face);

// Code points to glyphs.
u32 font_cmap_lookup(const FontFace* face, u32 code_point);
// Forgets the remembered code points (every parse of a face does).
void font_cmap_memo_forget();
// Counts the parses of any face: what is remembered about a face is good
// while this stays the same (a face record may be parsed again over other
// data).
u64 font_face_generation();
// One cmap subtable by its offset in the file, whatever was chosen; 0 when
// its format is not one of 0, 4, 6, 12.
u32 font_cmap_subtable_lookup(const FontFace* face, u64 subtable, u32 code_point);
u32 font_glyph_index(const FontFace* face, u32 code_point);

// Metrics and kerning, in font units.
u32 font_glyph_advance(const FontFace* face, u32 glyph);
i32 font_glyph_kern(const FontFace* face, u32 left, u32 right);
// Forgets the remembered pairs (every parse of a face does, since a face
// record may be parsed again over other data).
void font_kern_pairs_forget();
bool font_has_kerning(const FontFace* face);
i32 font_kern_table_pair(const FontFace* face, u32 left, u32 right);
// The GPOS pair adjustment summed over the kern lookups.
i32 font_gpos_pair(const FontFace* face, u32 left, u32 right);

// Outline data of a glyph.
bool font_glyph_location(const FontFace* face, u32 glyph, u64* out_offset, u64* out_length);
bool font_glyph_bounds(const FontFace* face, u32 glyph, i32* x_min, i32* y_min, i32* x_max, i32* y_max);
// The bounds in the header of the outline data at `at` (the offset
// font_glyph_location gives), inline: they are read for every glyph drawn.
inline void font_outline_bounds(const FontFace* f, u64 at, i32* x_min, i32* y_min, i32* x_max, i32* y_max) {
  *x_min = font_s16_from(font_bytes_u16(f->data, f->length, at + 2));
  *y_min = font_s16_from(font_bytes_u16(f->data, f->length, at + 4));
  *x_max = font_s16_from(font_bytes_u16(f->data, f->length, at + 6));
  *y_max = font_s16_from(font_bytes_u16(f->data, f->length, at + 8));
}

// The face a glyph id names and its glyph there: the face itself for an
// untagged id, the fallback face of the tag, or null when there is none.
const FontFace* font_glyph_face(const FontFace* face, u32 glyph, u32* out_local);

inline u32 font_face_upem(const FontFace* face) { return face->units_per_em; }
inline i32 font_face_ascent(const FontFace* face) { return face->ascent; }
inline i32 font_face_descent(const FontFace* face) { return face->descent; }
