// Fixed-width integers in byte buffers.
#include <gtest/gtest.h>

#include "lib/base/bytes.h"

TEST(Bytes, ReadAndWriteEitherOrderAtAnyAlignment) {
  u8 buf[11] = {0};
  bytes_put_le32(buf + 1, 0x01020304);
  EXPECT_EQ(buf[1], 0x04);
  EXPECT_EQ(buf[4], 0x01);
  EXPECT_EQ(bytes_le32(buf + 1), 0x01020304u);
  EXPECT_EQ(bytes_be32(buf + 1), 0x04030201u);
  EXPECT_EQ(bytes_le16(buf + 1), 0x0304u);
  bytes_put_be32(buf + 3, 0xA1B2C3D4);
  EXPECT_EQ(buf[3], 0xA1);
  EXPECT_EQ(bytes_be32(buf + 3), 0xA1B2C3D4u);
  // Eight bytes from offset 3 fill buf[3] to buf[10], the last element, so this write needs the
  // whole array of 11.
  bytes_put_le64(buf + 3, 0x8877665544332211ull);
  EXPECT_EQ(buf[3], 0x11);
  EXPECT_EQ(buf[10], 0x88);
  // Bytes 7 to 10 hold 55 66 77 88, the upper half of the value.
  EXPECT_EQ(bytes_le32(buf + 7), 0x88776655u);
  EXPECT_EQ(buf[2], 0x03);  // the byte before is untouched
}
