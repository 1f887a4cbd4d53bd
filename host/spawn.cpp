// Call 1001: starts a program from inside the root, never through a shell,
// and enters it in the root's process table. Call 1005: waits for a program
// started so, within a time limit.
//
// The started program gets the caller's descriptors that are not
// close-on-exec (its standard input, output and error); the start opens none
// that it keeps.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/host_internal.h"

namespace {

constexpr uint64_t SPAWN_MAX_ARGS = 64;
// Without a process descriptor (Linux before 5.3) the wait looks this often.
constexpr long WAIT_STEP_NS = 20 * 1000 * 1000;

uint64_t now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint64_t)t.tv_sec * 1000 + (uint64_t)t.tv_nsec / 1000000;
}

// Waits until the child has ended or the deadline (real time) has passed;
// true when it has ended (it is not collected yet).
bool ended_by(pid_t pid, uint64_t deadline) {
  int pidfd = (int)syscall(SYS_pidfd_open, pid, 0);
  if (pidfd >= 0) {
    bool ended = false;
    for (;;) {
      uint64_t now = now_ms();
      int wait = now >= deadline ? 0 : (int)(deadline - now > INT_MAX ? INT_MAX : deadline - now);
      pollfd p{pidfd, POLLIN, 0};
      int r = poll(&p, 1, wait);
      if (r > 0) ended = true;
      if (r >= 0 || errno != EINTR) break;
    }
    close(pidfd);
    return ended;
  }
  for (;;) {
    siginfo_t info;
    info.si_pid = 0;
    if (waitid(P_PID, (id_t)pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;  // gone: the collect says how
    if (info.si_pid == pid) return true;
    if (now_ms() >= deadline) return false;
    timespec step{0, WAIT_STEP_NS};
    nanosleep(&step, nullptr);
  }
}

}  // namespace

int64_t host_spawn(const char* path, const char* const* argv, uint64_t argc) {
  if (!path) return -EFAULT;
  if (argc > SPAWN_MAX_ARGS) return -E2BIG;
  int fd = host_open_in_root(path, O_PATH | O_CLOEXEC, 0);
  if (fd < 0) return fd;
  const char* args[SPAWN_MAX_ARGS + 2];
  uint64_t n = 0;
  if (!argv || argc == 0) {
    args[n++] = path;
  } else {
    for (; n < argc; n++) args[n] = argv[n];
  }
  args[n] = nullptr;
  // The child's environment is made before the start: vfork shares the
  // program's memory until the child runs the new program, so the child
  // itself only changes folder and executes (a fork would copy the
  // page tables of the whole program for every sibling it runs).
  std::string root_var = std::string("IVRA_ROOT=") + host_root();
  std::vector<const char*> env;
  for (char** e = environ; *e != nullptr; e++)
    if (strncmp(*e, "IVRA_ROOT=", 10) != 0) env.push_back(*e);
  env.push_back(root_var.c_str());
  env.push_back(nullptr);
  const char* dir = host_root();
  pid_t pid = vfork();
  if (pid < 0) {
    int err = errno;
    close(fd);
    return -err;
  }
  if (pid == 0) {
    if (chdir(dir) != 0) _exit(127);
    syscall(SYS_execveat, fd, "", (char* const*)args, (char* const*)env.data(), AT_EMPTY_PATH);
    // A script's interpreter opens the script through /proc/self/fd: only
    // then does the child keep the descriptor of the program file.
    if (errno == ENOENT && fcntl(fd, F_SETFD, 0) == 0)
      syscall(SYS_execveat, fd, "", (char* const*)args, (char* const*)env.data(), AT_EMPTY_PATH);
    _exit(127);
  }
  close(fd);
  // The child belongs to the root: it is listed under its program's name.
  const char* base = strrchr(path, '/');
  host_process_register(pid, base && base[1] ? base + 1 : path);
  return pid;
}

int64_t host_spawn_wait(int64_t pid, int32_t* status, uint64_t limit_ms) {
  if (pid <= 0 || pid > INT_MAX || !status) return -EINVAL;
  uint64_t cap = (uint64_t)host_config()->spawn_wait_max_ms;
  if (cap != 0 && limit_ms > cap) limit_ms = cap;
  uint64_t start = now_ms();
  uint64_t deadline = limit_ms > UINT64_MAX - start ? UINT64_MAX : start + limit_ms;
  bool ended = ended_by((pid_t)pid, deadline);
  // Past the limit: the program is killed, then collected.
  if (!ended) kill((pid_t)pid, SIGKILL);
  int st = 0;
  pid_t r;
  do {
    r = waitpid((pid_t)pid, &st, 0);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return -errno;
  *status = st;
  return ended ? pid : -ETIMEDOUT;
}
