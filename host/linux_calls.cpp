// Linux-numbered calls: passed to Linux, paths resolved inside the root.
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "host/host_internal.h"
#include "lib/base/sys_abi.h"

namespace {

int64_t raw(long nr, uint64_t a = 0, uint64_t b = 0, uint64_t c = 0, uint64_t d = 0, uint64_t e = 0, uint64_t f = 0) {
  long r = syscall(nr, a, b, c, d, e, f);
  return r == -1 ? -errno : r;
}

// Closes a descriptor and keeps the result of the call made with it.
int64_t done(int fd, int64_t r) {
  close(fd);
  return r;
}

int64_t path_open(const char* path, uint64_t flags, uint64_t mode) {
  int fd = host_open_in_root(path, (int)flags, (int)mode);
  return fd;
}

int64_t path_stat(const char* path, void* st, bool follow) {
  if (follow) {
    int fd = host_open_in_root(path, O_PATH | O_CLOEXEC, 0);
    if (fd < 0) return fd;
    return done(fd, raw(SYS_fstat, (uint64_t)fd, (uint64_t)st));
  }
  char last[256];
  int dfd = host_open_parent(path, last, sizeof last);
  if (dfd == -EBUSY) return path_stat("/", st, true);
  if (dfd < 0) return dfd;
  return done(dfd, raw(SYS_newfstatat, (uint64_t)dfd, (uint64_t)last, (uint64_t)st, AT_SYMLINK_NOFOLLOW));
}

// Calls that act on the last component itself (never through a link there).
int64_t at_parent(long nr, const char* path, uint64_t b = 0, uint64_t c = 0, uint64_t d = 0) {
  char last[256];
  int dfd = host_open_parent(path, last, sizeof last);
  if (dfd < 0) return dfd;
  return done(dfd, raw(nr, (uint64_t)dfd, (uint64_t)last, b, c, d));
}

int64_t path_rename(const char* from, const char* to) {
  char a[256], b[256];
  int fa = host_open_parent(from, a, sizeof a);
  if (fa < 0) return fa;
  int fb = host_open_parent(to, b, sizeof b);
  if (fb < 0) return done(fa, fb);
  int64_t r = raw(SYS_renameat, (uint64_t)fa, (uint64_t)a, (uint64_t)fb, (uint64_t)b);
  close(fb);
  return done(fa, r);
}

int64_t path_chmod(const char* path, uint64_t mode) {
  int fd = host_open_in_root(path, O_PATH | O_CLOEXEC, 0);
  if (fd < 0) return fd;
  char proc[64];
  snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  return done(fd, raw(SYS_chmod, (uint64_t)proc, mode));
}

int64_t path_chown(const char* path, uint64_t uid, uint64_t gid, bool follow) {
  if (!follow) return at_parent(SYS_fchownat, path, uid, gid, AT_SYMLINK_NOFOLLOW);
  int fd = host_open_in_root(path, O_PATH | O_CLOEXEC, 0);
  if (fd < 0) return fd;
  return done(fd, raw(SYS_fchownat, (uint64_t)fd, (uint64_t)"", uid, gid, AT_EMPTY_PATH));
}

int64_t path_access(const char* path, uint64_t mode) {
  int fd = host_open_in_root(path, O_PATH | O_CLOEXEC, 0);
  if (fd < 0) return fd;
  return done(fd, raw(SYS_faccessat, (uint64_t)fd, (uint64_t)"", mode, AT_EMPTY_PATH));
}

// Calls relative to a folder descriptor the program holds. With AT_FDCWD the
// path is resolved inside the root as for the plain calls; with a descriptor
// the name must be one component (nothing to climb out by), or empty with
// AT_EMPTY_PATH where the call allows it.
bool one_component(const char* name, bool empty_ok) {
  if (!name) return false;
  if (!*name) return empty_ok;
  if (strchr(name, '/')) return false;
  return strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

// The folder and last component a call acts on: *owned tells whether the
// descriptor was opened here and must be closed.
int64_t at_target(int64_t dirfd, const char* name, int* fd, char* last, bool* owned) {
  *owned = false;
  if (dirfd == AT_FDCWD) {
    int d = host_open_parent(name, last, 256);
    if (d < 0) return d;
    *fd = d;
    *owned = true;
    return 0;
  }
  if (!one_component(name, false) || strlen(name) >= 256) return -EINVAL;
  strcpy(last, name);
  *fd = (int)dirfd;
  return 0;
}

int64_t at_open(int64_t dirfd, const char* path, uint64_t flags, uint64_t mode) {
  if (dirfd == AT_FDCWD) return path_open(path, flags, mode);
  if (!path || !*path) return -ENOENT;
  open_how how;
  memset(&how, 0, sizeof how);
  how.flags = flags;
  if (flags & (O_CREAT | O_TMPFILE)) how.mode = mode & 07777;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  return raw(SYS_openat2, (uint64_t)dirfd, (uint64_t)path, (uint64_t)&how, sizeof how);
}

int64_t at_stat(int64_t dirfd, const char* name, void* st, uint64_t flags) {
  if (dirfd == AT_FDCWD) return path_stat(name, st, !(flags & AT_SYMLINK_NOFOLLOW));
  if (!one_component(name, (flags & AT_EMPTY_PATH) != 0)) return -EINVAL;
  return raw(SYS_newfstatat, (uint64_t)dirfd, (uint64_t)name, (uint64_t)st, flags & (AT_SYMLINK_NOFOLLOW | AT_EMPTY_PATH));
}

int64_t at_call(long nr, int64_t dirfd, const char* name, uint64_t b = 0, uint64_t c = 0, uint64_t d = 0) {
  int fd;
  char last[256];
  bool owned;
  int64_t r = at_target(dirfd, name, &fd, last, &owned);
  if (r < 0) return r;
  r = raw(nr, (uint64_t)fd, (uint64_t)last, b, c, d);
  if (owned) close(fd);
  return r;
}

int64_t at_rename(int64_t from_dir, const char* from, int64_t to_dir, const char* to) {
  int fa, fb;
  char a[256], b[256];
  bool owned_a, owned_b;
  int64_t r = at_target(from_dir, from, &fa, a, &owned_a);
  if (r < 0) return r;
  r = at_target(to_dir, to, &fb, b, &owned_b);
  if (r == 0) {
    r = raw(SYS_renameat, (uint64_t)fa, (uint64_t)a, (uint64_t)fb, (uint64_t)b);
    if (owned_b) close(fb);
  }
  if (owned_a) close(fa);
  return r;
}

// The kernel's shared-memory object: the name may be null and the flag word
// is the kernel's own (0x40000000: the surface of a window), so Linux gets a
// name and the flags it knows.
int64_t shm_create(const char* name, uint64_t flags) {
  unsigned linux_flags = MFD_CLOEXEC;
  if (flags & ~(uint64_t)(SHM_CREATE_FLAGS | MFD_CLOEXEC | MFD_ALLOW_SEALING)) return -EINVAL;
  if (flags & MFD_ALLOW_SEALING) linux_flags |= MFD_ALLOW_SEALING;
  return raw(SYS_memfd_create, (uint64_t)(name ? name : "ivra-surface"), linux_flags);
}

}  // namespace

int64_t host_linux_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t f) {
  const char* path = (const char*)a;
  switch (nr) {
    // Descriptors, memory, processes: straight to Linux.
    case SYS_read:
    case SYS_write:
    case SYS_close:
    case SYS_fstat:
    case SYS_lseek:
    case SYS_mprotect:
    case SYS_munmap:
    case SYS_pipe:
    case SYS_pipe2:
    case SYS_fcntl:
    case SYS_sched_yield:
    case SYS_dup:
    case SYS_dup2:
    case SYS_getpid:
    case SYS_wait4:
    case SYS_fsync:
    case SYS_ftruncate:
    case SYS_fchmod:
    case SYS_fchown:
    case SYS_getuid:
    case SYS_getgid:
    case SYS_geteuid:
    case SYS_sync:
    case SYS_getdents64:
    case SYS_getrandom:
    case SYS_poll:  // the program asks with no timeout: whether a write would wait
      return raw((long)nr, a, b, c, d, e, f);
    case SYS_mmap:
      // A writable shared mapping is a window surface, which the program
      // fills whole at its first frame: its pages are set up in this call
      // instead of faulting in one at a time.
      if ((d & MAP_SHARED) && (c & PROT_WRITE)) d |= MAP_POPULATE;
      return raw((long)nr, a, b, c, d, e, f);
    case SYS_memfd_create:
      return shm_create((const char*)a, b);
    case SYS_exit:
      _exit((int)a);
    // Time: the host clock, which may be virtual.
    case SYS_nanosleep:
      return host_nanosleep((const timespec*)a, (timespec*)b);
    case SYS_clock_gettime:
      return host_clock_gettime((int64_t)a, (timespec*)b);
    // Paths: inside the root only.
    case SYS_open:
      return path_open(path, b, c);
    case SYS_stat:
      return path_stat(path, (void*)b, true);
    case SYS_lstat:
      return path_stat(path, (void*)b, false);
    case SYS_access:
      return path_access(path, b);
    case SYS_mkdir:
      return at_parent(SYS_mkdirat, path, b);
    case SYS_rmdir:
      return at_parent(SYS_unlinkat, path, AT_REMOVEDIR);
    case SYS_unlink:
      return at_parent(SYS_unlinkat, path, 0);
    case SYS_readlink:
      return at_parent(SYS_readlinkat, path, b, c);
    case SYS_rename:
      return path_rename(path, (const char*)b);
    case SYS_chmod:
      return path_chmod(path, b);
    case SYS_chown:
      return path_chown(path, b, c, true);
    case SYS_lchown:
      return path_chown(path, b, c, false);
    // Relative to a folder descriptor.
    case SYS_openat:
      return at_open((int64_t)a, (const char*)b, c, d);
    case SYS_newfstatat:
      return at_stat((int64_t)a, (const char*)b, (void*)c, d);
    case SYS_mkdirat:
      return at_call(SYS_mkdirat, (int64_t)a, (const char*)b, c);
    case SYS_unlinkat:
      return at_call(SYS_unlinkat, (int64_t)a, (const char*)b, c & AT_REMOVEDIR);
    case SYS_renameat:
      return at_rename((int64_t)a, (const char*)b, (int64_t)c, (const char*)d);
    case SYS_fchownat:
      if ((int64_t)a != AT_FDCWD && (e & AT_EMPTY_PATH) && b && !*(const char*)b)
        return raw(SYS_fchownat, a, b, c, d, AT_EMPTY_PATH);
      return at_call(SYS_fchownat, (int64_t)a, (const char*)b, c, d, AT_SYMLINK_NOFOLLOW);
    // ICMP datagram sockets: answered by the emulated network (host/icmp.cpp).
    case SYS_socket:
    case SYS_sendto:
    case SYS_recvfrom:
      return host_icmp_call(nr, a, b, c, d, e, f);
    default:
      // Sockets and everything else the host does not emulate: no packet
      // and no call leaves through here.
      return -ENOSYS;
  }
}
