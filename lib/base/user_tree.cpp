/*
 * Opens, reads, copies and writes files for the logged-in user, checking that user's permissions
 * itself from each file's status. A path is walked from "/" one folder at a time, each opened
 * relative to the descriptor before it and without following links, so renaming a folder already
 * passed does not redirect the walk. user_folder_open ends with the last folder's descriptor and
 * the remaining name, and the file functions work on that pair. A descriptor returned by the
 * folder functions is the caller's to close.
 */
#include "lib/base/user_tree.h"

#include "lib/base/file.h"
#include "lib/base/passwd.h"
#include "lib/base/replace.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"

namespace {

constexpr u64 DIR_FLAGS = O_RDONLY_ | O_DIRECTORY_ | O_NOFOLLOW_ | O_CLOEXEC_;
constexpr u64 PASSWD_NAME_CAP = 40;

i64 fstat_fd(i64 fd, SysStat* st) { return sys_call(SYS_FSTAT, (u64)fd, (u64)st); }

// The next component of the path from *pos: its length (0 at the end). A
// component "." or ".." refuses the path (ERR_INVAL through *bad).
u64 next_component(const char* path, u64* pos, bool* bad) {
  while (path[*pos] == '/') (*pos)++;
  u64 start = *pos;
  while (path[*pos] && path[*pos] != '/') (*pos)++;
  u64 n = *pos - start;
  // The flag is set but never cleared here, so one flag serves a whole walk.
  if ((n == 1 && path[start] == '.') || (n == 2 && path[start] == '.' && path[start + 1] == '.')) *bad = true;
  return n;
}

// Opens one folder below dir without following a link, making it (for the
// user) when missing and allowed.
i64 open_step(i64 dir, const char* name, const UserIds& u, bool create) {
  i64 fd = sys_call(SYS_OPENAT, (u64)dir, (u64)name, DIR_FLAGS);
  // Only a missing folder goes on to be made; other failures, such as a link in the way, are
  // returned as they are.
  if (fd != -ERR_NOENT || !create) return fd;
  i64 r = sys_call(SYS_MKDIRAT, (u64)dir, (u64)name, 0755);
  if (sys_failed(r) && r != -ERR_EXIST) return r;
  fd = sys_call(SYS_OPENAT, (u64)dir, (u64)name, DIR_FLAGS);
  if (sys_failed(fd)) return fd;
  // The folder held open is the one given away, whatever the name meanwhile.
  u64 gid = u.gid == USER_NO_GID ? ~0ull : u.gid;
  if (sys_failed(sys_call(SYS_FCHOWN, (u64)fd, u.uid, gid))) {
    sys_close(fd);
    return -ERR_PERM;
  }
  return fd;
}

bool folder_ok(i64 fd, const UserIds& u, u32 want) {
  SysStat st;
  return !sys_failed(fstat_fd(fd, &st)) && (st.mode & S_IFMT_) == S_IFDIR_ && user_may(st, u, want);
}

}  // namespace

u64 current_uid() {
  i64 r = sys_call(KSYS_LOGIN_UID, LOGIN_SEL_UID);
  // A failed query and an answer of 0 both fall back to the effective uid of the process.
  if (!sys_failed(r) && r != 0) return (u64)r;
  return (u64)sys_call(SYS_GETEUID);
}

bool user_logged_in(UserIds* u) {
  i64 r = sys_call(KSYS_LOGIN_UID, LOGIN_SEL_UID);
  if (sys_failed(r) || r < 0) return false;
  u->uid = (u64)r;
  // A user without a known group still counts as logged in; user_may then skips the group bits and
  // judges by those for others.
  if (!passwd_gid_of_uid(u->uid, &u->gid)) u->gid = USER_NO_GID;
  return true;
}

bool user_tree_path(const char* rest, char* out, u64 cap) {
  UserIds u;
  char name[PASSWD_NAME_CAP];
  if (!user_logged_in(&u) || !passwd_name_of_uid(u.uid, name, sizeof name)) return false;
  // The name becomes one folder: it must be a plain name.
  u64 n = str_len(name);
  for (u64 i = 0; i < n; i++)
    if (name[i] == '/') return false;
  if (n == 0 || str_equal(name, ".") || str_equal(name, "..")) return false;
  // 7 is the length of "/users/". A name of 3 bytes and a rest of 10 make 20, so cap must be at
  // least 21 to hold the NUL; the plain appends below rely on this check.
  if (7 + n + str_len(rest) >= cap) return false;
  u64 p = text_append(out, 0, "/users/");
  p = text_append(out, p, name);
  text_append(out, p, rest);
  return true;
}

bool user_may(const SysStat& st, const UserIds& u, u32 want) {
  if (u.uid == 0) return true;
  u32 bits;
  // Exactly one class of bits applies, the owner's before the group's before the others'. With
  // mode 0077 the owner gets 0 and is refused, although everyone else is let in.
  if (st.uid == u.uid) bits = (st.mode >> 6) & 7;
  else if (u.gid != USER_NO_GID && st.gid == u.gid) bits = (st.mode >> 3) & 7;
  else bits = st.mode & 7;
  return (bits & want) == want;
}

i64 user_folder_open(const char* path, const UserIds& u, bool write, u64 create_depth, char last[USER_NAME_CAP]) {
  u64 len = str_len(path);
  // The last component has to name an entry, so a trailing slash is refused; user_dir_open trims
  // its path for this reason.
  if (len < 2 || len >= USER_PATH_CAP || path[0] != '/' || path[len - 1] == '/') return -ERR_INVAL;
  i64 dir = sys_open("/", O_RDONLY_ | O_DIRECTORY_ | O_CLOEXEC_);
  if (sys_failed(dir)) return dir;
  u64 pos = 0, depth = 0;
  bool bad = false;
  char name[USER_NAME_CAP];
  u64 n = next_component(path, &pos, &bad);
  for (;;) {
    // Search permission is checked on the open folder before anything in it is looked up, because
    // the kernel judges by the rights of the process, which may differ from the user's.
    if (bad || n == 0 || n >= USER_NAME_CAP || !folder_ok(dir, u, USER_MAY_SEARCH)) {
      sys_close(dir);
      return -ERR_ACCES;
    }
    // pos stands just past the component, so it begins at pos - n. It has to be copied before the
    // next call moves pos.
    for (u64 i = 0; i < n; i++) name[i] = path[pos - n + i];
    name[n] = 0;
    // Looks one component ahead to learn whether name is the last. For "/a/b/c" the loop opens a
    // and b, then leaves with "c" in name and b open.
    u64 next = next_component(path, &pos, &bad);
    if (next == 0) break;  // name is the file
    depth++;
    // create_depth is the number of leading folders that must already exist. With 2, the path
    // "/a/b/c/d" may have c made, but not a or b; with 0 nothing is made.
    i64 fd = open_step(dir, name, u, create_depth > 0 && depth > create_depth);
    sys_close(dir);
    if (sys_failed(fd)) return fd;
    dir = fd;
    n = next;
  }
  if (bad) {
    sys_close(dir);
    return -ERR_ACCES;
  }
  if (write && !folder_ok(dir, u, USER_MAY_WRITE | USER_MAY_SEARCH)) {
    sys_close(dir);
    return -ERR_ACCES;
  }
  str_copy_bounded(last, name, USER_NAME_CAP);
  return dir;
}

i64 user_dir_open(const char* path, const UserIds& u, bool write, u64 create_depth) {
  char trimmed[USER_PATH_CAP];
  u64 n = str_len(path);
  if (n >= USER_PATH_CAP) return -ERR_INVAL;
  str_copy_bounded(trimmed, path, USER_PATH_CAP);
  while (n > 1 && trimmed[n - 1] == '/') trimmed[--n] = 0;
  u64 depth = 0;
  // Without repeated slashes this count is the depth of the last folder, 3 for "/a/b/c".
  // user_folder_open leaves that folder unopened, so the create_depth rule is applied to it again
  // below.
  for (u64 i = 0; i < n; i++) depth += trimmed[i] == '/';
  char name[USER_NAME_CAP];
  i64 parent = user_folder_open(trimmed, u, false, create_depth, name);
  if (sys_failed(parent)) return parent;
  i64 fd = open_step(parent, name, u, create_depth > 0 && depth > create_depth);
  sys_close(parent);
  if (sys_failed(fd)) return fd;
  if (!folder_ok(fd, u, write ? USER_MAY_WRITE | USER_MAY_SEARCH : USER_MAY_SEARCH)) {
    sys_close(fd);
    return -ERR_ACCES;
  }
  return fd;
}

namespace {

// Opens a file of the logged-in user's tree for reading, never through a
// link: its descriptor when it is a regular file the user may read (its
// status in *st), else -1.
i64 user_file_open_read(const char* path, SysStat* st) {
  UserIds u;
  char name[USER_NAME_CAP];
  if (!user_logged_in(&u)) return -1;
  i64 dir = user_folder_open(path, u, false, 0, name);
  if (sys_failed(dir)) return -1;
  // O_NONBLOCK_ keeps the open from waiting on a FIFO, whose type is only seen by the fstat that
  // follows.
  i64 fd = sys_call(SYS_OPENAT, (u64)dir, (u64)name, O_RDONLY_ | O_NOFOLLOW_ | O_NONBLOCK_ | O_CLOEXEC_);
  sys_close(dir);
  if (sys_failed(fd)) return -1;
  if (sys_failed(fstat_fd(fd, st)) || (st->mode & S_IFMT_) != S_IFREG_ || !user_may(*st, u, USER_MAY_READ)) {
    sys_close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

u64 user_file_read(const char* path, char* buf, u64 cap) {
  if (cap == 0) return 0;
  buf[0] = 0;
  SysStat st;
  i64 fd = user_file_open_read(path, &st);
  if (fd < 0) return 0;
  // A file longer than the buffer is refused whole.
  ReadStatus read;
  u64 got = fd_read_text(fd, buf, cap, &read);
  sys_close(fd);
  if (read != READ_WHOLE) got = 0;
  // After a refusal got is 0, so this also cuts off what was already read. A result of 0 can mean
  // a failure, a refusal or an empty file.
  buf[got] = 0;
  return got;
}

u64 user_file_copy_out(const char* path, const char* dst, u64 max, u32 mode) {
  SysStat st;
  i64 fd = user_file_open_read(path, &st);
  if (fd < 0) return 0;
  // An empty file is not copied and gives 0, as does one larger than max. The limit is passed on
  // as well, since the file can grow after its status was taken.
  u64 copied = st.size > 0 && (u64)st.size <= max ? copy_fd_to_file(fd, dst, max, mode) : 0;
  sys_close(fd);
  return copied;
}

bool user_file_write(const char* path, const void* bytes, u64 n, u64 create_depth) {
  UserIds u;
  // The 4 extra bytes hold the "~new" suffix; the NUL is already counted in USER_NAME_CAP.
  char name[USER_NAME_CAP], side[USER_NAME_CAP + 4];
  if (!user_logged_in(&u)) return false;
  i64 dir = user_folder_open(path, u, true, create_depth, name);
  if (sys_failed(dir)) return false;
  SysStat st;
  i64 r = sys_call(SYS_NEWFSTATAT, (u64)dir, (u64)name, (u64)&st, AT_SYMLINK_NOFOLLOW_);
  // A missing file may be created. An existing one must be a regular file owned by the user,
  // unless the user is root; a link is seen as itself and refused.
  bool ok = r == -ERR_NOENT ||
            (!sys_failed(r) && (st.mode & S_IFMT_) == S_IFREG_ && (u.uid == 0 || st.uid == u.uid));
  u64 p = text_append(side, 0, name);
  text_append(side, p, "~new");
  // Without a group in /etc/passwd the user's old file still tells it.
  u64 gid = u.gid == USER_NO_GID && ok && r != -ERR_NOENT ? (u64)st.gid : u.gid;
  const ReplaceAs as = {0644, (u32)u.uid, gid == USER_NO_GID ? ~0u : (u32)gid, false};
  if (ok) ok = replace_file_at(dir, name, side, bytes, n, as);
  sys_close(dir);
  return ok;
}
