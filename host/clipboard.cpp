// The system clipboard of the emulated kernel, shared by the processes of one
// root: the short store (call 1960 operations 10 and 11, at most 192 bytes)
// and the older store (calls 1803 and 1804, at most 4096 bytes), each a file
// in <root>/run/clipboard replaced whole on every store. Boards 0 and 1 name
// the one system clipboard: a copy stores to board 1, a paste reads board 0.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "host/ports_internal.h"

namespace {

constexpr uint64_t SHORT_MAX = 192;
constexpr uint64_t LONG_MAX_ = 4096;
constexpr uint64_t BOARDS = 2;

int store(const char* file, const void* bytes, uint64_t n) {
  int dir = host_run_dir("clipboard");
  if (dir < 0) return dir;
  char side[64];
  snprintf(side, sizeof side, "%s.%d.new", file, (int)getpid());
  unlinkat(dir, side, 0);
  int fd = openat(dir, side, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    int err = errno;
    close(dir);
    return -err;
  }
  bool ok = n == 0 || write(fd, bytes, n) == (ssize_t)n;
  ok = close(fd) == 0 && ok;
  if (!ok || renameat(dir, side, dir, file) != 0) {
    unlinkat(dir, side, 0);
    close(dir);
    return -EIO;
  }
  close(dir);
  return 0;
}

// The stored bytes, at most capacity; 0 when nothing was ever stored.
int64_t load(const char* file, void* buffer, uint64_t capacity, uint64_t limit) {
  int dir = host_run_dir("clipboard");
  if (dir < 0) return dir;
  int fd = openat(dir, file, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  int err = errno;
  close(dir);
  if (fd < 0) return err == ENOENT ? 0 : -err;
  char data[LONG_MAX_];
  ssize_t n = read(fd, data, limit);
  close(fd);
  if (n < 0) return -EIO;
  uint64_t count = (uint64_t)n < capacity ? (uint64_t)n : capacity;
  if (count) memcpy(buffer, data, count);
  return (int64_t)count;
}

}  // namespace

int64_t host_clip_short_put(uint64_t board, uint64_t text, uint64_t length) {
  if (host_config()->clip_short_off) return -EIO;
  if (board >= BOARDS || length > SHORT_MAX) return -EINVAL;
  if (!text && length) return -EFAULT;
  int r = store("short", (const void*)text, length);
  return r < 0 ? r : (int64_t)length;
}

int64_t host_clip_short_get(uint64_t board, uint64_t buffer, uint64_t capacity) {
  if (host_config()->clip_short_off) return -EIO;
  if (board >= BOARDS) return -EINVAL;
  if (!buffer && capacity) return -EFAULT;
  return load("short", (void*)buffer, capacity, SHORT_MAX);
}

int64_t host_clip_long_put(uint64_t text, uint64_t length) {
  if (host_config()->clip_long_off) return -EIO;
  if (length > LONG_MAX_) return -EINVAL;
  if (!text && length) return -EFAULT;
  int r = store("long", (const void*)text, length);
  return r < 0 ? r : (int64_t)length;
}

int64_t host_clip_long_get(uint64_t buffer, uint64_t capacity) {
  if (host_config()->clip_long_off) return -EIO;
  if (!buffer && capacity) return -EFAULT;
  return load("long", (void*)buffer, capacity, LONG_MAX_);
}

int64_t host_drag_end() {
  host_config()->drag_active = false;
  return 0;
}

int64_t host_drag_active() { return host_config()->drag_active ? 1 : 0; }
