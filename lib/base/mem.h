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
// Gives back a block with the same size it was allocated with.
void mem_free_pages(void* memory, u64 size);
void mem_fill(void* memory, u8 byte, u64 n);
void mem_copy(void* dst, const void* src, u64 n);
