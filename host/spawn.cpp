// Call 1001: starts a program from inside the root, never through a shell,
// and enters it in the root's process table.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/host_internal.h"

constexpr uint64_t SPAWN_MAX_ARGS = 64;

int64_t host_spawn(const char* path, const char* const* argv, uint64_t argc) {
  if (!path) return -EFAULT;
  if (argc > SPAWN_MAX_ARGS) return -E2BIG;
  // Not close-on-exec: a script's interpreter opens it through /proc/self/fd.
  int fd = host_open_in_root(path, O_PATH, 0);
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
  // itself only changes folder and executes (a fork would copy the page
  // tables of the whole program for every sibling it runs).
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
    _exit(127);
  }
  close(fd);
  // The child belongs to the root: it is listed under its program's name.
  const char* base = strrchr(path, '/');
  host_process_register(pid, base && base[1] ? base + 1 : path);
  return pid;
}
