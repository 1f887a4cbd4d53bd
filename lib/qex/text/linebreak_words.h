// The generated ranges of the line-break table (linebreak_table.cpp, made by
// tools/gen_linebreak.py), in ascending code point order.
#pragma once
#include "lib/base/types.h"

extern const u64 LINEBREAK_RANGES[];

// Property bytes of the code points below LINEBREAK_DIRECT_COUNT (the
// alphabetic scripts, punctuation and kana), expanded from the ranges at
// compile time so that common text skips the search.
constexpr u32 LINEBREAK_DIRECT_COUNT = 0x3100;
struct LineBreakDirect {
  u8 props[LINEBREAK_DIRECT_COUNT];
};
extern const LineBreakDirect LINEBREAK_DIRECT;
