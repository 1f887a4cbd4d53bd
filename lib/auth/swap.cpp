#include "lib/auth/swap.h"

#include "lib/base/sys.h"

namespace {

bool write_all(i64 fd, const char* p, u64 n) {
  while (n > 0) {
    i64 r = sys_write(fd, p, n);
    if (sys_failed(r) || r == 0) return false;
    p += r;
    n -= (u64)r;
  }
  return true;
}

bool path_exists(const char* path) {
  SysStat st;
  return !sys_failed(sys_call(SYS_LSTAT, (u64)path, (u64)&st));
}

i64 open_regular(const char* path) {
  i64 fd = sys_open(path, O_RDONLY_ | O_CLOEXEC_);
  if (sys_failed(fd)) return fd;
  SysStat st;
  if (sys_failed(sys_call(SYS_FSTAT, (u64)fd, (u64)&st)) || (st.mode & S_IFMT_) != S_IFREG_) {
    sys_close(fd);
    return -21;  // EISDIR: anything but a regular file is refused alike
  }
  return fd;
}

}  // namespace

i64 swap_source_open(const char* path, const char* aside, bool* from_aside) {
  *from_aside = false;
  i64 fd = open_regular(path);
  if (fd != SWAP_NO_SUCH_FILE) return fd;
  // The name may only be free because the last swap stopped between its renames.
  fd = open_regular(aside);
  if (!sys_failed(fd)) *from_aside = true;
  return fd;
}

bool side_writer_open(SideWriter* w, const char* side, u32 mode, u32 uid, u32 gid) {
  w->held = 0;
  w->failed = false;
  sys_call(SYS_UNLINK, (u64)side);
  w->fd = sys_open(side, O_WRONLY_ | O_CREAT_ | O_EXCL_ | O_NOFOLLOW_ | O_CLOEXEC_, 0);
  if (sys_failed(w->fd)) {
    w->failed = true;
    return false;
  }
  // Owner first: a change of owner clears the set-id bits that chmod sets.
  sys_call(SYS_FCHOWN, (u64)w->fd, uid, gid);
  sys_call(SYS_FCHMOD, (u64)w->fd, mode);
  return true;
}

void side_writer_put(SideWriter* w, const void* bytes, u64 n) {
  const char* p = (const char*)bytes;
  while (n > 0 && !w->failed) {
    if (w->held == SIDE_WRITER_BUF) {
      w->failed = !write_all(w->fd, w->buf, w->held);
      w->held = 0;
      continue;
    }
    u64 room = SIDE_WRITER_BUF - w->held;
    u64 take = n < room ? n : room;
    for (u64 i = 0; i < take; i++) w->buf[w->held + i] = p[i];
    w->held += take;
    p += take;
    n -= take;
  }
}

bool side_writer_close(SideWriter* w) {
  if (sys_failed(w->fd)) return false;
  bool ok = !w->failed && write_all(w->fd, w->buf, w->held);
  if (ok) ok = !sys_failed(sys_call(SYS_FSYNC, (u64)w->fd));
  if (sys_failed(sys_close(w->fd))) ok = false;
  w->fd = -1;
  w->held = 0;
  return ok;
}

bool swap_commit(const char* path, const char* side, const char* aside) {
  bool moved = false;
  // With no file under the path an aside copy is the current text (see
  // swap_source_open) and stays until the new file is in place.
  if (path_exists(path)) {
    sys_call(SYS_UNLINK, (u64)aside);
    moved = !sys_failed(sys_call(SYS_RENAME, (u64)path, (u64)aside));
  }
  if (!sys_failed(sys_call(SYS_RENAME, (u64)side, (u64)path))) {
    sys_call(SYS_UNLINK, (u64)aside);
    return true;
  }
  if (moved) sys_call(SYS_RENAME, (u64)aside, (u64)path);
  sys_call(SYS_UNLINK, (u64)side);
  return false;
}
