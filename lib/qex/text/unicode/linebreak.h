// Line-break opportunities of UTF-8 text by the Unicode Line Breaking
// Algorithm (UAX #14) with the pair rules as they stood for Unicode 14.0
// (one quotation rule LB15; none of LB15a-d, LB19a, LB20a, LB28a).
//
// The class of every code point comes from a range table built at first use:
// Line_Break and East_Asian_Width of Unicode 15.0, and the unassigned
// Extended_Pictographic code points of Unicode 17.0.
#pragma once
#include "lib/base/types.h"

constexpr u32 LINEBREAK_RANGE_COUNT = 2053;
constexpr u64 LINEBREAK_TABLE_BYTES = LINEBREAK_RANGE_COUNT * 8;  // 16,424
constexpr u8 LINEBREAK_NONE = 255;  // no class: before the text, or past its end

// The program's numbering of the classes. AI, SG and XX are stored as AL, CJ
// as NS, and SA as CM (general category Mn or Mc) or AL (rule LB1).
enum LineBreakClass : u8 {
  LB_AL = 0, LB_BA = 1, LB_BB = 2, LB_BK = 3, LB_CB = 4, LB_CL = 5, LB_CM = 6, LB_CP = 7,
  LB_CR = 8, LB_EB = 9, LB_EM = 10, LB_EX = 11, LB_GL = 12, LB_H2 = 13, LB_H3 = 14, LB_HL = 15,
  LB_HY = 16, LB_ID = 17, LB_IN = 18, LB_IS = 19, LB_JL = 20, LB_JT = 21, LB_JV = 22, LB_LF = 23,
  LB_NL = 24, LB_NS = 25, LB_NU = 26, LB_OP = 27, LB_PO = 28, LB_PR = 29, LB_QU = 30, LB_RI = 31,
  LB_SP = 32, LB_SY = 33, LB_WJ = 34, LB_ZW = 35, LB_ZWJ = 36, LB_B2 = 37,
};

// Property byte: class | East Asian wide << 6 | unassigned pictograph << 7.
constexpr u8 LINEBREAK_WIDE = 0x40;
constexpr u8 LINEBREAK_PICTOGRAPH = 0x80;

// BreakFlags: one byte per text byte plus one.
enum BreakFlag : u8 {
  BREAK_NONE = 0,
  BREAK_ALLOWED = 1,
  BREAK_REQUIRED = 2,
};

// Sorted ranges: first code point (bits 0-20), last (21-41), class (42-47),
// wide (48), unassigned pictograph (49).
struct LineBreakTable {
  u64 ranges[LINEBREAK_RANGE_COUNT];
};
static_assert(sizeof(LineBreakTable) == LINEBREAK_TABLE_BYTES);

// A new table from the page allocator, or null when memory cannot be had.
LineBreakTable* linebreak_table_create();
void linebreak_table_fill(LineBreakTable* table);

// Property byte of a code point; 0 (AL) when the table is null or has no range.
u8 linebreak_lookup(const LineBreakTable* table, u32 cp);
u8 linebreak_class(const LineBreakTable* table, u32 cp);

// Strict decoding: each malformed byte is one U+FFFD of length 1.
u32 linebreak_utf8_decode(const u8* text, u64 length, u64 position, u64* out_length);
// Class of the first character at or after `position` that is neither CM nor
// ZWJ; LINEBREAK_NONE when the text ends first.
u8 linebreak_class_after(const LineBreakTable* table, const u8* text, u64 length, u64 position);
// The pair rules LB8 to LB31: 1 break allowed between `before` and `after`.
int linebreak_pair_allows(u8 before, u8 after, u8 before_spaces, u8 before2, u32 regional_count,
                          u32 numeric_state, u8 look_ahead, bool before_wide, bool after_wide,
                          bool before_pictograph);
// Fills flags[0 .. length] (the caller provides length + 1 bytes).
void linebreak_opportunities(const LineBreakTable* table, const u8* text, u64 length, u8* flags);

bool linebreak_is_hard(u8 cls);        // BK, CR, LF, NL
bool linebreak_is_alphabetic(u8 cls);  // AL, HL
bool linebreak_is_hangul(u8 cls);      // JL, JT, JV, H2, H3
