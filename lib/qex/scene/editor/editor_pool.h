// Memory of the code editors: line blocks, snapshot blocks and the clipboard
// buffer, all fresh zeroed memory from the owner's anonymous mapping.
//
// A mapping is at least one page, so line blocks (multiples of 64 bytes) of
// up to 4 KiB are cut from 64 KiB chunks instead of taking a page each, and a
// block given back waits on a free list of its size for the next line of
// that size. Larger blocks are mapped whole and unmapped when given back.
#pragma once
#include "lib/base/types.h"

constexpr u64 EDITOR_POOL_UNIT = 64;
constexpr u64 EDITOR_POOL_SMALL_MAX = 4096;
constexpr u64 EDITOR_POOL_CLASSES = EDITOR_POOL_SMALL_MAX / EDITOR_POOL_UNIT;
constexpr u64 EDITOR_POOL_CHUNK = 65536;
constexpr u64 EDITOR_PAGE = 4096;

// The owner's memory. map answers zeroed read-write memory, or 0 or a raw
// failure (-4095..-1) when there is none; unmap gives a mapping back (null:
// mappings are kept).
struct EditorMemory {
  i64 (*map)(u64 bytes);
  void (*unmap)(void* address, u64 bytes);
};

struct EditorPool {
  void* free[EDITOR_POOL_CLASSES];  // by size / 64 - 1, linked through each block's first word
  u8* chunk;                        // the unused rest of the newest chunk
  u64 chunk_left;
};

// A zeroed block of the size; null when no memory can be had. Sizes up to
// 4 KiB must be multiples of 64.
void* editor_pool_take(EditorPool* pool, const EditorMemory* memory, u64 bytes);
// Gives a block back with the size it was taken with; null is ignored.
void editor_pool_give(EditorPool* pool, const EditorMemory* memory, void* block, u64 bytes);
// Forgets the free lists and the chunk rest, so that the next take maps
// afresh (tests of running out of memory).
void editor_pool_drain(EditorPool* pool);
