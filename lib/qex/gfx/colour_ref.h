// A colour reference of a widget style: the kind in bits 24-31, the value in
// bits 0-23 (a literal 0xRRGGBB or a palette index of the toolkit theme).
// It becomes a colour only at paint time, through uitheme_resolve.
#pragma once
#include "lib/base/types.h"

using ColourRef = u32;

enum ColourRefKind : u32 {
  COLOUR_REF_LITERAL = 0,
  COLOUR_REF_PALETTE = 1,
  COLOUR_REF_NONE = 2,   // paint nothing
  COLOUR_REF_UNSET = 3,  // no value given
};

constexpr ColourRef colour_ref_rgb(u32 rgb) { return (COLOUR_REF_LITERAL << 24) | (rgb & 0xFFFFFF); }
constexpr ColourRef colour_ref_palette(u32 index) { return (COLOUR_REF_PALETTE << 24) | (index & 0xFFFFFF); }
constexpr ColourRef colour_ref_none() { return COLOUR_REF_NONE << 24; }
constexpr ColourRef colour_ref_unset() { return COLOUR_REF_UNSET << 24; }

constexpr u32 colour_ref_kind(ColourRef ref) { return ref >> 24; }
constexpr u32 colour_ref_value(ColourRef ref) { return ref & 0xFFFFFF; }
// Literal and palette references paint; none and unset do not.
constexpr bool colour_ref_paintable(ColourRef ref) { return colour_ref_kind(ref) < COLOUR_REF_NONE; }

// a when it was given and is not unset, else b under the same test, else the
// fallback. A none reference counts as given.
constexpr ColourRef colour_ref_pick(ColourRef a, bool a_set, ColourRef b, bool b_set, ColourRef fallback) {
  if (a_set && colour_ref_kind(a) != COLOUR_REF_UNSET) return a;
  if (b_set && colour_ref_kind(b) != COLOUR_REF_UNSET) return b;
  return fallback;
}
