/*
 * Builds the look from settings, scheme, shape and overrides, and decides when that has to be done
 * again. theme_reload is the one full load: it resets the shared globals g_theme_settings,
 * g_shape_metrics and g_scheme_palette, fills them in a fixed order and ends in theme_rebuild.
 * theme_recheck compares that state with the system flag, the watched file and the clock, and uses
 * the fingerprint before and after to report a visible change. The two due-tick functions tell an
 * idle caller when the next check is worth making.
 */
#include "lib/theme/theme_load.h"

#include "lib/base/sys.h"
#include "lib/base/text.h"
#include "lib/theme/palette.h"
#include "lib/theme/roles.h"
#include "lib/theme/shape.h"
#include "lib/theme/theme_file.h"
#include "lib/base/sys_flags.h"

namespace {

// Marks that no poll has happened yet; it must be tested before any arithmetic on last_poll.
constexpr u64 POLL_NEVER = 0xFFFFFFFFFFFF;
constexpr u64 FINGERPRINT_START = 0xcbf29ce484222325;
constexpr u64 FINGERPRINT_PRIME = 0x100000001B3;
constexpr u64 TICKS_PER_SECOND = 100;
constexpr u64 TICKS_PER_MINUTE = 60 * TICKS_PER_SECOND;

bool has_slash(const char* name) {
  for (; *name; name++)
    if (*name == '/') return true;
  return false;
}

// A scheme or shape name usable as a file name in its folder: not empty and
// without '/'.
bool name_usable(const char* name) { return name[0] != 0 && !has_slash(name); }

// Reads the configured shape file over the built-in slots.
void shape_load(const char* name) {
  // The caller has already put the built-in slots in place, so returning early on an unusable name
  // leaves a complete shape with keys at 0.
  g_shape_metrics.keys = 0;
  if (!name_usable(name)) return;
  char path[THEME_PATH_CAP];
  theme_path_join(THEME_SHAPES_DIR, name, path, THEME_PATH_CAP);
  g_shape_metrics.keys = theme_read_file(path, THEME_FILE_SHAPE);
  // With no line recognised, the built-in values are set again and the shape counts as not loaded.
  if (g_shape_metrics.keys == 0) {
    theme_shape_defaults();
  } else {
    g_shape_metrics.distinct =
        g_shape_metrics.slot[METRIC_RADIUS_BUTTON] != 0 || g_shape_metrics.slot[METRIC_SHADOW] != 0;
  }
}

// Xor before multiply makes the result depend on order, so two roles swapping colours also change
// the fingerprint.
u64 fingerprint_mix(u64 h, u64 v) { return (h ^ v) * FINGERPRINT_PRIME; }

}  // namespace

ThemeLoadState g_theme_load = {0, 0, 0, POLL_NEVER, {-1, 0}};

u64 theme_reload(bool reuse) {
  ThemeSettings& s = g_theme_settings;
  theme_rejected_lines_reset();
  theme_role_overrides_clear();

  theme_palette_defaults();
  theme_role_map_init();
  theme_shape_defaults();
  s.shape[0] = 0;
  g_shape_metrics.label[0] = 0;
  g_shape_metrics.keys = 0;
  theme_corner_aa_reset();

  // Set before parsing, so a key deleted from theme.conf falls back to its default instead of
  // keeping the value of the previous load.
  s.mode = THEME_MODE_AUTO;
  s.accent = 0;
  s.radius = -1;
  s.taskbar_alpha = 100;
  s.window_alpha = 100;
  s.transparency = THEME_TRANSPARENCY_SUBTLE;
  s.scheme[0] = 0;
  s.dark_scheme[0] = 0;
  g_scheme_palette.label[0] = 0;

  // Counts recognised lines, so a file whose lines are all rejected is treated like an absent one
  // when the mode is chosen below.
  u64 n = 0;
  // An empty copy is read from disk even with reuse, since there is nothing to parse.
  if (!(reuse && s.copy_length > 0)) {
    // Watched before it is read: a write after the read is a change seen.
    file_watch_start(&g_theme_load.conf_watch, THEME_CONF_PATH);
    theme_conf_read();
  }
  if (s.copy_length > 0) n = theme_parse_lines(s.copy, s.copy_length, THEME_FILE_CONF);

  // Asked after theme.conf is parsed, so the contrast scheme replaces the configured one; clearing
  // dark_scheme keeps the choice below from picking another.
  g_theme_load.system_high_contrast = sys_high_contrast();
  if (g_theme_load.system_high_contrast) {
    theme_copy_name(s.scheme, THEME_CONTRAST_SCHEME, str_len(THEME_CONTRAST_SCHEME), THEME_NAME_CAP);
    s.dark_scheme[0] = 0;
  }
  // Without any theme.conf line the look follows the built-in palette: dark.
  if (n == 0) s.mode = g_scheme_palette.dark ? THEME_MODE_DARK : THEME_MODE_LIGHT;

  theme_time_rules_load();

  // Needs the mode and the time rules first, because theme_dark_now may consult the clock with its
  // offset.
  const char* scheme = name_usable(s.dark_scheme) && theme_dark_now() ? s.dark_scheme : s.scheme;
  g_theme_load.scheme_keys = 0;
  if (name_usable(scheme)) {
    char path[THEME_PATH_CAP];
    theme_path_join(THEME_SCHEMES_DIR, scheme, path, THEME_PATH_CAP);
    g_theme_load.scheme_keys = theme_read_file(path, THEME_FILE_SCHEME);
  }

  shape_load(s.shape);
  // Has to follow shape_load: theme.conf values beat those of the shape file.
  theme_apply_overrides();
  if (!g_theme_load.system_high_contrast) theme_read_file(THEME_OVERRIDES_PATH, THEME_FILE_OVERRIDES);

  theme_rebuild();
  g_theme_load.loaded = 1;
  return g_role_table.generation;
}

u64 theme_load() { return theme_reload(false); }

u64 theme_load_role_overrides(const char* path) {
  if (!g_theme_load.loaded) theme_load();
  theme_role_overrides_clear();
  if (g_theme_load.system_high_contrast) {
    // The overrides were just cleared, so the colours are rebuilt even though no file is read.
    theme_rebuild();
    return 0;
  }
  u64 n = theme_read_file(path, THEME_FILE_OVERRIDES);
  theme_rebuild();
  return n;
}

u64 theme_clock_minutes() {
  i64 hour = sys_call(KSYS_CLOCK, CLOCK_HOUR);
  i64 minute = sys_call(KSYS_CLOCK, CLOCK_MINUTE);
  if (sys_failed(hour) || sys_failed(minute)) return THEME_CLOCK_UNKNOWN;
  i64 day = (i64)THEME_DAY_MINUTES;
  // The remainder keeps the sign of a negative sum: 00:10 with an offset of -60 gives -50, which
  // becomes 1390, or 23:10.
  i64 m = (hour * 60 + minute + g_theme_settings.clock_offset) % day;
  return (u64)(m < 0 ? m + day : m);
}

bool theme_dark_by_clock() {
  u64 m = theme_clock_minutes();
  // True only for THEME_CLOCK_UNKNOWN, as a readable clock gives at most 1439; the palette then
  // decides.
  if (m > THEME_DAY_MINUTES) return g_scheme_palette.dark != 0;
  u64 light = g_theme_settings.light_start, dark = g_theme_settings.dark_start;
  // Dark from 1200 and light from 420 spans midnight, so either condition suffices. With dark at
  // 60 and light at 420 both must hold, and equal times mean never dark.
  if (dark > light) return m >= dark || m < light;
  return m >= dark && m < light;
}

bool theme_dark_now() {
  switch (g_theme_settings.mode) {
    case THEME_MODE_LIGHT: return false;
    case THEME_MODE_DARK: return true;
    default: return theme_dark_by_clock();
  }
}

bool theme_conf_poll_due() {
  u64 t;
  if (!sys_clock_read_ticks(&t)) return true;
  u64& last = g_theme_load.last_poll;
  // A tick count below the last one counts as due; the unsigned difference would otherwise wrap.
  if (last == POLL_NEVER || t < last || t - last >= THEME_POLL_TICKS) {
    last = t;
    return true;
  }
  return false;
}

// Covers what theme_recheck treats as visible; a value not mixed in here cannot make it return
// true.
u64 theme_fingerprint() {
  u64 h = FINGERPRINT_START;
  for (u64 i = 0; i < THEME_ROLES; i++) h = fingerprint_mix(h, theme_role_colour_latest(i));
  const u64* slot = g_shape_metrics.slot;
  h = fingerprint_mix(h, slot[METRIC_RADIUS_WINDOW]);
  h = fingerprint_mix(h, slot[METRIC_TASKBAR_ALPHA]);
  h = fingerprint_mix(h, slot[METRIC_WINDOW_ALPHA]);
  h = fingerprint_mix(h, slot[METRIC_BLUR]);
  return fingerprint_mix(h, g_theme_settings.transparency);
}

namespace {

// theme.conf may differ from the copy: its watch saw a change, or it is not
// watched.
bool conf_may_differ() {
  const FileWatch* w = &g_theme_load.conf_watch;
  return !file_watch_active(w) || file_watch_pending(w);
}

}  // namespace

bool theme_recheck() {
  // A changed contrast flag reloads at once, without waiting for the poll interval.
  bool reload = sys_high_contrast() != (g_theme_load.system_high_contrast != 0);
  // The poll may be due while the bytes are unchanged; compare only then.
  if (!reload && conf_may_differ() && theme_conf_poll_due()) {
    file_watch_changed(&g_theme_load.conf_watch);  // taken: the bytes are compared now
    reload = theme_conf_changed();
  }
  if (reload) {
    u64 before = theme_fingerprint();
    theme_reload(true);
    return theme_fingerprint() != before;
  }
  if (g_theme_settings.mode != THEME_MODE_AUTO) return false;
  if (theme_dark_by_clock() == theme_is_dark()) return false;
  u64 before = theme_fingerprint();
  theme_rebuild();
  return theme_fingerprint() != before;
}

u64 theme_conf_due_tick() {
  if (!conf_may_differ()) return THEME_NO_DUE;
  u64 last = g_theme_load.last_poll;
  // Tick 0 has already passed, so the first comparison is due immediately.
  if (last == POLL_NEVER) return 0;
  return last + THEME_POLL_TICKS;
}

u64 theme_flip_due_tick() {
  if (g_theme_settings.mode != THEME_MODE_AUTO) return THEME_NO_DUE;
  u64 now;
  u64 m = theme_clock_minutes();
  i64 second = sys_call(KSYS_CLOCK, CLOCK_SECOND);
  if (m >= THEME_DAY_MINUTES || sys_failed(second) || !sys_clock_read_ticks(&now)) return THEME_NO_DUE;
  u64 nearest = THEME_DAY_MINUTES;
  for (u64 start : {g_theme_settings.light_start, g_theme_settings.dark_start}) {
    // Adding a day before subtracting avoids unsigned underflow: start 420 at minute 1200 gives
    // 660.
    u64 minutes = (start + THEME_DAY_MINUTES - m) % THEME_DAY_MINUTES;
    if (minutes == 0) minutes = THEME_DAY_MINUTES;  // crossed at the start of this minute
    if (minutes < nearest) nearest = minutes;
  }
  // The clock tells whole seconds: the check comes at the crossing or less
  // than a second after it, never before.
  return now + nearest * TICKS_PER_MINUTE - (u64)second * TICKS_PER_SECOND;
}

u64 theme_mode() { return g_theme_settings.mode; }
u64 theme_accent_override() { return g_theme_settings.accent; }
const char* theme_scheme_name() { return g_theme_settings.scheme; }
u64 theme_light_start() { return g_theme_settings.light_start; }
u64 theme_dark_start() { return g_theme_settings.dark_start; }
