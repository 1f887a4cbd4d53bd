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
    host_set_root(root.path.c_str());
    secret = outside.host_path("/secret");
    root.write("/etc/passwd", "inside");
  }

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
  std::string up = "/../../../../.." + secret;
  EXPECT_EQ(read_in_root(up.c_str()), "");
}

TEST_F(Escape, SymbolicLinksResolveInsideTheRoot) {
  // An absolute link, a relative link climbing out, and a link to a folder.
  ASSERT_EQ(symlink(secret.c_str(), root.host_path("/abs").c_str()), 0);
  std::string rel = "../../../../../../.." + secret;
  ASSERT_EQ(symlink(rel.c_str(), root.host_path("/rel").c_str()), 0);
  ASSERT_EQ(symlink(outside.path.c_str(), root.host_path("/dir").c_str()), 0);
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
  EXPECT_EQ(write_file("/dir/written", "x", 1), 0);
  EXPECT_LT(sys_call(SYS_UNLINK, (u64) "/dir/secret"), 0);
  EXPECT_LT(sys_call(SYS_RENAME, (u64) "/dir/secret", (u64) "/stolen"), 0);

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
  ASSERT_EQ(stat(root.host_path("/etc/mine").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 55u);
}

TEST(HostCalls, KernelCallsFromTheConfiguration) {
  TempRoot root;
  root.host_conf("uid=1234\ndisplay_width=1280\ndisplay_height=650\ndisplay_scale=2");
  EXPECT_EQ(sys_call(KSYS_LOGIN_UID, 8), 1234);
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
  EXPECT_EQ(sys_clock_ticks(), t0 + 250);
  host_clock_advance_ms(10);
  EXPECT_EQ(sys_clock_ticks(), t0 + 251);
  // Local time is 10:30:02 (two seconds slept).
  const i64 expect[] = {2026, 6, 15, 10, 30, 2};
  for (u64 sel = 12; sel <= 17; sel++) EXPECT_EQ(sys_call(KSYS_CLOCK, sel), expect[sel - 12]) << sel;
  EXPECT_EQ(sys_call(KSYS_CLOCK, 19), 90);
  EXPECT_EQ(sys_call(KSYS_CLOCK, 20), 256);
  EXPECT_EQ(sys_call(KSYS_CLOCK, 18), -22);
}

TEST(HostCalls, CalendarOnALeapDayEast) {
  TempRoot root;
  // 2000-02-29 23:59:59 UTC seen from 330 minutes east is 1 March, 05:29:59.
  root.host_conf("clock=virtual\nclock_epoch=951868799\nzone_minutes=330\nzone_flags=0");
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
  root.mkdir("/tmp");
  const char* argv[] = {"/bin/echoargs", "one", "two words", "$(touch /tmp/pwned)", ";"};
  i64 pid = sys_call(KSYS_SPAWN, (u64) "/bin/echoargs", (u64)argv, 5);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(sys_call(SYS_WAIT4, (u64)pid, (u64)&status, 0, 0), pid);
  EXPECT_EQ((status >> 8) & 0xFF, 7);
  EXPECT_EQ(root.read("/tmp/args"), "one|two words|$(touch /tmp/pwned)|;|");
  EXPECT_EQ(root.read("/tmp/cwd"), root.path + "\n");
  EXPECT_FALSE(root.exists("/tmp/pwned"));
  EXPECT_LT(sys_call(KSYS_SPAWN, (u64) "/bin/missing", 0, 0), 0);
}
