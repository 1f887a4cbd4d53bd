// The page allocator.
#include <gtest/gtest.h>

#include <cstring>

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

// Copy and fill at every alignment and across the 16- and 64-byte steps:
// the bytes in range change, the guard bytes around them do not.
TEST(Mem, CopyAndFillEveryAlignmentAndTail) {
  u8 src[300], dst[300], want[300];
  for (u64 i = 0; i < sizeof src; i++) src[i] = (u8)(i * 7 + 3);
  for (u64 off = 0; off < 17; off++)
    for (u64 n : {0, 1, 15, 16, 17, 63, 64, 65, 127, 128, 200, 255}) {
      std::memset(dst, 0xEE, sizeof dst);
      std::memcpy(want, dst, sizeof dst);
      std::memcpy(want + off + 1, src + off, n);
      mem_copy(dst + off + 1, src + off, n);
      ASSERT_EQ(std::memcmp(dst, want, sizeof dst), 0) << "copy off " << off << " n " << n;
      std::memset(want + off, 0x5C, n);
      mem_fill(dst + off, 0x5C, n);
      ASSERT_EQ(std::memcmp(dst, want, sizeof dst), 0) << "fill off " << off << " n " << n;
    }
}
