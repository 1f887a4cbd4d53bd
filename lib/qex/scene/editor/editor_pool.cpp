#include "lib/qex/scene/editor/editor_pool.h"

#include "lib/base/mem.h"
#include "lib/base/sys.h"

// Blocks waiting on a free list and the chunk rest are poisoned for the
// address sanitizer, so a write past a line's capacity is caught even though
// its neighbours lie in the same mapping.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EDITOR_POOL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define EDITOR_POOL_ASAN 1
#endif

#ifdef EDITOR_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

u64 round_up(u64 n, u64 step) { return (n + step - 1) / step * step; }

void* map_block(const EditorMemory* memory, u64 bytes) {
  if (!memory || !memory->map) return nullptr;
  i64 r = memory->map(bytes);
  if (r == 0 || sys_failed(r)) return nullptr;
  return (void*)r;
}

void push_free(EditorPool* pool, void* block, u64 bytes) {
  u64 cls = bytes / EDITOR_POOL_UNIT - 1;
  POOL_UNPOISON(block, sizeof(void*));  // a chunk rest is poisoned already
  *(void**)block = pool->free[cls];
  pool->free[cls] = block;
  POOL_POISON(block, bytes);
}

}  // namespace

void* editor_pool_take(EditorPool* pool, const EditorMemory* memory, u64 bytes) {
  if (bytes == 0) return nullptr;
  if (bytes > EDITOR_POOL_SMALL_MAX) return map_block(memory, round_up(bytes, EDITOR_PAGE));
  u64 cls = bytes / EDITOR_POOL_UNIT - 1;
  if (void* block = pool->free[cls]) {
    POOL_UNPOISON(block, bytes);
    pool->free[cls] = *(void**)block;
    mem_fill(block, 0, bytes);
    return block;
  }
  if (pool->chunk_left < bytes) {
    u8* fresh = (u8*)map_block(memory, EDITOR_POOL_CHUNK);
    if (!fresh) return nullptr;
    // The old rest, a multiple of 64 bytes, is kept as one free block.
    if (pool->chunk_left) push_free(pool, pool->chunk, pool->chunk_left);
    pool->chunk = fresh;
    pool->chunk_left = EDITOR_POOL_CHUNK;
    POOL_POISON(fresh, EDITOR_POOL_CHUNK);
  }
  void* block = pool->chunk;
  POOL_UNPOISON(block, bytes);
  pool->chunk += bytes;
  pool->chunk_left -= bytes;
  return block;
}

void editor_pool_give(EditorPool* pool, const EditorMemory* memory, void* block, u64 bytes) {
  if (!block || bytes == 0) return;
  if (bytes > EDITOR_POOL_SMALL_MAX) {
    if (memory && memory->unmap) memory->unmap(block, round_up(bytes, EDITOR_PAGE));
    return;
  }
  push_free(pool, block, bytes);
}

void editor_pool_drain(EditorPool* pool) { *pool = EditorPool{}; }
