// The appearance page's data: the scheme list of /etc/schemas, the contrast,
// accent and glass status lines, the effect levels, the whole rewrite of
// /etc/theme.conf, the accent and wallpaper field buffers and the shape trace
// line. Nothing here needs a window.
#pragma once
#include "lib/base/types.h"

constexpr u64 SCHEME_MAX = 12;
constexpr u64 SCHEME_SLOT = 32;
constexpr u64 SCHEME_NAME_KEEP = 30;
constexpr u64 SCHEME_NAMES_BYTES = 512;
constexpr u64 APPEARANCE_LINE = 96;
constexpr u64 GLASS_LINE = 80;
constexpr u64 THEME_CONF_TEXT = 2048;
constexpr const char* SCHEMES_DIR = "/etc/schemas";
constexpr u64 ACCENT_TEXT_CAP = 12;     // text field 7: six hex digits
constexpr u64 WALLPAPER_PATH_CAP = 90;  // text field 9

struct AppearancePage {
  char scheme_names[SCHEME_NAMES_BYTES];  // names separated by line feeds
  char scheme_slots[SCHEME_MAX][SCHEME_SLOT];
  u64 scheme_count;
  char contrast_line[APPEARANCE_LINE];
  char accent_line[APPEARANCE_LINE];
  char glass_line[GLASS_LINE];
  u64 glass_line_enabled;  // 0 until start-up has finished
};
extern AppearancePage appearance;
extern char accent_text[ACCENT_TEXT_CAP];
extern char wallpaper_path[WALLPAPER_PATH_CAP];

// Lists the scheme files of the folder (at most 12, in directory order, no
// hidden names); the count. A folder that cannot be opened keeps the list.
u64 scheme_list_load(const char* folder);
u64 scheme_count();

// 452 gives "4,52".
u64 text_append_hundredths(char* buf, u64 pos, u64 cap, u64 value);
// Minute of the day 420 gives "07:00".
u64 text_append_hhmm(char* buf, u64 pos, u64 cap, u64 minutes);

void theme_status_texts();

// Effect levels 0 off, 1 half, 2 full, 3 maximum.
u64 motion_value_of_level(u64 level, u64 full, u64 maximum);
u64 motion_level_of_value(u64 value, u64 full, u64 maximum);
u64 blur_noise_of_level(u64 blur_level);

// Writes /etc/theme.conf whole; true when every byte was written.
bool theme_conf_write(const char* scheme, u64 mode, const char* accent, u64 shape, u64 lift, u64 tilt, u64 swing,
                      u64 blur, u64 blur_tint, u64 blur_noise);
void trace_shape();
