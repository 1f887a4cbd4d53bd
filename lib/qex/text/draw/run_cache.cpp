#include "lib/qex/text/draw/run_cache.h"

#include "lib/base/mem.h"

namespace {

constexpr u64 FNV_OFFSET = 0xcbf29ce484222325ull;
constexpr u64 FNV_PRIME = 0x100000001b3ull;

RunCache g_cache;
bool g_created;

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
  mem_free_pages(e, e->size);
}

}  // namespace

void run_cache_key_init(RunCacheKey* key, u64 first_word) {
  key->words[0] = first_word;
  for (u64 i = 1; i < RUN_CACHE_KEY_WORDS; i++) key->words[i] = 0;
}

bool run_cache_enabled() { return RUN_CACHE_BUDGET != 0; }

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
  u64 h = FNV_OFFSET;
  for (u64 i = 0; i < RUN_CACHE_KEY_WORDS; i++) h = (h ^ key->words[i]) * FNV_PRIME;
  h = (h ^ len) * FNV_PRIME;
  for (u64 i = 0; i < len; i++) h = (h ^ text[i]) * FNV_PRIME;
  return h;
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

bool run_cache_draw(const Canvas* canvas, RunCacheEntry* e, i64 pen_x, i64 pen_y, Colour colour) {
  i64 x = pen_x + e->x_offset, y = pen_y + e->y_offset;
  if (x < 0 || y < 0) return false;
  if (e->width == 0 || e->height == 0) return true;
  double x0 = (double)x, y0 = (double)y, x1 = x0 + (double)e->width, y1 = y0 + (double)e->height;
  if (x1 <= canvas_clip_left(canvas) || x0 >= canvas_clip_right(canvas) || y1 <= canvas_clip_top(canvas) ||
      y0 >= canvas_clip_bottom(canvas))
    return true;
  Raster r;
  raster_init(&r);
  raster_wrap(&r, run_cache_entry_cells(e), e->width, e->height);
  canvas_fill_raster(canvas, &r, x, y, colour);
  return true;
}
