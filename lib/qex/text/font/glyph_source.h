// The glyph source the font manager offers the window library's glyph
// cache: a render and a kerning callback, each with its user data. The
// window library sits above the text code, so at start-up it hands the font
// manager the function that installs them (font_glyph_target_set);
// font_attach_wlib then installs the manager's callbacks through it.
#pragma once
#include "lib/base/types.h"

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

// Installs both callbacks in the glyph cache (wlib_glyph_renderer_set).
using GlyphInstallFn = void (*)(GlyphRenderCallback render, GlyphKernCallback kern);
void font_glyph_target_set(GlyphInstallFn install);
