/*
 * Reads the theme in force and the scheme folder into the appearance page's shared record, and
 * turns a chosen look back into the lines of the theme file. A caller fills a look from the
 * running theme, replaces the fields the user changed and passes it to the writer. The values
 * outside the look are read from the theme during the write, so a setter for one of them has to
 * run first. The list, the status lines and the file text live in static buffers, so these
 * functions are not reentrant.
 */
#include "kernel/user/settings/pages/appearance/appearance_data.h"

#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/pages/conf_lines.h"
#include "kernel/user/settings/text_line.h"
#include "lib/base/conf_keep.h"
#include "lib/base/file.h"
#include "lib/base/msg.h"
#include "lib/base/text.h"
#include "lib/base/trace.h"
#include "lib/base/user_tree.h"
#include "lib/base/utf8.h"
#include "lib/theme/theme.h"
#include "lib/theme/theme_file.h"

AppearancePage appearance;
char accent_text[ACCENT_TEXT_CAP];
char wallpaper_path[WALLPAPER_PATH_CAP];

namespace {

// The lines the page writes; every other key of the file is kept.
constexpr const char* THEME_CONF_KEYS[] = {"scheme",  "mode",        "shape",      "lift",          "tilt",
                                           "swing",   "blur",        "blur_tint",  "blur_noise",    "accent",
                                           "light_start", "dark_start", "radius",  "taskbar_alpha", "window_alpha",
                                           "shadow",  "transparency"};

char theme_conf_text[THEME_CONF_TEXT];

}  // namespace

u64 scheme_list_load(const char* folder) {
  static DirReader reader;  // 4 KiB: kept off the stack
  DirReader* r = &reader;
  // Opening comes before the list is cleared, which is what keeps the old list on failure; the 0
  // returned then can differ from scheme_count().
  if (!dir_reader_open(r, folder)) return 0;
  AppearancePage& a = appearance;
  u64 pos = 0, count = 0;
  a.scheme_names[0] = 0;
  while (const char* name = dir_reader_next(r)) {
    if (name[0] == '.' || count >= SCHEME_MAX) continue;
    char* slot = a.scheme_slots[count];
    // A long name is cut at a character boundary.
    u64 n = utf8_fit(name, str_len(name), SCHEME_NAME_KEEP);
    for (u64 i = 0; i < n; i++) slot[i] = name[i];
    slot[n] = 0;
    // Twelve names of 30 bytes with their line feeds take 372 bytes, so the joined list fits its
    // 512.
    pos = text_append_bounded(a.scheme_names, pos, SCHEME_NAMES_BYTES, slot);
    pos = text_append_bounded(a.scheme_names, pos, SCHEME_NAMES_BYTES, "\n");
    count++;
  }
  dir_reader_close(r);
  // The line feed separates names and does not end the last one: two files a and b give "a\nb".
  if (pos > 0 && a.scheme_names[pos - 1] == '\n') a.scheme_names[pos - 1] = 0;
  a.scheme_count = count;
  return count;
}

u64 scheme_count() { return appearance.scheme_count; }

u64 text_append_hundredths(char* buf, u64 pos, u64 cap, u64 value) {
  char t[32];
  // The largest u64 leaves 18 digits before the comma, so the text fits the 32 bytes.
  u64 p = text_append_decimal(t, 0, value / 100);
  p = text_append(t, p, ",");
  text_append_two_digits(t, p, value % 100);
  return text_append_fit(buf, pos, cap, t);
}

// The last digit needs no % 60, because 60 is a multiple of 10: minute 1439 gives 2, 3, 5 and 9,
// so "23:59".
u64 text_append_hhmm(char* buf, u64 pos, u64 cap, u64 minutes) {
  char t[6] = {(char)('0' + minutes / 600 % 10), (char)('0' + minutes / 60 % 10), ':',
               (char)('0' + minutes % 60 / 10), (char)('0' + minutes % 10), 0};
  return text_append_fit(buf, pos, cap, t);
}

void theme_status_texts() {
  TextLine c = text_line(appearance.contrast_line, APPEARANCE_LINE);
  c.key("settings.contrast.text");
  c.pos = text_append_hundredths(c.buf, c.pos, c.cap, theme_accent_text_contrast());
  c.key("settings.contrast.ui");
  c.pos = text_append_hundredths(c.buf, c.pos, c.cap, theme_accent_surface_contrast());
  c.key(theme_accent_fits() ? "settings.contrast.ok" : "settings.contrast.fail");

  TextLine a = text_line(appearance.accent_line, APPEARANCE_LINE);
  // The first case that holds wins: rejected lines hide what happened to the accent, and an accent
  // that does not fit hides whether it was moved.
  if (theme_rejected_lines() != 0) {
    a.key("settings.status.badkeys");
    a.number(theme_rejected_lines());
  } else if (!theme_accent_fits()) {
    a.key("settings.accent.none");
  } else if (theme_accent_unchanged()) {
    a.key("settings.accent.exact");
  } else {
    a.key("settings.accent.moved");
    a.number(theme_accent_shift());
    a.key("settings.accent.steps");
  }
}

// With full 25 and maximum 45, levels 0 to 3 give 0, 12, 25 and 45; the half is rounded down, and
// a level above 3 counts as full.
u64 motion_value_of_level(u64 level, u64 full, u64 maximum) {
  if (level == 0) return 0;
  if (level == 1) return full / 2;
  return level == 3 ? maximum : full;
}

// Values between the levels fall into a range: with full 25 and maximum 45, 1 to 24 is level 1, 25
// to 44 level 2, and 45 or more level 3. Turning 30 into a level and back therefore gives 25.
u64 motion_level_of_value(u64 value, u64 full, u64 maximum) {
  if (value == 0) return 0;
  if (value >= maximum) return 3;
  return value < full ? 1 : 2;
}

u64 blur_noise_of_level(u64 blur_level) { return blur_level != 0 ? 3 : 0; }

void theme_look_in_force(ThemeConfLook* look, char accent_buf[ACCENT_TEXT_CAP]) {
  accent_text_of_theme(accent_buf);
  look->scheme = theme_scheme_name();
  look->mode = theme_mode();
  // The look keeps a pointer to the caller's buffer, so that buffer must outlive the look.
  look->accent = accent_buf;
  look->shape = theme_shape_name();
  look->lift = theme_effect_lift();
  look->tilt = theme_effect_tilt();
  look->swing = theme_effect_swing();
  look->blur = theme_effect_blur();
  look->blur_tint = theme_effect_blur_tint();
  look->blur_noise = theme_effect_blur_noise();
}

const char* shape_name_of_choice(u64 shape) { return shape == 1 ? "modern" : "classic"; }

void accent_text_of_theme(char out[ACCENT_TEXT_CAP]) {
  u64 accent = theme_accent_override();
  // Zero means no override, so black needs its own marker, which is written as the colour 0.
  if (accent == 0) {
    out[0] = 0;
    return;
  }
  colour_hex6(out, (u32)(accent == THEME_ACCENT_BLACK ? 0 : accent & 0xFFFFFF));
}

ConfKeepResult theme_conf_write(const ThemeConfLook& look) {
  TextLine c = text_line(theme_conf_text, THEME_CONF_TEXT);
  conf_line(c, "scheme=", look.scheme);
  conf_line(c, "mode=", look.mode == 0 ? "light" : look.mode == 1 ? "dark" : "auto");
  conf_line(c, "shape=", look.shape);
  conf_line_number(c, "lift=", look.lift);
  conf_line_number(c, "tilt=", look.tilt);
  conf_line_number(c, "swing=", look.swing);
  conf_line_number(c, "blur=", look.blur);
  conf_line_number(c, "blur_tint=", look.blur_tint);
  conf_line_number(c, "blur_noise=", look.blur_noise);
  conf_line(c, "accent=", look.accent);
  c.text("light_start=");
  c.pos = text_append_hhmm(c.buf, c.pos, c.cap, theme_light_start());
  // The time is appended without a line feed, so the next key's text starts with one.
  c.text("\ndark_start=");
  c.pos = text_append_hhmm(c.buf, c.pos, c.cap, theme_dark_start());
  c.text("\n");
  // Only a radius set on purpose is written: the shape's own radius written
  // here would hold all four radii against every later shape.
  if (theme_radius_override() != THEME_RADIUS_NONE) conf_line_number(c, "radius=", theme_radius());
  conf_line_number(c, "taskbar_alpha=", theme_taskbar_alpha());
  conf_line_number(c, "window_alpha=", theme_window_alpha());
  conf_line(c, "shadow=", theme_shadow_on() ? "on" : "off");
  u64 t = theme_transparency();
  conf_line(c, "transparency=", t == 0 ? "off" : t == 2 ? "strong" : "subtle");
  // The key list marks which old lines are replaced. A key written above but absent from it would
  // leave its old line beside the new one; radius is listed although it may not be written, so an
  // old radius line goes once the override is gone.
  return conf_keep_rewrite(THEME_CONF_PATH, c.buf, c.pos, ConfOwned{THEME_CONF_KEYS, nullptr});
}

bool accent_text_valid(const char* text) {
  u64 n = str_len(text);
  u64 colour;
  // The parsed colour is dropped; only whether the theme's own parser takes the text matters.
  return n == 0 || theme_parse_hex6(text, n, &colour);
}

u64 wallpaper_copy(const char* path) { return user_file_copy_out(path, WALLPAPER_FILE, WALLPAPER_MAX, WALLPAPER_MODE); }

void trace_shape() {
  struct Field {
    const char* name;
    u64 slot;
  };
  // Each label is paired with the theme_metric slot printed after it, in the order of the trace
  // line.
  constexpr Field METRICS[] = {{" ctrl_h=", 9}, {" radiusb=", 2}, {" shadow=", 10}, {" divider=", 12},
                               {" gap=", 7},    {" row=", 8},     {" padx=", 5}};
  trace_text("settings: shape file=");
  trace_text(theme_shape_name());
  trace_text(" name=");
  trace_text(theme_shape_label());
  trace_pair(" id=", (i64)theme_shape_distinct());
  trace_pair(" keys=", (i64)theme_shape_keys());
  for (const Field& f : METRICS) {
    trace_text(f.name);
    trace_number((i64)theme_metric(f.slot));
  }
  trace_pair(" aapx=", (i64)theme_corner_aa_count());
  trace_pair(" bad=", (i64)theme_rejected_lines());
  trace_newline();
}

