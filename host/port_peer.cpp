// The program of a message's sender, looked up while a pidfd pins the
// process: its /proc folder is opened once and every look goes through it;
// a check that the pidfd's process still runs follows, so the id cannot have
// passed to another process before the folder was opened. The program file found there is then looked up again from the
// root folder, one folder at a time and no link followed, and must be the
// same file.
#include "host/port_peer.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"

namespace {

constexpr size_t PATH_CAP = 4096;
constexpr size_t APP_NAME_MAX = 24;

// The process id the pidfd names now (from its fdinfo); 0 when it ended.
pid_t pidfd_pid(int pidfd) {
  char path[64], buf[1024];
  snprintf(path, sizeof path, "/proc/self/fdinfo/%d", pidfd);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return 0;
  buf[n] = 0;
  const char* line = strstr(buf, "\nPid:");
  if (!line) return 0;
  long pid = strtol(line + 5, nullptr, 10);
  return pid > 0 ? (pid_t)pid : 0;
}

// Letters, digits, "_" and "-", beginning with a letter or digit; dots too
// where allowed.
bool plain_name(const char* s, size_t n, bool dots) {
  if (n == 0 || n > 255) return false;
  for (size_t i = 0; i < n; i++) {
    char c = s[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              (i > 0 && (c == '_' || c == '-' || (dots && c == '.')));
    if (!ok) return false;
  }
  return true;
}

// Whether the path inside the root names a file in a program folder:
// "/bin/<name>" or "/apps/<app>.prog/<name>" (or ".ivp").
bool program_folder_path(const char* rel) {
  if (!strncmp(rel, "/bin/", 5)) return plain_name(rel + 5, strlen(rel + 5), false);
  if (strncmp(rel, "/apps/", 6)) return false;
  const char* app = rel + 6;
  const char* slash = strchr(app, '/');
  if (!slash) return false;
  size_t n = (size_t)(slash - app);
  size_t stem = n > 5 && !strncmp(slash - 5, ".prog", 5) ? n - 5 : n > 4 && !strncmp(slash - 4, ".ivp", 4) ? n - 4 : 0;
  for (size_t i = 0; i < stem; i++)
    if (!((app[i] >= 'a' && app[i] <= 'z') || (app[i] >= '0' && app[i] <= '9') || app[i] == '-' || app[i] == '_'))
      return false;
  return stem > 0 && stem <= APP_NAME_MAX && plain_name(slash + 1, strlen(slash + 1), true);
}

// Owned by the root folder's owner (or uid 0) and writable by no one else.
bool owner_only(const struct stat& st, uid_t owner) {
  return (st.st_uid == owner || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Walks the path inside the root from the root folder, no link followed;
// every folder and the file must be the owner's alone, and the file must be
// the one open as exe.
bool same_program_file(const char* rel, const struct stat& exe) {
  int dir = host_root_fd() < 0 ? -1 : openat(host_root_fd(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  struct stat st;
  bool ok = fstat(dir, &st) == 0;
  uid_t owner = st.st_uid;
  ok = ok && owner_only(st, owner);
  char part[256];
  const char* p = rel;
  while (ok) {
    while (*p == '/') p++;
    const char* end = strchr(p, '/');
    size_t n = end ? (size_t)(end - p) : strlen(p);
    if (n == 0 || n >= sizeof part) {
      ok = false;
      break;
    }
    memcpy(part, p, n);
    part[n] = 0;
    int next = openat(dir, part, O_PATH | O_NOFOLLOW | O_CLOEXEC | (end ? O_DIRECTORY : 0));
    close(dir);
    dir = next;
    ok = dir >= 0 && fstat(dir, &st) == 0 && owner_only(st, owner);
    if (!end) break;
    p = end;
  }
  if (dir >= 0) close(dir);
  return ok && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0 && st.st_dev == exe.st_dev && st.st_ino == exe.st_ino;
}

// The process's folder in /proc, opened without following a link on the way
// (openat2, which the C library does not wrap); -1 when it cannot be opened.
// Whatever is opened through it belongs to the process the folder was opened
// for, even when that process ends and its id passes to another.
int open_proc_dir(pid_t pid) {
  char path[32];
  snprintf(path, sizeof path, "/proc/%d", (int)pid);
  open_how how;
  memset(&how, 0, sizeof how);
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS;
  long fd = syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how);
  return fd < 0 ? -1 : (int)fd;
}

}  // namespace

const char* host_peer_word(HostPeerKind kind) {
  switch (kind) {
    case HOST_PEER_PROGRAM: return "program";
    case HOST_PEER_OUTSIDE: return "outside";
    case HOST_PEER_GONE: return "gone";
    case HOST_PEER_UNBOUND: return "unbound";
    default: return "unknown";
  }
}

bool host_peer_alive(int pidfd) {
  if (pidfd < 0) return false;
  // Signal 0 only asks whether the process is there; EPERM means it is.
  return syscall(SYS_pidfd_send_signal, pidfd, 0, nullptr, 0) == 0 || errno == EPERM;
}

HostPeerKind host_peer_program(int pidfd, pid_t* pid_out, char* path, size_t cap) {
  if (cap) path[0] = 0;
  if (pid_out) *pid_out = 0;
  if (pidfd < 0 || !host_peer_alive(pidfd)) return HOST_PEER_GONE;
  pid_t pid = pidfd_pid(pidfd);
  if (pid <= 0) return HOST_PEER_GONE;
  if (pid_out) *pid_out = pid;
  // The program file itself, held open: the name read next may be replaced
  // meanwhile.
  int proc = open_proc_dir(pid);
  int exe = proc < 0 ? -1 : openat(proc, "exe", O_PATH | O_CLOEXEC);
  char target[PATH_CAP];
  ssize_t n = exe < 0 ? -1 : readlinkat(proc, "exe", target, sizeof target - 1);
  struct stat exe_st, their_ns, own_ns;
  bool looked = exe >= 0 && n > 0 && fstat(exe, &exe_st) == 0 && fstatat(proc, "ns/user", &their_ns, 0) == 0 &&
                stat("/proc/self/ns/user", &own_ns) == 0;
  if (exe >= 0) close(exe);
  if (proc >= 0) close(proc);
  // The folder was the pinned process's only if that still runs now: the id
  // may have passed to another process before the folder was opened.
  if (!host_peer_alive(pidfd) || pidfd_pid(pidfd) != pid) return HOST_PEER_GONE;
  if (!looked) return HOST_PEER_UNKNOWN;
  // In a user namespace of its own a process may give itself another program
  // file (prctl PR_SET_MM): its program cannot be told.
  if (their_ns.st_dev != own_ns.st_dev || their_ns.st_ino != own_ns.st_ino) return HOST_PEER_UNKNOWN;
  target[n] = 0;
  const char* root = host_root();
  size_t root_len = root ? strlen(root) : 0;
  if (root_len == 0 || strncmp(target, root, root_len) != 0 || target[root_len] != '/') return HOST_PEER_OUTSIDE;
  const char* rel = target + root_len;
  if (!program_folder_path(rel) || !same_program_file(rel, exe_st)) return HOST_PEER_OUTSIDE;
  if (strlen(rel) >= cap) return HOST_PEER_OUTSIDE;
  memcpy(path, rel, strlen(rel) + 1);
  return HOST_PEER_PROGRAM;
}
