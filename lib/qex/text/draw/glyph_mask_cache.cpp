#include "lib/qex/text/draw/glyph_mask_cache.h"

#include <initializer_list>

#include "lib/base/mem.h"

namespace {

constexpr u64 FNV_OFFSET = 0xcbf29ce484222325ull;
constexpr u64 FNV_PRIME = 0x100000001b3ull;

GlyphMaskEntry** g_buckets;  // created on the first insertion
u64 g_used;

// Masks are packed into blocks of GLYPH_MASK_BLOCK bytes, the last one
// filling; a mask too large to pack takes pages of its own. A filled block
// holds more than GLYPH_MASK_BLOCK - GLYPH_MASK_PACKED_MAX bytes, so the
// budget seldom needs more blocks than the table has; when it does, the cache
// is emptied as when the budget is spent.
constexpr u64 BLOCK_SLOTS = GLYPH_MASK_BUDGET / (GLYPH_MASK_BLOCK - GLYPH_MASK_PACKED_MAX) + 2;
u8* g_blocks[BLOCK_SLOTS];
u64 g_block_count;
u64 g_block_used;  // bytes taken in the last block

bool packed(u64 size) { return size <= GLYPH_MASK_PACKED_MAX; }

// Room for a mask of the size; null when memory is short.
void* mask_room(u64 size) {
  if (!packed(size)) return mem_alloc_pages(size);
  u64 room = (size + 7) & ~7ull;
  if (g_block_count == 0 || g_block_used + room > GLYPH_MASK_BLOCK) {
    if (g_block_count == BLOCK_SLOTS) glyph_mask_cache_flush();
    u8* block = (u8*)mem_alloc_pages(GLYPH_MASK_BLOCK);
    if (!block) return nullptr;
    g_blocks[g_block_count++] = block;
    g_block_used = 0;
  }
  void* at = g_blocks[g_block_count - 1] + g_block_used;
  g_block_used += room;
  return at;
}

bool same_key(const GlyphMaskEntry* e, u64 h, const u64 k[GLYPH_MASK_KEY_WORDS]) {
  if (e->hash != h) return false;
  for (u64 i = 0; i < GLYPH_MASK_KEY_WORDS; i++)
    if (e->key[i] != k[i]) return false;
  return true;
}

}  // namespace

bool glyph_mask_cache_enabled() { return GLYPH_MASK_BUDGET != 0; }

u64 glyph_mask_cache_used() { return g_used; }

const u8* glyph_mask_entry_bytes(const GlyphMaskEntry* e) { return (const u8*)e + GLYPH_MASK_ENTRY_HEADER; }

i64 scaled_round(double a, double b) { return (i64)(a * b + 0.5); }

u64 glyph_mask_hash(u64 k0, u64 k1, u64 k2, u64 k3, u64 k4) {
  u64 h = FNV_OFFSET;
  for (u64 w : {k0, k1, k2, k3, k4}) h = (h ^ w) * FNV_PRIME;
  return h ^ (h >> 29);
}

GlyphMaskEntry* glyph_mask_cache_find(u64 k0, u64 k1, u64 k2, u64 k3, u64 k4) {
  if (!g_buckets) return nullptr;
  const u64 k[GLYPH_MASK_KEY_WORDS] = {k0, k1, k2, k3, k4};
  u64 h = glyph_mask_hash(k0, k1, k2, k3, k4);
  for (GlyphMaskEntry* e = g_buckets[h & (GLYPH_MASK_BUCKETS - 1)]; e; e = e->next)
    if (same_key(e, h, k)) return e;
  return nullptr;
}

void glyph_mask_cache_flush() {
  if (!g_buckets) return;
  for (u64 b = 0; b < GLYPH_MASK_BUCKETS; b++) {
    GlyphMaskEntry* e = g_buckets[b];
    while (e) {
      GlyphMaskEntry* next = e->next;
      if (!packed(e->size)) mem_free_pages(e, e->size);
      e = next;
    }
    g_buckets[b] = nullptr;
  }
  for (u64 i = 0; i < g_block_count; i++) mem_free_pages(g_blocks[i], GLYPH_MASK_BLOCK);
  g_block_count = 0;
  g_block_used = 0;
  g_used = 0;
}

GlyphMaskEntry* glyph_mask_cache_insert(u64 k0, u64 k1, u64 k2, u64 k3, u64 k4, const Raster* raster,
                                        i64 origin_x, i64 origin_y, i64 pen_x, i64 pen_y) {
  if (!glyph_mask_cache_enabled()) return nullptr;
  if (!g_buckets) {
    g_buckets = (GlyphMaskEntry**)mem_alloc_pages(GLYPH_MASK_BUCKETS * sizeof(GlyphMaskEntry*));
    if (!g_buckets) return nullptr;
  }
  u64 left = raster_left(raster), top = raster_top(raster);
  u64 w, h;
  raster_box_size(raster, &w, &h);
  u64 size = GLYPH_MASK_ENTRY_HEADER + w * h;
  if (g_used + size > GLYPH_MASK_BUDGET) glyph_mask_cache_flush();
  auto* e = (GlyphMaskEntry*)mask_room(size);
  if (!e) return nullptr;
  const u64 k[GLYPH_MASK_KEY_WORDS] = {k0, k1, k2, k3, k4};
  e->hash = glyph_mask_hash(k0, k1, k2, k3, k4);
  for (u64 i = 0; i < GLYPH_MASK_KEY_WORDS; i++) e->key[i] = k[i];
  e->width = w;
  e->height = h;
  e->x_offset = origin_x + (i64)left - pen_x;
  e->y_offset = origin_y + (i64)top - pen_y;
  e->size = size;
  u8* out = (u8*)e + GLYPH_MASK_ENTRY_HEADER;
  for (u64 y = 0; y < h; y++) raster_row_octets(raster_row(raster, top + y) + left, w, out + y * w);
  GlyphMaskEntry** head = &g_buckets[e->hash & (GLYPH_MASK_BUCKETS - 1)];
  e->next = *head;
  *head = e;
  g_used += size;
  return e;
}

void glyph_mask_cache_draw(const GlyphMaskEntry* e, Raster* raster, i64 origin_x, i64 origin_y, i64 pen_x,
                           i64 pen_y) {
  // A raster whose begin was refused has no cells of its size to write.
  if (e->width == 0 || e->height == 0 || !raster_ok(raster)) return;
  i64 col = pen_x + e->x_offset - origin_x;
  i64 row = pen_y + e->y_offset - origin_y;
  i64 rw = (i64)raster_width(raster), rh = (i64)raster_height(raster);
  i64 x0 = col < 0 ? 0 : col, y0 = row < 0 ? 0 : row;
  i64 x1 = col + (i64)e->width, y1 = row + (i64)e->height;
  if (x1 > rw) x1 = rw;
  if (y1 > rh) y1 = rh;
  if (x0 >= x1 || y0 >= y1) return;
  const u8* mask = glyph_mask_entry_bytes(e);
  for (i64 y = y0; y < y1; y++) {
    double* cells = raster_row(raster, (u64)y);
    const u8* src = mask + (u64)(y - row) * e->width;
    for (i64 x = x0; x < x1; x++) {
      u8 b = src[x - col];
      if (!b) continue;
      double m = b / 255.0, v = cells[x];
      cells[x] = v == 0 ? m : v + m - v * m;
    }
  }
  raster_touch_rect(raster, (u64)x0, (u64)y0, (u64)x1, (u64)y1);
}
