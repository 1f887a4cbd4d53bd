// Pair kerning: the kern table first, the GPOS kern feature when the kern
// table has nothing for the pair.
#include "lib/qex/text/font/font_face.h"

namespace {

// Answers the kerning of a glyph pair in font units and keeps recent answers in g_pairs, one cache
// shared by all faces. font_glyph_kern asks the cache, then the kern table, then GPOS, and stores
// the result, zeros included. The GPOS walk relies on the lookup list that font_gpos_collect
// builds during parsing. Cache entries are keyed by the face's address, not its data, so
// font_kern_pairs_forget must run whenever a record is parsed again.
constexpr u16 LOOKUP_PAIR = 2;
// Must stay a power of two, because pair_slot masks with this number less one.
constexpr u64 KERN_PAIR_SLOTS = 1024;  // direct-mapped; a pair displaces the one before

// A pair's value in font units, remembered: texts are painted every frame
// and the table walks behind a pair cost far more than this lookup.
struct KernPair {
  const FontFace* face;  // null: empty
  u32 left, right;
  i32 value;
};
KernPair g_pairs[KERN_PAIR_SLOTS];

// Takes bits 40 to 49 of the product, since the low bits of a product depend only on the low bits
// of its factors. Two pairs may share a slot; the caller compares the whole key.
u64 pair_slot(const FontFace* face, u32 left, u32 right) {
  u64 h = ((u64)face ^ ((u64)left << 32 | right)) * 0x9E3779B97F4A7C15ull;
  return (h >> 40) & (KERN_PAIR_SLOTS - 1);
}
constexpr u16 LOOKUP_EXTENSION = 9;

u32 bits_set(u32 v) { return (u32)__builtin_popcount(v); }

// Coverage index of a glyph; false when it is not covered.
bool coverage_index(const FontFace* f, u64 cov, u32 glyph, u32* out) {
  u16 format = font_read_u16(f, cov);
  u64 count = font_read_u16(f, cov + 2);
  if (format == 1) {
    u64 i = font_lower_bound(f, cov + 4, count, 2, 0, false, glyph);
    // The search gives the first entry not below the glyph, which may be a different glyph.
    if (i >= count || font_read_u16(f, cov + 4 + 2 * i) != glyph) return false;
    *out = (u32)i;
    return true;
  }
  if (format == 2) {
    // First range whose end is not below the glyph.
    u64 lo = font_lower_bound(f, cov + 4, count, 6, 2, false, glyph);
    if (lo >= count) return false;
    u64 r = cov + 4 + 6 * lo;
    u32 start = font_read_u16(f, r);
    // The glyph lies in a gap before this range. Otherwise its index counts on from the range's
    // first: start 10 with index 5 gives glyph 13 index 8.
    if (glyph < start) return false;
    *out = font_read_u16(f, r + 4) + (glyph - start);
    return true;
  }
  return false;
}

// A glyph that is not listed gets class 0, which is a real class with its own row and column in
// the pair matrix.
u32 class_of(const FontFace* f, u64 cd, u32 glyph) {
  u16 format = font_read_u16(f, cd);
  if (format == 1) {
    u32 start = font_read_u16(f, cd + 2);
    u32 count = font_read_u16(f, cd + 4);
    if (glyph < start || glyph - start >= count) return 0;
    return font_read_u16(f, cd + 6 + 2 * (u64)(glyph - start));
  }
  if (format == 2) {
    u64 count = font_read_u16(f, cd + 2);
    u64 lo = font_lower_bound(f, cd + 4, count, 6, 2, false, glyph);
    if (lo >= count) return 0;
    u64 r = cd + 4 + 6 * lo;
    if (glyph < font_read_u16(f, r)) return 0;
    return font_read_u16(f, r + 4);
  }
  return 0;
}

// One pair-adjustment subtable; false when it has no answer for the pair,
// so the next subtable of the lookup is tried.
bool pair_subtable(const FontFace* f, u64 st, u32 left, u32 right, i32* out) {
  u16 format = font_read_u16(f, st);
  if (format != 1 && format != 2) return false;
  u32 ci = 0;
  if (!coverage_index(f, st + font_read_u16(f, st + 2), left, &ci)) return false;
  u32 vf1 = font_read_u16(f, st + 4);
  u32 vf2 = font_read_u16(f, st + 6);
  // Each set bit of a value format adds one 2-byte field to the record.
  u64 size1 = 2 * bits_set(vf1 & 0xFF);
  u64 size2 = 2 * bits_set(vf2 & 0xFF);
  // Only the first glyph's XAdvance counts.
  bool has_xadv = (vf1 & 4) != 0;
  // XAdvance follows the fields of bits 0 and 1 that are present: vf1 = 5 gives size1 = 4 and
  // xadv_at = 2.
  u64 xadv_at = 2 * bits_set(vf1 & 3);

  if (format == 1) {
    if (ci >= font_read_u16(f, st + 8)) return false;
    u64 set = st + font_read_u16(f, st + 10 + 2 * (u64)ci);
    u64 count = font_read_u16(f, set);
    // A record is the right glyph's id followed by both value records, sorted by that id.
    u64 rec_size = 2 + size1 + size2;
    u64 i = font_lower_bound(f, set + 2, count, rec_size, 0, false, right);
    u64 rec = set + 2 + rec_size * i;
    if (i < count && font_read_u16(f, rec) == right) {
      *out = has_xadv ? font_read_s16(f, rec + 2 + xadv_at) : 0;
      return true;
    }
    return false;
  }

  // From here on a covered left glyph always gets an answer, if only 0, so later subtables of the
  // lookup are not tried.
  u32 c1 = class_of(f, st + font_read_u16(f, st + 8), left);
  u32 c2 = class_of(f, st + font_read_u16(f, st + 10), right);
  u32 n1 = font_read_u16(f, st + 12);
  u32 n2 = font_read_u16(f, st + 14);
  if (c1 >= n1 || c2 >= n2) {
    *out = 0;
    return true;
  }
  // The matrix is stored row by row, one row per left class: c1 = 2, c2 = 1, n2 = 3 is cell 7, at
  // st + 30 when a cell takes 2 bytes.
  u64 rec = st + 16 + (size1 + size2) * ((u64)c2 + (u64)c1 * n2);
  *out = has_xadv ? font_read_s16(f, rec + xadv_at) : 0;
  return true;
}

}  // namespace

// Gathers the lookups of every kern feature record, whatever script or language refers to it. It
// reads gpos_offset, which must be set before the call.
void font_gpos_collect(FontFace* face) {
  face->kern_lookup_count = 0;
  u64 gpos = face->gpos_offset;
  if (font_read_u16(face, gpos) != 1) return;
  u64 list = gpos + font_read_u16(face, gpos + 6);
  u64 records = font_count_fit(face, list + 2, font_read_u16(face, list), 6);
  for (u64 i = 0; i < records; i++) {
    u64 rec = list + 2 + 6 * i;
    if (font_read_u8(face, rec) != 'k' || font_read_u8(face, rec + 1) != 'e' || font_read_u8(face, rec + 2) != 'r' ||
        font_read_u8(face, rec + 3) != 'n')
      continue;
    u64 feature = list + font_read_u16(face, rec + 4);
    u64 n = font_count_fit(face, feature + 4, font_read_u16(face, feature + 2), 2);
    for (u64 j = 0; j < n; j++) {
      u32 index = font_read_u16(face, feature + 4 + 2 * j);
      u64 count = face->kern_lookup_count;
      u64 at = 0;
      while (at < count && face->kern_lookups[at] < index) at++;
      // Several kern records may name the same lookup; kept twice, it would be added twice in
      // font_gpos_pair.
      if (at < count && face->kern_lookups[at] == index) continue;
      // Once the list is full, further new indices are dropped, even lower ones.
      if (count >= FONT_KERN_LOOKUPS_MAX) continue;
      // Inserting 5 into 2, 7 moves 7 up and gives 2, 5, 7.
      for (u64 k = count; k > at; k--) face->kern_lookups[k] = face->kern_lookups[k - 1];
      face->kern_lookups[at] = index;
      face->kern_lookup_count = count + 1;
    }
  }
}

i32 font_gpos_pair(const FontFace* face, u32 left, u32 right) {
  if (face->kern_lookup_count == 0) return 0;
  u64 gpos = face->gpos_offset;
  u64 list = gpos + font_read_u16(face, gpos + 8);
  u32 lookups = font_read_u16(face, list);
  i32 sum = 0;
  for (u64 i = 0; i < face->kern_lookup_count; i++) {
    u32 index = face->kern_lookups[i];
    if (index >= lookups) continue;
    u64 lookup = list + font_read_u16(face, list + 2 + 2 * (u64)index);
    u16 type = font_read_u16(face, lookup);
    u64 subtables = font_count_fit(face, lookup + 6, font_read_u16(face, lookup + 4), 2);
    for (u64 s = 0; s < subtables; s++) {
      u64 st = lookup + font_read_u16(face, lookup + 6 + 2 * s);
      u16 kind = type;
      if (type == LOOKUP_EXTENSION) {
        kind = font_read_u16(face, st + 2);
        // An extension subtable only points to the real one, by a 32-bit offset counted from its
        // own start.
        st += font_read_u32(face, st + 4);
      }
      if (kind != LOOKUP_PAIR) continue;
      i32 v = 0;
      if (pair_subtable(face, st, left, right, &v)) {
        sum += v;
        // The first subtable with an answer ends its lookup, even when the answer is 0; different
        // lookups add up.
        break;
      }
    }
  }
  return sum;
}

i32 font_kern_table_pair(const FontFace* face, u32 left, u32 right) {
  // The table names glyphs in 16 bits; larger ids cannot be in it.
  if (face->kern_length == 0 || left > 0xFFFF || right > 0xFFFF) return 0;
  u64 at = face->kern_offset + 4;
  u64 tables = font_read_u16(face, face->kern_offset + 2);
  // Left glyph in the high half, as the 4-byte big-endian key of a record reads: 3 and 5 give
  // 0x00030005.
  u32 key = (left << 16) | right;
  for (u64 t = 0; t < tables; t++) {
    u64 length = font_read_u16(face, at + 2);
    u16 coverage = font_read_u16(face, at + 4);
    // Only horizontal subtables of format 0, the sorted pair list, are searched.
    if ((coverage & 1) && (coverage >> 8) == 0) {
      u64 pairs = font_read_u16(face, at + 6);
      u64 i = font_lower_bound(face, at + 14, pairs, 6, 0, true, key);
      u64 rec = at + 14 + 6 * i;
      if (i < pairs && font_read_u32(face, rec) == key) return font_read_s16(face, rec + 4);
    }
    // A zero length would leave at on the same subtable for every remaining round.
    if (length == 0) break;
    at += length;
  }
  return 0;
}

i32 font_glyph_kern(const FontFace* face, u32 left, u32 right) {
  if (left > FONT_GLYPH_LOCAL_MASK || right > FONT_GLYPH_LOCAL_MASK || !face->parsed) return 0;
  KernPair& p = g_pairs[pair_slot(face, left, right)];
  // An empty slot has a null face and so cannot match.
  if (p.face == face && p.left == left && p.right == right) return p.value;
  i32 v = font_kern_table_pair(face, left, right);
  // A 0 may mean that the pair is absent or stored as 0; GPOS is asked in both cases.
  if (v == 0) v = font_gpos_pair(face, left, right);
  p = {face, left, right, v};
  return v;
}

void font_kern_pairs_forget() {
  for (KernPair& p : g_pairs) p = {};
}

// Tells that there is kerning data to look in, not that some pair has a value other than 0.
bool font_has_kerning(const FontFace* face) { return face->kern_length != 0 || face->kern_lookup_count > 0; }
