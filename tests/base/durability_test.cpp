// Start-up readers and writers under faults: FIFOs in place of files, writes
// that fail part-way, owner changes that fail, links made before the run and
// a line far longer than any buffer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "host/host.h"
#include "lib/base/args.h"
#include "lib/base/file.h"
#include "lib/base/msg.h"
#include "lib/base/netview.h"
#include "lib/base/passwd.h"
#include "lib/base/trace.h"
#include "tests/support/other_user.h"
#include "tests/support/size_limit.h"
#include "tests/support/temp_root.h"

namespace {

constexpr int FIFO_LIMIT_MS = 3000;

struct Durability : ::testing::Test {
  TempRoot root;
  // The logged-in user is whoever runs the test, so the user's folders are theirs.
  unsigned me = (unsigned)getuid();
  void SetUp() override {
    root.write("/etc/passwd", "ada:x:" + std::to_string(me) + ":" +
                                  std::to_string(getgid()) + "::/users/ada:/bin/sh\n");
    root.write("/usr/share/locale/en/messages", "greet = Hello\n");
    root.mkdir("/users/ada/config");
    host_config()->uid = me;
  }
  void fifo(const std::string& rel) {
    unlink(root.host_path(rel).c_str());
    ASSERT_EQ(mkfifo(root.host_path(rel).c_str(), 0666), 0);
  }
  struct stat stat_of(const std::string& rel) {
    struct stat st{};
    stat(root.host_path(rel).c_str(), &st);
    return st;
  }
};

// A FIFO nobody writes to, in place of each start-up file: every reader
// comes back (with nothing) instead of waiting forever.
TEST_F(Durability, FifoInPlaceOfAStartUpFileDoesNotHang) {
  struct Case {
    const char* name;
    const char* path;
    std::function<void()> read;
  };
  const Case cases[] = {
      {"English catalogue", "/usr/share/locale/en/messages", [] { msg_init(); }},
      {"/etc/passwd", "/etc/passwd", [] {
         char name[40];
         passwd_name_of_uid(1000, name, sizeof name);
       }},
      {"user's locale file", "/users/ada/config/locale", [] { msg_init(); }},
      {"/etc/locale.conf", "/etc/locale.conf", [] { msg_init(); }},
      {"/etc/uitrace", "/etc/uitrace", [] {
         ArgVector args{};
         trace_init(&args);
         if (trace_on) _exit(3);  // a FIFO is no marker file
       }},
      {"host.conf", "/host/host.conf", [] { host_config_load(); }},
  };
  root.mkdir("/host");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string keep = root.exists(c.path) ? root.read(c.path) : "";
    bool existed = root.exists(c.path);
    fifo(c.path);
    EXPECT_TRUE(finishes_within(c.read, FIFO_LIMIT_MS));
    unlink(root.host_path(c.path).c_str());
    if (existed) root.write(c.path, keep);
  }
}

// The language save and the network-view file replace their file whole: a
// write that fails part-way leaves the old file, and a hard link made to the
// name before the run is never written into.
TEST_F(Durability, FailedWriteLeavesTheOldLanguageAndNetviewFiles) {
  ASSERT_TRUE(msg_language_save("fr"));
  ASSERT_EQ(root.read("/users/ada/config/locale"), "fr\n");
  ASSERT_TRUE(netview_conf_write(1));
  std::string net = root.read(NETVIEW_CONF_PATH);
  with_file_size_limit(1, [] {
    EXPECT_FALSE(msg_language_save("de"));
    EXPECT_FALSE(netview_conf_write(2));
  });
  EXPECT_EQ(root.read("/users/ada/config/locale"), "fr\n");
  EXPECT_EQ(root.read(NETVIEW_CONF_PATH), net);
  EXPECT_FALSE(root.exists("/users/ada/config/locale~new"));
  EXPECT_FALSE(root.exists("/etc/netview.conf~new"));

  root.write("/outside", "outside\n");
  for (const char* name : {"/users/ada/config/locale", NETVIEW_CONF_PATH}) {
    unlink(root.host_path(name).c_str());
    ASSERT_EQ(link(root.host_path("/outside").c_str(), root.host_path(name).c_str()), 0);
  }
  EXPECT_TRUE(netview_conf_write(2));
  EXPECT_EQ(root.read("/outside"), "outside\n");
  EXPECT_NE(root.read(NETVIEW_CONF_PATH), "outside\n");
  msg_language_save("de");  // refused, or the name replaced: never written through
  EXPECT_EQ(root.read("/outside"), "outside\n");
}

// Only "no such file" makes a new file: a name whose look-up fails for
// another reason (a link loop here) is not replaced as if it were new.
TEST_F(Durability, FailedLookUpOfTheOldFileRefusesTheWrite) {
  root.mkdir("/etc");
  ASSERT_EQ(symlink("loop", root.host_path("/etc/loop").c_str()), 0);
  EXPECT_EQ(write_file("/etc/loop", "x", 1), 0);
  struct stat st;
  ASSERT_EQ(lstat(root.host_path("/etc/loop").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A replacement whose owner cannot be set is abandoned: the old file keeps
// its bytes, mode and owner (here the writer is not root, so it cannot give
// a file to 1234:55).
TEST_F(Durability, FailedOwnerChangeLeavesTheOldFile) {
  if (!can_switch_user()) GTEST_SKIP() << "switching users needs root";
  root.mkdir("/etc/open");
  chmod(root.host_path("/etc/open").c_str(), 0777);
  root.write("/etc/open/kept", "old\n");
  chmod(root.host_path("/etc/open/kept").c_str(), 0640);
  ASSERT_EQ(chown(root.host_path("/etc/open/kept").c_str(), 1234, 55), 0);
  constexpr int WROTE = 10, REFUSED = 11;
  pid_t child = run_as_other([] { _exit(write_file("/etc/open/kept", "new\n", 4) == 1 ? WROTE : REFUSED); });
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), REFUSED);
  EXPECT_EQ(root.read("/etc/open/kept"), "old\n");
  struct stat st = stat_of("/etc/open/kept");
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 55u);
  EXPECT_FALSE(root.exists("/etc/open/kept~new"));
}

// A 16 MiB line is skipped a buffer at a time, not a byte per read call.
TEST_F(Durability, LongPasswdLineIsSkippedInBufferSizedReads) {
  {
    std::ofstream out(root.host_path("/etc/passwd"), std::ios::binary);
    out << "root:x:0:0::/:/bin/sh\n" << std::string(16u << 20, 'x') << ":x:77:0::/:/bin/sh\n"
        << "ada:x:1000:1001::/users/ada:/bin/sh\n";
  }
  auto reads = [] {
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value)
      if (key == "syscr:") return value;
    return -1L;
  };
  long before = reads();
  char name[40];
  ASSERT_TRUE(passwd_name_of_uid(1000, name, sizeof name));
  long after = reads();
  EXPECT_STREQ(name, "ada");
  if (before >= 0) {
    EXPECT_LT(after - before, 2L * (16 << 20) / 4096 + 64);
  }
  u64 gid = 0;
  ASSERT_TRUE(passwd_gid_of_uid(1000, &gid));
  EXPECT_EQ(gid, 1001u);
}

}  // namespace
