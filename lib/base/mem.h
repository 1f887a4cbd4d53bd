// The runtime's page allocator: zeroed memory in whole 4096-byte pages from
// anonymous kernel mappings. Freed blocks of up to MEM_CACHED_PAGES pages are
// kept on a free list per page count and handed out again.
#pragma once
#include "lib/base/types.h"

constexpr u64 MEM_PAGE = 4096;
constexpr u64 MEM_CACHED_PAGES = 16;  // larger blocks go straight back to the kernel
constexpr u64 MEM_FREE_LIST_DEPTH = 32;

// Zeroed memory of `size` rounded up to whole pages; null for 0 or when the
// kernel refuses the mapping.
void* mem_alloc_pages(u64 size);
// The same for a large buffer that is written whole at once (a frame): its
// pages are set up by the one mapping call instead of one fault each.
void* mem_alloc_pages_ready(u64 size);
// Gives back a block with the same size it was allocated with.
void mem_free_pages(void* memory, u64 size);
void mem_fill(void* memory, u8 byte, u64 n);
// Copies n bytes (the ranges must not overlap). A copy of a small constant
// size, the usual way to read a word from unaligned bytes, becomes plain
// loads and stores instead of a call.
void mem_copy_block(void* dst, const void* src, u64 n);
inline void mem_copy(void* dst, const void* src, u64 n) {
  if (__builtin_constant_p(n) && n <= 16) {
    __builtin_memcpy(dst, src, n);
    return;
  }
  mem_copy_block(dst, src, n);
}
