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

// The direct table of a range list (the generated table's definition).
template <u64 N>
constexpr LineBreakDirect linebreak_direct_from(const u64 (&ranges)[N]) {
  LineBreakDirect d{};
  for (u64 r : ranges) {
    u32 first = (u32)(r & 0x1FFFFF), last = (u32)(r >> 21 & 0x1FFFFF);
    for (u32 cp = first; cp <= last && cp < LINEBREAK_DIRECT_COUNT; cp++) d.props[cp] = (u8)(r >> 42);
  }
  return d;
}
