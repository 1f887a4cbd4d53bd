// The root's run folder: state the emulated kernel shares between the
// processes of one root (message-port endpoints, the clipboards).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/host.h"
#include "host/ports_internal.h"

namespace {

// Creates the folder below dirfd when missing; the folder's descriptor or a
// negated errno. A link in its place is refused.
int make_dir(int dirfd, const char* name) {
  if (mkdirat(dirfd, name, 0755) != 0 && errno != EEXIST) return -errno;
  int fd = openat(dirfd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  return fd < 0 ? -errno : fd;
}

}  // namespace

int host_run_dir(const char* sub) {
  int root = host_root_fd();
  if (root < 0) return -ENOENT;
  int run = make_dir(root, "run");
  if (run < 0) return run;
  int dir = make_dir(run, sub);
  close(run);
  return dir;
}
