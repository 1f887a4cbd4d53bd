// The draw context's text working memory, served by the text code.
#include "lib/qex/gfx/text_hooks.h"

namespace {
DrawTextHooks g_text_hooks{};
}  // namespace

void draw_text_hooks_set(DrawTextHooks hooks) { g_text_hooks = hooks; }

CharPropsTable* text_hook_char_props_create() {
  return g_text_hooks.char_props_create ? g_text_hooks.char_props_create() : nullptr;
}

void text_hook_char_props_free(CharPropsTable* table) {
  if (g_text_hooks.char_props_free) g_text_hooks.char_props_free(table);
}

u64 text_hook_arena_size() { return g_text_hooks.arena_size ? g_text_hooks.arena_size() : 0; }
