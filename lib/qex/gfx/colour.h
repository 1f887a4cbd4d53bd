// Colours of the graphics core: 32-bit 0xAARRGGBB.
//
// Canvas primitives use the alpha byte as given (alpha 0 paints nothing);
// the draw context's shape operations read alpha 0 as opaque through
// colour_alpha_default, so palette entries and style literals, held as
// 0x00RRGGBB, draw opaque. Canvas memory holds the bytes R, G, B, A,
// premultiplied. Channels are never reordered here.
#pragma once
#include "lib/base/types.h"

using Colour = u32;

inline u32 colour_alpha(Colour c) { return c >> 24; }
inline u32 colour_red(Colour c) { return (c >> 16) & 0xFF; }
inline u32 colour_green(Colour c) { return (c >> 8) & 0xFF; }
inline u32 colour_blue(Colour c) { return c & 0xFF; }

Colour colour_opaque(Colour c);
// c when its alpha byte is not 0, else colour_opaque(c).
Colour colour_alpha_default(Colour c);
// Between a (t = 0) and b (t = 1000 per mille; more counts as 1000), each
// channel rounded half up on the size of the step. The alpha byte is 0.
Colour colour_mix(Colour a, Colour b, u64 t);
