// The window library's glyph cache: its table of cached glyphs and the glyph
// source callbacks the font manager installs at start-up. Until callbacks
// are installed, glyphs and kerning come from the kernel (calls 1801, 1802).
#pragma once
#include "lib/base/types.h"

constexpr u64 GLYPH_CACHE_SLOTS = 512;
constexpr u64 GLYPH_TRANSFER_BYTES = 2048;  // buffer handed to the glyph source

// Render callback: (font role, pixel size, code point, buffer, capacity,
// user data) -> bytes of the GlyphBitmap written, 0 when it cannot render.
using GlyphRenderFn = u64 (*)(u64 font, u64 size, u32 code_point, u8* buffer, u64 capacity, void* user);
// Kerning callback: (font role, pixel size, left, right, user data) -> 1/64 px.
using GlyphKernFn = i64 (*)(u64 font, u64 size, u32 left, u32 right, void* user);

struct GlyphRenderCallback {
  GlyphRenderFn fn;
  void* user;
};
struct GlyphKernCallback {
  GlyphKernFn fn;
  void* user;
};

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
