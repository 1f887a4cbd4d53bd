/*
 * Runs wmctl as a child process, catches its two output streams and turns a raw tree dump into
 * nodes that can be searched. wmctl_run alternates between the caller's step function and draining
 * the pipes, so a program in the same process can answer while the tool waits for it. Its
 * ToolResult goes to a11y_tree_of, and the A11yTree searches then work on the parsed nodes alone.
 */
#include "tests/support/screen_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace {

std::string tool_path() { return std::string(IVRA_BINARY_DIR) + "/host/wmctl"; }

// Reads what is there without blocking; false once the pipe is closed.
bool drain(int fd, std::string* into) {
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      into->append(buf, (size_t)n);
      continue;
    }
    // read returns 0 only when all write ends are closed, which is the one case that ends the
    // stream.
    return n < 0;  // EAGAIN: still open
  }
}

// An empty name gives 0, and an unknown one gives a value that finds no node instead of dropping
// the filter.
unsigned role_of(const std::string& role) {
  unsigned r = 0;
  if (!role.empty() && !a11y_view_role_parse(role, &r)) return 0xFFFF;  // matches nothing
  return r;
}

}  // namespace

std::string ToolResult::error_line() const {
  std::string e = err;
  if (!e.empty() && e.back() == '\n') e.pop_back();
  return e;
}

ToolResult wmctl_run(const std::string& root, pid_t pid, const std::vector<std::string>& args,
                     const std::function<void()>& step, int seconds) {
  ToolResult r;
  int out[2], err[2];
  // Non-blocking ends let drain return when a pipe is empty, so step gets its turn.
  if (pipe2(out, O_CLOEXEC | O_NONBLOCK) != 0) return r;
  if (pipe2(err, O_CLOEXEC | O_NONBLOCK) != 0) {
    close(out[0]);
    close(out[1]);
    return r;
  }
  std::vector<std::string> argstore{tool_path(), "--root", root};
  if (pid > 0) argstore.insert(argstore.end(), {"--pid", std::to_string(pid)});
  argstore.insert(argstore.end(), args.begin(), args.end());
  // argv points into the strings of argstore, so argstore must be complete before this and stay
  // unchanged until the spawn.
  std::vector<char*> argv;
  for (auto& s : argstore) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  pid_t child = -1;
  int rc = posix_spawn(&child, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // While the parent held these write ends, drain would never see the end of the output.
  close(out[1]);
  close(err[1]);
  if (rc == 0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool out_open = true, err_open = true;
    int status = 0;
    for (;;) {
      if (step) step();
      if (out_open) out_open = drain(out[0], &r.out);
      if (err_open) err_open = drain(err[0], &r.err);
      // The exit is collected only after both pipes have closed, so no late output is lost. A tool
      // ended by signal 9 gives 128 + 9 = 137.
      if (!out_open && !err_open && waitpid(child, &status, WNOHANG) == child) {
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      // On a timeout status keeps its -1, and the second waitpid reaps the killed child.
      if (std::chrono::steady_clock::now() > end) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        break;
      }
      // Without a program to step, wait for the tool's output instead of spinning.
      if (!step) {
        // poll ignores a negative descriptor, so a closed pipe cannot wake it at once; the 10 ms
        // limit brings the loop back to check for the exit and the deadline.
        pollfd p[2] = {{out_open ? out[0] : -1, POLLIN, 0}, {err_open ? err[0] : -1, POLLIN, 0}};
        poll(p, 2, 10);
      }
    }
  }
  close(out[0]);
  close(err[0]);
  return r;
}

A11yTree a11y_tree_of(const ToolResult& run) {
  A11yTree t;
  t.ok = run.status == 0 && a11y_view_parse(run.out, &t.nodes);
  return t;
}

const A11yViewNode* A11yTree::find(const std::string& text, const std::string& role) const {
  std::vector<const A11yViewNode*> all = find_all(text, role);
  return all.empty() ? nullptr : all[0];
}

std::vector<const A11yViewNode*> A11yTree::find_all(const std::string& text, const std::string& role) const {
  return a11y_view_find(nodes, text, role_of(role));
}

// The result points into nodes, so it is valid only while this tree lives and nodes is unchanged.
std::vector<const A11yViewNode*> A11yTree::of_role(const std::string& role) const {
  std::vector<const A11yViewNode*> out;
  unsigned r = role_of(role);
  for (const A11yViewNode& n : nodes)
    if (n.role == r) out.push_back(&n);
  return out;
}
