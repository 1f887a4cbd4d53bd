// The appearance files and their one reader.
//
// /etc/theme.conf, the schemes /etc/schemas/<name>, the shapes
// /etc/shapes/<name>, the role overrides /etc/theme and the time rules
// /etc/time.conf (older name /etc/zeit.conf) are all key=value lines. The
// reader takes a file in chunks of at most 4095 bytes, cuts it into lines,
// drops comments, carriage returns and trailing blanks, hands each key and
// value to the key function of the file's type and counts recognised and
// rejected lines. Of /etc/theme.conf a byte copy is kept for the re-check.
#pragma once
#include "lib/base/types.h"
#include "lib/theme/palette.h"

constexpr u64 THEME_READ_CHUNK = 4095;  // bytes per read of the file reader
constexpr u64 THEME_CONF_COPY_CAP = 4096;  // copy of theme.conf: at most 4095 bytes
constexpr u64 THEME_CONF_READ_ATTEMPTS = 3;
constexpr u64 THEME_RADIUS_MAX = 24;
constexpr u64 THEME_ALPHA_MIN = 20;
constexpr u64 THEME_ALPHA_MAX = 100;
constexpr u64 THEME_DAY_MINUTES = 1440;
constexpr u64 THEME_NEUTRAL_NONE = 13;
constexpr u64 THEME_HEX_NONE = 16;

constexpr const char* THEME_CONF_PATH = "/etc/theme.conf";
constexpr const char* THEME_FLAKY_PATH = "/etc/themeflaky";
constexpr const char* THEME_OVERRIDES_PATH = "/etc/theme";
constexpr const char* THEME_TIME_PATH = "/etc/time.conf";
constexpr const char* THEME_TIME_OLD_PATH = "/etc/zeit.conf";

enum ThemeFileType : u64 {
  THEME_FILE_SCHEME = 0,
  THEME_FILE_CONF = 1,
  THEME_FILE_OVERRIDES = 2,
  THEME_FILE_TIME = 3,
  THEME_FILE_SHAPE = 4,
};

enum ThemeMode : u64 { THEME_MODE_LIGHT = 0, THEME_MODE_DARK = 1, THEME_MODE_AUTO = 2 };

enum ThemeTransparency : u64 { THEME_TRANSPARENCY_OFF = 0, THEME_TRANSPARENCY_SUBTLE = 1, THEME_TRANSPARENCY_STRONG = 2 };

// theme.conf values that beat the shape file, each stored as value + 1 (0 = not set).
enum ThemeEffect : u64 {
  EFFECT_LIFT = 0,
  EFFECT_TILT,
  EFFECT_SWING,
  EFFECT_BLUR,
  EFFECT_BLUR_TINT,
  EFFECT_BLUR_NOISE,
  THEME_EFFECTS,
};

struct ThemeSettings {
  char scheme[THEME_NAME_CAP];
  char dark_scheme[THEME_NAME_CAP];  // scheme used while the look is dark
  char shape[THEME_NAME_CAP];
  u64 mode;            // ThemeMode
  u64 light_start;     // minute of the day
  u64 dark_start;
  u64 accent;          // 0 none, THEME_ACCENT_BLACK, else 0xRRGGBB
  i64 radius;          // 0..24, -1 none
  u64 taskbar_alpha;   // per cent 20..100
  u64 window_alpha;
  u64 transparency;    // ThemeTransparency
  u64 effect[THEME_EFFECTS];
  u8 aa_old;           // old square menu drawing
  u64 shadow;          // window-shadow switch
  i64 clock_offset;    // minutes added to the clock, from the time rules
  char copy[THEME_CONF_COPY_CAP];  // the last bytes read from theme.conf
  u64 copy_length;
};

extern ThemeSettings g_theme_settings;

// Reads and parses a file; the number of recognised lines, 0 when it cannot
// be opened.
u64 theme_read_file(const char* path, u64 type);
// Parses complete lines; recognised lines counted, rejected ones added to the
// rejected-lines counter.
u64 theme_parse_lines(const char* bytes, u64 length, u64 type);
bool theme_scheme_key(const char* key, u64 key_len, const char* value, u64 value_len);
bool theme_conf_key(const char* key, u64 key_len, const char* value, u64 value_len);
void theme_time_rules_load();

// theme.conf copy.
u64 theme_conf_read_once(char buffer[THEME_CONF_COPY_CAP]);
u64 theme_conf_read();
bool theme_conf_changed();
// Test hook: the digit in /etc/themeflaky is the number of coming theme.conf
// reads that fail.
bool theme_conf_flaky();

u64 theme_rejected_lines();
void theme_rejected_lines_reset();

// Small parsers; false on failure, the output then untouched.
bool theme_key_equals(const char* text, u64 len, const char* name);
bool theme_parse_hex6(const char* text, u64 len, u64* colour);
// Saturates at the largest u64 instead of wrapping.
bool theme_parse_decimal(const char* text, u64 len, u64* value);
bool theme_parse_hhmm(const char* text, u64 len, u64* minute);
u64 theme_neutral_index(u64 step);  // 0..12, or 13
u64 theme_hex_digit(u8 byte);       // 0..15, or 16
// Copies at most n - 1 bytes and a NUL.
void theme_copy_name(char* dest, const char* text, u64 len, u64 n);
// Directory then name, at most n - 1 bytes and a NUL.
void theme_path_join(const char* dir, const char* name, char* dest, u64 n);
