// Appearance presets: small text files that name a whole look (scheme, dark
// scheme, mode, shape, accent, taskbar edge and alignment, window radius,
// opacities and blur), read from three folders into a table of at most 24.
//
// Folders, in scan order (an id found earlier hides the same id later):
//   /etc/themes.local/            presets saved or imported on this machine
//   /users/<name>/config/themes/  the user's own presets
//   /etc/themes/                  presets that come with the system
//
// A preset file is key=value lines; the writer produces a fixed layout. Every
// operation shares one 4096-byte text buffer and two path buffers: none may
// run while another is in progress.
//
// The program runs with rights the user at the machine does not have, so
// paths the user chooses and the user's own folder are handled with care:
// user-chosen and user-folder files are read only when they are regular files
// (never through a symbolic link) that the user could read, and what is
// written there is always the re-serialised preset, never raw bytes.
#pragma once
#include "lib/base/types.h"

// Capacities.
constexpr u64 PRESET_MAX = 24;
constexpr u64 PRESET_NAME_CAP = 32;   // display name: 31 bytes and a NUL
constexpr u64 PRESET_ID_CAP = 24;     // id (the file name): 23 bytes and a NUL
constexpr u64 PRESET_FIELD_CAP = 24;  // scheme, shape, dark scheme
constexpr u64 PRESET_TEXT_CAP = 4096; // text buffer: 4095 bytes and a NUL
constexpr u64 PRESET_PATH_CAP = 128;  // paths: 127 bytes and a NUL

constexpr u64 PRESET_UNSET = 0xFFFFFFFF;  // held in a 64-bit field
constexpr u64 PRESET_CONTRAST_MIN = 450;
constexpr u64 PRESET_CONTRAST_MIN_HIGH = 700;

constexpr const char* PRESET_DIR_SYSTEM = "/etc/themes/";
constexpr const char* PRESET_DIR_LOCAL = "/etc/themes.local/";
constexpr const char* PRESET_THEME_CONF = "/etc/theme.conf";
constexpr const char* PRESET_TASKBAR_CONF = "/etc/taskbar.conf";

enum PresetSource : u64 { PRESET_SOURCE_SYSTEM = 0, PRESET_SOURCE_LOCAL = 1, PRESET_SOURCE_USER = 2 };

struct Preset {
  char display_name[PRESET_NAME_CAP];
  char id[PRESET_ID_CAP];
  char scheme[PRESET_FIELD_CAP];
  char shape[PRESET_FIELD_CAP];
  char dark_scheme[PRESET_FIELD_CAP];
  u64 mode;           // 0 light, 1 dark, 2 automatic
  u64 accent;         // as parsed, or PRESET_UNSET
  u64 edge;           // TaskbarEdge
  u64 align;          // 1 center, 0 left
  u64 source;         // PresetSource
  u64 radius;         // 0..24 or PRESET_UNSET
  u64 taskbar_alpha;  // 0..100 or PRESET_UNSET
  u64 window_alpha;   // 0..100 or PRESET_UNSET
  u64 taskbar_blur;   // 0..16 or PRESET_UNSET
  u64 rejected;       // lines of the file rejected
  u64 accepted;       // lines accepted (at least 1)
  u64 low_contrast;   // set by the last contrast check of this row
};

struct PresetList {
  Preset row[PRESET_MAX];
  u64 count;
  u64 last_min_contrast;   // of the last contrast check, x100
  u64 last_high_contrast;  // the last checked scheme is a high-contrast one
};

// The values of the preset text being parsed.
struct PresetScratch {
  char display_name[PRESET_NAME_CAP];
  char scheme[PRESET_FIELD_CAP];
  char shape[PRESET_FIELD_CAP];
  char dark_scheme[PRESET_FIELD_CAP];
  u64 mode;
  u64 accent;
  u64 edge;
  u64 align;
  u64 radius;
  u64 taskbar_alpha;
  u64 window_alpha;
  u64 taskbar_blur;
  u64 rejected;
  u64 accepted;
};

extern PresetList g_preset_list;
extern PresetScratch g_preset_scratch;
extern char g_preset_text[PRESET_TEXT_CAP];

// ------------------------------------------------------------ catalogue
u64 presets_scan();
u64 presets_count();
const char* preset_display_name(u64 i);  // null when i is not below the count
const char* preset_id(u64 i);
const char* preset_scheme(u64 i);
const char* preset_dark_scheme(u64 i);
const char* preset_shape(u64 i);
u64 preset_edge(u64 i);                  // 0 when i is not below the count
u64 preset_align(u64 i);
u64 preset_low_contrast(u64 i);
// "/users/<name>/config/themes/", or "" when the user has no usable name.
const char* presets_user_dir();
// True when the user's folder is known, is a real folder (no symbolic link
// on the way) and can be opened, after creating it when it was missing.
bool presets_user_dir_ready();
u64 preset_dir_scan(const char* folder, u64 source);
void preset_load_file(const char* folder, const char* name, u64 source);

// ------------------------------------------------------------ file format
void preset_scratch_reset();
void preset_text_parse(const char* bytes, u64 length);
bool preset_key_set(const char* key, u64 key_len, const char* value, u64 value_len);
// The current look as a preset text (radius, opacities and blur taken from
// the theme engine) at the start of the text buffer; its length.
u64 preset_text_build(const char* display_name, const char* scheme, u64 mode, const char* shape, u64 accent,
                      u64 edge, u64 align);
// The scratch preset's own values as a preset text; its length.
u64 preset_text_serialise();
// An id is the preset's file name, the name a person typed ("My evening
// look", "Grün"): 1 to 23 bytes of anything but '/', CR and LF, not
// beginning with '.' (so neither "." nor ".." nor a hidden file). A longer
// id is refused, never cut.
bool preset_id_valid(const char* id);

// ------------------------------------------------------------ files
// Reads at most 4095 bytes of a regular file of the system's own (a
// symbolic link is followed, resolved inside the root) into the text buffer;
// 0 when it cannot be opened or read or is empty.
u64 preset_file_read(const char* path);
// The same for a file the user names or owns: refused (0) unless it is a
// regular file of at most 4095 bytes that the logged-in user could read by
// its owner and mode, in folders the user may search.
u64 preset_file_read_user(const char* path);
// Replaces the file whole (a new file renamed over it) with the first length
// bytes of the text buffer; true when all were written.
bool preset_file_write(const char* path, u64 length);
// The same into a place the user chooses or owns: only in a folder the user
// may write, and only a new file or a regular file the user owns; never
// through a symbolic link; what is created is handed to the user. Refused
// when the kernel names no logged-in user.
bool preset_file_write_user(const char* path, u64 length);
// Reads the source (user_source: with the user checks), parses it and writes
// the re-serialised preset (user_dest: with the user checks); false when
// nothing was read, no line was accepted or the write failed.
bool preset_file_copy(const char* src, const char* dst, bool user_source, bool user_dest);
bool preset_dir_ensure(const char* folder);
// Folder then name; false (and an empty path) when it would not fit.
bool preset_path_join(const char* folder, const char* name, char path[PRESET_PATH_CAP]);

// ------------------------------------------------------------ applying
bool preset_apply(u64 i);
u64 conf_int_value(const char* text, u64 length, const char* key, u64 fallback);
u64 preset_line_decimal(char* buffer, u64 pos, const char* key, u64 value);

// ------------------------------------------------------------ actions
bool preset_save_current(const char* id, const char* display_name);
bool preset_import(const char* source_path, const char* id);
bool preset_export(u64 i, const char* destination);
u64 presets_copy_to_user();
u64 presets_copy_from_user();
u64 preset_contrast_check(u64 i);
u64 preset_min_contrast();
u64 preset_contrast_threshold();
