// The logged-in user racing the program: a process of the user swaps one of
// its own folders for a link to /etc (renameat2 RENAME_EXCHANGE in a loop)
// while the program exports presets, copies them to the user's folder and
// saves the language. Nothing outside the user's tree may change, and files
// the user plants as links are neither read nor written through.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "host/host.h"
#include "lib/base/msg.h"
#include "lib/base/user_tree.h"
#include "lib/theme/presets.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_root.h"

namespace {

constexpr int RACE_ROUNDS = 300;
constexpr long RACE_MS = 1500;
const std::string PIN = "1000:0123456789abcdef\n";
const std::string PRESET = "name=Pin\nscheme=blue\nmode=dark\n";

long now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

struct UserRace : ::testing::Test {
  TempRoot root;

  void SetUp() override {
    if (!can_switch_user()) GTEST_SKIP() << "switching users needs root";
    root.write("/etc/passwd", "root:x:0:0::/:/bin/sh\nada:x:" + std::to_string(OTHER_UID) + ":" +
                                  std::to_string(OTHER_GID) + "::/users/ada:/bin/sh\n");
    root.write("/etc/pin", PIN);
    chmod(root.host_path("/etc/pin").c_str(), 0600);
    root.write("/etc/locale.conf", "lang=en\n");
    root.write("/etc/themes.local/pin", PRESET);
    for (const char* d : {"/users/ada", "/users/ada/config", "/users/ada/config/out", "/users/ada/config/themes"}) {
      root.mkdir(d);
      give_to_other(root.host_path(d));
    }
    // The user's own links to /etc, ready to be swapped in.
    for (const char* l : {"/users/ada/config/out.link", "/users/ada/config/themes.link", "/users/ada/config.link"}) {
      symlink("/etc", root.host_path(l).c_str());
      give_to_other(root.host_path(l));
    }
    host_config()->uid = OTHER_UID;
  }

  // Swaps the folder and its link as the user, again and again.
  pid_t swapper(const std::string& rel) {
    std::string a = root.host_path(rel), b = root.host_path(rel + ".link");
    return run_as_other([a, b] {
      for (long end = now_ms() + 4000; now_ms() < end;)
        syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    });
  }

  // Runs the action while the user swaps, then puts the folder back.
  void race(const std::string& rel, const std::function<void()>& action) {
    pid_t child = swapper(rel);
    long end = now_ms() + RACE_MS;
    for (int round = 0; round < RACE_ROUNDS && now_ms() < end; round++) action();
    stop_child(child);
    struct stat st;
    if (lstat(root.host_path(rel).c_str(), &st) == 0 && S_ISLNK(st.st_mode))
      rename(root.host_path(rel).c_str(), root.host_path(rel + ".tmp").c_str()),
          rename(root.host_path(rel + ".link").c_str(), root.host_path(rel).c_str()),
          rename(root.host_path(rel + ".tmp").c_str(), root.host_path(rel + ".link").c_str());
  }

  void expect_etc_untouched() {
    EXPECT_EQ(root.read("/etc/pin"), PIN);
    struct stat st;
    ASSERT_EQ(stat(root.host_path("/etc/pin").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_FALSE(root.exists("/etc/locale"));
    EXPECT_FALSE(root.exists("/etc/config"));
    EXPECT_EQ(root.read("/etc/locale.conf"), "lang=en\n");
  }
};

TEST_F(UserRace, ExportThroughASwappedFolderNeverLeavesTheUsersTree) {
  race("/users/ada/config/out", [] {
    u64 n = PRESET.size();
    for (u64 i = 0; i < n; i++) g_preset_text[i] = PRESET[i];
    preset_file_write_user("/users/ada/config/out/pin", n);
  });
  expect_etc_untouched();
  // Whatever was written is in the user's folder and belongs to the user.
  struct stat st;
  if (stat(root.host_path("/users/ada/config/out/pin").c_str(), &st) == 0) {
    EXPECT_EQ(st.st_uid, OTHER_UID);
  }
}

TEST_F(UserRace, CopyToUserThroughASwappedFolderNeverLeavesTheUsersTree) {
  presets_scan();
  race("/users/ada/config/themes", [] { presets_copy_to_user(); });
  expect_etc_untouched();
}

TEST_F(UserRace, LanguageSaveThroughASwappedFolderNeverLeavesTheUsersTree) {
  race("/users/ada/config", [] { msg_language_save("de"); });
  expect_etc_untouched();
}

// The language file planted as a link: saving refuses rather than writing
// through it, and start-up does not take a file the user could not read.
TEST_F(UserRace, LanguageFileLinkIsNeitherWrittenNorRead) {
  root.write("/etc/secret", "topsecret\n");
  chmod(root.host_path("/etc/secret").c_str(), 0600);
  root.write("/usr/share/locale/en/messages", "greet = Hello\n");
  struct Case {
    const char* name;
    const char* target;
  };
  const Case cases[] = {{"link to /etc/pin", "/etc/pin"}, {"link to a 0600 file", "/etc/secret"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string locale = root.host_path("/users/ada/config/locale");
    unlink(locale.c_str());
    ASSERT_EQ(symlink(c.target, locale.c_str()), 0);
    give_to_other(locale);
    EXPECT_FALSE(msg_language_save("de"));
    msg_init();
    EXPECT_EQ(msg_language_source(), (u64)MSG_SRC_SYSTEM);
    EXPECT_STREQ(msg_language(), "en");
  }
  // A 0600 file of root's in the user's folder is not the user's to read.
  std::string locale = root.host_path("/users/ada/config/locale");
  unlink(locale.c_str());
  root.write("/users/ada/config/locale", "topsecret\n");
  chmod(locale.c_str(), 0600);
  msg_init();
  EXPECT_EQ(msg_language_source(), (u64)MSG_SRC_SYSTEM);
  expect_etc_untouched();
  EXPECT_EQ(root.read("/etc/secret"), "topsecret\n");
}

// The language file is the user's: made new, it belongs to the user.
TEST_F(UserRace, SavedLanguageFileBelongsToTheUser) {
  ASSERT_TRUE(msg_language_save("de"));
  EXPECT_EQ(root.read("/users/ada/config/locale"), "de\n");
  struct stat st;
  ASSERT_EQ(lstat(root.host_path("/users/ada/config/locale").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, OTHER_UID);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// With no logged-in user, nothing is read or written for one: the program's
// own id never stands in.
TEST_F(UserRace, NoLoggedInUserNoUserFiles) {
  host_config()->uid = -1;
  char path[MSG_LOCALE_PATH_CAP];
  EXPECT_FALSE(locale_user_path(path));
  EXPECT_FALSE(msg_language_save("de"));
  char buf[16];
  EXPECT_EQ(user_file_read("/etc/locale.conf", buf, sizeof buf), 0u);
  EXPECT_NE(current_uid(), (u64)-1);  // what is shown still falls back
}

}  // namespace
