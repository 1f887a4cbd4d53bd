// Replacing a file: the mode and owner the new file gets, writes that come
// back short, a final rename that fails, an aside copy kept until the new
// file is in place, a side file whose close fails, and a process killed at
// every step of a replacement.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/host.h"
#include "lib/base/replace.h"
#include "lib/base/sys.h"
#include "tests/support/syscall_gate.h"
#include "tests/support/temp_root.h"

namespace {

constexpr const char* FILE_PATH = "/etc/table";
constexpr const char* SIDE = "/etc/table.new";
constexpr const char* ASIDE = "/etc/table.old";
constexpr u32 ADA = 1234, ADA_GROUP = 55;
const std::string OLD_TEXT = "old table\n";

// A text long enough to take several writes, no two neighbouring bytes
// alike, so a part written twice or left out shows.
std::string long_text(size_t n) {
  std::string s(n, 0);
  for (size_t i = 0; i < n; i++) s[i] = (char)('a' + (i * 7) % 26);
  return s;
}

struct Replace : ::testing::Test {
  TempRoot root;
  void SetUp() override { reset(); }
  void reset() const {
    root.remove("/etc");
    root.write(FILE_PATH, OLD_TEXT);
  }
  // The whole replacement as the PIN table and the shadow file make it: a
  // side file, then the old file aside and the side file into its place.
  static bool swap_in(const std::string& text) {
    SideWriter w;
    if (!side_writer_open(&w, SIDE, 0600, 0, 0)) return false;
    side_writer_put(&w, text.data(), text.size());
    if (!side_writer_close(&w)) return false;
    return swap_commit(FILE_PATH, SIDE, ASIDE);
  }
  static bool replace_plain(const std::string& text) {
    const ReplaceAs as = {0644, REPLACE_OWNER_KEEP, REPLACE_OWNER_KEEP, false};
    return replace_file_at(AT_FDCWD_, FILE_PATH, SIDE, text.data(), text.size(), as);
  }
  // What a reader of the swapped file gets: the file, or its aside copy.
  static std::string read_current(bool* from_aside) {
    i64 fd = swap_source_open(FILE_PATH, ASIDE, from_aside);
    if (sys_failed(fd)) return "<unreadable>";
    std::string out;
    char buf[4096];
    for (i64 n; (n = sys_read(fd, buf, sizeof buf)) > 0;) out.append(buf, (size_t)n);
    sys_close(fd);
    return out;
  }
};

}  // namespace

// The old file's mode is kept; handed to another owner, it loses its
// set-user-id and set-group-id bits and keeps the others.
TEST_F(Replace, SetIdBitsNeverSurviveAHandOver) {
  if (geteuid() != 0) GTEST_SKIP() << "giving files away needs root";
  struct Case {
    u32 old_mode;
    bool hand_over;  // to ADA, else the old owner is kept
    u32 want_mode;
  };
  const Case cases[] = {
      {04755, false, 04755}, {02750, false, 02750}, {0640, false, 0640},
      {04755, true, 0755},   {02750, true, 0750},   {06711, true, 0711},
      {0640, true, 0640},    {0604, true, 0604},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.old_mode) + (c.hand_over ? " handed over" : " kept"));
    reset();
    ASSERT_EQ(chown(root.host_path(FILE_PATH).c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(root.host_path(FILE_PATH).c_str(), c.old_mode), 0);
    const ReplaceAs as = {0644, c.hand_over ? ADA : REPLACE_OWNER_KEEP, c.hand_over ? ADA_GROUP : REPLACE_OWNER_KEEP,
                          false};
    ASSERT_TRUE(replace_file_at(AT_FDCWD_, FILE_PATH, SIDE, "new\n", 4, as));
    struct stat st{};
    ASSERT_EQ(stat(root.host_path(FILE_PATH).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.want_mode);
    EXPECT_EQ(st.st_uid, c.hand_over ? ADA : 0u);
    EXPECT_EQ(st.st_gid, c.hand_over ? ADA_GROUP : 0u);
    EXPECT_EQ(root.read(FILE_PATH), "new\n");
  }
}

// Every write comes back short, and every third is interrupted before it
// wrote anything: the writer goes on from where each one stopped, and the
// file holds the text once, whole.
TEST_F(Replace, ShortWritesContinueWhereTheyStopped) {
  const std::string text = long_text(3 * SIDE_WRITER_BUF + 123);
  u64 short_writes = 0, calls = 0;
  {
    SyscallGate gate([&](long nr, const long* a, long* result) {
      if (nr != SYS_write || a[2] < 2) return false;
      if (++calls % 3 == 0) {
        *result = -EINTR;
        return true;
      }
      const long half[6] = {a[0], a[1], a[2] / 2, 0, 0, 0};
      *result = syscall_gate_pass(SYS_write, half);
      short_writes++;
      return true;
    });
    ASSERT_TRUE(replace_plain(text));
    ASSERT_TRUE(swap_in(text + "swapped"));
  }
  EXPECT_GT(short_writes, 8u);
  EXPECT_EQ(root.read(FILE_PATH), text + "swapped");
}

// The last rename fails: the old file is back under its own name (read
// there, not through the aside copy), and neither the side file nor an
// aside copy is left.
TEST_F(Replace, FailedFinalRenamePutsTheOldFileBack) {
  for (bool swap : {true, false}) {
    SCOPED_TRACE(swap ? "swap" : "plain");
    reset();
    u64 refused = 0;
    {
      SyscallGate gate([&](long nr, const long* a, long* result) {
        if (nr != SYS_renameat || strcmp((const char*)a[1], "table.new") != 0) return false;
        refused++;
        *result = -EIO;
        return true;
      });
      EXPECT_FALSE(swap ? swap_in("new table\n") : replace_plain("new table\n"));
    }
    EXPECT_EQ(refused, 1u);
    EXPECT_EQ(root.read(FILE_PATH), OLD_TEXT);
    EXPECT_FALSE(root.exists(SIDE));
    EXPECT_FALSE(root.exists(ASIDE));
  }
}

// With no file under the name the aside copy left by an earlier swap is the
// current text: a swap whose last rename fails keeps it, so a reader still
// finds the old text.
TEST_F(Replace, AnAsideCopyStaysUntilTheNewFileIsInPlace) {
  root.remove(FILE_PATH);
  root.write(ASIDE, OLD_TEXT);
  {
    SyscallGate gate([&](long nr, const long* a, long* result) {
      if (nr != SYS_renameat || strcmp((const char*)a[1], "table.new") != 0) return false;
      *result = -EIO;
      return true;
    });
    EXPECT_FALSE(swap_in("new table\n"));
  }
  bool from_aside = false;
  EXPECT_EQ(read_current(&from_aside), OLD_TEXT);
  EXPECT_TRUE(from_aside);
  ASSERT_TRUE(swap_in("new table\n"));
  EXPECT_EQ(read_current(&from_aside), "new table\n");
  EXPECT_FALSE(from_aside);
  EXPECT_FALSE(root.exists(ASIDE));
}

// Closing the side file fails (as a file system that writes back on close
// may): the replacement fails and the old file stays.
TEST_F(Replace, AFailingCloseOfTheSideFileIsAFailure) {
  for (bool swap : {true, false}) {
    SCOPED_TRACE(swap ? "swap" : "plain");
    reset();
    u64 refused = 0;
    {
      SyscallGate gate([&](long nr, const long* a, long* result) {
        if (nr != SYS_close) return false;
        char link[512] = {};
        std::string fd_path = "/proc/self/fd/" + std::to_string(a[0]);
        ssize_t n = readlink(fd_path.c_str(), link, sizeof link - 1);
        if (n <= 0 || !std::string(link).ends_with("/etc/table.new")) return false;
        syscall_gate_pass(nr, a);
        refused++;
        *result = -EIO;
        return true;
      });
      EXPECT_FALSE(swap ? swap_in("new table\n") : replace_plain("new table\n"));
    }
    EXPECT_EQ(refused, 1u);
    EXPECT_EQ(root.read(FILE_PATH), OLD_TEXT);
  }
}

// A process killed before any one of its calls, at every call of a
// replacement in turn: a reader afterwards finds the old text or the new
// one, whole.
TEST_F(Replace, KilledAtEveryStepLeavesTheOldOrTheNewFile) {
  constexpr int KILLED = 77;
  const std::string new_text = long_text(SIDE_WRITER_BUF + 10);
  for (bool swap : {true, false}) {
    SCOPED_TRACE(swap ? "swap" : "plain");
    bool finished = false, seen_aside = false, seen_new = false;
    int steps = 0;
    for (long kill_at = 1; !finished && kill_at < 200; kill_at++) {
      reset();
      pid_t pid = fork();
      if (pid == 0) {
        long calls = 0;
        SyscallGate gate([&](long, const long*, long*) {
          if (++calls == kill_at) _exit(KILLED);
          return false;
        });
        _exit((swap ? swap_in(new_text) : replace_plain(new_text)) ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_NE(WEXITSTATUS(status), 1) << "the replacement failed unkilled at " << kill_at;
      finished = WEXITSTATUS(status) == 0;
      steps++;
      bool from_aside = false;
      std::string seen = swap ? read_current(&from_aside) : root.read(FILE_PATH);
      EXPECT_TRUE(seen == OLD_TEXT || seen == new_text) << "killed at call " << kill_at << ": " << seen.size()
                                                        << " bytes";
      seen_aside = seen_aside || from_aside;
      seen_new = seen_new || seen == new_text;
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(steps, 8);
    EXPECT_TRUE(seen_new);
    if (swap) {
      EXPECT_TRUE(seen_aside) << "no kill fell between the two renames";
    }
  }
}
