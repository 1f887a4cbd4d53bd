// The user's side of the preset store: the user's own folder and every file
// the user names. The program runs with more rights than the user, so these
// paths are only read when the user could read them and only written where
// the user could write, never through a symbolic link: every path is walked
// through lib/base/user_tree.h, which holds each folder open on the way.
//
// Index of this file
//   [read]    preset_file_read_user
//   [write]   preset_file_write_user, preset_file_copy
//   [folder]  presets_user_dir, presets_user_dir_ready
#include "lib/base/file.h"
#include "lib/base/msg.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"
#include "lib/base/user_tree.h"
#include "lib/theme/presets.h"

namespace {

char g_user_dir[PRESET_PATH_CAP];
bool g_user_dir_computed = false;
bool g_user_dir_known = false;

}  // namespace

// ------------------------------------------------------------------- [read]

u64 preset_file_read_user(const char* path) {
  g_preset_text[0] = 0;
  if (str_len(path) >= PRESET_PATH_CAP) return 0;
  return user_file_read(path, g_preset_text, PRESET_TEXT_CAP);
}

// ------------------------------------------------------------------ [write]

bool preset_file_write_user(const char* path, u64 length) {
  if (str_len(path) >= PRESET_PATH_CAP || length >= PRESET_TEXT_CAP) return false;
  return user_file_write(path, g_preset_text, length, 0);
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
    // "/users/<name>/config/themes/", the folder beside the language file.
    g_user_dir_known = user_tree_path("/config/themes/", g_user_dir, PRESET_PATH_CAP);
    if (!g_user_dir_known) g_user_dir[0] = 0;
  }
  return g_user_dir;
}

bool presets_user_dir_ready() {
  presets_user_dir();
  UserIds u;
  if (!g_user_dir_known || !user_logged_in(&u)) return false;
  // Walked without links; the user's folders under "/users" are made for the
  // user when missing.
  i64 dir = user_dir_open(g_user_dir, u, true, USER_HOME_DEPTH - 1);
  if (sys_failed(dir)) return false;
  sys_close(dir);
  return true;
}
