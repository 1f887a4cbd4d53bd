/*
 * Saves the current look as a preset, copies preset files between the machine's folder, the user's
 * folder and paths the caller names, and checks a row's contrast through a preview. Copies go
 * through preset_file_copy, whose two flags say which side gets the user checks. The path buffers
 * here and the shared text buffer are reused by each action, so one must finish before the next
 * starts. Nothing here adds rows to the table: a saved or imported preset appears in it only after
 * another presets_scan.
 */
#include "lib/base/file.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"
#include "lib/theme/compositor.h"
#include "lib/theme/palette.h"
#include "lib/theme/presets.h"
#include "lib/theme/preview.h"
#include "lib/theme/shape.h"
#include "lib/theme/theme_load.h"

namespace {

char g_src[PRESET_PATH_CAP];
char g_dst[PRESET_PATH_CAP];
constexpr u64 TASKBAR_VALUE_MAX = 31;

// The taskbar's edge and alignment as the taskbar file gives them.
void taskbar_edge_align(u64* edge, u64* align) {
  *edge = TASKBAR_BOTTOM;
  *align = 0;
  // This overwrites the shared text buffer, so preset_save_current calls it before building the
  // preset there. When nothing is read, the defaults above stand.
  u64 n = preset_file_read(PRESET_TASKBAR_CONF);
  u64 pos = 0;
  while (pos < n) {
    u64 eq = pos;
    while (eq < n && g_preset_text[eq] != '=' && g_preset_text[eq] != '\n') eq++;
    if (eq >= n) break;
    if (g_preset_text[eq] == '\n') {
      pos = eq + 1;
      continue;
    }
    u64 v = eq + 1, v_end = v;
    while (v_end < n && g_preset_text[v_end] != '\n' && g_preset_text[v_end] != '\r') v_end++;
    char value[TASKBAR_VALUE_MAX + 1];
    u64 len = v_end - v < TASKBAR_VALUE_MAX ? v_end - v : TASKBAR_VALUE_MAX;
    for (u64 k = 0; k < len; k++) value[k] = g_preset_text[v + k];
    value[len] = 0;
    // The key is everything from the line start to '=', with no blanks trimmed: "edge =" has
    // length 5 and does not match.
    u64 key_len = eq - pos;
    const char* key = g_preset_text + pos;
    if (key_len == 4 && key[0] == 'e' && key[1] == 'd' && key[2] == 'g' && key[3] == 'e') {
      u64 e = taskbar_edge_from_name(value);
      // An unknown edge name leaves the edge as it was.
      if (e < TASKBAR_EDGE_UNKNOWN) *edge = e;
    } else if (key_len == 5 && key[0] == 'a' && key[1] == 'l' && key[2] == 'i' && key[3] == 'g' && key[4] == 'n') {
      if (str_equal(value, "center")) *align = 1;
    }
    while (v_end < n && g_preset_text[v_end] != '\n') v_end++;
    pos = v_end + 1;
  }
}

// The folder a row came from.
const char* source_folder(u64 source) {
  if (source == PRESET_SOURCE_LOCAL) return PRESET_DIR_LOCAL;
  if (source == PRESET_SOURCE_USER) return presets_user_dir();
  return PRESET_DIR_SYSTEM;
}

}  // namespace

bool preset_save_current(const char* id, const char* display_name) {
  if (!preset_id_valid(id)) return false;
  if (!preset_path_join(PRESET_DIR_LOCAL, id, g_dst)) return false;
  preset_dir_ensure(PRESET_DIR_LOCAL);
  u64 edge, align;
  taskbar_edge_align(&edge, &align);
  u64 accent = theme_accent_override();
  // An override of 0 means none and becomes PRESET_UNSET. Pure black arrives as 0x1000000, and the
  // mask turns it into 0, which is a real colour in a preset.
  accent = accent == 0 ? PRESET_UNSET : accent & 0xFFFFFF;
  u64 len = preset_text_build(display_name, theme_scheme_name(), theme_mode(), theme_shape_name(), accent, edge, align);
  return preset_file_write(g_dst, len);
}

bool preset_import(const char* source_path, const char* id) {
  if (!preset_id_valid(id)) return false;
  if (!preset_path_join(PRESET_DIR_LOCAL, id, g_dst)) return false;
  // A path of 128 bytes or more is refused, since a cut one would name another file.
  if (str_len(source_path) >= PRESET_PATH_CAP) return false;
  str_copy_bounded(g_src, source_path, PRESET_PATH_CAP);
  preset_dir_ensure(PRESET_DIR_LOCAL);
  return preset_file_copy(g_src, g_dst, true, false);
}

// The preset is read again from its own folder, so the exported text follows the file as it is
// now, not the values held in the row.
bool preset_export(u64 i, const char* destination) {
  if (i >= g_preset_list.count) return false;
  const Preset& p = g_preset_list.row[i];
  if (!preset_path_join(source_folder(p.source), p.id, g_src)) return false;
  if (str_len(destination) >= PRESET_PATH_CAP) return false;
  str_copy_bounded(g_dst, destination, PRESET_PATH_CAP);
  return preset_file_copy(g_src, g_dst, p.source == PRESET_SOURCE_USER, true);
}

// Works from the rows of the last scan, so it copies at most what the table holds. The ready check
// comes first because it also creates a missing folder.
u64 presets_copy_to_user() {
  if (!presets_user_dir_ready()) return 0;
  u64 copied = 0;
  for (u64 i = 0; i < g_preset_list.count; i++) {
    const Preset& p = g_preset_list.row[i];
    if (p.source != PRESET_SOURCE_LOCAL) continue;
    if (!preset_path_join(PRESET_DIR_LOCAL, p.id, g_src)) continue;
    if (!preset_path_join(presets_user_dir(), p.id, g_dst)) continue;
    if (preset_file_copy(g_src, g_dst, false, true)) copied++;
  }
  return copied;
}

// Reads the folder itself rather than the table, so presets hidden by an equal id or left out of a
// full table are copied too.
u64 presets_copy_from_user() {
  if (!presets_user_dir_ready()) return 0;
  preset_dir_ensure(PRESET_DIR_LOCAL);
  static DirReader dir;
  if (!dir_reader_open(&dir, presets_user_dir())) return 0;
  u64 copied = 0;
  while (const char* name = dir_reader_next(&dir)) {
    // Only plain ids are copied, each checked and re-serialised.
    if (!preset_id_valid(name)) continue;
    if (!preset_path_join(presets_user_dir(), name, g_src)) continue;
    if (!preset_path_join(PRESET_DIR_LOCAL, name, g_dst)) continue;
    if (preset_file_copy(g_src, g_dst, true, false)) copied++;
  }
  dir_reader_close(&dir);
  return copied;
}

u64 preset_contrast_check(u64 i) {
  if (i >= g_preset_list.count) return 0;
  Preset& p = g_preset_list.row[i];
  // Translates back to the override's encoding, the reverse of preset_save_current: unset becomes
  // 0, and black, stored as 0, becomes 0x1000000.
  u64 accent = p.accent == PRESET_UNSET ? 0 : p.accent == 0 ? THEME_ACCENT_BLACK : p.accent;
  u64 r = theme_preview(p.scheme, p.mode, p.shape, accent);
  g_preset_list.last_min_contrast = theme_preview_min_contrast();
  // Must be stored before the next line, because preset_contrast_threshold reads it. A minimum of
  // 520 passes an ordinary scheme (450) but marks a high-contrast one (700) as low.
  g_preset_list.last_high_contrast = theme_preview_high_contrast();
  p.low_contrast = g_preset_list.last_min_contrast < preset_contrast_threshold();
  return r;
}

u64 preset_min_contrast() { return g_preset_list.last_min_contrast; }

u64 preset_contrast_threshold() {
  return g_preset_list.last_high_contrast ? PRESET_CONTRAST_MIN_HIGH : PRESET_CONTRAST_MIN;
}
