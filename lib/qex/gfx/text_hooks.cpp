// The draw context's text working memory, served by the text code.
#include "lib/qex/gfx/text_hooks.h"

#include "lib/qex/text/unicode/chardata.h"
#include "lib/qex/text/shape/shape_arabic.h"
#include "lib/qex/text/layout/text_arena.h"

static_assert(sizeof(ShapePlan) <= DRAW_SHAPE_PLAN_BYTES, "the plan must fit its storage");
static_assert(alignof(ShapePlan) <= 8, "the plan storage is 8-byte aligned");

CharPropsTable* text_hook_char_props_create() { return char_props_create(); }

void text_hook_char_props_free(CharPropsTable* table) { char_props_free(table); }

u64 text_hook_arena_size() { return text_arena_size(); }

void text_hook_shape_plan_init(DrawShapePlanStore* plan) { shape_plan_init(reinterpret_cast<ShapePlan*>(plan->bytes)); }
