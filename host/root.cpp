// The root folder and path resolution inside it.
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "host/window_server.h"

namespace {
char g_root[4096];
int g_root_fd = -1;
}  // namespace

bool host_set_root(const char* root) {
  int fd = open(root, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // The program never runs on the host's own files: a root that is the
  // host's root folder, by whatever name, is refused.
  struct stat mine, host;
  if (fstat(fd, &mine) != 0 || stat("/", &host) != 0 || (mine.st_dev == host.st_dev && mine.st_ino == host.st_ino)) {
    close(fd);
    return false;
  }
  if (g_root_fd >= 0) close(g_root_fd);
  g_root_fd = fd;
  host_file_watch_reset();  // files of the old root
  // Keep the canonical form so that children and diagnostics see one name.
  char* real = realpath(root, nullptr);
  strncpy(g_root, real ? real : root, sizeof g_root - 1);
  free(real);
  host_config_load();
  return true;
}

bool host_init_from_env() {
  const char* r = getenv("IVRA_ROOT");
  if (!r || !*r) return false;
  return host_set_root(r);
}

const char* host_root() { return g_root; }
int host_root_fd() { return g_root_fd; }

int host_open_in_root(const char* path, int flags, int mode) {
  if (g_root_fd < 0) return -ENOENT;
  if (!path) return -EFAULT;
  if (!*path) return -ENOENT;
  open_how how;
  memset(&how, 0, sizeof how);
  how.flags = (uint64_t)flags;
  if (flags & (O_CREAT | O_TMPFILE)) how.mode = (uint64_t)(mode & 07777);
  how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;
  for (;;) {
    long fd = syscall(SYS_openat2, g_root_fd, path, &how, sizeof how);
    if (fd >= 0) return (int)fd;
    if (errno != EAGAIN && errno != EINTR) return -errno;
  }
}

int host_open_parent(const char* path, char* last, unsigned cap) {
  if (!path) return -EFAULT;
  size_t n = strlen(path);
  while (n > 1 && path[n - 1] == '/') n--;  // "a/b/" names b
  size_t slash = n;
  while (slash > 0 && path[slash - 1] != '/') slash--;
  size_t base_len = n - slash;
  if (base_len == 0) return -EBUSY;  // the root itself
  if (base_len >= cap) return -ENAMETOOLONG;
  memcpy(last, path + slash, base_len);
  last[base_len] = 0;
  if (!strcmp(last, ".") || !strcmp(last, "..")) return -EINVAL;
  char dir[4096];
  if (slash >= sizeof dir) return -ENAMETOOLONG;
  if (slash == 0) {
    strcpy(dir, "/");
  } else {
    memcpy(dir, path, slash);
    dir[slash] = 0;
  }
  return host_open_in_root(dir, O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
}
