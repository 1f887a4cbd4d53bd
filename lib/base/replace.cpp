#include "lib/base/replace.h"

#include "lib/base/file.h"
#include "lib/base/sys.h"

namespace {

i64 stat_at(i64 dir, const char* name, SysStat* st, bool follow) {
  return sys_call(SYS_NEWFSTATAT, (u64)dir, (u64)name, (u64)st, follow ? 0 : AT_SYMLINK_NOFOLLOW_);
}

i64 rename_at(i64 dir, const char* from, const char* to) {
  return sys_call(SYS_RENAMEAT, (u64)dir, (u64)from, (u64)dir, (u64)to);
}

void unlink_at(i64 dir, const char* name) { sys_call(SYS_UNLINKAT, (u64)dir, (u64)name, 0); }

bool name_exists(i64 dir, const char* name) {
  SysStat st;
  return !sys_failed(stat_at(dir, name, &st, false));
}

}  // namespace

i64 swap_source_open(const char* path, const char* aside, bool* from_aside) {
  *from_aside = false;
  i64 fd = file_open_regular(path);
  if (fd != SWAP_NO_SUCH_FILE) return fd;
  // The name may only be free because the last swap stopped between its renames.
  fd = file_open_regular(aside);
  if (!sys_failed(fd)) *from_aside = true;
  return fd;
}

bool side_writer_open_at(SideWriter* w, i64 dir, const char* side, u32 mode, u32 uid, u32 gid) {
  w->dir = dir;
  w->held = 0;
  w->failed = true;
  unlink_at(dir, side);
  w->fd = sys_call(SYS_OPENAT, (u64)dir, (u64)side, O_WRONLY_ | O_CREAT_ | O_EXCL_ | O_NOFOLLOW_ | O_CLOEXEC_, 0);
  if (sys_failed(w->fd)) return false;
  // Owner first: a change of owner clears the set-id bits that chmod sets.
  // A file that cannot get its owner or mode would be handed out wrong.
  bool ok = uid == REPLACE_OWNER_KEEP || !sys_failed(sys_call(SYS_FCHOWN, (u64)w->fd, uid, gid));
  if (ok) ok = !sys_failed(sys_call(SYS_FCHMOD, (u64)w->fd, mode & 07777));
  if (!ok) {
    sys_close(w->fd);
    w->fd = -1;
    unlink_at(dir, side);
    return false;
  }
  w->failed = false;
  return true;
}

bool side_writer_open(SideWriter* w, const char* side, u32 mode, u32 uid, u32 gid) {
  return side_writer_open_at(w, AT_FDCWD_, side, mode, uid, gid);
}

void side_writer_put(SideWriter* w, const void* bytes, u64 n) {
  const char* p = (const char*)bytes;
  while (n > 0 && !w->failed) {
    if (w->held == SIDE_WRITER_BUF) {
      w->failed = !fd_write_full(w->fd, w->buf, w->held);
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
  bool ok = !w->failed && fd_write_full(w->fd, w->buf, w->held);
  if (ok) ok = !sys_failed(sys_call(SYS_FSYNC, (u64)w->fd));
  if (sys_failed(sys_close(w->fd))) ok = false;
  w->fd = -1;
  w->held = 0;
  return ok;
}

bool swap_commit_at(i64 dir, const char* name, const char* side, const char* aside) {
  bool moved = false;
  // With no file under the name an aside copy is the current text (see
  // swap_source_open) and stays until the new file is in place.
  if (aside && name_exists(dir, name)) {
    unlink_at(dir, aside);
    moved = !sys_failed(rename_at(dir, name, aside));
  }
  if (!sys_failed(rename_at(dir, side, name))) {
    if (aside) unlink_at(dir, aside);
    return true;
  }
  if (moved) rename_at(dir, aside, name);
  unlink_at(dir, side);
  return false;
}

bool swap_commit(const char* path, const char* side, const char* aside) {
  return swap_commit_at(AT_FDCWD_, path, side, aside);
}

bool replace_begin(SideWriter* w, i64 dir, const char* name, const char* side, const ReplaceAs& as) {
  w->fd = -1;
  w->failed = true;
  SysStat st;
  i64 r = stat_at(dir, name, &st, as.follow);
  u32 mode = as.mode, uid = as.uid, gid = as.gid;
  if (!sys_failed(r)) {
    if ((st.mode & S_IFMT_) == S_IFREG_) {
      mode = st.mode & 07777;
      if (uid == REPLACE_OWNER_KEEP) {
        uid = st.uid;
        gid = st.gid;
      } else {
        mode &= 0777;  // no set-id bits on a file handed to someone else
      }
    }
  } else if (r != -ERR_NOENT) {
    return false;  // an old file that cannot be looked at is not taken for a new one
  }
  return side_writer_open_at(w, dir, side, mode, uid, gid);
}

bool replace_end(SideWriter* w, i64 dir, const char* name, const char* side, bool ok) {
  bool written = side_writer_close(w);
  if (!ok || !written) {
    unlink_at(dir, side);
    return false;
  }
  return swap_commit_at(dir, name, side, nullptr);
}

bool replace_file_at(i64 dir, const char* name, const char* side, const void* bytes, u64 n, const ReplaceAs& as) {
  SideWriter w;
  if (!replace_begin(&w, dir, name, side, as)) return false;
  side_writer_put(&w, bytes, n);
  return replace_end(&w, dir, name, side, true);
}
