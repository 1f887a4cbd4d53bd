// Code points to glyph ids: the cmap subtable choice and its lookups.
#include "lib/qex/text/font/font_face.h"

namespace {

// Preference of a cmap encoding record; 0 is never chosen.
u32 subtable_score(u16 platform, u16 encoding, u16 format) {
  if (platform == 3 && encoding == 10 && format == 12) return 5;
  if (platform == 0 && format == 12) return 4;
  if (platform == 3 && encoding == 1 && format == 4) return 3;
  if (platform == 0 && format == 4) return 3;
  if (platform == 3 && encoding == 0) return 1;
  return 0;
}

u32 lookup_format4(const FontFace* f, u64 st, u32 cp) {
  if (cp > 0xFFFF) return 0;
  u64 seg_x2 = font_read_u16(f, st + 6);
  u64 segs = seg_x2 / 2;
  // First segment whose endCode is not below the code point.
  u64 i = font_lower_bound(f, st + 14, segs, 2, 0, false, cp);
  if (i >= segs) return 0;
  u32 start = font_read_u16(f, st + 16 + seg_x2 + 2 * i);
  if (cp < start) return 0;
  u16 delta = font_read_u16(f, st + 16 + 2 * seg_x2 + 2 * i);
  u64 range_at = st + 16 + 3 * seg_x2 + 2 * i;
  u16 range = font_read_u16(f, range_at);
  u32 value = cp;
  if (range != 0) {
    value = font_read_u16(f, range_at + range + 2 * (u64)(cp - start));
    if (value == 0) return 0;
  }
  return (u32)((delta + value) & 0xFFFF);
}

u32 lookup_format12(const FontFace* f, u64 st, u32 cp) {
  u64 groups = font_read_u32(f, st + 12);
  // First group whose end code is not below the code point.
  u64 lo = font_lower_bound(f, st + 16, groups, 12, 4, true, cp);
  if (lo >= groups) return 0;
  u64 g = st + 16 + 12 * lo;
  u32 start = font_read_u32(f, g);
  if (cp < start) return 0;
  return font_read_u32(f, g + 8) + (cp - start);
}

}  // namespace

void font_cmap_choose(FontFace* face, u64 cmap) {
  face->cmap_subtable = 0;
  face->cmap_format = 0;
  u64 count = font_count_fit(face, cmap + 4, font_read_u16(face, cmap + 2), 8);
  u32 best = 0;
  for (u64 i = 0; i < count; i++) {
    u64 rec = cmap + 4 + 8 * i;
    u16 platform = font_read_u16(face, rec);
    u16 encoding = font_read_u16(face, rec + 2);
    u64 st = cmap + font_read_u32(face, rec + 4);
    u16 format = font_read_u16(face, st);
    u32 score = subtable_score(platform, encoding, format);
    if (score > best) {
      best = score;
      face->cmap_subtable = st;
      face->cmap_format = format;
    }
  }
}

u32 font_cmap_subtable_lookup(const FontFace* f, u64 st, u32 cp) {
  switch (font_read_u16(f, st)) {
    case 0:
      return cp <= 255 ? font_read_u8(f, st + 6 + cp) : 0;
    case 4:
      return lookup_format4(f, st, cp);
    case 6: {
      u32 first = font_read_u16(f, st + 6);
      u32 count = font_read_u16(f, st + 8);
      if (cp < first || cp - first >= count) return 0;
      return font_read_u16(f, st + 10 + 2 * (u64)(cp - first));
    }
    case 12:
      return lookup_format12(f, st, cp);
    default:
      return 0;
  }
}

namespace {

constexpr u64 CMAP_MEMO_SLOTS = 1024;  // direct-mapped; a code point displaces the one before

// Code points past the small table, remembered: every text measured, drawn
// or shaped maps its characters again, and a subtable search costs far more
// than this lookup.
struct CmapMemo {
  const FontFace* face;  // null: empty
  u64 subtable;
  u32 code_point;
  u32 glyph;
};

CmapMemo g_cmap_memo[CMAP_MEMO_SLOTS];

u64 cmap_slot(const FontFace* face, u32 cp) {
  u64 h = ((u64)face ^ (u64)cp << 20) * 0x9E3779B97F4A7C15ull;
  return (h >> 44) & (CMAP_MEMO_SLOTS - 1);
}

}  // namespace

u32 font_cmap_lookup(const FontFace* face, u32 cp) {
  if (!face->parsed || face->cmap_subtable == 0) return 0;
  if (cp < FONT_SMALL_CMAP && face->small_cmap_valid) return face->small_cmap[cp];
  CmapMemo& m = g_cmap_memo[cmap_slot(face, cp)];
  if (m.face == face && m.code_point == cp && m.subtable == face->cmap_subtable) return m.glyph;
  u32 g = font_cmap_subtable_lookup(face, face->cmap_subtable, cp);
  m = {face, face->cmap_subtable, cp, g};
  return g;
}

void font_cmap_memo_forget() {
  for (CmapMemo& m : g_cmap_memo) m = {};
}

u32 font_glyph_index(const FontFace* face, u32 cp) {
  u32 g = font_cmap_lookup(face, cp);
  if (g == 0 && face->fallback_on && cp >= FONT_FALLBACK_FROM) return face->fallback_fn.fn(cp, face->units_per_em, face->fallback_fn.user);
  return g;
}
