// The user's side of the preset store: the user's own folder and every file
// the user names. The program runs with more rights than the user, so these
// paths are only read when the user could read them and only written where
// the user could write, never through a symbolic link.
//
// Index of this file
//   [user]    who the logged-in user is
//   [checks]  permission by owner and mode, folders on the way
//   [read]    preset_file_read_user
//   [write]   preset_file_write_user, preset_file_copy
//   [folder]  presets_user_dir, presets_user_dir_ready
#include "lib/base/file.h"
#include "lib/base/lines.h"
#include "lib/base/msg.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"
#include "lib/theme/presets.h"

namespace {

constexpr u32 MAY_READ = 4, MAY_WRITE = 2, MAY_SEARCH = 1;
constexpr u64 NO_GID = ~0ull;

struct UserIds {
  u64 uid;
  u64 gid;  // NO_GID when /etc/passwd does not name the user
};

char g_user_dir[PRESET_PATH_CAP];
bool g_user_dir_computed = false;
bool g_user_dir_known = false;
LineReader g_passwd;

// ------------------------------------------------------------------- [user]

// The primary group of a user id from /etc/passwd ("name:x:uid:gid:...").
u64 passwd_gid_of(u64 uid) {
  if (!line_reader_open(&g_passwd, "/etc/passwd")) return NO_GID;
  u64 gid = NO_GID;
  char* line;
  u64 len;
  bool cut;
  while (gid == NO_GID && line_reader_next(&g_passwd, &line, &len, &cut)) {
    u64 field = 0, start = 0, values[4] = {0, 0, 0, 0};
    bool digits[4] = {false, false, false, false};
    for (u64 i = 0; i <= len && field < 4; i++) {
      if (i == len || line[i] == ':') {
        field++;
        start = i + 1;
        continue;
      }
      if (field == 2 || field == 3) {
        if (line[i] < '0' || line[i] > '9' || i - start >= 10) {
          digits[field] = false;
          field = 4;
          break;
        }
        values[field] = values[field] * 10 + (u64)(line[i] - '0');
        digits[field] = true;
      }
    }
    if (digits[2] && digits[3] && values[2] == uid) gid = values[3];
  }
  line_reader_close(&g_passwd);
  return gid;
}

// The user the kernel names as logged in. When it names none, no one is
// known: the program's own (privileged) id must not stand in for a user.
bool user_ids(UserIds* u) {
  i64 r = sys_call(KSYS_LOGIN_UID, LOGIN_SEL_UID);
  if (sys_failed(r) || r < 0) return false;
  u->uid = (u64)r;
  u->gid = passwd_gid_of(u->uid);
  return true;
}

// ----------------------------------------------------------------- [checks]

bool user_may(const SysStat& st, const UserIds& u, u32 want) {
  if (u.uid == 0) return true;
  u32 bits;
  if (st.uid == u.uid) bits = (st.mode >> 6) & 7;
  else if (u.gid != NO_GID && st.gid == u.gid) bits = (st.mode >> 3) & 7;
  else bits = st.mode & 7;
  return (bits & want) == want;
}

bool path_usable(const char* path) {
  u64 n = str_len(path);
  return n > 1 && n < PRESET_PATH_CAP && path[0] == '/' && path[n - 1] != '/';
}

// Every folder above the last component can be searched by the user.
bool folders_searchable(const char* path, const UserIds& u) {
  char prefix[PRESET_PATH_CAP];
  u64 n = str_len(path);
  for (u64 i = 0; i < n; i++) {
    if (path[i] != '/') continue;
    u64 len = i == 0 ? 1 : i;
    for (u64 k = 0; k < len; k++) prefix[k] = path[k];
    prefix[len] = 0;
    SysStat st;
    if (sys_failed(file_stat(prefix, &st)) || (st.mode & S_IFMT_) != S_IFDIR_) return false;
    if (!user_may(st, u, MAY_SEARCH)) return false;
  }
  return true;
}

// The folder of a path (everything before the last '/').
void parent_of(const char* path, char out[PRESET_PATH_CAP]) {
  u64 n = str_len(path);
  while (n > 0 && path[n - 1] != '/') n--;
  if (n > 1) n--;  // keep "/" for a file in the root
  for (u64 i = 0; i < n; i++) out[i] = path[i];
  out[n] = 0;
}

}  // namespace

// ------------------------------------------------------------------- [read]

u64 preset_file_read_user(const char* path) {
  g_preset_text[0] = 0;
  if (!path_usable(path)) return 0;
  UserIds u;
  if (!user_ids(&u)) return 0;
  SysStat link;
  if (sys_failed(file_lstat(path, &link)) || (link.mode & S_IFMT_) != S_IFREG_) return 0;
  if (link.size <= 0 || (u64)link.size >= PRESET_TEXT_CAP) return 0;
  if (!folders_searchable(path, u) || !user_may(link, u, MAY_READ)) return 0;
  i64 fd = sys_open(path, O_RDONLY_ | O_NOFOLLOW_ | O_NONBLOCK_ | O_CLOEXEC_);
  if (sys_failed(fd)) return 0;
  // The file opened must be the one checked.
  SysStat st;
  bool same = !sys_failed(sys_call(SYS_FSTAT, (u64)fd, (u64)&st)) && st.dev == link.dev && st.ino == link.ino &&
              (st.mode & S_IFMT_) == S_IFREG_ && st.size > 0 && (u64)st.size < PRESET_TEXT_CAP;
  u64 got = 0;
  if (same) {
    // A cut read means the file grew past the cap meanwhile.
    ReadStatus read;
    got = fd_read_text(fd, g_preset_text, PRESET_TEXT_CAP, &read);
    same = read == READ_WHOLE;
  }
  sys_close(fd);
  if (!same) got = 0;
  g_preset_text[got] = 0;
  return got;
}

// ------------------------------------------------------------------ [write]

bool preset_file_write_user(const char* path, u64 length) {
  if (!path_usable(path) || length >= PRESET_TEXT_CAP) return false;
  UserIds u;
  if (!user_ids(&u)) return false;
  if (!folders_searchable(path, u)) return false;
  // The file and its side file are made in the folder: the user must be
  // allowed to write there.
  char parent[PRESET_PATH_CAP];
  parent_of(path, parent);
  SysStat dir;
  if (sys_failed(file_stat(parent, &dir)) || (dir.mode & S_IFMT_) != S_IFDIR_) return false;
  if (!user_may(dir, u, MAY_WRITE | MAY_SEARCH)) return false;
  SysStat st;
  i64 r = file_lstat(path, &st);
  bool existed = !sys_failed(r);
  if (existed) {
    // Only a regular file the user owns is replaced.
    if ((st.mode & S_IFMT_) != S_IFREG_ || (u.uid != 0 && st.uid != u.uid)) return false;
  } else if (r != -2) {
    return false;  // anything but "no such file" refuses
  }
  if (write_file(path, g_preset_text, length) != 1) return false;
  // A new file belongs to the user, like one the user had made.
  if (!existed) sys_call(SYS_LCHOWN, (u64)path, u.uid, u.gid == NO_GID ? ~0ull : u.gid);
  return true;
}

bool preset_file_copy(const char* src, const char* dst, bool user_source, bool user_dest) {
  u64 n = user_source ? preset_file_read_user(src) : preset_file_read(src);
  if (n == 0) return false;
  preset_scratch_reset();
  preset_text_parse(g_preset_text, n);
  if (g_preset_scratch.accepted == 0) return false;
  u64 len = preset_text_serialise();
  return user_dest ? preset_file_write_user(dst, len) : preset_file_write(dst, len);
}

// ----------------------------------------------------------------- [folder]

const char* presets_user_dir() {
  if (!g_user_dir_computed) {
    g_user_dir_computed = true;
    g_user_dir[0] = 0;
    char locale[PRESET_PATH_CAP];
    if (locale_user_path(locale)) {
      // "/users/<name>/config/locale" -> "/users/<name>/config/themes/"
      u64 n = str_len(locale);
      while (n > 0 && locale[n - 1] != '/') n--;
      locale[n] = 0;
      // The name must be one plain folder name.
      const char* name = locale + 7;
      u64 name_len = 0;
      while (name[name_len] && name[name_len] != '/') name_len++;
      bool plain = name_len > 0 && !(name_len == 1 && name[0] == '.') &&
                   !(name_len == 2 && name[0] == '.' && name[1] == '.');
      if (plain && n + 7 < PRESET_PATH_CAP) {
        u64 pos = text_append(g_user_dir, 0, locale);
        text_append(g_user_dir, pos, "themes/");
        g_user_dir_known = true;
      }
    }
  }
  return g_user_dir;
}

bool presets_user_dir_ready() {
  presets_user_dir();
  UserIds u;
  if (!g_user_dir_known || !user_ids(&u)) return false;
  // "/users/<name>", "/users/<name>/config" and the folder itself must be real
  // folders: a symbolic link there would send writes elsewhere.
  char path[PRESET_PATH_CAP];
  u64 n = str_copy_bounded(path, g_user_dir, PRESET_PATH_CAP);
  path[--n] = 0;  // without the trailing '/'
  u64 slashes = 0;
  for (u64 i = 1; i <= n; i++) {
    if (i < n && path[i] != '/') continue;
    if (++slashes < 2) continue;  // "/users" belongs to the system
    char saved = path[i];
    path[i] = 0;
    SysStat st;
    i64 r = file_lstat(path, &st);
    bool last = i == n;
    if (sys_failed(r)) {
      if (!last || r != -2) return false;
      if (sys_failed(dir_make(path, 0755))) return false;
      sys_call(SYS_LCHOWN, (u64)path, u.uid, u.gid == NO_GID ? ~0ull : u.gid);
    } else if ((st.mode & S_IFMT_) != S_IFDIR_) {
      return false;
    }
    path[i] = saved;
  }
  return preset_dir_ensure(g_user_dir);
}
