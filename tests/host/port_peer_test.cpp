// The host layer's check of a sender's program, on its own: which files of
// the root count as programs, another file run under a program's name, and
// what cannot be told (a process id that passed to another process, a user
// namespace of its own, no right to read /proc).
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "host/port_peer.h"
#include "tests/support/bus_service.h"
#include "tests/support/other_user.h"
#include "tests/support/syscall_gate.h"
#include "tests/support/temp_root.h"

namespace {

// The arguments of clone3 up to set_tid_size (Linux 5.5).
struct CloneArgs {
  uint64_t flags, pidfd, child_tid, parent_tid, exit_signal, stack, stack_size, tls, set_tid, set_tid_size;
};

class PeerTest : public ::testing::Test {
 protected:
  TempRoot root;

  void TearDown() override {
    for (pid_t pid : children) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // Runs the program at a path inside the root (a copy of the request tool,
  // sleeping); returns once Linux shows it running that file.
  pid_t run(const std::string& rel, bool own_user_namespace = false) {
    install_program(root, rel, busreq_binary());
    std::string path = root.host_path(rel), env = "IVRA_ROOT=" + root.path;
    pid_t pid = fork();
    if (pid == 0) {
      if (own_user_namespace && unshare(CLONE_NEWUSER) != 0) _exit(3);
      char* argv[] = {(char*)"program", (char*)"--sleep", (char*)"10000", nullptr};
      char* envp[] = {(char*)env.c_str(), nullptr};
      execve(path.c_str(), argv, envp);
      _exit(127);
    }
    children.push_back(pid);
    EXPECT_TRUE(runs(pid, path));
    return pid;
  }
  static bool runs_once(pid_t pid, const std::string& path) {
    char exe[512] = {};
    return readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1) > 0 && path == exe;
  }
  static bool runs(pid_t pid, const std::string& path) {
    for (int i = 0; i < 10000; i++) {
      if (runs_once(pid, path)) return true;
      usleep(2000);
    }
    return false;
  }
  HostPeerKind look(pid_t pid, std::string* program = nullptr) {
    int pidfd = (int)syscall(SYS_pidfd_open, pid, 0);
    EXPECT_GE(pidfd, 0);
    char path[256];
    pid_t seen = 0;
    HostPeerKind kind = host_peer_program(pidfd, &seen, path, sizeof path);
    if (program) *program = path;
    close(pidfd);
    return kind;
  }
  std::vector<pid_t> children;
};

// The file, its folders and the root folder must be the root folder's
// owner's (or uid 0's) alone: a file or folder of another user, or one its
// group may write, is not one of the programs.
TEST_F(PeerTest, OnlyFilesNoOtherUserOrGroupMayChangeArePrograms) {
  pid_t pid = run("/bin/settings");
  std::string program;
  ASSERT_EQ(look(pid, &program), HOST_PEER_PROGRAM);
  EXPECT_EQ(program, "/bin/settings");
  struct Case {
    const char* what;
    const char* rel;
    bool other_owner;
    mode_t mode;  // 0: unchanged
    mode_t restore;
  } cases[] = {
      {"a program file of another user", "/bin/settings", true, 0, 0755},
      {"a program folder of another user", "/bin", true, 0, 0755},
      {"a program file its group may write", "/bin/settings", false, 0775, 0755},
      {"a program folder its group may write", "/bin", false, 0775, 0755},
      {"a root folder its group may write", "", false, 0775, 0755},
      {"a root folder others may write", "", false, 0757, 0755},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = root.host_path(c.rel);
    if (c.other_owner) {
      ASSERT_EQ(lchown(path.c_str(), OTHER_UID, OTHER_GID), 0);
    }
    if (c.mode) {
      ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    }
    EXPECT_EQ(look(pid), HOST_PEER_OUTSIDE);
    ASSERT_EQ(lchown(path.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(path.c_str(), c.restore), 0);
    EXPECT_EQ(look(pid), HOST_PEER_PROGRAM);
  }
}

// Only /bin/<name> and /apps/<app>.prog/<name> (or .ivp) with plain names
// are program paths, whatever the client naming of the service makes of them.
TEST_F(PeerTest, OnlyTheProgramFoldersHoldPrograms) {
  struct Case {
    const char* rel;
    HostPeerKind kind;
  } cases[] = {
      {"/bin/settings", HOST_PEER_PROGRAM},
      {"/apps/notiz.prog/run", HOST_PEER_PROGRAM},
      {"/apps/wetter.ivp/run.v2", HOST_PEER_PROGRAM},
      {"/bin/sub/settings", HOST_PEER_OUTSIDE},
      {"/bin/-settings", HOST_PEER_OUTSIDE},
      {"/bin/set.tings", HOST_PEER_OUTSIDE},
      {"/apps/notiz/run", HOST_PEER_OUTSIDE},
      {"/apps/Notiz.prog/run", HOST_PEER_OUTSIDE},
      {"/apps/.prog/run", HOST_PEER_OUTSIDE},
      {"/apps/aaaaaaaaaaaaaaaaaaaaaaaaa.prog/run", HOST_PEER_OUTSIDE},  // 25 letters
      {"/apps/notiz.prog/sub/run", HOST_PEER_OUTSIDE},
      {"/usr/bin/settings", HOST_PEER_OUTSIDE},
  };
  for (const Case& c : cases) {
    std::string program;
    EXPECT_EQ(look(run(c.rel), &program), c.kind) << c.rel;
    if (c.kind == HOST_PEER_PROGRAM) {
      EXPECT_EQ(program, c.rel);
    }
  }
}

// The sender ends and its process id passes to the settings program before
// its /proc folder is opened: what is found there is not the sender's.
TEST_F(PeerTest, AProcessIdThatPassedToAnotherProcessIsGone) {
  install_program(root, "/bin/settings", busreq_binary());
  std::string program = root.host_path("/bin/settings"), env = "IVRA_ROOT=" + root.path;
  pid_t sender = fork();
  if (sender == 0) {
    pause();
    _exit(0);
  }
  int pidfd = (int)syscall(SYS_pidfd_open, sender, 0);
  ASSERT_GE(pidfd, 0);
  long heir = 0;
  int heir_errno = 0;
  bool opened = false;
  SyscallGate gate([&](long nr, const long* args, long*) {
    if (nr != SYS_openat2 || opened || std::string((const char*)args[1]) != "/proc/" + std::to_string(sender))
      return false;
    opened = true;
    kill(sender, SIGKILL);
    waitpid(sender, nullptr, 0);
    pid_t want = sender;
    CloneArgs clone{};
    clone.exit_signal = SIGCHLD;
    clone.set_tid = (uint64_t)&want;
    clone.set_tid_size = 1;
    heir = syscall(SYS_clone3, &clone, sizeof clone);
    if (heir == 0) {
      char* argv[] = {(char*)"settings", (char*)"--sleep", (char*)"10000", nullptr};
      char* envp[] = {(char*)env.c_str(), nullptr};
      execve(program.c_str(), argv, envp);
      _exit(127);
    }
    heir_errno = errno;
    if (heir > 0) runs((pid_t)heir, program);
    return false;  // the open goes on, and finds the heir's folder
  });
  char path[256];
  pid_t seen = 0;
  HostPeerKind kind = host_peer_program(pidfd, &seen, path, sizeof path);
  close(pidfd);
  ASSERT_TRUE(opened);
  if (heir < 0) GTEST_SKIP() << "this process may not choose a process id (clone3 set_tid): " << strerror(heir_errno);
  children.push_back((pid_t)heir);
  ASSERT_EQ(heir, sender);
  EXPECT_EQ(kind, HOST_PEER_GONE) << path;
}

// A process in a mount namespace of its own runs another file under a
// program's name (bound over it there): the file the name holds here is not
// the one it runs, so it is not that program.
TEST_F(PeerTest, AnotherFileUnderAProgramsNameIsNotTheProgram) {
  install_program(root, "/bin/settings", busreq_binary());
  install_program(root, "/tmp/stranger", busreq_binary());
  std::string path = root.host_path("/bin/settings"), stranger = root.host_path("/tmp/stranger");
  std::string env = "IVRA_ROOT=" + root.path;
  pid_t pid = fork();
  if (pid == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(stranger.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0)
      _exit(3);
    char* argv[] = {(char*)"program", (char*)"--sleep", (char*)"10000", nullptr};
    char* envp[] = {(char*)env.c_str(), nullptr};
    execve(path.c_str(), argv, envp);
    _exit(127);
  }
  children.push_back(pid);
  int status;
  for (int i = 0; i < 5000 && !runs_once(pid, path); i++) {
    if (waitpid(pid, &status, WNOHANG) == pid) GTEST_SKIP() << "no mount namespace here (status " << status << ")";
    usleep(2000);
  }
  ASSERT_TRUE(runs_once(pid, path));
  EXPECT_EQ(look(pid), HOST_PEER_OUTSIDE);
}

// A process in a user namespace of its own may name any file as its
// program: it cannot be told, even when it runs the settings program.
TEST_F(PeerTest, AProcessInAUserNamespaceOfItsOwnCannotBeTold) {
  pid_t pid = run("/bin/settings", true);
  int status;
  if (waitpid(pid, &status, WNOHANG) == pid) GTEST_SKIP() << "no user namespaces here (status " << status << ")";
  EXPECT_EQ(look(pid), HOST_PEER_UNKNOWN);
}

// Looked at by a service that may not read the sender's /proc files: the
// sender still runs (a refused signal says so) but its program cannot be told.
TEST_F(PeerTest, WithoutTheRightToReadProcTheProgramCannotBeTold) {
  if (!can_switch_user()) GTEST_SKIP() << "switching users needs root";
  pid_t pid = run("/bin/settings");
  int pidfd = (int)syscall(SYS_pidfd_open, pid, 0);
  ASSERT_GE(pidfd, 0);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t looker = run_as_other([&] {
    char path[256];
    pid_t seen = 0;
    char said[2] = {(char)host_peer_alive(pidfd), (char)host_peer_program(pidfd, &seen, path, sizeof path)};
    ssize_t w = write(out[1], said, sizeof said);
    (void)w;
  });
  close(out[1]);
  char said[2] = {9, 9};
  EXPECT_EQ(read(out[0], said, sizeof said), 2);
  close(out[0]);
  stop_child(looker);
  close(pidfd);
  EXPECT_EQ(said[0], 1);  // alive
  EXPECT_EQ(said[1], (char)HOST_PEER_UNKNOWN);
}

}  // namespace
