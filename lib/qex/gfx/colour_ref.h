// A colour reference of a widget style: the kind in bits 24-31, the value in
// bits 0-23 (a literal 0xRRGGBB or a palette index of the toolkit theme).
#pragma once
#include "lib/base/types.h"

using ColourRef = u32;

enum ColourRefKind : u32 {
  COLOUR_REF_LITERAL = 0,
  COLOUR_REF_PALETTE = 1,
  COLOUR_REF_NONE = 2,   // paint nothing
  COLOUR_REF_UNSET = 3,  // no value given
};

inline u32 colour_ref_kind(ColourRef ref) { return ref >> 24; }
inline u32 colour_ref_value(ColourRef ref) { return ref & 0xFFFFFF; }
