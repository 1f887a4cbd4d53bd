/*
 * Keeps rendered glyph bitmaps and kerning values so that repeated text does not ask its source
 * again. A lookup packs font, size and code point into a key and probes the slot table; a miss has
 * the callback or the kernel write the glyph into one shared transfer buffer, checks it, and
 * copies its coverage into the arena. Callers hold a slot index and pass it to the draw call. A
 * later lookup may empty the full table, so an index must be used before further lookups or
 * fetched again.
 */
#include "lib/wlib/glyph_cache.h"

#include "lib/base/mem.h"
#include "lib/base/sys.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/platform.h"

namespace {

constexpr u64 FNV_PRIME = 0x100000001B3ull;

// One remembered kerning value; key 0 is empty.
struct KernEntry {
  u64 key;
  i64 value;
};

// Bump allocator for bitmaps: single bitmaps are not freed, the position is only set back to the
// start by cache_clear.
struct GlyphArena {
  u8* chunk[GLYPH_ARENA_CHUNKS_MAX];
  u64 chunks;   // chunks mapped so far
  u64 current;  // chunk handed out from; chunks when none yet
  u64 used;     // bytes of the current chunk handed out
};

GlyphCallbacks g_callbacks;
GlyphSlot g_slots[GLYPH_CACHE_SLOTS];
KernEntry g_kerns[GLYPH_KERN_SLOTS];
u64 g_count;
u64 g_evictions;
GlyphArena g_arena;
alignas(16) u8 g_transfer[GLYPH_TRANSFER_BYTES];

// Header words of the GlyphBitmap in the transfer buffer (little-endian, as
// the machine stores them).
u64 header_word(u64 index) {
  // Copying avoids reading the byte buffer through a u64 pointer.
  u64 v;
  mem_copy(&v, g_transfer + 8 * index, 8);
  return v;
}

// Empties the table; the arena's chunks are kept and handed out again.
void cache_clear() {
  // Zero bytes make key 0, the empty mark of both tables. The bitmap pointers must go together
  // with the arena rewind, since their memory is about to be handed out again.
  mem_fill(g_slots, 0, sizeof g_slots);
  mem_fill(g_kerns, 0, sizeof g_kerns);
  g_count = 0;
  g_arena.current = 0;
  g_arena.used = 0;
}

}  // namespace

void wlib_glyph_renderer_set(GlyphRenderCallback render, GlyphKernCallback kern) {
  g_callbacks.render = render;
  g_callbacks.kern = kern;
  // Glyphs and kerning from the previous source must not mix with those of the new one.
  cache_clear();
  g_callbacks.installed = 1;
}

const GlyphCallbacks* wlib_glyph_callbacks() { return &g_callbacks; }

GlyphSlot* wlib_glyph_slot(u64 index) { return index < GLYPH_CACHE_SLOTS ? &g_slots[index] : nullptr; }

u64 wlib_glyph_count() { return g_count; }
u64 wlib_glyph_evictions() { return g_evictions; }

void wlib_glyph_reset_for_tests() {
  g_callbacks = GlyphCallbacks{};
  cache_clear();
  g_evictions = 0;
}

// Bit 63 keeps a real key from being 0, the empty mark. Font 2, size 16, code point 0x41 give
// 0x8000000210000041.
u64 wlib_glyph_key(u64 font, u64 size, u32 code_point) {
  return (1ull << 63) | ((font & 0x7FFFFFFF) << 32) | ((size & 0xFF) << 24) | (code_point & 0xFFFFFF);
}

u64 wlib_glyph_hash(u64 key) {
  // The shift folds high bits of the product into the low ones that the mask keeps; the mask needs
  // a power-of-two slot count.
  u64 h = key * FNV_PRIME;
  return (h ^ (h >> 29)) & (GLYPH_CACHE_SLOTS - 1);
}

u64 wlib_glyph_lookup(u64 font, u64 size, u32 code_point) {
  u64 key = wlib_glyph_key(font, size, code_point);
  u64 home = wlib_glyph_hash(key);
  // Linear probing that wraps: from home 510 it tries 510, 511, 0. Slots are never emptied singly,
  // so the first empty one proves the glyph absent and is where it belongs.
  for (u64 n = 0, i = home; n < GLYPH_CACHE_SLOTS; n++, i = (i + 1) & (GLYPH_CACHE_SLOTS - 1)) {
    if (g_slots[i].key == key) return i;
    if (g_slots[i].key == 0) return wlib_glyph_fill(i, font, size, code_point, key);
  }
  // Full: start over with this glyph rather than lose every new one.
  cache_clear();
  g_evictions++;
  return wlib_glyph_fill(home, font, size, code_point, key);
}

// The slot must be empty, as the count grows with each success. Failures return before the slot is
// written, so it stays empty and the next lookup asks the source again.
u64 wlib_glyph_fill(u64 slot, u64 font, u64 size, u32 code_point, u64 key) {
  if (slot >= GLYPH_CACHE_SLOTS) return GLYPH_NO_SLOT;
  i64 got = 0;
  if (g_callbacks.installed && g_callbacks.render.fn) {
    got = (i64)g_callbacks.render.fn(font, size, code_point, g_transfer, GLYPH_TRANSFER_BYTES,
                                     g_callbacks.render.user);
  }
  // Only 0 from the callback passes the request on to the kernel; another result goes straight to
  // the checks below.
  if (got == 0) got = sys_call(KSYS_GLYPH, font, size, code_point, (u64)g_transfer, GLYPH_TRANSFER_BYTES);
  if (sys_failed(got) || got < (i64)GLYPH_HEADER_BYTES || (u64)got > GLYPH_TRANSFER_BYTES) return GLYPH_NO_SLOT;
  u64 w = header_word(0), h = header_word(1);
  if (w > GLYPH_SIDE_MAX || h > GLYPH_SIDE_MAX) return GLYPH_NO_SLOT;
  // Dividing tests that the pixels really arrived. With w 10, h 12 and 167 bytes, 119 / 10 is 11,
  // less than 12, so the glyph is refused.
  if (w > 0 && ((u64)got - GLYPH_HEADER_BYTES) / w < h) return GLYPH_NO_SLOT;
  GlyphSlot& s = g_slots[slot];
  s.key = key;
  s.width = w;
  s.height = h;
  s.left = (i64)header_word(2);
  s.top = (i64)header_word(3);
  s.advance = (i64)header_word(4);
  s.bitmap = nullptr;
  g_count++;
  if (w * h > 0) {
    s.bitmap = wlib_glyph_arena_alloc(w * h);
    if (s.bitmap) {
      mem_copy(s.bitmap, g_transfer + GLYPH_HEADER_BYTES, w * h);
    } else {
      // Without arena memory the glyph stays cached as an empty one: nothing is drawn, but its
      // advance still spaces the text.
      s.width = s.height = 0;
    }
  }
  return slot;
}

u8* wlib_glyph_arena_alloc(u64 bytes) {
  // A request of 100 bytes takes 112. A glyph of 256 by 256 takes exactly one chunk.
  u64 n = (bytes + 15) & ~(u64)15;
  if (n > GLYPH_ARENA_CHUNK) return nullptr;
  GlyphArena& a = g_arena;
  if (a.chunks == 0 || GLYPH_ARENA_CHUNK - a.used < n) {
    // The rest of the current chunk is abandoned; chunks mapped before the
    // table was last emptied are used again before new ones are mapped.
    u64 next = a.chunks == 0 ? 0 : a.current + 1;
    if (next >= a.chunks) {
      if (a.chunks >= GLYPH_ARENA_CHUNKS_MAX) return nullptr;
      i64 at = mem_map_anon(GLYPH_ARENA_CHUNK);
      // Nothing has changed yet at this point, so smaller requests may still fit the current
      // chunk.
      if (sys_failed(at) || at == 0) return nullptr;
      a.chunk[a.chunks++] = (u8*)at;
      next = a.chunks - 1;
    }
    a.current = next;
    a.used = 0;
  }
  u8* p = a.chunk[a.current] + a.used;
  a.used += n;
  return p;
}

namespace {

i64 kern_fetch(u64 font, u64 size, u32 left, u32 right) {
  // A callback result of 0 is a valid kerning, so it does not lead to the kernel as it does for
  // glyphs.
  if (g_callbacks.installed && g_callbacks.kern.fn) return g_callbacks.kern.fn(font, size, left, right, g_callbacks.kern.user);
  return sys_call(KSYS_KERN, font, size, left, right, 0);
}

}  // namespace

u64 wlib_kern_key(u64 font, u64 size, u32 left, u32 right) {
  // Values too wide for their fields would run into neighbouring ones and share keys with other
  // pairs. Font 2, size 16, 0x41 and 0x56 give 0x8210000041000056.
  if (font > 0x7F || size > 0xFF || left > 0xFFFFFF || right > 0xFFFFFF) return 0;
  return (1ull << 63) | font << 56 | size << 48 | (u64)left << 24 | right;
}

i64 wlib_glyph_kern(u64 font, u64 size, u32 left, u32 right) {
  u64 key = wlib_kern_key(font, size, left, right);
  if (key == 0) return kern_fetch(font, size, left, right);
  u64 h = key * FNV_PRIME;
  KernEntry& e = g_kerns[(h ^ (h >> 31)) & (GLYPH_KERN_SLOTS - 1)];
  // The full key is compared, so two pairs landing on one entry replace each other but never read
  // each other's value.
  if (e.key != key) e = {key, kern_fetch(font, size, left, right)};
  return e.value;
}

void wlib_glyph_draw(u64 slot, i64 pen_x, i64 baseline_y, u32 colour) {
  if (slot >= GLYPH_CACHE_SLOTS) return;
  const GlyphSlot& s = g_slots[slot];
  if (s.width == 0 || s.height == 0 || !s.bitmap) return;
  // With baseline 20 and top 9 the first row lands on y 11.
  i64 x0 = pen_x + s.left, y0 = baseline_y - s.top;
  for (u64 r = 0; r < s.height; r++) {
    i64 y = y0 + (i64)r;
    // Negative positions are skipped before the casts to u64 would turn them into huge ones.
    if (y < 0) continue;
    for (u64 c = 0; c < s.width; c++) {
      i64 x = x0 + (i64)c;
      u8 cov = s.bitmap[r * s.width + c];
      if (x < 0 || cov == 0) continue;
      fb_put((u64)x, (u64)y, colour_blend(fb_get((u64)x, (u64)y), colour, cov));
    }
  }
}
