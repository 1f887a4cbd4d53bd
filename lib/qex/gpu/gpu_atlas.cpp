// The glyph atlas and the coverage stream: two one-byte textures with copies
// in memory, packed in shelves, whose dirty parts are uploaded before a draw.
// Glyph masks are found by their key in an open-addressed table.
#include <cstring>

#include "lib/qex/gfx/raster.h"
#include "lib/qex/gpu/gpu.h"

namespace {

constexpr u64 FNV_OFFSET = 0xcbf29ce484222325ull;
constexpr u64 FNV_PRIME = 0x100000001b3ull;
// Masking replaces a modulo only because the slot count is a power of two.
constexpr u64 SLOT_MASK = GPU_ATLAS_SLOTS - 1;

bool same_key(const u64* a, const GpuGlyphKey* b) {
  for (u64 i = 0; i < GPU_GLYPH_KEY_WORDS; i++)
    if (a[i] != b->word[i]) return false;
  return true;
}

// Shelf packing with one free column and row between neighbours; false when
// the next shelf would pass the bottom.
bool shelf_place(i32* sx, i32* sy, i32* sh, i32 width, i32 w, i32 h, i32 height, i32* x, i32* y) {
  // A box that doesn't fit the rest of the row opens a new shelf below the tallest one so far. At
  // width 2048 with *sx = 2040, w = 10 would end at 2050, so it wraps to column 0.
  if (*sx + w > width) {
    *sy += *sh;
    *sx = 0;
    *sh = 0;
  }
  if (*sy + h > height) return false;
  *x = *sx;
  *y = *sy;
  *sx += w + 1;
  // The extra row, like the extra column above, keeps neighbouring masks from touching. *sx may
  // pass the width by one after a full-width box, which merely forces the next box to wrap.
  if (h + 1 > *sh) *sh = h + 1;
  return true;
}

}  // namespace

void gpu_glyph_key_clear(GpuGlyphKey* key) { std::memset(key->word, 0, sizeof key->word); }

u64 gpu_glyph_key_hash(const GpuGlyphKey* key) {
  u64 h = FNV_OFFSET;
  // Mixes a whole 64-bit word per step, not a byte, so the values differ from byte-wise FNV-1a
  // over the same memory.
  for (u64 w : key->word) h = (h ^ w) * FNV_PRIME;
  return h;
}

const GpuAtlasEntry* gpu_atlas_find(const GpuContext* g, const GpuGlyphKey* key) {
  u64 slot = gpu_glyph_key_hash(key) & SLOT_MASK;
  for (u64 n = 0; n < GPU_ATLAS_PROBES; n++) {
    const GpuAtlasEntry* e = &g->atlas_keys[(slot + n) & SLOT_MASK];
    // A zero first word marks a free slot. It can end the search because entries are never removed
    // singly, only all together by a reset, so no chain has holes.
    if (e->key[0] == 0) return nullptr;
    if (same_key(e->key, key)) return e;
  }
  return nullptr;
}

bool gpu_atlas_alloc(GpuContext* g, i32 w, i32 h, i32* x, i32* y) {
  // Rejecting oversized and negative boxes here keeps the i32 sums in shelf_place small, and means
  // that any accepted box fits an empty atlas.
  if (w > GPU_ATLAS_SIZE || h > GPU_ATLAS_SIZE || w < 0 || h < 0) return false;
  return shelf_place(&g->atlas_shelf_x, &g->atlas_shelf_y, &g->atlas_shelf_h, GPU_ATLAS_SIZE, w, h, GPU_ATLAS_SIZE, x,
                     y);
}

// Forgets keys, packing and dirty area together, but leaves the pixels in place. Flush first:
// pending quads still refer to old texels, and dirty ones not yet uploaded would be lost.
void gpu_atlas_reset(GpuContext* g) {
  std::memset(g->atlas_keys, 0, GPU_ATLAS_SLOTS * sizeof(GpuAtlasEntry));
  g->atlas_count = 0;
  g->atlas_shelf_x = g->atlas_shelf_y = g->atlas_shelf_h = 0;
  // An inverted box is the empty state, so the first mask's minimum and maximum tests set all four
  // edges.
  g->atlas_dirty_x0 = g->atlas_dirty_y0 = GPU_ATLAS_SIZE;
  g->atlas_dirty_x1 = g->atlas_dirty_y1 = 0;
}

// Places the mask, copies its octets into the memory copy, widens the dirty box and files the key.
// Nothing reaches GL here except through a flush. Existing keys aren't looked for, so inserting
// the same key twice takes two slots.
const GpuAtlasEntry* gpu_atlas_insert(GpuContext* g, const GpuGlyphKey* key, const Raster* raster, i64 rx, i64 ry,
                                      i64 px, i64 py) {
  u64 aw, ah;
  raster_box_size(raster, &aw, &ah);
  bool empty = aw == 0 || ah == 0;
  // A blank glyph such as a space still gets an entry, with size 0 and no atlas room, so later
  // lookups find it and needn't rasterise again.
  if (empty) aw = ah = 0;
  if (aw > (u64)GPU_ATLAS_SIZE || ah > (u64)GPU_ATLAS_SIZE) return nullptr;
  u64 left = empty ? 0 : raster_left(raster), top = empty ? 0 : raster_top(raster);
  i32 x = 0, y = 0;
  if (!empty && !gpu_atlas_alloc(g, (i32)aw, (i32)ah, &x, &y)) {
    // Pending quads draw with the old contents before the atlas is emptied.
    gpu_flush(g);
    gpu_atlas_reset(g);
    if (!gpu_atlas_alloc(g, (i32)aw, (i32)ah, &x, &y)) return nullptr;
  }
  // Tested before the key is added, so at most 8193 of the 16384 slots are ever used and the
  // unbounded probe below always meets a free one. The reset also drops the place just allocated,
  // hence the second allocation.
  if (g->atlas_count > GPU_ATLAS_MAX_KEYS) {
    gpu_flush(g);
    gpu_atlas_reset(g);
    if (!empty && !gpu_atlas_alloc(g, (i32)aw, (i32)ah, &x, &y)) return nullptr;
  }
  for (u64 j = 0; j < ah; j++)
    raster_row_octets(raster_row(raster, top + j) + left, aw,
                      g->atlas_pixels + ((u64)y + j) * GPU_ATLAS_SIZE + (u64)x);
  if (!empty) {
    if (x < g->atlas_dirty_x0) g->atlas_dirty_x0 = x;
    if (y < g->atlas_dirty_y0) g->atlas_dirty_y0 = y;
    if (x + (i32)aw > g->atlas_dirty_x1) g->atlas_dirty_x1 = x + (i32)aw;
    if (y + (i32)ah > g->atlas_dirty_y1) g->atlas_dirty_y1 = y + (i32)ah;
  }
  u64 slot = gpu_glyph_key_hash(key) & SLOT_MASK;
  while (g->atlas_keys[slot].key[0] != 0) slot = (slot + 1) & SLOT_MASK;
  GpuAtlasEntry* e = &g->atlas_keys[slot];
  std::memcpy(e->key, key->word, sizeof e->key);
  e->x = x;
  e->y = y;
  e->w = (i64)aw;
  e->h = (i64)ah;
  // The offset is kept relative to the pen so one mask serves every position. With rx = 12, left =
  // 3 and px = 10 it is 5, and a pen at x = 100 draws from 105.
  e->x_offset = rx + (i64)left - px;
  e->y_offset = ry + (i64)top - py;
  g->atlas_count++;
  return e;
}

i64 gpu_atlas_entry_field(const GpuAtlasEntry* e, u64 i) {
  switch (i) {
    case 0: return e->x;
    case 1: return e->y;
    case 2: return e->w;
    case 3: return e->h;
    case 4: return e->x_offset;
    case 5: return e->y_offset;
    default: return 0;
  }
}

void gpu_draw_glyph(GpuContext* g, const GpuAtlasEntry* e, i64 x, i64 y, Colour colour, bool gradient, double top,
                    double bottom, Colour colour1) {
  // Blank glyphs have an entry but nothing to draw.
  if (e->w <= 0 || e->h <= 0) return;
  gpu_coverage_quad(g, false, colour, gradient, colour1, e->x, e->y, (double)(x + e->x_offset),
                    (double)(y + e->y_offset), (double)e->w, (double)e->h, top, bottom);
}

bool gpu_stream_alloc(GpuContext* g, i32 w, i32 h, i32* x, i32* y) {
  if (w > GPU_STREAM_WIDTH || h > GPU_STREAM_HEIGHT || w < 0 || h < 0) return false;
  if (shelf_place(&g->stream_shelf_x, &g->stream_shelf_y, &g->stream_shelf_h, GPU_STREAM_WIDTH, w, h,
                  GPU_STREAM_HEIGHT, x, y))
    return true;
  // Full: what is pending draws (uploading the stream), then packing starts
  // again at the top.
  gpu_flush(g);
  // Rewinding before the flush would let new masks overwrite texels that queued quads still need.
  // Callers should therefore expect any allocation to draw the pending batch.
  g->stream_shelf_x = g->stream_shelf_y = g->stream_shelf_h = 0;
  return shelf_place(&g->stream_shelf_x, &g->stream_shelf_y, &g->stream_shelf_h, GPU_STREAM_WIDTH, w, h,
                     GPU_STREAM_HEIGHT, x, y);
}

// Grows one range covering all marked rows, with `to` exclusive; rows between two separate marks
// are uploaded as well.
void gpu_stream_mark_rows(GpuContext* g, i32 from, i32 to) {
  if (from < g->stream_dirty_from) g->stream_dirty_from = from;
  if (to > g->stream_dirty_to) g->stream_dirty_to = to;
}

void gpu_upload_dirty(GpuContext* g) {
  const GpuGl& gl = *g->gl;
  if (g->atlas_dirty_x0 < g->atlas_dirty_x1 && g->atlas_dirty_y0 < g->atlas_dirty_y1) {
    gpu_gl_call(gl.active_texture, GPU_GL_TEXTURE0);
    gpu_gl_call(gl.bind_texture, GPU_GL_TEXTURE_2D, g->atlas_texture);
    // The row length lets GL step through full atlas rows while taking only the dirty columns. A
    // dirty box from (10, 5) to (30, 9) sends 20 x 4 texels starting at byte 5 * 2048 + 10 =
    // 10250.
    gpu_gl_call(gl.tex_sub_image, GPU_GL_TEXTURE_2D, g->atlas_dirty_x0, g->atlas_dirty_y0,
                g->atlas_dirty_x1 - g->atlas_dirty_x0, g->atlas_dirty_y1 - g->atlas_dirty_y0, GPU_GL_RED,
                GPU_GL_UNSIGNED_BYTE, GPU_ATLAS_SIZE,
                (const void*)(g->atlas_pixels + (u64)g->atlas_dirty_y0 * GPU_ATLAS_SIZE + (u64)g->atlas_dirty_x0));
    g->uploads++;
    g->atlas_dirty_x0 = g->atlas_dirty_y0 = GPU_ATLAS_SIZE;
    g->atlas_dirty_x1 = g->atlas_dirty_y1 = 0;
  }
  if (g->stream_dirty_from < g->stream_dirty_to) {
    gpu_gl_call(gl.active_texture, GPU_GL_TEXTURE0);
    gpu_gl_call(gl.bind_texture, GPU_GL_TEXTURE_2D, g->stream_texture);
    // The stream tracks rows only, so whole rows are sent from column 0.
    gpu_gl_call(gl.tex_sub_image, GPU_GL_TEXTURE_2D, 0, g->stream_dirty_from, GPU_STREAM_WIDTH,
                g->stream_dirty_to - g->stream_dirty_from, GPU_GL_RED, GPU_GL_UNSIGNED_BYTE, GPU_STREAM_WIDTH,
                (const void*)(g->stream_pixels + (u64)g->stream_dirty_from * GPU_STREAM_WIDTH));
    g->uploads++;
    // Back to the empty range, so a further draw without new masks uploads nothing.
    g->stream_dirty_from = GPU_STREAM_HEIGHT;
    g->stream_dirty_to = 0;
  }
}
