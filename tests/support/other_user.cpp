/*
 * Runs test functions in forked children, either as another user or under a time limit. A child
 * leaves through _exit, so it never returns into the test runner, and it is killed when its parent
 * dies. Who called fork must later reap the child with stop_child, except in finishes_within,
 * which does so itself.
 */
#include "tests/support/other_user.h"

#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

long now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

bool can_switch_user() { return geteuid() == 0; }

pid_t run_as_other(const std::function<void()>& fn, int limit_ms) {
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have died before prctl took effect, and then no signal would come.
  if (getppid() != parent) _exit(1);
  // Rounded up to whole seconds: 1500 ms gives 2.
  alarm((unsigned)(limit_ms + 999) / 1000);
  // Groups go first; after setuid the process may no longer change them.
  if (setgroups(0, nullptr) != 0 || setgid(OTHER_GID) != 0 || setuid(OTHER_UID) != 0) _exit(2);
  fn();
  _exit(0);
}

void stop_child(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  int status;
  waitpid(pid, &status, 0);
}

bool finishes_within(const std::function<void()>& fn, int limit_ms) {
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    fn();
    _exit(0);
  }
  if (pid < 0) return false;
  long end = now_ms() + limit_ms;
  for (;;) {
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (now_ms() > end) {
      stop_child(pid);
      return false;
    }
    timespec pause{0, 2000000};
    nanosleep(&pause, nullptr);
  }
}

void give_to_other(const std::string& host_path) { lchown(host_path.c_str(), OTHER_UID, OTHER_GID); }
