// The walk through the logged-in user's tree, which the program makes with
// more rights than the user: the user's rights against the kernel's own
// answer, steps and names that would leave the tree, owners and modes along
// the way, the folders and files it makes for the user, a file longer than
// the buffer, names at the length of their buffers, a lost race to make a
// folder and the user id when the kernel names root.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"
#include "lib/base/sys.h"
#include "lib/base/user_tree.h"
#include "tests/support/other_user.h"
#include "tests/support/syscall_gate.h"
#include "tests/support/temp_root.h"

namespace {

constexpr u32 ADA = 1234, ADA_GROUP = 55;  // the logged-in user
constexpr u32 STRANGER = 4321, STRANGE_GROUP = 77;
const UserIds USER = {ADA, ADA_GROUP};

struct UserTree : ::testing::Test {
  TempRoot root;
  mode_t saved_umask = umask(022);

  void SetUp() override {
    if (!can_switch_user()) GTEST_SKIP() << "files of other owners need root";
    root.write("/etc/passwd", "root:x:0:0::/:/bin/sh\nada:x:" + std::to_string(ADA) + ":" +
                                  std::to_string(ADA_GROUP) + "::/users/ada:/bin/sh\n");
    root.mkdir("/users/ada/config");
    own("/users/ada", ADA, ADA_GROUP, 0755);
    own("/users/ada/config", ADA, ADA_GROUP, 0755);
    host_config()->uid = ADA;
  }
  void TearDown() override { umask(saved_umask); }

  void own(const std::string& rel, u32 uid, u32 gid, mode_t mode) const {
    ASSERT_EQ(lchown(root.host_path(rel).c_str(), uid, gid), 0) << rel;
    ASSERT_EQ(chmod(root.host_path(rel).c_str(), mode), 0) << rel;
  }
  struct stat stat_of(const std::string& rel) const {
    struct stat st{};
    EXPECT_EQ(lstat(root.host_path(rel).c_str(), &st), 0) << rel;
    return st;
  }
  static std::string read_as_user(const std::string& path) {
    char buf[64];
    u64 n = user_file_read(path.c_str(), buf, sizeof buf);
    return std::string(buf, n);
  }
  static bool write_as_user(const std::string& path, const std::string& text, u64 create_depth = 0) {
    return user_file_write(path.c_str(), text.data(), text.size(), create_depth);
  }
};

// Runs fn in a child process that has become uid:gid (no other groups);
// fn's text comes back through a pipe.
std::string in_child_as(uid_t uid, gid_t gid, const std::function<std::string()>& fn) {
  int p[2];
  if (pipe(p) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    close(p[0]);
    std::string out = setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0 ? fn() : "no switch";
    if (write(p[1], out.data(), out.size()) < 0) _exit(3);
    _exit(0);
  }
  close(p[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;) out.append(buf, (size_t)n);
  close(p[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

}  // namespace

// The user's rights by owner, group and mode are the kernel's: every
// permission pattern, for files of the user's and of another owner, of the
// user's group and of another, is asked of access(2) in a process of the
// user and of user_may.
TEST_F(UserTree, RightsAreTheKernelsForEveryMode) {
  const std::string dir = root.host_path("/modes");
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  struct File {
    u32 uid, gid, mode;
  };
  std::vector<File> files;
  for (u32 uid : {ADA, STRANGER})
    for (u32 gid : {ADA_GROUP, STRANGE_GROUP})
      for (u32 mode = 0; mode <= 0777; mode++) {
        std::string name = dir + "/" + std::to_string(files.size());
        int fd = open(name.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(fchown(fd, uid, gid), 0);
        ASSERT_EQ(fchmod(fd, mode), 0);
        close(fd);
        files.push_back({uid, gid, mode});
      }
  std::string mismatches = in_child_as(ADA, ADA_GROUP, [&] {
    std::string out;
    for (size_t i = 0; i < files.size(); i++) {
      SysStat st{};
      st.mode = S_IFREG | files[i].mode;
      st.uid = files[i].uid;
      st.gid = files[i].gid;
      std::string name = dir + "/" + std::to_string(i);
      const struct {
        u32 want;
        int amode;
      } asks[] = {{USER_MAY_READ, R_OK},
                  {USER_MAY_WRITE, W_OK},
                  {USER_MAY_SEARCH, X_OK},
                  {USER_MAY_WRITE | USER_MAY_SEARCH, W_OK | X_OK}};
      for (const auto& a : asks) {
        bool kernel = access(name.c_str(), a.amode) == 0;
        if (user_may(st, USER, a.want) != kernel) {
          char line[96];
          snprintf(line, sizeof line, "owner %u group %u mode %03o want %u: kernel %d\n", files[i].uid,
                   files[i].gid, files[i].mode, a.want, kernel);
          out += line;
        }
      }
    }
    return out;
  });
  EXPECT_EQ(mismatches, "");
  // A user without a group in /etc/passwd is never in a file's group.
  SysStat st{};
  st.mode = S_IFREG | 0070;
  st.uid = STRANGER;
  st.gid = (u32)USER_NO_GID;
  EXPECT_FALSE(user_may(st, UserIds{ADA, USER_NO_GID}, USER_MAY_READ));
}

// ".", ".." and "/" never take the walk out of the user's tree: as a step
// in the middle, as the last step and inside the login name itself. The
// host refuses dot steps on its own; here they are resolved as a kernel
// resolves them, so the walk's own refusal is what is seen.
TEST_F(UserTree, StepsAndNamesThatLeaveTheTreeAreRefused) {
  root.write("/users/ada/config/locale", "de\n");
  own("/users/ada/config/locale", ADA, ADA_GROUP, 0644);
  root.write("/etc/locale", "root's\n");
  SyscallGate dot_steps([](long nr, const long* a, long* result) {
    const char* name = (const char*)a[1];
    if (nr != SYS_openat2 || (strcmp(name, ".") != 0 && strcmp(name, "..") != 0)) return false;
    const open_how* how = (const open_how*)a[2];
    const long plain[6] = {a[0], a[1], (long)how->flags, (long)how->mode, 0, 0};
    *result = syscall_gate_pass(SYS_openat, plain);
    return true;
  });
  const char* paths[] = {
      "/users/ada/./config/locale", "/users/ada/../ada/config/locale", "/users/ada/config/../../../etc/locale",
      "/users/ada/config/.",        "/users/ada/config/..",            "/users/ada/..",
      "/users/ada/config/locale/",
  };
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(read_as_user(path), "");
    EXPECT_FALSE(write_as_user(path, "xx\n", USER_HOME_DEPTH));
    i64 fd = user_dir_open(path, USER, false, 0);
    EXPECT_TRUE(sys_failed(fd));
    if (!sys_failed(fd)) sys_close(fd);
  }
  EXPECT_EQ(root.read("/etc/locale"), "root's\n");
  EXPECT_EQ(root.read("/users/ada/config/locale"), "de\n");
  EXPECT_FALSE(root.exists("/users/ada/config/locale~new"));

  // The login name becomes one folder: it must be a plain name.
  for (const char* name : {".", "..", "a/b", "../etc", "/"}) {
    SCOPED_TRACE(name);
    root.write("/etc/passwd", std::string(name) + ":x:" + std::to_string(ADA) + ":55::/:/bin/sh\n");
    char out[64] = {};
    EXPECT_FALSE(user_tree_path("/config/locale", out, sizeof out));
  }
  root.write("/etc/passwd", "ada:x:" + std::to_string(ADA) + ":55::/:/bin/sh\n");
  char out[64] = {};
  ASSERT_TRUE(user_tree_path("/config/locale", out, sizeof out));
  EXPECT_STREQ(out, "/users/ada/config/locale");
}

// Every folder on the way and the file itself are judged by the same owner,
// group and mode rules, root's own included: a folder the user may not
// search stops the walk, a folder the user may not write takes no file, and
// a file of anyone else is never replaced.
TEST_F(UserTree, OwnersAndModesAlongTheWalk) {
  struct Case {
    const char* name;
    u32 folder_uid, folder_gid, folder_mode;  // /users/ada/config
    u32 file_uid, file_gid, file_mode;         // /users/ada/config/locale
    bool readable, writable;
  };
  const Case cases[] = {
      {"the user's folder and file", ADA, ADA_GROUP, 0755, ADA, ADA_GROUP, 0600, true, true},
      {"root's folder the user may not search", 0, 0, 0700, ADA, ADA_GROUP, 0644, false, false},
      {"root's folder the user may search", 0, 0, 0755, 0, 0, 0644, true, false},
      {"root's folder writable by the user's group", 0, ADA_GROUP, 0775, ADA, ADA_GROUP, 0644, true, true},
      {"root's folder writable by the others only", 0, ADA_GROUP, 0757, ADA, ADA_GROUP, 0644, true, false},
      {"root's file in the user's folder", ADA, ADA_GROUP, 0755, 0, 0, 0666, true, false},
      {"root's 0600 file", ADA, ADA_GROUP, 0755, 0, 0, 0600, false, false},
      {"root's file of the user's group", ADA, ADA_GROUP, 0755, 0, ADA_GROUP, 0640, true, false},
      {"group bits deny though the others may read", ADA, ADA_GROUP, 0755, 0, ADA_GROUP, 0604, false, false},
      {"group bits of another group do not count", ADA, ADA_GROUP, 0755, 0, STRANGE_GROUP, 0640, false, false},
      {"a stranger's file", ADA, ADA_GROUP, 0755, STRANGER, STRANGE_GROUP, 0666, true, false},
      {"the user's own file without a read bit", ADA, ADA_GROUP, 0755, ADA, ADA_GROUP, 0244, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    root.write("/users/ada/config/locale", "old\n");
    own("/users/ada/config/locale", c.file_uid, c.file_gid, c.file_mode);
    own("/users/ada/config", c.folder_uid, c.folder_gid, c.folder_mode);
    EXPECT_EQ(read_as_user("/users/ada/config/locale"), c.readable ? "old\n" : "");
    EXPECT_EQ(write_as_user("/users/ada/config/locale", "new\n"), c.writable);
    EXPECT_EQ(root.read("/users/ada/config/locale"), c.writable ? "new\n" : "old\n");
    struct stat st = stat_of("/users/ada/config/locale");
    EXPECT_EQ(st.st_uid, c.writable ? ADA : c.file_uid);
    EXPECT_FALSE(root.exists("/users/ada/config/locale~new"));
    // Opening the folder itself for writing asks for the same right.
    i64 fd = user_dir_open("/users/ada/config", USER, true, 0);
    bool folder_writable = c.folder_uid == ADA || (c.folder_mode & 0020);
    EXPECT_EQ(!sys_failed(fd), folder_writable);
    if (!sys_failed(fd)) sys_close(fd);
    fd = user_dir_open("/users/ada/config", USER, false, 0);
    EXPECT_EQ(!sys_failed(fd), c.folder_mode != 0700);
    if (!sys_failed(fd)) sys_close(fd);
    own("/users/ada/config", ADA, ADA_GROUP, 0755);
  }
}

// Folders made on the way belong to the user with the user's group and
// mode 0755 whatever the umask, and only below the depth the caller allows:
// "/users/<name>" itself is never made for the user.
TEST_F(UserTree, FoldersMadeForTheUser) {
  umask(0);
  ASSERT_TRUE(write_as_user("/users/ada/config/themes/mine/look", "x\n", USER_HOME_DEPTH));
  for (const char* made : {"/users/ada/config/themes", "/users/ada/config/themes/mine"}) {
    SCOPED_TRACE(made);
    struct stat st = stat_of(made);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(st.st_uid, ADA);
    EXPECT_EQ(st.st_gid, ADA_GROUP);
  }
  struct stat st = stat_of("/users/ada/config/themes/mine/look");
  EXPECT_EQ(st.st_uid, ADA);
  EXPECT_EQ(st.st_gid, ADA_GROUP);

  struct Case {
    const char* missing;  // removed before the write
    u64 create_depth;
    bool written;
  };
  const Case cases[] = {
      {"/users/ada/config", USER_HOME_DEPTH, true},  // depth 3 lies below "/users/ada"
      {"/users/ada", USER_HOME_DEPTH, false},        // depth 2 is the home itself
      {"/users/ada/config", 0, false},               // nothing is made
      {"/users/ada/config", 3, false},               // only folders below depth 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.missing) + " depth " + std::to_string(c.create_depth));
    root.remove(c.missing);
    EXPECT_EQ(write_as_user("/users/ada/config/locale", "de\n", c.create_depth), c.written);
    EXPECT_EQ(root.exists(c.missing), c.written);
    i64 fd = user_dir_open(c.missing, USER, false, c.create_depth);
    EXPECT_EQ(!sys_failed(fd), c.written);
    if (!sys_failed(fd)) sys_close(fd);
    root.mkdir("/users/ada/config");
    own("/users/ada", ADA, ADA_GROUP, 0755);
    own("/users/ada/config", ADA, ADA_GROUP, 0755);
  }
}

// A file made for the user is the user's to write alone, whatever the
// umask.
TEST_F(UserTree, AFileMadeForTheUserIsTheUsersToWriteAlone) {
  umask(0);
  ASSERT_TRUE(write_as_user("/users/ada/config/made", "new\n"));
  struct stat st = stat_of("/users/ada/config/made");
  EXPECT_EQ(st.st_mode & 0022, 0u) << std::oct << (st.st_mode & 07777);
  EXPECT_EQ(st.st_mode & 0600, 0600u);
  EXPECT_EQ(st.st_uid, ADA);
}

// A file longer than the buffer leaves room for is refused whole, never
// returned cut: the longest that fits comes back whole, one byte more is
// nothing.
TEST_F(UserTree, AFileLongerThanTheBufferIsRefusedNotCut) {
  char buf[64];
  struct Case {
    size_t length;
    bool whole;
  } cases[] = {{1, true}, {sizeof buf - 1, true}, {sizeof buf, false}, {10 * sizeof buf, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text(c.length, 'x');
    root.write("/users/ada/config/long", text);
    own("/users/ada/config/long", ADA, ADA_GROUP, 0644);
    memset(buf, '?', sizeof buf);
    u64 n = user_file_read("/users/ada/config/long", buf, sizeof buf);
    EXPECT_EQ(n, c.whole ? c.length : 0u);
    EXPECT_EQ(std::string(buf, strnlen(buf, sizeof buf)), c.whole ? text : "");
  }
}

// A folder that cannot be given to the user is not used: the walk that made
// it stops there. The program here runs as another user, which may make the
// folder but may not give it away.
TEST_F(UserTree, FolderThatCannotBeGivenAwayStopsTheWalk) {
  own("/users/ada", ADA, ADA_GROUP, 0777);
  std::string got = in_child_as(OTHER_UID, OTHER_GID, [] {
    std::string out;
    i64 fd = user_dir_open("/users/ada/made", USER, false, USER_HOME_DEPTH);
    out += sys_failed(fd) ? "dir refused;" : "dir opened;";
    char last[USER_NAME_CAP];
    fd = user_folder_open("/users/ada/other/file", USER, false, USER_HOME_DEPTH, last);
    out += sys_failed(fd) ? "folder refused" : "folder opened";
    return out;
  });
  EXPECT_EQ(got, "dir refused;folder refused");
}

// Names exactly as long as their buffers: a step of 255 bytes (the longest a
// folder may hold) is walked, one of 256 is refused; a path of 511 bytes is
// walked, one of 512 refused; the last step comes back in its buffer and the
// user's path fits a buffer of its length and its NUL, never writing past.
TEST_F(UserTree, NamesAtTheLengthOfTheirBuffers) {
  const std::string long_name(USER_NAME_CAP - 1, 'n');
  root.write("/users/ada/config/" + long_name, "long\n");
  own("/users/ada/config/" + long_name, ADA, ADA_GROUP, 0644);
  EXPECT_EQ(read_as_user("/users/ada/config/" + long_name), "long\n");
  EXPECT_EQ(read_as_user("/users/ada/config/" + long_name + "n"), "");

  char last[USER_NAME_CAP + 8];
  memset(last, 0x5A, sizeof last);
  i64 fd = user_folder_open(("/users/ada/config/" + long_name).c_str(), USER, false, 0, last);
  ASSERT_FALSE(sys_failed(fd));
  sys_close(fd);
  EXPECT_EQ(std::string(last), long_name);
  for (u64 i = USER_NAME_CAP; i < sizeof last; i++) EXPECT_EQ(last[i], 0x5A) << i;
  memset(last, 0x5A, sizeof last);
  fd = user_folder_open(("/users/ada/config/" + long_name + "n").c_str(), USER, false, 0, last);
  EXPECT_TRUE(sys_failed(fd));
  for (u64 i = USER_NAME_CAP; i < sizeof last; i++) EXPECT_EQ(last[i], 0x5A) << i;

  // Folders of 200 bytes make up the paths at the length limit.
  const std::string dir(200, 'd');
  root.mkdir("/users/ada/config/" + dir + "/" + dir);
  own("/users/ada/config/" + dir, ADA, ADA_GROUP, 0755);
  own("/users/ada/config/" + dir + "/" + dir, ADA, ADA_GROUP, 0755);
  std::string base = "/users/ada/config/" + dir + "/" + dir + "/";
  std::string at_limit = base + std::string(USER_PATH_CAP - 1 - base.size(), 'f');
  ASSERT_EQ(at_limit.size(), USER_PATH_CAP - 1);
  EXPECT_TRUE(write_as_user(at_limit, "fits\n"));
  EXPECT_EQ(read_as_user(at_limit), "fits\n");
  EXPECT_FALSE(write_as_user(at_limit + "f", "too long\n"));
  EXPECT_EQ(read_as_user(at_limit + "f"), "");

  const std::string want = "/users/ada/config/locale";
  char out[32];
  memset(out, 0x5A, sizeof out);
  EXPECT_TRUE(user_tree_path("/config/locale", out, want.size() + 1));
  EXPECT_EQ(std::string(out), want);
  for (u64 i = want.size() + 1; i < sizeof out; i++) EXPECT_EQ(out[i], 0x5A) << i;
  memset(out, 0x5A, sizeof out);
  EXPECT_FALSE(user_tree_path("/config/locale", out, want.size()));
  for (u64 i = 0; i < sizeof out; i++) EXPECT_EQ(out[i], 0x5A) << i;
}

// Another process may make a folder between the walk's look and its mkdir:
// the folder is there, so the walk goes on with it and gives it to the user.
TEST_F(UserTree, LosingTheRaceToMakeAFolderIsNoFailure) {
  u64 lost = 0;
  {
    SyscallGate gate([&](long nr, const long* a, long* result) {
      if (nr != SYS_mkdirat) return false;
      syscall_gate_pass(nr, a);  // the other process is first
      *result = syscall_gate_pass(nr, a);
      lost += *result == -EEXIST;
      return true;
    });
    EXPECT_TRUE(write_as_user("/users/ada/config/themes/mine/look", "x\n", USER_HOME_DEPTH));
  }
  EXPECT_EQ(lost, 2u);
  EXPECT_EQ(root.read("/users/ada/config/themes/mine/look"), "x\n");
  for (const char* made : {"/users/ada/config/themes", "/users/ada/config/themes/mine"}) {
    struct stat st = stat_of(made);
    EXPECT_EQ(st.st_uid, ADA) << made;
    EXPECT_EQ(st.st_gid, ADA_GROUP) << made;
  }
}

// The id shown as the logged-in user: the kernel's, except that root (0)
// falls back to the program's own id.
TEST_F(UserTree, LoginIdOfRootIsNotTakenAsTheUser) {
  std::string got = in_child_as(OTHER_UID, OTHER_GID, [] {
    host_config()->uid = 0;
    std::string out = std::to_string(current_uid()) + " ";
    host_config()->uid = ADA;
    return out + std::to_string(current_uid());
  });
  EXPECT_EQ(got, std::to_string(OTHER_UID) + " " + std::to_string(ADA));
}
