// The page allocator.
#include <gtest/gtest.h>

#include "lib/base/mem.h"

TEST(Mem, ZeroedWholePagesAndReuse) {
  EXPECT_EQ(mem_alloc_pages(0), nullptr);
  u8* a = (u8*)mem_alloc_pages(100);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ((uintptr_t)a % MEM_PAGE, 0u);
  for (u64 i = 0; i < MEM_PAGE; i++) ASSERT_EQ(a[i], 0);
  mem_fill(a, 0xAB, MEM_PAGE);  // the whole page is usable
  mem_free_pages(a, 100);
  // A freed block of the same page count comes back, zeroed again.
  u8* b = (u8*)mem_alloc_pages(MEM_PAGE);
  EXPECT_EQ(b, a);
  for (u64 i = 0; i < MEM_PAGE; i++) ASSERT_EQ(b[i], 0);
  mem_free_pages(b, MEM_PAGE);
}

TEST(Mem, LargeBlocksAreUnmappedAndFresh) {
  u64 size = (MEM_CACHED_PAGES + 1) * MEM_PAGE;
  u8* a = (u8*)mem_alloc_pages(size);
  ASSERT_NE(a, nullptr);
  a[size - 1] = 7;
  mem_free_pages(a, size);
  u8* b = (u8*)mem_alloc_pages(size);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b[size - 1], 0);
  mem_free_pages(b, size);
}
