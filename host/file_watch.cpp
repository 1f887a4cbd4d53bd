// Call 2118: files of the root whose change ends a wait for input (call
// 2117) at once, so that a program notices another program's write without
// looking at the file on a timer.
//
// One inotify descriptor watches the folder of each file (a file replaced by
// a rename is a new file: a watch on the file itself would lose it); events
// for other names of the folder are read and dropped, and end no wait. A
// path ending in "/" watches the folder itself: a change of any of its
// entries counts (an entry made, removed, renamed, written).
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "host/host_internal.h"
#include "host/window_server.h"

namespace {

constexpr unsigned NAME_CAP = 256;
constexpr uint32_t FOLDER_EVENTS = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                   IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

struct Watch {
  int folder;  // inotify watch descriptor of the file's folder
  char name[NAME_CAP];  // empty: every entry of the folder
  uint64_t changes;
};

int g_fd = -1;
Watch g_watch[HOST_FILE_WATCHES];
unsigned g_count = 0;

bool start() {
  if (g_fd < 0) g_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  return g_fd >= 0;
}

// The folder a path ending in "/" names, open for the watch.
int open_folder(const char* path, char* last) {
  last[0] = 0;
  return host_open_in_root(path, O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
}

int64_t add(const char* path) {
  if (!path || !start()) return -ENOSYS;
  char last[NAME_CAP];
  size_t n = strlen(path);
  int dir = n > 0 && path[n - 1] == '/' ? open_folder(path, last) : host_open_parent(path, last, sizeof last);
  if (dir < 0) return dir;
  char proc[64];
  snprintf(proc, sizeof proc, "/proc/self/fd/%d", dir);
  int folder = inotify_add_watch(g_fd, proc, FOLDER_EVENTS);
  int error = errno;
  close(dir);
  if (folder < 0) return -error;
  for (unsigned i = 0; i < g_count; i++)
    if (g_watch[i].folder == folder && strcmp(g_watch[i].name, last) == 0) return i;
  if (g_count >= HOST_FILE_WATCHES) return -ENOSPC;
  Watch& w = g_watch[g_count];
  w.folder = folder;
  memcpy(w.name, last, sizeof last);
  w.changes = 0;
  return g_count++;
}

// An event counts for every watch of its folder whose name it carries; an
// event on the folder itself (removed, moved) counts for all of them.
bool count(const inotify_event* ev) {
  bool hit = false;
  for (unsigned i = 0; i < g_count; i++) {
    Watch& w = g_watch[i];
    if (w.folder != ev->wd) continue;
    if ((ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_Q_OVERFLOW)) ||
        (ev->len > 0 && (w.name[0] == 0 || strcmp(ev->name, w.name) == 0))) {
      w.changes++;
      hit = true;
    }
  }
  if (ev->mask & IN_Q_OVERFLOW) {
    for (unsigned i = 0; i < g_count; i++) g_watch[i].changes++;
    hit = g_count > 0;
  }
  return hit;
}

}  // namespace

int host_file_watch_fd() { return g_count ? g_fd : -1; }

bool host_file_watch_drain() {
  if (g_fd < 0) return false;
  alignas(inotify_event) char buffer[4096];
  bool hit = false;
  for (;;) {
    ssize_t n = read(g_fd, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at + (ssize_t)sizeof(inotify_event) <= n;) {
      const inotify_event* ev = (const inotify_event*)(buffer + at);
      hit |= count(ev);
      at += (ssize_t)sizeof(inotify_event) + ev->len;
    }
  }
  return hit;
}

int64_t host_file_watch_call(uint64_t selector, uint64_t argument) {
  if (host_config()->wm_wait_off) return -ENOSYS;
  switch (selector) {
    case FILE_WATCH_ADD: return add((const char*)argument);
    case FILE_WATCH_CHANGES:
      if (argument >= g_count) return -EBADF;
      host_file_watch_drain();
      return (int64_t)g_watch[argument].changes;
    default: return -EINVAL;
  }
}

void host_file_watch_reset() {
  if (g_fd >= 0) close(g_fd);
  g_fd = -1;
  g_count = 0;
}
