// Index of this file
//   [scratch]  the values of the text being parsed
//   [parse]    preset_text_parse, preset_key_set
//   [write]    preset_text_build, preset_text_serialise
//   [files]    reading, writing and folders of the system's own paths
#include "lib/base/file.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"
#include "lib/theme/compositor.h"
#include "lib/theme/presets.h"
#include "lib/theme/shape.h"

// Carries parsed values to the catalogue and to preset_text_serialise. It holds copies, so the
// text buffer may be overwritten once parsing is done.
PresetScratch g_preset_scratch;
// Serves both as input for reads and as output for composed texts, so a read destroys a text not
// yet written and the reverse.
char g_preset_text[PRESET_TEXT_CAP];

namespace {

constexpr u64 SMALL_DECIMAL_DIGITS = 3;
constexpr u64 HEX_DIGITS_MAX = 8;
// Each line starts with '#', so the parser skips the header when the file is read back.
constexpr const char* HEADER =
    "# an Ivra appearance preset -- 11 keys.\n"
    "#\n"
    "# Nothing here but how the screen looks. See docs/THEMES.md.\n";

bool blank(char c) { return c == ' ' || c == '\t'; }

// The value is a slice of the text without its own NUL, hence the length. With a cap of 24, a
// 30-byte value keeps its first 23 bytes. The cap must be at least 1, or cap - 1 wraps.
void copy_field(char* dest, u64 cap, const char* value, u64 len) {
  u64 n = len < cap - 1 ? len : cap - 1;
  for (u64 i = 0; i < n; i++) dest[i] = value[i];
  dest[n] = 0;
}

// 1 to 3 digits, capped; PRESET_UNSET on failure.
u64 small_decimal(const char* v, u64 len, u64 cap) {
  // Three digits keep the number at 999 or less, so it can never equal PRESET_UNSET. "0012" is
  // refused for its length, not its value.
  if (len == 0 || len > SMALL_DECIMAL_DIGITS) return PRESET_UNSET;
  u64 digits;
  u64 n = text_decimal_prefix(v, len, &digits);
  // The digits must make up the whole value: "12px" has 2 digits in 4 bytes and fails.
  if (digits != len) return PRESET_UNSET;
  // Too large a number is lowered, not refused: a radius of "99" becomes 24.
  return n < cap ? n : cap;
}

// 1 to 8 hex digits of either case; PRESET_UNSET on failure (eight f digits,
// whose value equals it, fail too).
u64 hex_value(const char* v, u64 len) {
  if (len == 0 || len > HEX_DIGITS_MAX) return PRESET_UNSET;
  u64 n = 0;
  for (u64 i = 0; i < len; i++) {
    char c = v[i];
    u64 d;
    if (c >= '0' && c <= '9') d = (u64)(c - '0');
    else if (c >= 'a' && c <= 'f') d = (u64)(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = (u64)(c - 'A' + 10);
    else return PRESET_UNSET;
    // Each digit moves the earlier ones up four bits: "3a" gives 3, then 3 * 16 + 10 = 58. Eight
    // digits at most keep the result within 32 bits.
    n = n << 4 | d;
  }
  return n;
}

u64 put(u64 pos, const char* text) { return text_append_bounded(g_preset_text, pos, PRESET_TEXT_CAP, text); }

// A text as a one-line value: cut at the first line feed or carriage return,
// so a name can never add lines of its own.
u64 put_value(u64 pos, const char* text) {
  u64 n = 0;
  while (text[n] && text[n] != '\n' && text[n] != '\r') n++;
  return text_append_bytes_bounded(g_preset_text, pos, PRESET_TEXT_CAP, text, n);
}

u64 put_line(u64 pos, const char* key, const char* value) {
  pos = put(pos, key);
  pos = put_value(pos, value);
  return put(pos, "\n");
}

const char* mode_word(u64 mode) { return mode == 0 ? "light" : mode == 1 ? "dark" : "auto"; }

// "accent=" and the colour as lowercase hex: six digits, or up to eight when
// the parsed value is wider; nothing when unset.
u64 put_accent(u64 pos, u64 accent, bool keep_wide) {
  // The key is written even for an unset accent; preset_key_set reads the empty value back as
  // unset.
  pos = put(pos, "accent=");
  if (accent != PRESET_UNSET) {
    // Six is the least, so 0xFF is padded to "0000ff". With keep_wide, a digit is added while bits
    // remain above: 0x1234567 takes seven.
    u64 digits = 6;
    if (keep_wide)
      while (digits < HEX_DIGITS_MAX && (accent >> (4 * digits)) != 0) digits++;
    else
      accent &= 0xFFFFFF;
    char hex[HEX_DIGITS_MAX + 1];
    for (u64 i = 0; i < digits; i++) hex[i] = "0123456789abcdef"[(accent >> (4 * (digits - 1 - i))) & 0xF];
    hex[digits] = 0;
    pos = put(pos, hex);
  }
  return put(pos, "\n");
}

// Does not test for PRESET_UNSET; preset_text_serialise does so before calling.
u64 put_decimal_line(u64 pos, const char* key, u64 value) {
  pos = put(pos, key);
  char digits[24];
  text_append_decimal(digits, 0, value);
  pos = put(pos, digits);
  return put(pos, "\n");
}

}  // namespace

// ------------------------------------------------------------------ [scratch]

void preset_scratch_reset() {
  PresetScratch& s = g_preset_scratch;
  s.display_name[0] = s.scheme[0] = s.shape[0] = s.dark_scheme[0] = 0;
  // Automatic mode, the same value an unknown mode word gets.
  s.mode = 2;
  s.accent = s.radius = s.taskbar_alpha = s.window_alpha = s.taskbar_blur = PRESET_UNSET;
  s.edge = 0;
  s.align = 0;
  s.rejected = s.accepted = 0;
}

// -------------------------------------------------------------------- [parse]

void preset_text_parse(const char* bytes, u64 length) {
  PresetScratch& s = g_preset_scratch;
  // Only the counters are cleared here. Callers run preset_scratch_reset first so that absent keys
  // get their defaults.
  s.rejected = s.accepted = 0;
  u64 pos = 0;
  while (pos < length) {
    u64 end = pos;
    while (end < length && bytes[end] != '\n') end++;
    u64 i = pos;
    u64 line_end = end;
    // Moved on before the checks below, so each early continue already stands at the next line.
    pos = end + 1;
    while (i < line_end && blank(bytes[i])) i++;
    if (i == line_end || bytes[i] == '#') continue;
    u64 eq = i;
    while (eq < line_end && bytes[eq] != '=') eq++;
    // A line without '=' is passed over and counts as neither accepted nor rejected, like blank
    // lines and comments.
    if (eq == line_end) continue;
    // The split is at the first '=', so a value may contain more of them: "name=a=b" gives "a=b".
    u64 key_end = eq;
    while (key_end > i && blank(bytes[key_end - 1])) key_end--;
    if (key_end == i) continue;
    u64 v = eq + 1;
    // The value is cut at a carriage return before blanks are trimmed, so "mode = dark \r" yields
    // the key "mode" and the value "dark".
    u64 v_end = v;
    while (v_end < line_end && bytes[v_end] != '\r') v_end++;
    while (v < v_end && blank(bytes[v])) v++;
    while (v_end > v && blank(bytes[v_end - 1])) v_end--;
    // A repeated key is set again, so its last accepted line wins, and each line is counted.
    if (preset_key_set(bytes + i, key_end - i, bytes + v, v_end - v)) s.accepted++;
    else s.rejected++;
  }
}

// Returns whether the line counts as accepted. Text values are accepted even when empty or cut to
// fit, while a refused value leaves the field as it was.
bool preset_key_set(const char* key, u64 key_len, const char* value, u64 value_len) {
  PresetScratch& s = g_preset_scratch;
  auto is = [&](const char* name) { return text_bytes_equal(key, key_len, name); };
  if (is("name")) return copy_field(s.display_name, PRESET_NAME_CAP, value, value_len), true;
  if (is("scheme")) return copy_field(s.scheme, PRESET_FIELD_CAP, value, value_len), true;
  if (is("dark_scheme")) return copy_field(s.dark_scheme, PRESET_FIELD_CAP, value, value_len), true;
  if (is("shape")) return copy_field(s.shape, PRESET_FIELD_CAP, value, value_len), true;
  if (is("mode")) {
    // Any word other than "light" or "dark" means automatic and is still accepted.
    s.mode = text_bytes_equal(value, value_len, "light") ? 0 : text_bytes_equal(value, value_len, "dark") ? 1 : 2;
    return true;
  }
  if (is("accent")) {
    if (value_len == 0) {
      s.accent = PRESET_UNSET;
      return true;
    }
    u64 a = hex_value(value, value_len);
    if (a == PRESET_UNSET) return false;
    s.accent = a;
    return true;
  }
  if (is("edge")) {
    // The names come from taskbar_edge_name, which the writers use too, so a written edge reads
    // back as the same index.
    for (u64 e = 0; e < TASKBAR_EDGE_UNKNOWN; e++) {
      if (text_bytes_equal(value, value_len, taskbar_edge_name(e))) {
        s.edge = e;
        return true;
      }
    }
    return false;
  }
  if (is("align")) {
    // Anything but "center" is accepted as left.
    s.align = text_bytes_equal(value, value_len, "center") ? 1 : 0;
    return true;
  }
  // Key, destination field and upper limit of the plain numbers. A new entry also needs a default
  // in preset_scratch_reset and a line in preset_text_serialise.
  static const struct {
    const char* key;
    u64 PresetScratch::*field;
    u64 cap;
  } NUMBERS[] = {
      {"radius", &PresetScratch::radius, 24},
      {"taskbar_alpha", &PresetScratch::taskbar_alpha, 100},
      {"window_alpha", &PresetScratch::window_alpha, 100},
      {"taskbar_blur", &PresetScratch::taskbar_blur, 16},
  };
  for (const auto& n : NUMBERS) {
    if (!is(n.key)) continue;
    u64 v = small_decimal(value, value_len, n.cap);
    if (v == PRESET_UNSET) return false;
    s.*(n.field) = v;
    return true;
  }
  return false;
}

// -------------------------------------------------------------------- [write]

u64 preset_text_build(const char* display_name, const char* scheme, u64 mode, const char* shape, u64 accent,
                      u64 edge, u64 align) {
  // Starts over the shared buffer, so whatever the caller read there must be used up by now, and
  // no text argument may point into it.
  u64 pos = put(0, HEADER);
  pos = put_line(pos, "name=", display_name);
  pos = put_line(pos, "scheme=", scheme);
  pos = put_line(pos, "mode=", mode_word(mode));
  pos = put_line(pos, "shape=", shape);
  pos = put_accent(pos, accent, false);
  pos = put_line(pos, "edge=", taskbar_edge_name(edge));
  pos = put_line(pos, "align=", align == 1 ? "center" : "left");
  pos = put_decimal_line(pos, "radius=", theme_radius());
  pos = put_decimal_line(pos, "taskbar_alpha=", theme_taskbar_alpha());
  pos = put_decimal_line(pos, "window_alpha=", theme_window_alpha());
  return put_decimal_line(pos, "taskbar_blur=", theme_blur());
}

u64 preset_text_serialise() {
  // Reads only the scratch, so it can replace the very text that was just parsed. Comments,
  // unknown keys and rejected lines of the source do not survive.
  const PresetScratch& s = g_preset_scratch;
  u64 pos = put(0, HEADER);
  // Without a name line, the catalogue shows the file name instead.
  if (s.display_name[0]) pos = put_line(pos, "name=", s.display_name);
  pos = put_line(pos, "scheme=", s.scheme);
  if (s.dark_scheme[0]) pos = put_line(pos, "dark_scheme=", s.dark_scheme);
  pos = put_line(pos, "mode=", mode_word(s.mode));
  pos = put_line(pos, "shape=", s.shape);
  pos = put_accent(pos, s.accent, true);
  pos = put_line(pos, "edge=", taskbar_edge_name(s.edge));
  pos = put_line(pos, "align=", s.align == 1 ? "center" : "left");
  // Unset numbers are left out so that they read back as unset. A radius of 0 is a real value and
  // is written.
  if (s.radius != PRESET_UNSET) pos = put_decimal_line(pos, "radius=", s.radius);
  if (s.taskbar_alpha != PRESET_UNSET) pos = put_decimal_line(pos, "taskbar_alpha=", s.taskbar_alpha);
  if (s.window_alpha != PRESET_UNSET) pos = put_decimal_line(pos, "window_alpha=", s.window_alpha);
  if (s.taskbar_blur != PRESET_UNSET) pos = put_decimal_line(pos, "taskbar_blur=", s.taskbar_blur);
  return pos;
}

bool preset_id_valid(const char* id) {
  u64 n = 0;
  for (; id[n]; n++) {
    char c = id[n];
    // The id is the file name: one path component on one line, whole.
    if (c == '/' || c == '\n' || c == '\r' || n + 1 >= PRESET_ID_CAP) return false;
  }
  // Refuses the empty id as well as a leading dot.
  return n > 0 && id[0] != '.';
}

// -------------------------------------------------------------------- [files]

u64 preset_file_read(const char* path) {
  // Links among the system's presets are followed: the kernel resolves them
  // inside the root, and only a regular file is read.
  ReadStatus st;
  // Without the non-blocking flag, opening a named pipe that has no writer would hang.
  return file_read_text(path, O_NONBLOCK_, g_preset_text, PRESET_TEXT_CAP, &st);
}

bool preset_file_write(const char* path, u64 length) {
  // A text of 4096 bytes or more is refused before the file is touched.
  if (length >= PRESET_TEXT_CAP) return false;
  return write_file(path, g_preset_text, length) == 1;
}

bool preset_dir_ensure(const char* folder) {
  char dir[PRESET_PATH_CAP];
  if (str_len(folder) >= PRESET_PATH_CAP) return false;
  // Works on a copy because the trailing slashes are cut off; the n > 1 test keeps the root "/"
  // itself.
  u64 n = str_copy_bounded(dir, folder, PRESET_PATH_CAP);
  while (n > 1 && dir[n - 1] == '/') dir[--n] = 0;
  i64 fd = dir_open(dir);
  // The folder is made only when it cannot be opened. The result of making it is ignored: the
  // second open decides, so a folder that appeared in the meantime also counts.
  if (sys_failed(fd)) {
    dir_make(dir, 0755);
    fd = dir_open(dir);
  }
  if (sys_failed(fd)) return false;
  sys_close(fd);
  return true;
}

bool preset_path_join(const char* folder, const char* name, char path[PRESET_PATH_CAP]) {
  u64 a = str_len(folder), b = str_len(name);
  // Equality fails too, because the NUL needs a byte: 127 bytes fit, 128 do not. No separator is
  // added, so the folder must end in '/'.
  if (a + b >= PRESET_PATH_CAP) {
    path[0] = 0;
    return false;
  }
  u64 pos = text_append(path, 0, folder);
  text_append(path, pos, name);
  return true;
}
