/*
 * Answers per-character questions for bidi and Arabic shaping from one mapped block of 64-bit
 * words, which char_props_create maps and fills before any lookup. Class and joining type come
 * from a staged byte index; brackets, mirrors, presentation forms and ligatures come from binary
 * searches over sorted entries that pack key and answer together.
 */
#include "lib/qex/text/unicode/chardata.h"

#include <bit>

#include "lib/base/bytes.h"
#include "lib/base/sys.h"
#include "lib/qex/text/unicode/chardata_words.h"

static_assert(std::endian::native == std::endian::little, "the table's bytes are laid out little-endian");

namespace {

constexpr u64 CP_MASK = 0x1FFFFF;

const u8* table_bytes(const CharPropsTable* table) { return (const u8*)table->words; }

// Binary search of `count` entries of `stride` words from word `first`,
// keyed by the low bits of each entry's first word under `mask`.
const u64* search(const CharPropsTable* table, u64 first, u64 count, u64 stride, u64 mask, u64 key) {
  // The entry sought, if present, stays within [lo, hi). The mask strips the answer bits, so
  // entries must ascend by the masked key alone.
  u64 lo = 0, hi = count;
  while (lo < hi) {
    u64 mid = (lo + hi) / 2;
    const u64* entry = &table->words[first + mid * stride];
    u64 k = entry[0] & mask;
    if (k == key) return entry;
    if (k < key) lo = mid + 1;
    else hi = mid;
  }
  return nullptr;
}

}  // namespace

CharPropsTable* char_props_create() {
  // A failed raw call returns a negative error number, hence the signed test. Anonymous pages
  // start zeroed, which char_props_fill relies on because it writes only the listed words.
  i64 r = sys_call(SYS_MMAP, 0, CHAR_PROPS_BYTES, PROT_RW, MAP_ANON_PRIVATE, (u64)-1, 0);
  if (r <= 0) return nullptr;
  CharPropsTable* table = (CharPropsTable*)r;
  char_props_fill(table);
  return table;
}

void char_props_free(CharPropsTable* table) {
  if (!table) return;
  sys_call(SYS_MUNMAP, (u64)table, CHAR_PROPS_BYTES);
}

void char_props_fill(CharPropsTable* table) {
  for (u32 i = 0; i < CHAR_PROPS_FILL_COUNT; i++) table->words[CHAR_PROPS_FILL_INDEX[i]] = CHAR_PROPS_FILL_WORD[i];
}

u8 char_props_lookup(const CharPropsTable* table, u32 cp) {
  if (!table || cp >= 0x110000) return 0;
  const u8* bytes = table_bytes(table);
  // For cp 0x5D0, byte 2 names the stage-2 block, slot 29 of that block names the leaf, and byte 0
  // of the leaf is the answer.
  u32 block = bytes[cp >> 9];
  const u8* s2 = bytes + CHAR_PROPS_STAGE2_OFFSET + (block * 32 + ((cp >> 4) & 31)) * 2;
  u32 leaf = bytes_le16(s2);
  return bytes[CHAR_PROPS_LEAF_OFFSET + leaf * 16 + (cp & 15)];
}

u8 char_bidi_class(const CharPropsTable* table, u32 cp) { return char_props_lookup(table, cp) & 0x1F; }

u8 char_joining_type(const CharPropsTable* table, u32 cp) { return (char_props_lookup(table, cp) >> 5) & 7; }

u64 char_bracket_entry(const CharPropsTable* table, u32 cp) {
  if (!table) return 0;
  const u64* e = search(table, CHAR_PROPS_BRACKET_WORD, CHAR_PROPS_BRACKET_COUNT, 1, CP_MASK, cp);
  return e ? *e : 0;
}

u32 char_mirror(const CharPropsTable* table, u32 cp) {
  u32 m = (u32)((char_bracket_entry(table, cp) >> 21) & CP_MASK);
  return m ? m : cp;
}

u8 char_bracket_type(const CharPropsTable* table, u32 cp) { return (char_bracket_entry(table, cp) >> 42) & 3; }

u32 char_bracket_pair(const CharPropsTable* table, u32 cp) {
  u64 e = char_bracket_entry(table, cp);
  // The mirror field counts as a pair only when the bracket type is set; an entry that is merely
  // mirrored gives 0.
  return ((e >> 42) & 3) ? (u32)((e >> 21) & CP_MASK) : 0;
}

u32 char_bracket_canonical(const CharPropsTable* table, u32 cp) {
  u32 c = (u32)((char_bracket_entry(table, cp) >> 44) & 0xFFFF);
  return c ? c : cp;
}

u32 char_arabic_form(const CharPropsTable* table, u32 cp, u32 form) {
  if (!table || cp > 0xFFFF) return 0;
  const u64* r = search(table, CHAR_PROPS_FORM_WORD, CHAR_PROPS_FORM_COUNT, 2, 0xFFFF, cp);
  if (!r) return 0;
  switch (form) {
    case FORM_ISOLATED: return (u32)((r[0] >> 16) & 0xFFFF);
    case FORM_FINAL: return (u32)((r[0] >> 32) & 0xFFFF);
    case FORM_INITIAL: return (u32)(r[0] >> 48);
    case FORM_MEDIAL: return (u32)(r[1] & 0xFFFF);
    default: return 0;
  }
}

u32 char_arabic_ligature(const CharPropsTable* table, u32 first, u32 second, u32 which) {
  // A wider first letter would spill into the second letter's half of the key and could match
  // another pair. Letters 0x644 and 0x627 make the key 0x06270644.
  if (!table || first > 0xFFFF || second > 0xFFFF) return 0;
  const u64* e = search(table, CHAR_PROPS_LIGATURE_WORD, CHAR_PROPS_LIGATURE_COUNT, 1, 0xFFFFFFFF,
                        (u64)first | (u64)second << 16);
  if (!e) return 0;
  if (which == 0) return (u32)((*e >> 32) & 0xFFFF);
  if (which == 1) return (u32)(*e >> 48);
  return 0;
}
