// The window library's glyph cache: for each (font, pixel size, code point)
// the glyph's metrics and its coverage bitmap. Bitmaps come from the render
// callback the font manager installs at start-up; without callbacks, or when
// the callback cannot deliver, from the kernel (calls 1801, 1802).
//
// The table is open-addressed, 512 slots. When it is full it is emptied and
// filled again from the glyphs asked for next, so a long run never loses text;
// the bitmap arena is rewound with it and its chunks reused.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/text/font/glyph_source.h"

constexpr u64 GLYPH_CACHE_SLOTS = 512;
// Kerning pairs remembered (direct-mapped; a pair displaces the one before).
constexpr u64 GLYPH_KERN_SLOTS = 1024;
constexpr u64 GLYPH_NO_SLOT = GLYPH_CACHE_SLOTS;
constexpr u64 GLYPH_SIDE_MAX = 256;  // pixels on a side
constexpr u64 GLYPH_HEADER_BYTES = 48;
// The transfer buffer holds the largest glyph the cache accepts.
constexpr u64 GLYPH_TRANSFER_BYTES = GLYPH_HEADER_BYTES + GLYPH_SIDE_MAX * GLYPH_SIDE_MAX;
constexpr u64 GLYPH_ARENA_CHUNK = 65536;
// Enough chunks for a full table of the largest glyphs, plus the abandoned
// rests.
constexpr u64 GLYPH_ARENA_CHUNKS_MAX = GLYPH_CACHE_SLOTS + 8;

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

// Installs both callbacks, empties every slot, and turns the callbacks on.
void wlib_glyph_renderer_set(GlyphRenderCallback render, GlyphKernCallback kern);
const GlyphCallbacks* wlib_glyph_callbacks();
GlyphSlot* wlib_glyph_slot(u64 index);  // null beyond the table
u64 wlib_glyph_count();                 // slots in use
u64 wlib_glyph_evictions();             // times the full table was emptied

// Bit 63 set, font in bits 32..62, size's low 8 bits in 24..31, code point's
// low 24 bits in 0..23.
u64 wlib_glyph_key(u64 font, u64 size, u32 code_point);
u64 wlib_glyph_hash(u64 key);  // 0..511
// The slot of a glyph, filling it on first use; GLYPH_NO_SLOT when neither
// source can deliver it.
u64 wlib_glyph_lookup(u64 font, u64 size, u32 code_point);
u64 wlib_glyph_fill(u64 slot, u64 font, u64 size, u32 code_point, u64 key);
// n bytes rounded up to 16 from the bitmap arena; null above one chunk or
// when no chunk can be mapped.
u8* wlib_glyph_arena_alloc(u64 bytes);
// Kerning of a pair in 1/64 pixel, from the kern callback (or the kernel)
// once, then from the pair table until the callbacks change.
i64 wlib_glyph_kern(u64 font, u64 size, u32 left, u32 right);
// Key of a pair in that table: bit 63, font (7 bits), size (8 bits), both
// code points (24 bits each); 0 for a pair it cannot hold.
u64 wlib_kern_key(u64 font, u64 size, u32 left, u32 right);
// Blends one cached glyph into the band, pen x and baseline y in pixels.
void wlib_glyph_draw(u64 slot, i64 pen_x, i64 baseline_y, u32 colour);

// Tests: back to the state at start (callbacks off, table empty).
void wlib_glyph_reset_for_tests();
