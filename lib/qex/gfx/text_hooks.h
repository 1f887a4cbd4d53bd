// The text services whose working memory the draw context holds: the
// character data table, the bidirectional text arena and the Arabic shaping
// plan. The text code serves them; this header keeps the graphics core's
// headers free of the text code's.
#pragma once
#include "lib/base/types.h"

struct CharPropsTable;
struct TextArena;

// Room for one shaping plan: five 64-bit words, 48 lookup indexes (16-bit)
// and 48 feature masks (32-bit).
constexpr u64 DRAW_SHAPE_PLAN_BYTES = 5 * 8 + 48 * 2 + 48 * 4;

struct DrawShapePlanStore {
  alignas(8) u8 bytes[DRAW_SHAPE_PLAN_BYTES];
};

// The character data table, or null when it cannot be built.
CharPropsTable* text_hook_char_props_create();
void text_hook_char_props_free(CharPropsTable* table);
// Bytes of one text arena; 0 means there is none to get.
u64 text_hook_arena_size();
// Empties a shaping plan.
void text_hook_shape_plan_init(DrawShapePlanStore* plan);
