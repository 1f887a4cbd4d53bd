// The appearance page's data: the scheme list of /etc/schemas, the contrast,
// accent and glass status lines, the effect levels, the whole rewrite of
// /etc/theme.conf, the accent and wallpaper field buffers, the wallpaper copy
// and the shape trace line. Nothing here needs a window.
#pragma once
#include "lib/base/conf_keep.h"
#include "lib/base/types.h"

constexpr u64 SCHEME_MAX = 12;
constexpr u64 SCHEME_SLOT = 32;
constexpr u64 SCHEME_NAME_KEEP = 30;
constexpr u64 SCHEME_NAMES_BYTES = 512;
constexpr u64 APPEARANCE_LINE = 96;
constexpr u64 GLASS_LINE = 80;
constexpr u64 THEME_CONF_TEXT = 2048;  // the lines the page owns
constexpr const char* SCHEMES_DIR = "/etc/schemas";
constexpr u64 ACCENT_TEXT_CAP = 12;     // text field 7: six hex digits
constexpr u64 WALLPAPER_PATH_CAP = 90;  // text field 9
constexpr const char* WALLPAPER_FILE = "/etc/wallpaper";
constexpr u64 WALLPAPER_MAX = 32ull << 20;  // bytes of a wallpaper the page copies
constexpr u32 WALLPAPER_MODE = 0644;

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

// The values of the lines of /etc/theme.conf that the page writes; the
// radius, opacities, shadow, transparency and day and night times always
// come from the theme in force.
struct ThemeConfLook {
  const char* scheme;
  u64 mode;            // 0 light, 1 dark, any other automatic
  const char* accent;  // six hex digits as given, or empty
  const char* shape;   // a shape file's name
  u64 lift;
  u64 tilt;
  u64 swing;
  u64 blur;
  u64 blur_tint;
  u64 blur_noise;
};

// The look of the theme in force: the configured scheme, mode, shape and
// accent (accent_buf receives its text) and the effect values in force.
void theme_look_in_force(ThemeConfLook* look, char accent_buf[ACCENT_TEXT_CAP]);
// The shape the shape dropdown names: "modern" for 1, "classic" for any other.
const char* shape_name_of_choice(u64 shape);
// The theme's accent override as the accent field shows it: six hex digits,
// or empty when none is set.
void accent_text_of_theme(char out[ACCENT_TEXT_CAP]);

// Writes /etc/theme.conf whole, through a side file renamed over it: the
// lines of the look (a radius line only while a radius override is set),
// then every other line of the file on disk byte for byte in its order (the
// dark scheme, comments). A file over CONF_KEEP_MAX bytes, or one that
// cannot be read, is left as it is; the result says what happened.
ConfKeepResult theme_conf_write(const ThemeConfLook& look);
// An accent the field may hold: empty (none) or six hex digits.
bool accent_text_valid(const char* text);
// Copies the file the user named to /etc/wallpaper: only a regular file, not
// through a link, that the logged-in user may read, of 1 byte to 32 MiB; the
// bytes copied, 0 when refused or failed (/etc/wallpaper is then unchanged).
u64 wallpaper_copy(const char* path);

void trace_shape();
