// Putting the look together, watching it, and day and night.
//
// theme_load starts from the built-in palette and shape, reads theme.conf,
// asks whether the system wants high contrast, reads the time rules, the
// scheme (the dark scheme while it is dark), the shape and the role overrides,
// and rebuilds every colour. theme_recheck, run between frames, reloads or
// rebuilds when the high-contrast flag, the bytes of theme.conf or the part of
// the day change, and tells whether anything visible changed.
#pragma once
#include "lib/base/file_watch.h"
#include "lib/base/types.h"

constexpr u64 THEME_POLL_TICKS = 50;          // theme.conf compared at most every 50 ticks of 10 ms
constexpr u64 THEME_CLOCK_UNKNOWN = 1441;     // theme_clock_minutes when the clock cannot be read
constexpr u64 THEME_PATH_CAP = 64;            // scheme and shape paths
constexpr const char* THEME_SCHEMES_DIR = "/etc/schemas/";
constexpr const char* THEME_SHAPES_DIR = "/etc/shapes/";
constexpr const char* THEME_CONTRAST_SCHEME = "contrast";
constexpr u64 THEME_NO_DUE = ~0ull;           // theme_recheck has no work ahead

struct ThemeLoadState {
  u64 loaded;                // 1 after the first load
  u64 system_high_contrast;  // the system's answer at the last load
  u64 scheme_keys;           // lines recognised in the scheme file at the last load
  u64 last_poll;             // tick of the last theme.conf comparison
  FileWatch conf_watch;      // theme.conf: a change ends an idle wait; id -1 unwatched
};

extern ThemeLoadState g_theme_load;

// A full load reading theme.conf from disk; the role generation.
u64 theme_load();
// The whole load; with reuse, a non-empty theme.conf copy is parsed instead
// of reading the file.
u64 theme_reload(bool reuse);
// The periodic check; true when what painters read changed. theme.conf is
// compared only when its watch saw a change (always where it is not watched).
bool theme_recheck();
// The clock tick by which theme_recheck has work: a change of theme.conf
// waiting for its poll to be due (where the file is not watched, the next
// poll), THEME_NO_DUE when none. Between them an idle program need not run
// the re-check.
u64 theme_conf_due_tick();
// The tick at which the clock next crosses light_start or dark_start in
// automatic mode, THEME_NO_DUE in a fixed mode or without a readable clock.
u64 theme_flip_due_tick();
// Loads first if needed, clears the role overrides, reads the file (unless
// the system asks for high contrast) and rebuilds; lines recognised.
u64 theme_load_role_overrides(const char* path);

u64 theme_clock_minutes();
bool theme_dark_by_clock();
bool theme_dark_now();
bool theme_conf_poll_due();
u64 theme_fingerprint();

// Getters of theme.conf as loaded.
u64 theme_mode();
u64 theme_accent_override();
const char* theme_scheme_name();
u64 theme_light_start();
u64 theme_dark_start();
