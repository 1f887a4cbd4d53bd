// The host layer keeps every path inside the root folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "host/host.h"
#include "lib/base/file.h"
#include "lib/base/sys.h"
#include "tests/support/temp_root.h"

namespace {

// A folder beside the root with a file the program must never reach.
class Escape : public ::testing::Test {
 protected:
  TempRoot root;
  TempRoot outside;  // its own folder; the host's root is set back below
  std::string secret;

  void SetUp() override {
    outside.write("/secret", "outside");
    // Members are built in declaration order, so outside is constructed after root and the host
    // layer is left pointing at it. Without this call the tests would resolve their paths in the
    // outside folder and find the secret there as /secret.
    host_set_root(root.path.c_str());
    // This is the file's path on the machine, not a path within the root. The tests use it as a
    // link target and as the tail of a climbing path.
    secret = outside.host_path("/secret");
    root.write("/etc/passwd", "inside");
  }

  // A read that is refused must come back with length 0, so it shows up as "". Both fixture files
  // have content, so "" cannot be mistaken for a successful read of either one.
  std::string read_in_root(const char* path) {
    char buf[64];
    u64 n = read_small_file(path, buf, sizeof buf);
    return std::string(buf, n);
  }
};

}  // namespace

TEST_F(Escape, DotDotStaysInside) {
  EXPECT_EQ(read_in_root("/../../../../../etc/passwd"), "inside");
  EXPECT_EQ(read_in_root("../../etc/passwd"), "inside");
  // Climbing above the root must stop at the root, so this path becomes the secret's machine path
  // looked up below the root folder, where nothing exists.
  std::string up = "/../../../../.." + secret;
  EXPECT_EQ(read_in_root(up.c_str()), "");
}

TEST_F(Escape, SymbolicLinksResolveInsideTheRoot) {
  // An absolute link, a relative link climbing out, and a link to a folder.
  ASSERT_EQ(symlink(secret.c_str(), root.host_path("/abs").c_str()), 0);
  // Extra ".." steps at the machine's own root have no effect, so the seven here just need to be
  // at least as many as the root folder is deep.
  std::string rel = "../../../../../../.." + secret;
  ASSERT_EQ(symlink(rel.c_str(), root.host_path("/rel").c_str()), 0);
  ASSERT_EQ(symlink(outside.path.c_str(), root.host_path("/dir").c_str()), 0);
  // The target is absolute, so the machine would follow it to its own /etc/passwd. Reading
  // "inside" shows that the host starts link targets again from the root folder.
  ASSERT_EQ(symlink("/etc/passwd", root.host_path("/inner").c_str()), 0);

  for (const char* p : {"/abs", "/rel", "/dir/secret"}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(read_in_root(p), "");
    EXPECT_LT(sys_call(SYS_CHMOD, (u64)p, 0777), 0);
    EXPECT_LT(sys_call(SYS_CHOWN, (u64)p, 4242, 4242), 0);
    SysStat st;
    EXPECT_LT(file_stat(p, &st), 0);
  }
  // A link inside the root that stays inside works as a link.
  EXPECT_EQ(read_in_root("/inner"), "inside");

  // Creating, removing and renaming through a link to the outside folder fail.
  EXPECT_LT(sys_call(SYS_MKDIR, (u64) "/dir/made", 0755), 0);
  // write_file signals the failure with 0, whereas the direct calls around it return a negative
  // error.
  EXPECT_EQ(write_file("/dir/written", "x", 1), 0);
  EXPECT_LT(sys_call(SYS_UNLINK, (u64) "/dir/secret"), 0);
  EXPECT_LT(sys_call(SYS_RENAME, (u64) "/dir/secret", (u64) "/stolen"), 0);

  // These checks use the C library with machine paths, so they see the outside folder itself and
  // do not depend on the host layer's answers. Mode 0777 and owner 4242 are the values the refused
  // calls above tried to set.
  struct stat st;
  ASSERT_EQ(stat(secret.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & 0777, 0777u);
  EXPECT_NE(st.st_uid, 4242u);
  EXPECT_NE(access(outside.host_path("/made").c_str(), F_OK), 0);
  EXPECT_NE(access(outside.host_path("/written").c_str(), F_OK), 0);
  EXPECT_EQ(outside.read("/secret"), "outside");

  // lstat sees the link itself; unlink removes the link, not its target.
  SysStat lst;
  ASSERT_EQ(file_lstat("/abs", &lst), 0);
  EXPECT_EQ(lst.mode & S_IFMT_, S_IFLNK_);
  EXPECT_EQ(sys_call(SYS_UNLINK, (u64) "/abs"), 0);
  EXPECT_EQ(outside.read("/secret"), "outside");
}

TEST_F(Escape, ChmodAndChownActInsideTheRoot) {
  root.write("/etc/mine", "x");
  EXPECT_EQ(sys_call(SYS_CHMOD, (u64) "/etc/mine", 0640), 0);
  EXPECT_EQ(sys_call(SYS_CHOWN, (u64) "/etc/mine", 1234, 55), 0);
  struct stat st;
  // The plain stat shows that the new owner is really on disk. Linux lets a process give a file to
  // another user just when it has the right to change owners, so this test needs that right.
  ASSERT_EQ(stat(root.host_path("/etc/mine").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 55u);
}

TEST(HostCalls, KernelCallsFromTheConfiguration) {
  TempRoot root;
  root.host_conf("uid=1234\ndisplay_width=1280\ndisplay_height=650\ndisplay_scale=2");
  EXPECT_EQ(sys_call(KSYS_LOGIN_UID, 8), 1234);
  // -22 is -EINVAL, for a selector the call does not accept. Further down, -38 is -ENOSYS for
  // unknown call numbers and -13 is -EACCES.
  EXPECT_EQ(sys_call(KSYS_LOGIN_UID, 7), -22);
  EXPECT_EQ(sys_call(KSYS_DISPLAY, 0), 1280);
  EXPECT_EQ(sys_call(KSYS_DISPLAY, 1), 650);
  EXPECT_EQ(sys_call(KSYS_DISPLAY, 6), 2);
  for (u64 nr : {999ull, 1000ull, 1004ull, 1500ull, 2142ull, 99999ull}) EXPECT_EQ(sys_call(nr, 1, 2, 3), -38) << nr;
  EXPECT_EQ(sys_call(SYS_SOCKET, 2, 1, 0), -13);  // no real sockets
}

TEST(HostCalls, VirtualClockAndCalendar) {
  TempRoot root;
  // 2026-06-15 12:00:00 UTC, zone 90 minutes west of UTC.
  root.host_conf("clock=virtual\nclock_epoch=1781524800\nzone_minutes=90\nzone_flags=256");
  u64 t0 = sys_clock_ticks();
  struct {
    i64 sec, nsec;
  } req = {2, 500000000};
  EXPECT_EQ(sys_call(SYS_NANOSLEEP, (u64)&req, 0), 0);
  // A tick is 10 ms: the sleep of 2 s and 500000000 ns moves the virtual clock by 250 ticks, and
  // the 10 ms advance below adds one more.
  EXPECT_EQ(sys_clock_ticks(), t0 + 250);
  host_clock_advance_ms(10);
  EXPECT_EQ(sys_clock_ticks(), t0 + 251);
  // Local time is 10:30:02 (two seconds slept).
  const i64 expect[] = {2026, 6, 15, 10, 30, 2};
  // Selectors 12 to 17 give year, month, day, hour, minute and second. 12:00:00 less 90 minutes is
  // 10:30:00, and the 2.51 s that have passed show as second 2.
  for (u64 sel = 12; sel <= 17; sel++) EXPECT_EQ(sys_call(KSYS_CLOCK, sel), expect[sel - 12]) << sel;
  EXPECT_EQ(sys_call(KSYS_CLOCK, 19), 90);
  EXPECT_EQ(sys_call(KSYS_CLOCK, 20), 256);
  EXPECT_EQ(sys_call(KSYS_CLOCK, 18), -22);
}

TEST(HostCalls, CalendarOnALeapDayEast) {
  TempRoot root;
  // 2000-02-29 23:59:59 UTC seen from 330 minutes east is 1 March, 05:29:59.
  root.host_conf("clock=virtual\nclock_epoch=951868799\nzone_minutes=330\nzone_flags=0");
  // 2000 is divisible by 400 and so has a 29 February. Leaving that day out would make the local
  // date 2 March instead of 1 March.
  const i64 expect[] = {2000, 3, 1, 5, 29, 59};
  for (u64 sel = 12; sel <= 17; sel++) EXPECT_EQ(sys_call(KSYS_CLOCK, sel), expect[sel - 12]) << sel;
}

TEST(HostCalls, SpawnRunsAProgramFromTheRootWithItsArguments) {
  TempRoot root;
  root.write("/bin/echoargs",
             "#!/bin/sh\n"
             "for a in \"$@\"; do printf '%s|' \"$a\"; done > tmp/args\n"
             "pwd > tmp/cwd\n"
             "exit 7\n");
  chmod(root.host_path("/bin/echoargs").c_str(), 0755);
  // The script redirects into tmp/ by relative path, and a shell redirection does not create
  // folders, so this one must exist before the spawn.
  root.mkdir("/tmp");
  const char* argv[] = {"/bin/echoargs", "one", "two words", "$(touch /tmp/pwned)", ";"};
  // The array has no null at its end; the last argument, 5, tells the call how many entries to
  // read.
  i64 pid = sys_call(KSYS_SPAWN, (u64) "/bin/echoargs", (u64)argv, 5);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(sys_call(SYS_WAIT4, (u64)pid, (u64)&status, 0, 0), pid);
  // The exit code sits in bits 8 to 15 of the wait status, so exit 7 arrives as 0x0700.
  EXPECT_EQ((status >> 8) & 0xFF, 7);
  // The script ends each argument with "|", so "two words" split in two would show. The "$(...)"
  // and ";" arrive as plain text because no shell parses the argument list.
  EXPECT_EQ(root.read("/tmp/args"), "one|two words|$(touch /tmp/pwned)|;|");
  EXPECT_EQ(root.read("/tmp/cwd"), root.path + "\n");
  EXPECT_FALSE(root.exists("/tmp/pwned"));
  EXPECT_LT(sys_call(KSYS_SPAWN, (u64) "/bin/missing", 0, 0), 0);
}

// Calls relative to a folder descriptor never leave that folder: a name with
// "/", "..", or an absolute path is refused, and links are not a way out.
TEST_F(Escape, CallsOnAFolderDescriptorStayInThatFolder) {
  root.mkdir("/etc/sub");
  ASSERT_EQ(symlink(secret.c_str(), root.host_path("/etc/sub/out").c_str()), 0);
  i64 dir = sys_open("/etc/sub", O_RDONLY_ | O_DIRECTORY_ | O_CLOEXEC_);
  ASSERT_GE(dir, 0);
  SysStat st;
  struct Case {
    const char* name;
    i64 nr;
    // The second to fourth arguments of the call; the folder descriptor is passed as the first for
    // each case.
    u64 b, c, d;
  };
  const char* up = "../passwd";
  const Case cases[] = {
      {"open up", SYS_OPENAT, (u64)up, O_RDONLY_, 0},
      {"open absolute", SYS_OPENAT, (u64)secret.c_str(), O_RDONLY_, 0},
      {"open through a link", SYS_OPENAT, (u64)"out", O_RDONLY_, 0},
      {"stat up", SYS_NEWFSTATAT, (u64)up, (u64)&st, 0},
      {"make a folder up", SYS_MKDIRAT, (u64)"../made", 0755, 0},
      {"remove up", SYS_UNLINKAT, (u64)up, 0, 0},
      {"remove dot-dot", SYS_UNLINKAT, (u64)"..", AT_REMOVEDIR_, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    i64 r = sys_call((u64)c.nr, (u64)dir, c.b, c.c, c.d);
    EXPECT_TRUE(sys_failed(r)) << r;
    // If an open succeeds against expectation, its descriptor is closed so that the remaining
    // cases run without a leak.
    if (!sys_failed(r) && c.nr == SYS_OPENAT) sys_close(r);
  }
  EXPECT_TRUE(sys_failed(sys_call(SYS_RENAMEAT, (u64)dir, (u64)"x", (u64)dir, (u64)up)));
  EXPECT_EQ(root.read("/etc/passwd"), "inside");
  EXPECT_FALSE(root.exists("/etc/made"));
  EXPECT_EQ(outside.read("/secret"), "outside");
  // Plain names work.
  i64 fd = sys_call(SYS_OPENAT, (u64)dir, (u64)"new", O_WRONLY_ | O_CREAT_ | O_EXCL_ | O_CLOEXEC_, 0600);
  ASSERT_GE(fd, 0);
  sys_close(fd);
  EXPECT_EQ(sys_call(SYS_RENAMEAT, (u64)dir, (u64)"new", (u64)dir, (u64)"renamed"), 0);
  EXPECT_EQ(sys_call(SYS_NEWFSTATAT, (u64)dir, (u64)"renamed", (u64)&st, AT_SYMLINK_NOFOLLOW_), 0);
  EXPECT_EQ(sys_call(SYS_UNLINKAT, (u64)dir, (u64)"renamed", 0), 0);
  sys_close(dir);
}
