/*
 * Keeps the stack bounds and first memory region in globals that runtime_init must fill before the
 * two queries give useful answers.
 */
#include "lib/base/runtime.h"

#include "lib/base/mem.h"

namespace {
u8* g_stack_top = nullptr;
u64 g_stack_size = 0;
void* g_first_region = nullptr;
}  // namespace

void runtime_init(void* stack_top, u64 stack_size) {
  g_stack_top = (u8*)stack_top;
  g_stack_size = stack_size;
  // A repeated call updates the bounds but keeps the region already taken.
  if (!g_first_region) g_first_region = mem_alloc_pages(RUNTIME_FIRST_REGION);
}

void* runtime_first_region() { return g_first_region; }

bool runtime_on_stack(const void* p) {
  const u8* b = (const u8*)p;
  return g_stack_top && b <= g_stack_top && b > g_stack_top - g_stack_size;
}
