// The text services whose working memory the draw context holds: the
// character data table, the bidirectional text arena and the Arabic shaping
// plan. The text code sits above the graphics core and hands these over at
// start-up (draw_text_hooks_set); until it does, a bound context has no
// character data and no arena, and text runs without bidi and shaping.
#pragma once
#include "lib/base/types.h"

struct CharPropsTable;
struct TextArena;

// Room for one shaping plan: five 64-bit words, 48 lookup indexes (16-bit)
// and 48 feature masks (32-bit). All zero is an empty plan.
constexpr u64 DRAW_SHAPE_PLAN_BYTES = 5 * 8 + 48 * 2 + 48 * 4;

struct DrawShapePlanStore {
  alignas(8) u8 bytes[DRAW_SHAPE_PLAN_BYTES];
};

struct DrawTextHooks {
  CharPropsTable* (*char_props_create)();  // null when the table cannot be built
  void (*char_props_free)(CharPropsTable* table);
  u64 (*arena_size)();  // bytes of one text arena; 0 means there is none to get
};

void draw_text_hooks_set(DrawTextHooks hooks);

// Through the installed hooks: null, nothing and 0 without them.
CharPropsTable* text_hook_char_props_create();
void text_hook_char_props_free(CharPropsTable* table);
u64 text_hook_arena_size();
