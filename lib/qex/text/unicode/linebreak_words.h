// The generated ranges of the line-break table (linebreak_table.cpp, made by
// tools/gen_linebreak.py), in ascending code point order.
#pragma once
#include "lib/base/types.h"

extern const u64 LINEBREAK_RANGES[];
