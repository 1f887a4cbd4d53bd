/*
 * Turns the appearance page's choices into the theme file and reports what is in force. Effect
 * levels picked in dropdowns become numbers, and theme_apply writes them together with the scheme
 * selected in the table; values the page does not pass are read from the theme library.
 * scheme_list_load has to run before theme_apply, which looks the selected row up in the loaded
 * names. The status functions fill fixed line buffers in the shared appearance state, and the
 * trace functions write theme values as single lines.
 */
#include "kernel/user/settings/appearance_state.h"

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/page_fields.h"
#include "kernel/user/settings/text_line.h"
#include "kernel/user/settings/trace_lines.h"
#include "lib/base/file.h"
#include "lib/base/msg.h"
#include "lib/base/text.h"
#include "lib/base/trace.h"
#include "lib/base/utf8.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/theme/theme.h"
#include "lib/wlib/bridge.h"
#include "lib/wlib/platform.h"

AppearancePage appearance;

namespace {

constexpr u64 OPACITY_MAX = 100;

// Dropdowns of the appearance page and the full and maximum value of each
// effect they choose.
constexpr u64 DD_MODE = 2;
constexpr u64 DD_SHAPE = 3;
struct Effect {
  u64 dropdown;
  u64 full;
  u64 maximum;
};
// Level 1 of this effect gives 40 / 2 = 20, level 2 gives 40 and level 3 gives 50.
constexpr Effect LIFT = {4, 40, 50};
constexpr Effect TILT = {5, 50, 80};
constexpr Effect SWING = {6, 25, 45};
constexpr Effect BLUR = {10, 6, 12};
constexpr Effect BLUR_TINT = {11, 18, 32};

u64 effect_value(const Effect& e) { return motion_value_of_level(dropdowns.selected[e.dropdown], e.full, e.maximum); }

// A "key=value" line of the theme file.
void conf_line(TextLine& c, const char* key, const char* value) { c.text(key).text(value).text("\n"); }
void conf_line_number(TextLine& c, const char* key, u64 value) { c.text(key).number(value).text("\n"); }

char theme_conf_text[THEME_CONF_TEXT];

}  // namespace

u64 scheme_list_load(const char* folder) {
  static DirReader reader;  // 4 KiB: kept off the stack
  DirReader* r = &reader;
  if (!dir_reader_open(r, folder)) return 0;
  AppearancePage& a = appearance;
  u64 pos = 0, count = 0;
  a.scheme_names[0] = 0;
  while (const char* name = dir_reader_next(r)) {
    // Names beginning with a dot, "." and ".." among them, are left out; once the list is full the
    // loop still reads on to the end of the folder.
    if (name[0] == '.' || count >= SCHEME_MAX) continue;
    char* slot = a.scheme_slots[count];
    // A long name is cut at a character boundary.
    u64 n = utf8_fit(name, str_len(name), SCHEME_NAME_KEEP);
    for (u64 i = 0; i < n; i++) slot[i] = name[i];
    slot[n] = 0;
    pos = text_append_bounded(a.scheme_names, pos, SCHEME_NAMES_BYTES, slot);
    pos = text_append_bounded(a.scheme_names, pos, SCHEME_NAMES_BYTES, "\n");
    count++;
  }
  dir_reader_close(r);
  if (pos > 0 && a.scheme_names[pos - 1] == '\n') a.scheme_names[pos - 1] = 0;
  a.scheme_count = count;
  return count;
}

u64 scheme_count() { return appearance.scheme_count; }

// Writes a decimal comma: 453 becomes "4,53". The number is put together in t so that it is
// appended as one piece.
u64 text_append_hundredths(char* buf, u64 pos, u64 cap, u64 value) {
  char t[32];
  u64 p = text_append_decimal(t, 0, value / 100);
  p = text_append(t, p, ",");
  text_append_two_digits(t, p, value % 100);
  return text_append_fit(buf, pos, cap, t);
}

// Takes minutes since midnight: 1439 gives 1439 / 600 = 2, 23 % 10 = 3, 59 / 10 = 5 and 1439 % 10
// = 9, so "23:59".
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
  // The first case that holds is the only one shown: rejected theme lines come before an accent
  // that does not fit, and the shift is named only for an accent that fits and was changed.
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

u64 motion_value_of_level(u64 level, u64 full, u64 maximum) {
  if (level == 0) return 0;
  if (level == 1) return full / 2;
  return level == 3 ? maximum : full;
}

// Sorts a value into the bands of motion_value_of_level. With full 40 and maximum 50, 20 gives
// level 1, 45 gives 2 and 60 gives 3, so values between the presets find a level too.
u64 motion_level_of_value(u64 value, u64 full, u64 maximum) {
  if (value == 0) return 0;
  if (value >= maximum) return 3;
  return value < full ? 1 : 2;
}

u64 blur_noise_of_level(u64 blur_level) { return blur_level != 0 ? 3 : 0; }

bool theme_conf_write(const char* scheme, u64 mode, const char* accent, u64 shape, u64 lift, u64 tilt, u64 swing,
                      u64 blur, u64 blur_tint, u64 blur_noise) {
  TextLine c = text_line(theme_conf_text, THEME_CONF_TEXT);
  conf_line(c, "scheme=", scheme);
  conf_line(c, "mode=", mode == 0 ? "light" : mode == 1 ? "dark" : "auto");
  conf_line(c, "shape=", shape == 1 ? "modern" : "classic");
  conf_line_number(c, "lift=", lift);
  conf_line_number(c, "tilt=", tilt);
  conf_line_number(c, "swing=", swing);
  conf_line_number(c, "blur=", blur);
  conf_line_number(c, "blur_tint=", blur_tint);
  conf_line_number(c, "blur_noise=", blur_noise);
  conf_line(c, "accent=", accent);
  // The light and dark start times and the lines after them come from the current theme, so
  // rewriting the file keeps them. The time helper works on the raw buffer, hence the position
  // carried back by hand.
  c.text("light_start=");
  c.pos = text_append_hhmm(c.buf, c.pos, c.cap, theme_light_start());
  c.text("\ndark_start=");
  c.pos = text_append_hhmm(c.buf, c.pos, c.cap, theme_dark_start());
  c.text("\n");
  conf_line_number(c, "radius=", theme_radius());
  conf_line_number(c, "taskbar_alpha=", theme_taskbar_alpha());
  conf_line_number(c, "window_alpha=", theme_window_alpha());
  conf_line(c, "shadow=", theme_shadow_on() ? "on" : "off");
  u64 t = theme_transparency();
  conf_line(c, "transparency=", t == 0 ? "off" : t == 2 ? "strong" : "subtle");
  return write_file(PRESET_THEME_CONF, c.buf, c.pos) == 1;
}

void theme_apply(u64 transparency) {
  // This comes first because theme_conf_write reads the transparency back from the theme; set any
  // later, the file would get the old one.
  theme_set_transparency(transparency);
  i64 row = table_selected_row((ElementId)SCHEME_TABLE_ID);
  // With no row selected, or a row past the loaded names, no file is written; the transparency is
  // set all the same.
  if (row >= 0 && (u64)row < appearance.scheme_count) {
    u64 blur_level = dropdowns.selected[BLUR.dropdown];
    theme_conf_write(appearance.scheme_slots[row], dropdowns.selected[DD_MODE], accent_text,
                     dropdowns.selected[DD_SHAPE], effect_value(LIFT), effect_value(TILT), effect_value(SWING),
                     effect_value(BLUR), effect_value(BLUR_TINT), blur_noise_of_level(blur_level));
  }
  trace_glass();
}

u64 glass_alpha_in_force() {
  u64 handle = ui_window_handle();
  if (handle != 0) {
    i64 a = sys_window_attribute(handle, WIN_ATTR_OPACITY);
    // An answer outside 1 to 100 is not taken as an opacity; the theme's value then stands in, as
    // it does without a window.
    if (a >= 1 && a <= (i64)OPACITY_MAX) return (u64)a;
  }
  return theme_taskbar_alpha();
}

void glass_status_text() {
  if (appearance.glass_line_enabled == 0) return;
  u64 in_force = glass_alpha_in_force();
  u64 p = line_buf_append(0, msg_text("settings.glass.tbalpha"));
  // The value in force is added only when it exceeds the theme's: 60 in the theme and 85 in force
  // append " (wirkt 85)".
  if (in_force > theme_taskbar_alpha()) {
    p = line_buf_append(p, " (wirkt ");
    p = line_buf_append_decimal(p, in_force);
    p = line_buf_append(p, ")");
  }
  line_buf[p] = 0;
  text_append_fit(appearance.glass_line, 0, GLASS_LINE, line_buf);
  ui_request_rebuild();
}

void trace_shape() {
  struct Field {
    const char* name;
    u64 slot;
  };
  constexpr Field METRICS[] = {{" ctrl_h=", 9}, {" radiusb=", 2}, {" shadow=", 10}, {" divider=", 12},
                               {" gap=", 7},    {" row=", 8},     {" padx=", 5}};
  trace_text("settings: shape file=");
  trace_text(theme_shape_name());
  trace_text(" name=");
  trace_text(theme_shape_label());
  trace_text(" id=");
  trace_number((i64)theme_shape_distinct());
  trace_text(" keys=");
  trace_number((i64)theme_shape_keys());
  for (const Field& f : METRICS) {
    trace_text(f.name);
    trace_number((i64)theme_metric(f.slot));
  }
  trace_text(" aapx=");
  trace_number((i64)theme_corner_aa_count());
  trace_text(" bad=");
  trace_number((i64)theme_rejected_lines());
  trace_newline();
}

// Pairs the theme's values with those in force: tba with ist, and blur with blurist.
void trace_glass() {
  trace_text("settings: glas radius=");
  trace_number((i64)theme_radius());
  trace_text(" tba=");
  trace_number((i64)theme_taskbar_alpha());
  trace_text(" wa=");
  trace_number((i64)theme_window_alpha());
  trace_text(" blur=");
  trace_number((i64)theme_blur());
  trace_text(" ist=");
  trace_number((i64)glass_alpha_in_force());
  trace_text(" blurist=");
  trace_number((i64)qexb_blur_in_force());
  trace_text(" frost=");
  trace_number((i64)qexb_frost_level());
  trace_newline();
}
