#include "lib/qex/gfx/text_hooks.h"

#include <cstring>

CharPropsTable* text_hook_char_props_create() { return nullptr; }

void text_hook_char_props_free(CharPropsTable*) {}

u64 text_hook_arena_size() { return 0; }

void text_hook_shape_plan_init(DrawShapePlanStore* plan) { std::memset(plan->bytes, 0, sizeof(plan->bytes)); }
