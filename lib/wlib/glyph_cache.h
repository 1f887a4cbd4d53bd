// The window library's glyph cache: its table of cached glyphs and the glyph
// source callbacks the font manager installs at start-up. Until callbacks
// are installed, glyphs and kerning come from the kernel (calls 1801, 1802).
#pragma once
#include "lib/base/types.h"
#include "lib/qex/text/font/glyph_source.h"

constexpr u64 GLYPH_CACHE_SLOTS = 512;

struct GlyphCallbacks {
  GlyphRenderCallback render;
  GlyphKernCallback kern;
  u64 installed;  // 0 until wlib_glyph_renderer_set
};

struct GlyphSlot {
  u64 key;  // 0 = empty
  u64 width;
  u64 height;
  i64 left;     // pen to the left column
  i64 top;      // baseline up to the top row
  i64 advance;  // 1/64 pixel
  u8* bitmap;   // width * height coverage bytes, null for an empty glyph
};

// Installs both callbacks, empties every slot and the entry count, and turns
// the callbacks on.
void wlib_glyph_renderer_set(GlyphRenderCallback render, GlyphKernCallback kern);
const GlyphCallbacks* wlib_glyph_callbacks();
GlyphSlot* wlib_glyph_slot(u64 index);  // null beyond the table
u64 wlib_glyph_count();
