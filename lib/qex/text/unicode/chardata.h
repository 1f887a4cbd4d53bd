// Character data table: the bidirectional class and Arabic joining type of
// every code point, the mirrored glyphs and paired brackets, and the Arabic
// presentation forms and two-letter ligatures (Unicode 17.0).
//
// One read-only block of 17,824 bytes (2,228 little-endian 64-bit words):
//   offset      0  stage 1: one byte per 512 code points, a stage-2 block number
//   offset  2,176  stage 2: 77 blocks of 32 u16, a leaf number per 16 code points
//   offset  7,104  leaves: 344 x 16 property bytes (bidi class | joining type << 5)
//   offset 12,608  428 bracket and mirror entries, ascending by code point
//   offset 16,032  76 presentation-form records of two words, ascending by letter
//   offset 17,248  72 two-letter ligature entries, ascending by first | second << 16
// Every lookup accepts a null table and answers as for a code point without
// data: class L, joining type U, no bracket, mirror and canonical form the
// code point itself, no presentation form, no ligature.
#pragma once
#include "lib/base/types.h"

constexpr u64 CHAR_PROPS_BYTES = 17824;
constexpr u64 CHAR_PROPS_WORD_COUNT = CHAR_PROPS_BYTES / 8;
constexpr u64 CHAR_PROPS_STAGE1_COUNT = 2176;  // 0x110000 >> 9
constexpr u64 CHAR_PROPS_STAGE2_OFFSET = 2176;
constexpr u64 CHAR_PROPS_STAGE2_BLOCKS = 77;
constexpr u64 CHAR_PROPS_LEAF_OFFSET = 7104;
constexpr u64 CHAR_PROPS_LEAF_BLOCKS = 344;
constexpr u64 CHAR_PROPS_BRACKET_WORD = 12608 / 8;
constexpr u64 CHAR_PROPS_BRACKET_COUNT = 428;
constexpr u64 CHAR_PROPS_FORM_WORD = 16032 / 8;
constexpr u64 CHAR_PROPS_FORM_COUNT = 76;
constexpr u64 CHAR_PROPS_LIGATURE_WORD = 17248 / 8;
constexpr u64 CHAR_PROPS_LIGATURE_COUNT = 72;

// Bidirectional character types (5 bits), shared with the bidi algorithm and
// shaping.
enum BidiClass : u8 {
  BIDI_L = 0,
  BIDI_R = 1,
  BIDI_AL = 2,
  BIDI_EN = 3,
  BIDI_ES = 4,
  BIDI_ET = 5,
  BIDI_AN = 6,
  BIDI_CS = 7,
  BIDI_NSM = 8,
  BIDI_BN = 9,
  BIDI_B = 10,
  BIDI_S = 11,
  BIDI_WS = 12,
  BIDI_ON = 13,
  BIDI_LRE = 14,
  BIDI_LRO = 15,
  BIDI_RLE = 16,
  BIDI_RLO = 17,
  BIDI_PDF = 18,
  BIDI_LRI = 19,
  BIDI_RLI = 20,
  BIDI_FSI = 21,
  BIDI_PDI = 22,
};

// Arabic joining types (3 bits).
enum JoiningType : u8 {
  JOIN_U = 0,  // non-joining
  JOIN_R = 1,  // right-joining
  JOIN_L = 2,  // left-joining
  JOIN_D = 3,  // dual-joining
  JOIN_C = 4,  // join-causing
  JOIN_T = 5,  // transparent
};

enum BracketType : u8 {
  BRACKET_NONE = 0,
  BRACKET_OPEN = 1,
  BRACKET_CLOSE = 2,
};

enum ArabicForm : u8 {
  FORM_ISOLATED = 0,
  FORM_FINAL = 1,
  FORM_INITIAL = 2,
  FORM_MEDIAL = 3,
};

struct CharPropsTable {
  u64 words[CHAR_PROPS_WORD_COUNT];
};
static_assert(sizeof(CharPropsTable) == CHAR_PROPS_BYTES);

// Creation and release: the table lives in its own anonymous mapping.
CharPropsTable* char_props_create();
void char_props_free(CharPropsTable* table);
// Writes the non-zero words into a zero-filled table.
void char_props_fill(CharPropsTable* table);

// Property byte: bits 0-4 the BidiClass, bits 5-7 the JoiningType.
u8 char_props_lookup(const CharPropsTable* table, u32 cp);
u8 char_bidi_class(const CharPropsTable* table, u32 cp);
u8 char_joining_type(const CharPropsTable* table, u32 cp);

// Bracket and mirror entry: code point (bits 0-20), mirror (21-41), bracket
// type (42-43), canonical equivalent (44-59); 0 when the code point has none.
u64 char_bracket_entry(const CharPropsTable* table, u32 cp);
u32 char_mirror(const CharPropsTable* table, u32 cp);
u8 char_bracket_type(const CharPropsTable* table, u32 cp);
u32 char_bracket_pair(const CharPropsTable* table, u32 cp);
u32 char_bracket_canonical(const CharPropsTable* table, u32 cp);

// Presentation form of an Arabic letter for an ArabicForm; 0 when it has none.
u32 char_arabic_form(const CharPropsTable* table, u32 cp, u32 form);
// Ligature of two letters: which 0 the isolated form, 1 the final form.
u32 char_arabic_ligature(const CharPropsTable* table, u32 first, u32 second, u32 which);
