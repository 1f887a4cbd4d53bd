// The generated words of the character data table (chardata_table.cpp, made
// by tools/gen_chardata.py): the non-zero words with their word indexes, in
// ascending index order.
#pragma once
#include "lib/base/types.h"

extern const u32 CHAR_PROPS_FILL_COUNT;
extern const u16 CHAR_PROPS_FILL_INDEX[];
extern const u64 CHAR_PROPS_FILL_WORD[];
