/*
 * Builds the table of presets from the three folders and answers lookups by row index. A scan
 * empties the table, walks the folders in order of precedence and passes each candidate name to
 * preset_load_file, which parses the file into the shared scratch and appends a row. Indices and
 * returned strings refer to the table itself, so they hold only until the next scan.
 */
#include "lib/base/file.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"
#include "lib/theme/presets.h"

PresetList g_preset_list;

namespace {

char g_path[PRESET_PATH_CAP];

// The one bounds check behind the getters: an index at or past the count gives null.
const Preset* row(u64 i) { return i < g_preset_list.count ? &g_preset_list.row[i] : nullptr; }

void copy_cut(char* dest, u64 cap, const char* text) { str_copy_bounded(dest, text, cap); }

}  // namespace

u64 presets_scan() {
  g_preset_list.count = 0;
  preset_dir_scan(PRESET_DIR_LOCAL, PRESET_SOURCE_LOCAL);
  if (presets_user_dir_ready()) preset_dir_scan(presets_user_dir(), PRESET_SOURCE_USER);
  preset_dir_scan(PRESET_DIR_SYSTEM, PRESET_SOURCE_SYSTEM);
  return g_preset_list.count;
}

u64 presets_count() { return g_preset_list.count; }

const char* preset_display_name(u64 i) { return row(i) ? row(i)->display_name : nullptr; }
const char* preset_id(u64 i) { return row(i) ? row(i)->id : nullptr; }
const char* preset_scheme(u64 i) { return row(i) ? row(i)->scheme : nullptr; }
const char* preset_dark_scheme(u64 i) { return row(i) ? row(i)->dark_scheme : nullptr; }
const char* preset_shape(u64 i) { return row(i) ? row(i)->shape : nullptr; }
u64 preset_edge(u64 i) { return row(i) ? row(i)->edge : 0; }
u64 preset_align(u64 i) { return row(i) ? row(i)->align : 0; }
u64 preset_low_contrast(u64 i) { return row(i) ? row(i)->low_contrast : 0; }

// Returns the number of names tried, not of rows added; a tried file may still be refused or
// hidden.
u64 preset_dir_scan(const char* folder, u64 source) {
  if (str_len(folder) >= PRESET_PATH_CAP) return 0;
  static DirReader dir;
  if (!dir_reader_open(&dir, folder)) return 0;
  u64 tried = 0;
  while (const char* name = dir_reader_next(&dir)) {
    if (name[0] == '.' || name[0] == 0) continue;
    tried++;
    preset_load_file(folder, name, source);
  }
  dir_reader_close(&dir);
  return tried;
}

void preset_load_file(const char* folder, const char* name, u64 source) {
  PresetList& list = g_preset_list;
  // Once 24 rows are filled, later files are ignored, so the folders scanned last lose out first.
  if (list.count >= PRESET_MAX) return;
  // Only ids that fit whole and are plain file names: a cut id would collide
  // with another and build the path of a different file.
  if (!preset_id_valid(name)) return;
  // The first row with an id stays, which is what gives the earlier folders their precedence.
  for (u64 i = 0; i < list.count; i++)
    if (str_equal(list.row[i].id, name)) return;
  if (!preset_path_join(folder, name, g_path)) return;
  u64 n = source == PRESET_SOURCE_USER ? preset_file_read_user(g_path) : preset_file_read(g_path);
  if (n == 0) return;
  // Needed before each parse, which clears only the line counters; without it, keys missing from
  // this file would keep the previous file's values.
  preset_scratch_reset();
  preset_text_parse(g_preset_text, n);
  const PresetScratch& s = g_preset_scratch;
  if (s.accepted == 0) return;

  // The row is filled in the slot just past the end and counts only once the count is raised.
  Preset& r = list.row[list.count];
  copy_cut(r.display_name, PRESET_NAME_CAP, s.display_name[0] ? s.display_name : name);
  copy_cut(r.id, PRESET_ID_CAP, name);
  copy_cut(r.scheme, PRESET_FIELD_CAP, s.scheme);
  copy_cut(r.dark_scheme, PRESET_FIELD_CAP, s.dark_scheme);
  copy_cut(r.shape, PRESET_FIELD_CAP, s.shape);
  r.mode = s.mode;
  r.accent = s.accent;
  r.edge = s.edge;
  r.align = s.align;
  r.source = source;
  r.radius = s.radius;
  r.taskbar_alpha = s.taskbar_alpha;
  r.window_alpha = s.window_alpha;
  r.taskbar_blur = s.taskbar_blur;
  r.rejected = s.rejected;
  r.accepted = s.accepted;
  // The slot may hold a mark from before a rescan; it stays 0 until preset_contrast_check runs on
  // this row.
  r.low_contrast = 0;
  list.count++;
}
