#include "lib/base/mem.h"

#include <atomic>

#include "lib/base/sys.h"

namespace {

struct FreeList {
  void* blocks[MEM_FREE_LIST_DEPTH];
  u64 count;
};

FreeList g_free[MEM_CACHED_PAGES + 1];  // index: page count
std::atomic_flag g_lock = ATOMIC_FLAG_INIT;

// The one atomic operation of the program: a try-lock. When it is taken the
// caller simply bypasses the free lists.
bool lock_try() { return !g_lock.test_and_set(std::memory_order_acquire); }
void lock_release() { g_lock.clear(std::memory_order_release); }

}  // namespace

void mem_fill(void* memory, u8 byte, u64 n) {
  u8* p = (u8*)memory;
  for (u64 i = 0; i < n; i++) p[i] = byte;
}

void mem_copy(void* dst, const void* src, u64 n) {
  u8* d = (u8*)dst;
  const u8* s = (const u8*)src;
  for (u64 i = 0; i < n; i++) d[i] = s[i];
}

void* mem_alloc_pages(u64 size) {
  if (size == 0) return nullptr;
  u64 pages = (size + MEM_PAGE - 1) / MEM_PAGE;
  if (pages <= MEM_CACHED_PAGES && lock_try()) {
    FreeList& fl = g_free[pages];
    void* block = nullptr;
    if (fl.count > 0) block = fl.blocks[--fl.count];
    lock_release();
    if (block) {
      mem_fill(block, 0, pages * MEM_PAGE);
      return block;
    }
  }
  i64 r = sys_call(SYS_MMAP, 0, pages * MEM_PAGE, PROT_RW, MAP_ANON_PRIVATE, (u64)-1, 0);
  if (sys_failed(r) || r == 0) return nullptr;
  return (void*)r;
}

void mem_free_pages(void* memory, u64 size) {
  if (!memory || size == 0) return;
  u64 pages = (size + MEM_PAGE - 1) / MEM_PAGE;
  if (pages <= MEM_CACHED_PAGES && lock_try()) {
    FreeList& fl = g_free[pages];
    bool kept = false;
    if (fl.count < MEM_FREE_LIST_DEPTH) {
      fl.blocks[fl.count++] = memory;
      kept = true;
    }
    lock_release();
    if (kept) return;
  }
  sys_call(SYS_MUNMAP, (u64)memory, pages * MEM_PAGE);
}
