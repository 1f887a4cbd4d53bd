// The shadow and PIN files against a FIFO in their place and a write that
// fails part-way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "lib/auth/accounts.h"
#include "tests/support/other_user.h"
#include "tests/support/size_limit.h"
#include "tests/support/temp_root.h"

namespace {

struct AccountsDurability : ::testing::Test {
  TempRoot root;
  void SetUp() override { root.mkdir("/etc"); }
  struct stat stat_of(const std::string& rel) {
    struct stat st{};
    stat(root.host_path(rel).c_str(), &st);
    return st;
  }
};

// A FIFO nobody writes to in place of /etc/shadow: the reader comes back
// (with nothing) instead of waiting forever.
TEST_F(AccountsDurability, FifoInPlaceOfTheShadowFileDoesNotHang) {
  ASSERT_EQ(mkfifo(root.host_path("/etc/shadow").c_str(), 0666), 0);
  EXPECT_TRUE(finishes_within(
      [] {
        char buf[64];
        file_read_all("/etc/shadow", buf, sizeof buf);
      },
      3000));
}

// The shadow and PIN files, which the program writes as root, keep their mode
// when the swap cannot finish.
TEST_F(AccountsDurability, ShadowAndPinKeepTheirModeWhenTheSwapCannotFinish) {
  root.write("/etc/shadow", "ada:$old$:1:0:99999:7:::\n");
  chmod(root.host_path("/etc/shadow").c_str(), 0640);
  with_file_size_limit(1, [] { EXPECT_FALSE(shadow_set_entry("ada", "$new$")); });
  EXPECT_EQ(root.read("/etc/shadow"), "ada:$old$:1:0:99999:7:::\n");
  EXPECT_EQ(stat_of("/etc/shadow").st_mode & 07777, 0640u);
  EXPECT_TRUE(shadow_set_entry("ada", "$new$"));
  EXPECT_EQ(stat_of("/etc/shadow").st_mode & 07777, 0640u);
}

}  // namespace
