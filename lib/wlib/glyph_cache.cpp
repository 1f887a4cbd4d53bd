#include "lib/wlib/glyph_cache.h"

#include "lib/base/mem.h"

namespace {

GlyphCallbacks g_callbacks;
GlyphSlot g_slots[GLYPH_CACHE_SLOTS];
u64 g_count;

}  // namespace

void wlib_glyph_renderer_set(GlyphRenderCallback render, GlyphKernCallback kern) {
  g_callbacks.render = render;
  g_callbacks.kern = kern;
  mem_fill(g_slots, 0, sizeof g_slots);
  g_count = 0;
  g_callbacks.installed = 1;
}

const GlyphCallbacks* wlib_glyph_callbacks() { return &g_callbacks; }

GlyphSlot* wlib_glyph_slot(u64 index) { return index < GLYPH_CACHE_SLOTS ? &g_slots[index] : nullptr; }

u64 wlib_glyph_count() { return g_count; }
