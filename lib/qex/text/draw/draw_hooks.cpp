#include "lib/qex/text/draw/draw_hooks.h"

#include "lib/qex/gfx/text_hooks.h"
#include "lib/qex/text/layout/text_arena.h"
#include "lib/qex/text/shape/shape_arabic.h"
#include "lib/qex/text/unicode/chardata.h"

// The draw context stores the shaping plan as bytes; the plan is read in place.
static_assert(sizeof(ShapePlan) <= DRAW_SHAPE_PLAN_BYTES, "the plan must fit its storage");
static_assert(alignof(ShapePlan) <= 8, "the plan storage is 8-byte aligned");

void text_draw_hooks_install() { draw_text_hooks_set({char_props_create, char_props_free, text_arena_size}); }
