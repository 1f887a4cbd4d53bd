#include "lib/qex/text/draw/run_cache.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lib/base/bytes.h"
#include "lib/base/mem.h"

namespace {

constexpr u64 FNV_PRIME = 0x100000001b3ull;

RunCache g_cache;
bool g_created;
bool g_held;

// The words an entry gave when composited in one colour over one word.
struct KeptWords {
  const RunCacheEntry* entry;  // null: free
  u32 colour;
  u32 backdrop;
  u32* words;  // width * height, in the arena
  u64 stamp;   // use counter at the last use
};

// Two places per entry, by its address: a label drawn over two backdrops in
// turn (a row hovered and left) keeps both.
struct KeptTable {
  KeptWords slots[RUN_CACHE_KEPT_SLOTS];
  u32* arena;
  u64 used;     // words of the arena handed out
  u64 counter;  // use counter
};

KeptTable* g_kept;
bool g_kept_off;
u64 g_kept_draws;

KeptWords* kept_pair(const RunCacheEntry* e) {
  u64 h = (u64)(uintptr_t)e * 0x9E3779B97F4A7C15ull;
  return &g_kept->slots[(h >> 53) * 2];  // 11 bits of pairs: RUN_CACHE_KEPT_SLOTS
}
static_assert(RUN_CACHE_KEPT_SLOTS == 1u << 12);

u64 padded(u64 n) { return (n + 7) & ~7ull; }

bool same_entry(const RunCacheEntry* e, u64 hash, const RunCacheKey* key, const u8* text, u64 len) {
  if (e->hash != hash || e->text_length != len) return false;
  for (u64 i = 0; i < RUN_CACHE_KEY_WORDS; i++)
    if (e->key[i] != key->words[i]) return false;
  const u8* t = run_cache_entry_text(e);
  for (u64 i = 0; i < len; i++)
    if (t[i] != text[i]) return false;
  return true;
}

void unlink(RunCache* c, RunCacheEntry* e) {
  if (e->prev)
    e->prev->next = e->next;
  else
    c->buckets[e->hash & (RUN_CACHE_BUCKETS - 1)] = e->next;
  if (e->next) e->next->prev = e->prev;
  c->used -= e->size;
  c->count--;
  if (g_kept) {
    // The block may come back as another entry.
    KeptWords* pair = kept_pair(e);
    for (u64 i = 0; i < 2; i++)
      if (pair[i].entry == e) pair[i].entry = nullptr;
  }
  mem_free_pages(e, e->size);
}

}  // namespace

void run_cache_key_init(RunCacheKey* key, u64 first_word) {
  key->words[0] = first_word;
  for (u64 i = 1; i < RUN_CACHE_KEY_WORDS; i++) key->words[i] = 0;
}

bool run_cache_enabled() { return RUN_CACHE_BUDGET != 0; }

void run_cache_hold(bool on) { g_held = on; }

RunCache* run_cache_get() {
  if (!run_cache_enabled()) return nullptr;
  if (g_created) return &g_cache;
  auto** buckets = (RunCacheEntry**)mem_alloc_pages(RUN_CACHE_BUCKETS * sizeof(RunCacheEntry*));
  if (!buckets) return nullptr;
  g_cache = RunCache{buckets, RUN_CACHE_BUDGET, 0, 0, 1};
  g_created = true;
  return &g_cache;
}

const u8* run_cache_entry_text(const RunCacheEntry* e) { return (const u8*)e + RUN_CACHE_ENTRY_HEADER; }

double* run_cache_entry_cells(RunCacheEntry* e) {
  return (double*)((u8*)e + RUN_CACHE_ENTRY_HEADER + padded(e->text_length));
}

u64 run_cache_hash(const RunCacheKey* key, const u8* text, u64 len) {
  u64 h = BYTES_HASH_START;
  for (u64 i = 0; i < RUN_CACHE_KEY_WORDS; i++) h = (h ^ key->words[i]) * FNV_PRIME;
  h = (h ^ len) * FNV_PRIME;
  return bytes_hash(text, len, h);
}

RunCacheEntry* run_cache_find(const RunCacheKey* key, const u8* text, u64 len) {
  RunCache* c = run_cache_get();
  if (!c) return nullptr;
  u64 h = run_cache_hash(key, text, len);
  for (RunCacheEntry* e = c->buckets[h & (RUN_CACHE_BUCKETS - 1)]; e; e = e->next) {
    if (!same_entry(e, h, key, text, len)) continue;
    e->stamp = ++c->counter;
    return e;
  }
  return nullptr;
}

void run_cache_evict(RunCache* c, u64 size) {
  while (c->count > 0 && c->used + size > c->budget) {
    u64 oldest = ~0ull;
    for (u64 b = 0; b < RUN_CACHE_BUCKETS; b++)
      for (RunCacheEntry* e = c->buckets[b]; e; e = e->next)
        if (e->stamp < oldest) oldest = e->stamp;
    u64 threshold = oldest + (c->counter - oldest) / 4;
    for (u64 b = 0; b < RUN_CACHE_BUCKETS; b++) {
      if (c->used + size <= c->budget) break;
      RunCacheEntry* e = c->buckets[b];
      while (e) {
        RunCacheEntry* next = e->next;
        if (e->stamp <= threshold) unlink(c, e);
        e = next;
      }
    }
  }
}

void run_cache_insert(const RunCacheKey* key, const u8* text, u64 len, const Raster* raster, i64 pen_x, i64 pen_y,
                      double origin_x, double origin_y) {
  if (g_held) return;
  RunCache* c = run_cache_get();
  if (!c) return;
  u64 left = raster_left(raster), top = raster_top(raster);
  u64 w, h;
  raster_box_size(raster, &w, &h);
  u64 size = RUN_CACHE_ENTRY_HEADER + padded(len) + w * h * 8;
  if (size > RUN_CACHE_ENTRY_MAX) return;
  run_cache_evict(c, size);
  auto* e = (RunCacheEntry*)mem_alloc_pages(size);
  if (!e) return;
  e->hash = run_cache_hash(key, text, len);
  for (u64 i = 0; i < RUN_CACHE_KEY_WORDS; i++) e->key[i] = key->words[i];
  e->text_length = len;
  e->width = w;
  e->height = h;
  e->x_offset = (i64)left + (i64)origin_x - pen_x;
  e->y_offset = (i64)top + (i64)origin_y - pen_y;
  e->stamp = ++c->counter;
  e->size = size;
  mem_copy((u8*)e + RUN_CACHE_ENTRY_HEADER, text, len);
  double* cells = run_cache_entry_cells(e);
  for (u64 y = 0; y < h; y++) mem_copy(cells + y * w, raster_row(raster, top + y) + left, w * sizeof(double));
  RunCacheEntry** head = &c->buckets[e->hash & (RUN_CACHE_BUCKETS - 1)];
  e->prev = nullptr;
  e->next = *head;
  if (*head) (*head)->prev = e;
  *head = e;
  c->used += size;
  c->count++;
}

namespace {

// True when the n words from p all equal w.
bool words_equal(const u32* p, u64 n, u32 w) {
  u64 i = 0;
#if defined(__SSE2__)
  const __m128i ww = _mm_set1_epi32((int)w);
  for (; i + 8 <= n; i += 8) {
    __m128i a = _mm_cmpeq_epi32(_mm_loadu_si128((const __m128i*)(p + i)), ww);
    __m128i b = _mm_cmpeq_epi32(_mm_loadu_si128((const __m128i*)(p + i + 4)), ww);
    if (_mm_movemask_epi8(_mm_and_si128(a, b)) != 0xFFFF) return false;
  }
#endif
  for (; i < n; i++)
    if (p[i] != w) return false;
  return true;
}

// The words of the entry composited in `colour` over `backdrop`, made now
// unless kept from an earlier draw; null when the table cannot hold them.
const u32* kept_words(RunCacheEntry* e, Colour colour, u32 backdrop) {
  if (!g_kept) {
    g_kept = (KeptTable*)mem_alloc_pages(sizeof(KeptTable));
    if (!g_kept) return nullptr;
  }
  if (!g_kept->arena) {
    g_kept->arena = (u32*)mem_alloc_pages(RUN_CACHE_KEPT_WORDS * 4);
    if (!g_kept->arena) return nullptr;
  }
  KeptWords* pair = kept_pair(e);
  for (u64 i = 0; i < 2; i++) {
    KeptWords& k = pair[i];
    if (k.entry == e && k.colour == colour && k.backdrop == backdrop) {
      k.stamp = ++g_kept->counter;
      return k.words;
    }
  }
  // The place used longer ago takes the new words.
  KeptWords& k = pair[0].stamp <= pair[1].stamp ? pair[0] : pair[1];
  u64 w = e->width, h = e->height, n = w * h;
  if (n > RUN_CACHE_KEPT_WORDS / 8) return nullptr;
  if (g_kept->used + n > RUN_CACHE_KEPT_WORDS) {
    for (KeptWords& s : g_kept->slots) s.entry = nullptr;
    g_kept->used = 0;
  }
  u32* words = g_kept->arena + g_kept->used;
  g_kept->used += n;
  // The composite over a canvas of the box's size holding the backdrop:
  // every cell falls on a whole pixel inside it, as it does on the canvas.
  for (u64 i = 0; i < n; i++) words[i] = backdrop;
  Canvas made;
  canvas_init(&made);
  canvas_bind_pixels(&made, words, w, h);
  Raster r;
  raster_init(&r);
  raster_wrap(&r, run_cache_entry_cells(e), w, h);
  canvas_fill_raster(&made, &r, 0, 0, colour);
  k = KeptWords{e, colour, backdrop, words, ++g_kept->counter};
  return words;
}

// The entry at canvas cell (x, y) through its kept words; false, with
// nothing drawn, unless its box lies wholly inside the clip's whole pixels
// (normal mode, no mask) over pixels that are all one word.
bool draw_kept(const Canvas* canvas, RunCacheEntry* e, i64 x, i64 y, Colour colour) {
  if (g_kept_off || !canvas->valid || canvas->gpu || canvas->blend_mode != CANVAS_BLEND_NORMAL) return false;
  u64 W = canvas->width, H = canvas->height, d = canvas->clip_depth;
  if (canvas->clip_mask[d]) return false;
  u64 fx0 = canvas_ceil_index(canvas->clip_x0[d], W), fx1 = canvas_floor_index(canvas->clip_x1[d], W);
  u64 fy0 = canvas_ceil_index(canvas->clip_y0[d], H), fy1 = canvas_floor_index(canvas->clip_y1[d], H);
  u64 w = e->width, h = e->height;
  if ((u64)x < fx0 || (u64)y < fy0 || (u64)x + w > fx1 || (u64)y + h > fy1) return false;
  u32* rows = (u32*)canvas->pixels + (u64)y * W + (u64)x;
  u32 backdrop = rows[0];
  for (u64 j = 0; j < h; j++)
    if (!words_equal(rows + j * W, w, backdrop)) return false;
  const u32* words = kept_words(e, colour, backdrop);
  if (!words) return false;
  for (u64 j = 0; j < h; j++) std::memcpy(rows + j * W, words + j * w, w * 4);
  g_kept_draws++;
  return true;
}

}  // namespace

void run_cache_kept_enable(bool on) { g_kept_off = !on; }
u64 run_cache_kept_draws() { return g_kept_draws; }

bool run_cache_draw(const Canvas* canvas, RunCacheEntry* e, i64 pen_x, i64 pen_y, Colour colour) {
  i64 x = pen_x + e->x_offset, y = pen_y + e->y_offset;
  if (x < 0 || y < 0) return false;
  if (e->width == 0 || e->height == 0) return true;
  double x0 = (double)x, y0 = (double)y, x1 = x0 + (double)e->width, y1 = y0 + (double)e->height;
  if (x1 <= canvas_clip_left(canvas) || x0 >= canvas_clip_right(canvas) || y1 <= canvas_clip_top(canvas) ||
      y0 >= canvas_clip_bottom(canvas))
    return true;
  if (draw_kept(canvas, e, x, y, colour)) return true;
  Raster r;
  raster_init(&r);
  raster_wrap(&r, run_cache_entry_cells(e), e->width, e->height);
  canvas_fill_raster(canvas, &r, x, y, colour);
  return true;
}
