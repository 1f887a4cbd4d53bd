// Index of this file
//   [reader]      theme_read_file, theme_parse_lines and the built-in types
//   [theme.conf]  theme_conf_key
//   [scheme]      theme_scheme_key
//   [time rules]  theme_time_rules_load
//   [copy]        the theme.conf copy and the flaky-read test hook
//   [parsers]     keys, hex colours, decimals, H:MM, names and paths
#include "lib/theme/theme_file.h"

#include "lib/base/file.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"
#include "lib/theme/roles.h"
#include "lib/theme/shape.h"

// Values go by position and must follow the member order of ThemeSettings. The radius of -1 leaves
// the shape's own radii in force, and effects at zero count as not set.
ThemeSettings g_theme_settings = {
    {}, {}, {}, THEME_MODE_AUTO, 420, 1140, 0, -1, 100, 100, THEME_TRANSPARENCY_SUBTLE, {}, 0, 0, 0, {}, 0,
};

namespace {

// Adds up over successive files until theme_rejected_lines_reset is called.
u64 g_rejected = 0;
// Shared by all calls of theme_read_file, so a line handler must not read another theme file: it
// would overwrite the lines still being parsed.
char g_read_buf[THEME_READ_CHUNK + 1];
// Holds the fresh read in theme_conf_changed while the earlier copy is still needed for the
// comparison.
char g_scratch[THEME_CONF_COPY_CAP];
bool g_flaky_read = false;
u64 g_flaky_left = 0;

// The position of a step here is its index in the palette's neutral array.
constexpr u64 NEUTRAL_STEPS[THEME_NEUTRALS] = {0, 50, 100, 200, 300, 400, 500, 600, 700, 800, 900, 950, 1000};

// Bytes of a value equal to a keyword.
bool value_is(const char* value, u64 len, const char* word) { return theme_key_equals(value, len, word); }

// A decimal within 0..max, or false.
bool decimal_upto(const char* text, u64 len, u64 max, u64* out) {
  u64 v;
  // On failure the output is left untouched, so callers keep their earlier value.
  if (!theme_parse_decimal(text, len, &v) || v > max) return false;
  *out = v;
  return true;
}

void mem_move_down(char* buf, u64 from, u64 count) {
  // Copying upwards from the front is right for overlapping ranges, because the destination lies
  // below the source.
  for (u64 i = 0; i < count; i++) buf[i] = buf[from + i];
}

// Role overrides: a role name or alias and a six-digit colour.
bool override_line(const char* key, u64 key_len, const char* value, u64 value_len) {
  u64 role = theme_role_index(key, key_len);
  u64 colour;
  if (role >= THEME_ROLES || !theme_parse_hex6(value, value_len, &colour)) return false;
  g_role_table.override_value[role] = colour;
  g_role_table.override_set[role] = 1;
  // Counts lines, not roles: naming one role twice adds two, and the later colour wins.
  g_role_table.override_count++;
  return true;
}

// Time rules: only the offset is used; rule and zone are known keys.
bool time_line(const char* key, u64 key_len, const char* value, u64 value_len) {
  if (theme_key_equals(key, key_len, "offset")) {
    // The sign is taken off before parsing, so the limit applies to the size in both directions:
    // "-90" gives -90. A lone "-" leaves no digits and is refused.
    bool negative = value_len > 0 && value[0] == '-';
    u64 minutes;
    if (!decimal_upto(value + (negative ? 1 : 0), value_len - (negative ? 1 : 0), THEME_DAY_MINUTES, &minutes))
      return false;
    g_theme_settings.clock_offset = negative ? -(i64)minutes : (i64)minutes;
    return true;
  }
  // The value is checked against the list but not stored; a zone line is accepted whatever its
  // value.
  if (theme_key_equals(key, key_len, "rule")) {
    static const char* const RULES[] = {"eu", "none", "us", "au", "nz"};
    for (const char* r : RULES)
      if (value_is(value, value_len, r)) return true;
    return false;
  }
  return theme_key_equals(key, key_len, "zone");
}

bool dispatch(u64 type, const char* key, u64 key_len, const char* value, u64 value_len) {
  switch (type) {
    case THEME_FILE_SCHEME: return theme_scheme_key(key, key_len, value, value_len);
    case THEME_FILE_CONF: return theme_conf_key(key, key_len, value, value_len);
    case THEME_FILE_OVERRIDES: return override_line(key, key_len, value, value_len);
    case THEME_FILE_TIME: return time_line(key, key_len, value, value_len);
    case THEME_FILE_SHAPE: return theme_shape_key(key, key_len, value, value_len);
    default: return false;
  }
}

}  // namespace

// ---------------------------------------------------------------- [reader]

u64 theme_read_file(const char* path, u64 type) {
  for (u64 i = 0; i <= THEME_READ_CHUNK; i++) g_read_buf[i] = 0;
  i64 fd = file_open_regular(path);
  // A file that cannot be opened gives 0, just like one without a recognised line.
  // theme_time_rules_load uses this to choose its second path.
  if (sys_failed(fd)) return 0;
  u64 kept = 0, total = 0;
  for (;;) {
    // kept stays below THEME_READ_CHUNK at this point, so the requested length is at least 1. A
    // zero length would make the read return 0 and look like the end of the file.
    i64 r = sys_read(fd, g_read_buf + kept, THEME_READ_CHUNK - kept);
    if (sys_failed(r) || r == 0) {
      // A last line without a newline is still waiting in the buffer and is parsed here, also when
      // the read failed.
      if (kept > 0) total += theme_parse_lines(g_read_buf, kept, type);
      break;
    }
    u64 filled = kept + (u64)r;
    // Just whole lines are parsed and the tail is carried over. With "a=1\nb=" in the buffer,
    // filled is 6 and cut is 4, so "b=" moves to the front and kept becomes 2.
    u64 cut = filled;  // one past the last newline, or filled when there is none
    while (cut > 0 && g_read_buf[cut - 1] != '\n') cut--;
    if (cut == 0 && filled < THEME_READ_CHUNK) {
      kept = filled;  // a short read: wait for the rest of the line
    } else if (cut == 0) {
      // No newline in a full chunk: the long line is parsed in pieces.
      total += theme_parse_lines(g_read_buf, filled, type);
      kept = 0;
    } else {
      total += theme_parse_lines(g_read_buf, cut, type);
      kept = filled - cut;
      mem_move_down(g_read_buf, cut, kept);
    }
  }
  sys_close(fd);
  return total;
}

u64 theme_parse_lines(const char* bytes, u64 length, u64 type) {
  u64 recognised = 0;
  u64 pos = 0;
  while (pos < length) {
    u64 end = pos;
    while (end < length && bytes[end] != '\n') end++;
    u64 next = end < length ? end + 1 : end;
    u64 line_end = end;
    // Drops the carriage return of a CRLF ending, which would otherwise become part of the value.
    if (line_end > pos && bytes[line_end - 1] == '\r') line_end--;
    const char* line = bytes + pos;
    u64 len = line_end - pos;
    // Moved on before the checks below, so that their continue statements go to the next line and
    // do not loop on this one.
    pos = next;
    // Empty lines and lines starting with '#' count neither as recognised nor as rejected. A '#'
    // after leading spaces does not qualify.
    if (len == 0 || line[0] == '#') continue;
    u64 eq = 0;
    while (eq < len && line[eq] != '=') eq++;
    if (eq == len) {
      g_rejected++;
      continue;
    }
    // The first '=' splits the line and the key is not trimmed, so "mode = dark" has the key "mode
    // " with its space. A later '=' belongs to the value.
    const char* value = line + eq + 1;
    // The value ends at a '#', and then trailing spaces go: "row=20  # px" yields "20". Colours
    // are therefore written without a leading '#', which would leave the value empty.
    u64 value_len = 0;
    while (eq + 1 + value_len < len && value[value_len] != '#') value_len++;
    while (value_len > 0 && value[value_len - 1] == ' ') value_len--;
    if (dispatch(type, line, eq, value, value_len)) recognised++;
    else g_rejected++;
  }
  return recognised;
}

u64 theme_rejected_lines() { return g_rejected; }

void theme_rejected_lines_reset() { g_rejected = 0; }

// ------------------------------------------------------------ [theme.conf]

bool theme_conf_key(const char* key, u64 key_len, const char* value, u64 value_len) {
  // True means that the line counts as recognised, which for some keys holds even when the value
  // was ignored. Settings that the file does not mention keep what they had.
  ThemeSettings& s = g_theme_settings;
  auto is = [&](const char* name) { return theme_key_equals(key, key_len, name); };
  u64 v;

  if (is("shadow")) {
    // Anything other than "on" or "1" switches the shadow off.
    s.shadow = value_is(value, value_len, "on") || value_is(value, value_len, "1");
    return true;
  }
  if (is("scheme")) return theme_copy_name(s.scheme, value, value_len, THEME_NAME_CAP), true;
  if (is("dark_scheme")) return theme_copy_name(s.dark_scheme, value, value_len, THEME_NAME_CAP), true;
  if (is("shape")) return theme_copy_name(s.shape, value, value_len, THEME_NAME_CAP), true;
  if (is("mode")) {
    // An unknown word falls back to automatic mode, unlike transparency below, where it leaves the
    // level unchanged.
    s.mode = value_is(value, value_len, "dark")    ? THEME_MODE_DARK
             : value_is(value, value_len, "light") ? THEME_MODE_LIGHT
                                                   : THEME_MODE_AUTO;
    return true;
  }
  // Effect values out of range are ignored, the line still recognised.
  static const struct {
    const char* name;
    u64 effect;
    u64 max;
  } EFFECT_KEYS[] = {{"lift", EFFECT_LIFT, 120}, {"tilt", EFFECT_TILT, 100}, {"swing", EFFECT_SWING, 100}};
  for (const auto& e : EFFECT_KEYS) {
    if (!is(e.name)) continue;
    // One is added because 0 means not set: lift=0 is stored as 1 and read back as 0 by
    // theme_effect_value, overriding the shape.
    if (decimal_upto(value, value_len, e.max, &v)) s.effect[e.effect] = v + 1;
    return true;
  }
  if (is("transparency")) {
    if (value_is(value, value_len, "off")) s.transparency = THEME_TRANSPARENCY_OFF;
    else if (value_is(value, value_len, "subtle")) s.transparency = THEME_TRANSPARENCY_SUBTLE;
    else if (value_is(value, value_len, "strong")) s.transparency = THEME_TRANSPARENCY_STRONG;
    return true;
  }
  static const struct {
    const char* name;
    u64 effect;
    u64 max;
  } BLUR_KEYS[] = {{"blur", EFFECT_BLUR, 16}, {"blur_tint", EFFECT_BLUR_TINT, 100}, {"blur_noise", EFFECT_BLUR_NOISE, 16}};
  for (const auto& e : BLUR_KEYS) {
    if (!is(e.name)) continue;
    if (decimal_upto(value, value_len, e.max, &v)) s.effect[e.effect] = v + 1;
    return true;
  }
  if (is("accent")) {
    // An empty value is how the file removes the accent.
    if (value_len == 0) {
      s.accent = 0;
      return true;
    }
    if (!theme_parse_hex6(value, value_len, &v)) return false;
    // Black parses to 0, which already means no accent, so it gets a marker value of its own.
    s.accent = v == 0 ? THEME_ACCENT_BLACK : v;
    return true;
  }
  if (is("light_start") || is("dark_start")) {
    if (!theme_parse_hhmm(value, value_len, &v)) return false;
    (is("light_start") ? s.light_start : s.dark_start) = v;
    return true;
  }
  if (is("radius")) {
    if (!theme_parse_decimal(value, value_len, &v)) return false;
    s.radius = (i64)(v < THEME_RADIUS_MAX ? v : THEME_RADIUS_MAX);
    // Brings the slots in line at once. A shape file read afterwards writes over them, so the
    // loader has to apply the overrides again, as theme_preview does.
    theme_apply_overrides();
    return true;
  }
  if (is("taskbar_alpha") || is("window_alpha")) {
    if (!theme_parse_decimal(value, value_len, &v)) return false;
    (is("taskbar_alpha") ? s.taskbar_alpha : s.window_alpha) = theme_clamp_alpha(v);
    theme_apply_overrides();
    return true;
  }
  if (is("aa_old")) {
    if (!theme_parse_decimal(value, value_len, &v)) return false;
    s.aa_old = v != 0;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- [scheme]

bool theme_scheme_key(const char* key, u64 key_len, const char* value, u64 value_len) {
  SchemePalette& p = g_scheme_palette;
  auto is = [&](const char* name) { return theme_key_equals(key, key_len, name); };
  u64 colour;

  if (is("name")) return theme_copy_name(p.label, value, value_len, THEME_NAME_CAP), true;
  if (is("shadow")) {
    // Goes to the shared settings and not to the palette, so loading a scheme changes the same
    // switch that theme.conf sets, and the later of the two reads wins.
    g_theme_settings.shadow = value_is(value, value_len, "on") || value_is(value, value_len, "1");
    return true;
  }
  if (is("mode")) {
    p.dark = value_is(value, value_len, "dark");
    return true;
  }
  if (is("contrast")) {
    p.high_contrast = value_is(value, value_len, "high");
    return true;
  }
  // Picks the palette field for the four plain colour keys, or null for the keys handled further
  // down.
  u64* named = is("accent") ? &p.accent : is("danger") ? &p.danger : is("warning") ? &p.warning : is("success") ? &p.success : nullptr;
  if (named) {
    // A malformed colour leaves the field as it was.
    if (!theme_parse_hex6(value, value_len, &colour)) return false;
    *named = colour;
    return true;
  }
  // neutral<step>: a decimal step of the neutral scale, leading zeros allowed.
  constexpr u64 PREFIX = 7;
  // Needs at least one character after the prefix. "neutral050" parses to step 50 and lands at
  // index 1, while "neutral150" is refused because the scale has no such step.
  if (key_len > PREFIX && theme_key_equals(key, PREFIX, "neutral")) {
    u64 step;
    if (!theme_parse_decimal(key + PREFIX, key_len - PREFIX, &step)) return false;
    u64 index = theme_neutral_index(step);
    if (index == THEME_NEUTRAL_NONE || !theme_parse_hex6(value, value_len, &colour)) return false;
    p.neutral[index] = colour;
    return true;
  }
  return false;
}

// ------------------------------------------------------------ [time rules]

void theme_time_rules_load() {
  // The old path is also tried when the first file exists but none of its lines is recognised.
  if (theme_read_file(THEME_TIME_PATH, THEME_FILE_TIME) == 0) theme_read_file(THEME_TIME_OLD_PATH, THEME_FILE_TIME);
}

// ------------------------------------------------------------------ [copy]

bool theme_conf_flaky() {
  if (!g_flaky_read) {
    // Set before opening, so the hook file is tried once per run even if it is absent.
    g_flaky_read = true;
    i64 fd = file_open_regular(THEME_FLAKY_PATH);
    if (!sys_failed(fd)) {
      char c = 0;
      // A first byte of '2' makes the next two reads of theme.conf report 0 bytes; the ones after
      // that go through.
      if (sys_read(fd, &c, 1) == 1 && c >= '0' && c <= '9') g_flaky_left = (u64)(c - '0');
      sys_close(fd);
    }
  }
  if (g_flaky_left == 0) return false;
  g_flaky_left--;
  return true;
}

u64 theme_conf_read_once(char buffer[THEME_CONF_COPY_CAP]) {
  if (theme_conf_flaky()) return 0;
  return read_small_file(THEME_CONF_PATH, buffer, THEME_CONF_COPY_CAP);
}

u64 theme_conf_read() {
  u64 n = 0;
  // Stops at the first read that yields bytes. If no attempt does, copy_length becomes 0, and the
  // length, not the buffer contents, says what is valid.
  for (u64 i = 0; i < THEME_CONF_READ_ATTEMPTS && n == 0; i++) n = theme_conf_read_once(g_theme_settings.copy);
  g_theme_settings.copy_length = n;
  return n;
}

bool theme_conf_changed() {
  // The whole buffer is copied into the settings below, so bytes from an earlier, longer read must
  // not remain in it.
  for (u64 i = 0; i < THEME_CONF_COPY_CAP; i++) g_scratch[i] = 0;
  u64 n = theme_conf_read_once(g_scratch);
  ThemeSettings& s = g_theme_settings;
  // Lengths are compared first, so a file that merely grew is not taken for equal because its
  // beginning matches.
  if (n == s.copy_length) {
    bool same = true;
    for (u64 i = 0; i < n && same; i++) same = g_scratch[i] == s.copy[i];
    if (same) return false;
  }
  // The new contents become the reference at once, so one edit is reported by one call and the
  // next compares against it.
  for (u64 i = 0; i < THEME_CONF_COPY_CAP; i++) s.copy[i] = g_scratch[i];
  s.copy_length = n;
  return true;
}

// --------------------------------------------------------------- [parsers]

bool theme_key_equals(const char* text, u64 len, const char* name) { return text_bytes_equal(text, len, name); }

u64 theme_hex_digit(u8 byte) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return THEME_HEX_NONE;
}

bool theme_parse_hex6(const char* text, u64 len, u64* colour) {
  // Exactly six digits are accepted, in either case, and the output is written just on success:
  // "1A2b3c" gives 0x1A2B3C.
  if (len != 6) return false;
  u64 v = 0;
  for (u64 i = 0; i < 6; i++) {
    u64 d = theme_hex_digit((u8)text[i]);
    if (d == THEME_HEX_NONE) return false;
    v = v << 4 | d;
  }
  *colour = v;
  return true;
}

bool theme_parse_decimal(const char* text, u64 len, u64* value) {
  u64 digits;
  u64 v = text_decimal_prefix(text, len, &digits);
  // The digits must cover the whole text: "12px" has 2 digits in 4 characters and is refused, as
  // is an empty text.
  if (len == 0 || digits != len) return false;
  *value = v;
  return true;
}

bool theme_parse_hhmm(const char* text, u64 len, u64* minute) {
  // A colon position equal to len means that none has been seen yet; it also decides which field
  // takes a digit.
  u64 colon = len, hours = 0, minutes = 0, minute_digits = 0;
  for (u64 i = 0; i < len; i++) {
    char c = text[i];
    if (c == ':') {
      if (colon != len) return false;
      colon = i;
    } else if (c >= '0' && c <= '9') {
      u64& field = colon == len ? hours : minutes;
      if (colon != len) minute_digits++;
      // Growth stops once the field passes 100000, so a long run of digits cannot wrap around to a
      // small number and pass the range check.
      field = field > 100000 ? field : field * 10 + (u64)(c - '0');
    } else {
      return false;
    }
  }
  // "7:05" gives 425 and so does "7:5". "7:" fails for lack of a minute digit, and "24:00" is out
  // of range.
  if (colon == len || minute_digits == 0 || hours > 23 || minutes > 59) return false;
  *minute = hours * 60 + minutes;
  return true;
}

u64 theme_neutral_index(u64 step) {
  for (u64 i = 0; i < THEME_NEUTRALS; i++)
    if (NEUTRAL_STEPS[i] == step) return i;
  return THEME_NEUTRAL_NONE;
}

void theme_copy_name(char* dest, const char* text, u64 len, u64 n) {
  if (n == 0) return;
  u64 i = 0;
  // Leaves room for the terminator, so a longer name is cut without notice: a capacity of 4 turns
  // "abcdef" into "abc".
  for (; i < len && i + 1 < n; i++) dest[i] = text[i];
  dest[i] = 0;
}

void theme_path_join(const char* dir, const char* name, char* dest, u64 n) {
  if (n == 0) return;
  u64 i = 0;
  // No separator is added, so dir must end with its own slash. A path that does not fit is cut to
  // n - 1 characters.
  for (; *dir && i + 1 < n; dir++) dest[i++] = *dir;
  for (; *name && i + 1 < n; name++) dest[i++] = *name;
  dest[i] = 0;
}
