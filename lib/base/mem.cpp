#include "lib/base/mem.h"

#include <atomic>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Both routines move 64 bytes per step (four 16-byte SSE2 registers on
// x86-64, eight 8-byte words elsewhere) and finish the tail bytewise. Loads
// and stores are unaligned: callers pass any address. A copy runs forward,
// so dst must not overlap src past it.

void mem_fill(void* memory, u8 byte, u64 n) {
  u8* p = (u8*)memory;
  u64 i = 0;
#if defined(__SSE2__)
  __m128i v = _mm_set1_epi8((char)byte);
  for (; i + 64 <= n; i += 64) {
    _mm_storeu_si128((__m128i*)(p + i), v);
    _mm_storeu_si128((__m128i*)(p + i + 16), v);
    _mm_storeu_si128((__m128i*)(p + i + 32), v);
    _mm_storeu_si128((__m128i*)(p + i + 48), v);
  }
  for (; i + 16 <= n; i += 16) _mm_storeu_si128((__m128i*)(p + i), v);
#else
  u64 w = 0x0101010101010101ull * byte;
  for (; i + 8 <= n; i += 8) __builtin_memcpy(p + i, &w, 8);
#endif
  for (; i < n; i++) p[i] = byte;
}

void mem_copy_block(void* dst, const void* src, u64 n) {
  u8* d = (u8*)dst;
  const u8* s = (const u8*)src;
  u64 i = 0;
#if defined(__SSE2__)
  for (; i + 64 <= n; i += 64) {
    __m128i a = _mm_loadu_si128((const __m128i*)(s + i));
    __m128i b = _mm_loadu_si128((const __m128i*)(s + i + 16));
    __m128i c = _mm_loadu_si128((const __m128i*)(s + i + 32));
    __m128i e = _mm_loadu_si128((const __m128i*)(s + i + 48));
    _mm_storeu_si128((__m128i*)(d + i), a);
    _mm_storeu_si128((__m128i*)(d + i + 16), b);
    _mm_storeu_si128((__m128i*)(d + i + 32), c);
    _mm_storeu_si128((__m128i*)(d + i + 48), e);
  }
  for (; i + 16 <= n; i += 16) _mm_storeu_si128((__m128i*)(d + i), _mm_loadu_si128((const __m128i*)(s + i)));
#else
  for (; i + 8 <= n; i += 8) {
    u64 w;
    __builtin_memcpy(&w, s + i, 8);
    __builtin_memcpy(d + i, &w, 8);
  }
#endif
  for (; i < n; i++) d[i] = s[i];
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

void* mem_alloc_pages_ready(u64 size) {
  if (size == 0) return nullptr;
  u64 bytes = (size + MEM_PAGE - 1) / MEM_PAGE * MEM_PAGE;
  i64 r = sys_call(SYS_MMAP, 0, bytes, PROT_RW, MAP_ANON_PRIVATE | MAP_POPULATE_, (u64)-1, 0);
  if (sys_failed(r) || r == 0) return mem_alloc_pages(size);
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
