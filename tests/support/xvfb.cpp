/*
 * Starts an X server for the lifetime of an object and runs X tools with a time limit. The
 * constructor returns once the server has reported its display number through a pipe, or once that
 * has failed; callers tell the two apart by whether display is empty, with the reason in why. The
 * destructor stops the server.
 */
#include "tests/support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

Xvfb::Xvfb() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    why = "no pipe";
    return;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The server gets the pipe as descriptor 3, the number named after -displayfd in its arguments.
  posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "640x480x24"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int r = posix_spawnp(&pid, "Xvfb", &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // With the parent's write end closed, a server that dies early ends the read at once instead of
  // using up the wait.
  close(fds[1]);
  if (r != 0) {
    // The destructor signals only a pid above 0, so a failed start must leave -1 here.
    pid = -1;
    why = "Xvfb is not installed";
    close(fds[0]);
    return;
  }
  // Xvfb writes the display's number and then the line feed, in two writes,
  // and ends with a fatal error when the second finds the pipe closed: the
  // pipe is read until the whole line is there.
  std::string line;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(XVFB_WAIT_MS);
  while (line.find('\n') == std::string::npos) {
    // The time left is worked out anew on each turn, so interrupted calls and partial reads cannot
    // stretch the deadline.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    int r = poll(&p, 1, (int)left);
    if (r < 0 && errno == EINTR) continue;
    if (r != 1) break;
    char buf[32];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    line.append(buf, (size_t)n);
  }
  close(fds[0]);
  size_t eol = line.find('\n');
  // "99\n" gives eol 2 and the display ":99"; a line without a number counts as a failed start.
  if (eol != std::string::npos && eol > 0) display = ":" + line.substr(0, eol);
  else why = "Xvfb did not start within 10 s";
}

Xvfb::~Xvfb() {
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
}

int run_tool(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(XVFB_WAIT_MS);
  int status = 0;
  // waitpid returns 0 while the tool still runs, so this checks every 2 ms until it exits or the
  // deadline passes.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(2000);
  }
  // A tool ended by a signal gives -1 too, unlike run_program, which returns 128 plus the signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
