// Files the program replaces for the logged-in user keep the user's group,
// also when /etc/passwd names none for the user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "host/host.h"
#include "lib/base/msg.h"
#include "lib/base/user_tree.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_root.h"

namespace {

constexpr gid_t USERS_GID = 4321;  // the group of the user's own files

struct UserGroup : ::testing::Test {
  TempRoot root;
  void SetUp() override {
    if (!can_switch_user()) GTEST_SKIP() << "giving files away needs root";
    for (const char* d : {"/users/ada", "/users/ada/config", "/users/ada/config/themes"}) {
      root.mkdir(d);
      give_to_other(root.host_path(d));
    }
    host_config()->uid = OTHER_UID;
  }
  // An old file of the user's, in the user's group.
  void old_file(const std::string& rel) {
    root.write(rel, "old\n");
    ASSERT_EQ(lchown(root.host_path(rel).c_str(), OTHER_UID, USERS_GID), 0);
  }
  struct stat stat_of(const std::string& rel) {
    struct stat st {};
    lstat(root.host_path(rel).c_str(), &st);
    return st;
  }
};

TEST_F(UserGroup, ReplacedFilesKeepTheUsersGroup) {
  struct Case {
    const char* passwd_group;  // the group field of the user's passwd line
    gid_t want;
  } cases[] = {{"", USERS_GID}, {"staff", USERS_GID}, {"777", 777}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.passwd_group);
    root.write("/etc/passwd", "ada:x:" + std::to_string(OTHER_UID) + ":" + c.passwd_group + "::/users/ada:/bin/sh\n");
    old_file("/users/ada/config/locale");
    old_file("/users/ada/config/themes/mine");
    ASSERT_TRUE(msg_language_save("de"));
    ASSERT_TRUE(user_file_write("/users/ada/config/themes/mine", "name=mine\n", 10, 0));
    for (const char* rel : {"/users/ada/config/locale", "/users/ada/config/themes/mine"}) {
      struct stat st = stat_of(rel);
      EXPECT_EQ(st.st_uid, OTHER_UID) << rel;
      EXPECT_EQ(st.st_gid, c.want) << rel;
    }
  }
  EXPECT_EQ(root.read("/users/ada/config/locale"), "de\n");
}

}  // namespace
