// The glyph mask cache: the coverage of single glyphs at a size, style and
// sub-pixel phase, kept as bytes, so a glyph drawn again is added into the
// run's raster instead of rasterising its outline.
//
// When a new mask does not fit the byte budget the whole cache is emptied
// first; there is no partial eviction. A budget of 0 switches it off.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/raster.h"

constexpr u64 GLYPH_MASK_BUCKETS = 2048;
constexpr u64 GLYPH_MASK_BUDGET = 4u << 20;
constexpr u64 GLYPH_MASK_KEY_WORDS = 5;
constexpr u64 GLYPH_MASK_BLOCK = 64u << 10;       // masks are packed into blocks of this size
constexpr u64 GLYPH_MASK_PACKED_MAX = 16u << 10;  // a larger mask takes pages of its own

// Key words of the drawing code: the Font pointer, the glyph id, the size
// (floating-point bits), weight and italic packed in one word, and the
// sub-pixel phase (x in eighths in the low byte, y in quarters from bit 8).
struct GlyphMaskEntry {
  GlyphMaskEntry* next;
  u64 hash;
  u64 key[GLYPH_MASK_KEY_WORDS];
  u64 width;
  u64 height;
  i64 x_offset;  // from the integer pen position to the top-left cell
  i64 y_offset;
  u64 size;      // bytes of this entry (header and mask)
  // Then width * height coverage bytes, rows from the top.
};
constexpr u64 GLYPH_MASK_ENTRY_HEADER = 96;
static_assert(sizeof(GlyphMaskEntry) == GLYPH_MASK_ENTRY_HEADER);

bool glyph_mask_cache_enabled();
u64 glyph_mask_hash(u64 k0, u64 k1, u64 k2, u64 k3, u64 k4);
GlyphMaskEntry* glyph_mask_cache_find(u64 k0, u64 k1, u64 k2, u64 k3, u64 k4);
// Stores the touched area of a finished raster whose cell (0, 0) lies at the
// raster origin; null when the cache is off or memory is short.
GlyphMaskEntry* glyph_mask_cache_insert(u64 k0, u64 k1, u64 k2, u64 k3, u64 k4, const Raster* raster,
                                        i64 origin_x, i64 origin_y, i64 pen_x, i64 pen_y);
// Adds a mask into a raster as a union of coverages (a + b - a * b), placed
// for the pen position and cut to the raster.
void glyph_mask_cache_draw(const GlyphMaskEntry* entry, Raster* raster, i64 origin_x, i64 origin_y, i64 pen_x,
                           i64 pen_y);
void glyph_mask_cache_flush();
u64 glyph_mask_cache_used();
const u8* glyph_mask_entry_bytes(const GlyphMaskEntry* entry);

// (a * b + 0.5) truncated: the quantiser of sub-pixel phases.
i64 scaled_round(double a, double b);
