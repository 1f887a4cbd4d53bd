// Index of this file
//   the look the page writes: the controls against the theme in force
//   start-up: the appearance state before the window opens, the start
//             selections of the page's controls
//   main loop: the ids turned into the apply action, the glass watcher
//   actions: apply (look, wallpaper, taskbar), sliders, the taskbar edge and
//            transparency choices
//   build and painters: the layout, the accent swatches, the wallpaper tile
//   glass: the opacity in force, its status line and trace line
//   first frame
#include "kernel/user/settings/pages/appearance/appearance_page.h"

#include "kernel/user/settings/build.h"
#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/page_rows.h"
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/routes.h"
#include "kernel/user/settings/shell_traces.h"
#include "kernel/user/settings/text_line.h"
#include "kernel/user/settings/trace_lines.h"
#include "lib/base/conf_keep.h"
#include "lib/base/msg.h"
#include "lib/base/text.h"
#include "lib/base/trace.h"
#include "lib/qexapp/a11y_nodes.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/roles.h"
#include "lib/qexapp/scroll_area.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/text_entry.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/theme/theme.h"
#include "lib/theme/theme_file.h"
#include "lib/theme/theme_load.h"
#include "lib/wlib/bridge.h"
#include "lib/wlib/platform.h"

u64 accent_swatch_selected = 99;

namespace {

constexpr u64 OPACITY_MAX = 100;

// The appearance sliders: id, range and the value in force each shows.
struct GlassSlider {
  i32 id;
  u64 low;
  u64 high;
  u64 (*in_force)();
  void (*set)(u64 value);
};
constexpr GlassSlider GLASS_SLIDERS[] = {
    {ID_RADIUS_SLIDER, 0, THEME_RADIUS_MAX, theme_radius, theme_set_radius},
    {ID_TASKBAR_ALPHA_SLIDER, 0, OPACITY_MAX, theme_taskbar_alpha, theme_set_taskbar_alpha},
    {ID_WINDOW_ALPHA_SLIDER, 0, OPACITY_MAX, theme_window_alpha, theme_set_window_alpha},
    {ID_BLUR_SLIDER, 0, 16, theme_blur, theme_set_blur},
};

// The effect dropdowns and the full and maximum value of each effect they
// choose a level of.
struct Effect {
  i32 dropdown;
  u64 full;
  u64 maximum;
};
constexpr Effect LIFT = {ID_LIFT, 40, 50};
constexpr Effect TILT = {ID_TILT, 50, 80};
constexpr Effect SWING = {ID_SWING, 25, 45};
constexpr Effect BLUR = {ID_BLUR_LEVEL, 6, 12};
constexpr Effect BLUR_TINT = {ID_BLUR_TINT, 18, 32};

u64 effect_level(const Effect& e, u64 value) { return motion_level_of_value(value, e.full, e.maximum); }
// The effect's value as the page writes it: the value in force while its
// dropdown still shows the level of that value, so a level the user did not
// touch does not round the value to a level's; else the chosen level's.
u64 effect_value(const Effect& e, u64 in_force) {
  u64 level = dropdowns.selected[e.dropdown];
  return level == effect_level(e, in_force) ? in_force : motion_value_of_level(level, e.full, e.maximum);
}

// The scheme list's row of a scheme name; -1 when it is not listed.
i64 scheme_row_of(const char* name) {
  for (u64 i = 0; i < appearance.scheme_count; i++)
    if (str_equal(appearance.scheme_slots[i], name)) return (i64)i;
  return -1;
}

// The selected row of the scheme list when it names a listed scheme, else -1.
i64 scheme_row_selected() {
  i64 row = table_selected_row(ID_SCHEME_LIST);
  return row >= 0 && (u64)row < appearance.scheme_count ? row : -1;
}

char in_force_accent[ACCENT_TEXT_CAP];

// The look the page's controls choose: every value a control still shows as
// loaded is the theme's own, so what the user did not change is written as it
// is in force.
ThemeConfLook look_of_page() {
  ThemeConfLook l;
  theme_look_in_force(&l, in_force_accent);
  i64 row = scheme_row_selected();
  if (row >= 0) l.scheme = appearance.scheme_slots[row];
  l.mode = dropdowns.selected[ID_THEME_MODE];
  l.accent = accent_text;
  if (dropdowns.selected[ID_SHAPE] != theme_shape_distinct()) l.shape = shape_name_of_choice(dropdowns.selected[ID_SHAPE]);
  l.lift = effect_value(LIFT, l.lift);
  l.tilt = effect_value(TILT, l.tilt);
  l.swing = effect_value(SWING, l.swing);
  u64 blur_before = l.blur;
  l.blur = effect_value(BLUR, l.blur);
  l.blur_tint = effect_value(BLUR_TINT, l.blur_tint);
  if (dropdowns.selected[ID_BLUR_LEVEL] != effect_level(BLUR, blur_before))
    l.blur_noise = blur_noise_of_level(dropdowns.selected[ID_BLUR_LEVEL]);
  return l;
}

// The look of the theme in force, for the writes that change one value of
// the running theme (a slider, the transparency).
ConfKeepResult look_in_force_write() {
  ThemeConfLook l;
  theme_look_in_force(&l, in_force_accent);
  return theme_conf_write(l);
}

}  // namespace

void appearance_controls_from_theme() {
  dropdowns.selected[ID_THEME_MODE] = theme_mode() <= THEME_MODE_AUTO ? theme_mode() : THEME_MODE_AUTO;
  dropdowns.selected[ID_SHAPE] = theme_shape_distinct();
  dropdowns.selected[ID_TRANSPARENCY] = theme_transparency();
  dropdowns.selected[ID_LIFT] = effect_level(LIFT, theme_effect_lift());
  dropdowns.selected[ID_TILT] = effect_level(TILT, theme_effect_tilt());
  dropdowns.selected[ID_SWING] = effect_level(SWING, theme_effect_swing());
  dropdowns.selected[ID_BLUR_LEVEL] = effect_level(BLUR, theme_effect_blur());
  dropdowns.selected[ID_BLUR_TINT] = effect_level(BLUR_TINT, theme_effect_blur_tint());
  accent_text_of_theme(accent_text);
  table_register(ID_SCHEME_LIST);
  table_select_row(ID_SCHEME_LIST, scheme_row_of(theme_scheme_name()));
}

namespace {

// The main status line, emptied: every action's status replaces the last.
TextLine status_begin() { return text_line(overview.status_line, sizeof overview.status_line); }

// Why a file was not written, and which.
void conf_failure(TextLine& l, const char* path, ConfKeepResult r) {
  l.key(r == CONF_KEEP_TOO_LARGE    ? "settings.status.conf_large"
        : r == CONF_KEEP_UNREADABLE ? "settings.status.conf_unreadable"
                                    : "settings.status.conf_failed")
      .text(path);
}

// The line for a step that failed, in an action of several steps: the first
// failure replaces the status, a later one joins it; no later success hides
// them.
TextLine failure_line(bool* failed) {
  if (!*failed) {
    *failed = true;
    return status_begin();
  }
  TextLine l{overview.status_line, sizeof overview.status_line, str_len(overview.status_line)};
  return l.text("; ");
}

// The elements the first frame's trace names, when the page is shown.
constexpr TraceName FIRST_FRAME_NAMES[] = {{"edge", ID_TASKBAR_EDGE},
                                           {"size", ID_TASKBAR_SIZE},
                                           {"autohide", ID_TASKBAR_AUTOHIDE},
                                           {"ontop", ID_TASKBAR_ONTOP},
                                           {"apply", ID_APPLY_LOOK}};

u64 last_glass_alpha = 0;  // the taskbar opacity in force at the last look
u64 last_look = 0;         // the theme's fingerprint when the window took its colours

}  // namespace

// ---- Start-up ----------------------------------------------------------------

void appearance_start() {
  theme_load();
  trace_shape();
  scheme_list_load(SCHEMES_DIR);
  theme_status_texts();
  text_append(wallpaper_path, 0, WALLPAPER_FILE);
  taskbar_load();
}

void appearance_load() {
  appearance_controls_from_theme();
  dropdowns.selected[ID_TASKBAR_EDGE] = taskbar.edge;
  dropdowns.selected[ID_TASKBAR_ALIGN] = taskbar.align;
  appearance.glass_line_enabled = 1;
  glass_status_text();
}

// ---- Main loop ---------------------------------------------------------------

i64 appearance_mode_option(i64 raw) {
  dropdowns.selected[ID_THEME_MODE] = (u64)(raw - ID_MODE_OPTION_FIRST);
  return ID_APPLY_LOOK;
}

i64 appearance_accent_swatch(i64 raw) {
  accent_swatch_selected = (u64)(raw - ID_ACCENT_SWATCH_FIRST);
  str_copy_bounded(accent_text, page_table.swatch_hex[accent_swatch_selected], ACCENT_TEXT_CAP);
  field_registry_push();
  return ID_APPLY_LOOK;
}

i64 appearance_wallpaper_tile(i64) {
  element_focus(ID_WALLPAPER_PATH);
  return 0;
}

void appearance_watch() {
  // The window's colours and radii are the theme's: whenever the theme
  // changes (a look applied, a slider moved, the engine's own re-check), the
  // toolkit's theme record is filled again and the window repainted.
  u64 look = theme_fingerprint() ^ (theme_metric(METRIC_RADIUS_BUTTON) << 40) ^ ((u64)theme_is_dark() << 63);
  if (look != last_look) {
    last_look = look;
    qexb_theme_fill();
    ui_request_rebuild();
  }
  u64 a = glass_alpha_in_force();
  // The frosted glass follows the blur in force; a change repaints the frame.
  bool frost = qexb_frost_sync();
  if (frost) ui_request_rebuild();
  if (a == last_glass_alpha && !frost) return;
  last_glass_alpha = a;
  glass_status_text();
  trace_glass();
}

// ---- Actions -----------------------------------------------------------------

void appearance_apply(i32) {
  // A colour the theme would reject is refused in its field: nothing is
  // written, and the text stays for the user to mend.
  if (!accent_text_valid(accent_text)) {
    status_begin().key("settings.status.accent_bad");
    element_focus(ID_ACCENT_FIELD);
    trace_state();
    return;
  }
  bool failed = false;
  u64 shadow_before = theme_shadow_on() ? 1 : 0;
  theme_set_shadow(control_value(ID_SHADOW_SWITCH) != 0 ? 1 : 0);
  ThemeConfLook look = look_of_page();
  ConfKeepResult written = theme_conf_write(look);
  if (written == CONF_KEEP_OK) {
    char scheme[SCHEME_SLOT];
    str_copy_bounded(scheme, look.scheme, sizeof scheme);
    theme_load();
    trace_shape();
    theme_status_texts();
    appearance_controls_from_theme();
    status_begin().key("settings.status.scheme_ok").text(scheme);
  } else {
    theme_set_shadow(shadow_before);  // the running look stays the one in the file
    TextLine l = failure_line(&failed);
    conf_failure(l, THEME_CONF_PATH, written);
  }
  if (!str_equal(wallpaper_path, WALLPAPER_FILE)) {
    u64 copied = wallpaper_copy(wallpaper_path);
    if (copied == 0) {
      failure_line(&failed).key("settings.status.wallpaper_fail");
    } else if (!failed) {
      status_begin().key("settings.status.wallpaper_ok").number(copied);
    }
  }
  taskbar.edge = dropdowns.selected[ID_TASKBAR_EDGE];
  taskbar.autohide = control_value(ID_TASKBAR_AUTOHIDE) != 0 ? 1 : 0;
  taskbar.ontop = control_value(ID_TASKBAR_ONTOP) != 0 ? 1 : 0;
  taskbar.align = dropdowns.selected[ID_TASKBAR_ALIGN];
  taskbar_size_field_parse(taskbar_size_text);
  ConfKeepResult saved = taskbar_save();
  if (saved != CONF_KEEP_OK) {
    TextLine l = failure_line(&failed);
    conf_failure(l, TASKBAR_CONF, saved);
  }
  trace_taskbar();
  trace_state();
}

void appearance_slider_changed(i32 id) {
  // A theme file the page may not rewrite keeps the running look as it is.
  ConfKeepResult r = conf_keep_check(THEME_CONF_PATH);
  if (r == CONF_KEEP_OK) {
    for (const GlassSlider& g : GLASS_SLIDERS)
      if (g.id == id) g.set(slider_value_get((u64)id, g.low, g.high));
  }
  // The engine clamps: a slider pulled past what it takes snaps back.
  for (const GlassSlider& g : GLASS_SLIDERS) slider_value_set((u64)g.id, g.low, g.high, g.in_force());
  if (r == CONF_KEEP_OK) r = look_in_force_write();
  if (r != CONF_KEEP_OK) {
    TextLine l = status_begin();
    conf_failure(l, THEME_CONF_PATH, r);
  }
  glass_status_text();
  trace_glass();
}

void taskbar_edge_chosen(i32) {
  taskbar.edge = dropdowns.selected[ID_TASKBAR_EDGE];
  taskbar_size_field_refresh();
  text_field_set_text(ID_TASKBAR_SIZE, taskbar_size_text);
}

void transparency_chosen(i32) { theme_apply(dropdowns.selected[ID_TRANSPARENCY]); }

// ---- Build and painters ------------------------------------------------------

namespace {

constexpr i64 CONTROL_H = 28;
constexpr i64 SEGMENT_H = 30;
constexpr u64 SEGMENT_W = 92;
constexpr u64 SWATCH_SIDE = 30;
constexpr u64 SWATCH_GAP = 4;
constexpr u64 LEVEL_W = 100;
constexpr u64 BLUR_W = 120;
constexpr u64 EDGE_W = 150;
constexpr i64 SIZE_FIELD_W = 80;
constexpr i64 ROW_GAP_LEVELS = 4;
constexpr i64 ROW_GAP_GLASS = 6;
constexpr u64 CONTRAST_LINES = 2;
constexpr u64 SLIDER_VALUE_ROOM = 64;  // "100 %" and its gap
constexpr u64 SELECTED_RING = 0x7F7F7F;
constexpr u64 WALLPAPER_FILL = 0x0C2C5D;
constexpr u64 WALLPAPER_SKY = 0x66BBFF;
constexpr u64 WALLPAPER_BAR = 0x051045;
constexpr u32 WALLPAPER_CAPTION = 0xFFFFFF;

i64 scheme_list_height() { return layout_is_short() ? 100 : 118; }

// A dropdown of the page: its caption is the selected choice; a reader hears
// what it chooses.
void dropdown_build(i64 parent, i32 id, const char* choices_key, const char* name_key, i64 w) {
  i64 node = dropdown_create(parent, dropdown_caption((u64)id, msg_text(choices_key)), id);
  element_set_size(node, w, CONTROL_H);
  a11y_name_set(id, msg_text(name_key));
}

// A slider row: label, slider and its value label.
void slider_row_build(i64 parent, const GlassSlider& g, const char* label, const char* name_key, bool percent) {
  i64 row = row_create(parent);
  label_sized_create(row, label, (i64)slider_label_width());
  // In a narrow column the value label beside the slider needs its room.
  u64 w = slider_width();
  if (content_width_limit != 0) w = w > 2 * SLIDER_VALUE_ROOM ? w - SLIDER_VALUE_ROOM : w / 2;
  slider_create(row, g.id, w, (i64)slider_permille_of((u64)g.id, g.low, g.high, g.in_force()));
  slider_label_set(g.id, (i64)g.low, (i64)g.high, percent);
  a11y_name_set(g.id, msg_text(name_key));
}

}  // namespace

void appearance_tiles_build(i64 card) {
  label_with_note(card, msg_text("settings.p.mode"), msg_text("settings.p.mode2"));
  u64 w = layout_fit_width(SEGMENT_W, SEGMENT_COUNT, 2);
  i64 seg = segmented_create(card, ID_MODE_OPTION_FIRST, page_table.segment_names[0], PAGE_NAME_SLOT, SEGMENT_COUNT,
                             dropdowns.selected[ID_THEME_MODE], w);
  if (content_width_limit != 0) element_set_gap(seg, 2);
  label_with_note(card, msg_text("settings.p.acc"), msg_text("settings.p.acc2"));
  i64 row = row_create(card);
  element_set_gap(row, (i64)SWATCH_GAP);
  i64 a = (i64)layout_fit_width(SWATCH_SIDE, SWATCH_COUNT, SWATCH_GAP);
  for (u64 i = 0; i < SWATCH_COUNT; i++)
    custom_tile_create(row, ID_ACCENT_SWATCH_FIRST + (i32)i, page_table.swatch_names[i], a, a,
                       (DRAWN_ACCENT_SWATCH << DRAWN_KIND_SHIFT) + i, nav_paint);
}

void wallpaper_tile_build(i64 card) {
  label_with_note(card, msg_text("settings.p.wp"), msg_text("settings.p.wp2"));
  i64 row = row_create(card);
  custom_tile_create(row, ID_WALLPAPER_TILE, msg_text("settings.p.wp3"), (i64)layout_clamp_width(150),
                     layout_is_short() ? 40 : 84, DRAWN_WALLPAPER_TILE << DRAWN_KIND_SHIFT, nav_paint);
}

void appearance_page_build(i64 left, i64 right) {
  appearance_tiles_build(left);
  wallpaper_tile_build(right);

  label_create(left, msg_text("settings.scheme.label"));
  // The list counts the lines ended by a line feed; the names text has none
  // after its last name, so the list is given the names with one.
  static char scheme_rows[SCHEME_NAMES_BYTES + 1];
  u64 n = text_append_bounded(scheme_rows, 0, sizeof scheme_rows, appearance.scheme_names);
  if (n > 0) text_append_bounded(scheme_rows, n, sizeof scheme_rows, "\n");
  table_create_from_lines(left, ID_SCHEME_LIST, 0, scheme_list_height(), 1, scheme_rows);
  a11y_name_set(ID_SCHEME_LIST, msg_text("settings.scheme.label"));
  dropdown_build(left, ID_THEME_MODE, "settings.theme.mode.choices", "settings.a11y.mode", 0);
  dropdown_build(left, ID_SHAPE, "settings.shape.choices", "settings.a11y.shape", 0);
  label_create(left, msg_text("settings.zieh.head"));
  i64 levels = row_create(left);
  element_set_gap(levels, ROW_GAP_LEVELS);
  i64 lw = (i64)layout_fit_width(LEVEL_W, 3, ROW_GAP_LEVELS);
  dropdown_build(levels, ID_LIFT, "settings.zieh.stufen", "settings.a11y.lift", lw);
  dropdown_build(levels, ID_TILT, "settings.zieh.stufen", "settings.a11y.tilt", lw);
  dropdown_build(levels, ID_SWING, "settings.zieh.stufen", "settings.a11y.swing", lw);
  label_create(left, msg_text("settings.theme.accent.label"));
  i64 accent = text_field_create(left, ID_ACCENT_FIELD, 0, accent_text);
  element_set_size(accent, 0, CONTROL_H);
  a11y_name_set(ID_ACCENT_FIELD, msg_text("settings.theme.accent.label"));
  // As high as its wrapped lines: a fixed line height would let the second
  // line run over the apply button.
  label_wrapped_create(left, appearance.contrast_line, CONTRAST_LINES);
  button_sized_create(left, msg_text("settings.apply"), ID_APPLY_LOOK, (i64)layout_clamp_width(140), CONTROL_H, true);

  i64 path = text_field_create(right, ID_WALLPAPER_PATH, 0, wallpaper_path);
  element_set_size(path, 0, CONTROL_H);
  a11y_name_set(ID_WALLPAPER_PATH, msg_text("settings.a11y.wallpaper"));
  label_create(right, msg_text("settings.blur.head"));
  i64 blur = row_create(right);
  element_set_gap(blur, ROW_GAP_GLASS);
  i64 bw = (i64)layout_fit_width(BLUR_W, 2, ROW_GAP_GLASS);
  dropdown_build(blur, ID_BLUR_LEVEL, "settings.zieh.stufen", "settings.a11y.blur", bw);
  dropdown_build(blur, ID_BLUR_TINT, "settings.zieh.stufen", "settings.a11y.tint", bw);
  i64 bar = row_create(right);
  element_set_gap(bar, ROW_GAP_GLASS);
  dropdown_build(bar, ID_TASKBAR_EDGE, "settings.taskbar.edge.choices", "settings.a11y.edge",
                 (i64)layout_share_width(EDGE_W, (u64)SIZE_FIELD_W, (u64)ROW_GAP_GLASS));
  i64 size = text_field_create(bar, ID_TASKBAR_SIZE, SIZE_FIELD_W, taskbar_size_text);
  element_set_size(size, SIZE_FIELD_W, CONTROL_H);
  a11y_name_set(ID_TASKBAR_SIZE, msg_text("settings.a11y.size"));
  toggle_row_create(right, msg_text("settings.taskbar.autohide"), ID_TASKBAR_AUTOHIDE, taskbar.autohide != 0);
  toggle_row_create(right, msg_text("settings.taskbar.ontop"), ID_TASKBAR_ONTOP, taskbar.ontop != 0);
  toggle_row_create(right, msg_text("settings.shadow"), ID_SHADOW_SWITCH, theme_shadow_on());
  dropdown_build(right, ID_TASKBAR_ALIGN, "settings.taskbar.align.choices", "settings.a11y.align", 0);
  label_create(right, appearance.accent_line);
  dropdown_build(right, ID_TRANSPARENCY, "settings.transp.choices", "settings.a11y.transp", 0);
  slider_row_build(right, GLASS_SLIDERS[0], msg_text("settings.glass.radius"), "settings.glass.radius", false);
  slider_row_build(right, GLASS_SLIDERS[1], appearance.glass_line, "settings.glass.tbalpha", true);
  slider_row_build(right, GLASS_SLIDERS[2], msg_text("settings.glass.winalpha"), "settings.glass.winalpha", true);
  slider_row_build(right, GLASS_SLIDERS[3], msg_text("settings.glass.blur"), "settings.glass.blur", false);
}

void accent_swatch_paint(u64 index, i64 x, i64 y, i64 w, i64, u32 state) {
  i64 s = (i64)ui_scale();
  bool selected = index == accent_swatch_selected;
  double r = (double)w / 2;
  if (selected) {
    ui_stroke_rrect_rgb((double)x, (double)y, (double)w, (double)w, r, (double)(2 * s), SELECTED_RING);
    ui_stroke_rrect((double)x, (double)y, (double)w, (double)w, r, UI_ROLE_TEXT);
  }
  double d = (double)(w - 8 * s);
  ui_fill_rrect_rgb((double)(x + 4 * s), (double)(y + 4 * s), d, d, d / 2, accent_swatch_colour(index));
  if (state & 8)
    ui_stroke_rrect((double)(x - 1), (double)(y - 1), (double)(w + 2), (double)(w + 2), r + 1, UI_ROLE_ACCENT);
  if ((state & 2) && !selected)
    ui_stroke_rrect((double)(x + 2 * s), (double)(y + 2 * s), (double)(w - 4 * s), (double)(w - 4 * s), r,
                    UI_ROLE_BORDER);
}

void wallpaper_tile_paint(u64, i64 x, i64 y, i64 w, i64 h, u32) {
  i64 s = (i64)ui_scale();
  double r = (double)(8 * s);
  ui_fill_rrect_rgb((double)x, (double)y, (double)w, (double)h, r, WALLPAPER_FILL);
  ui_fill_rrect_rgba((double)x, (double)y, (double)w, (double)(h / 2), r, WALLPAPER_SKY, 90);
  ui_fill_rrect_rgba((double)x, (double)(y + h - 34 * s), (double)w, (double)(32 * s), r, WALLPAPER_BAR, 215);
  ui_stroke_rrect((double)x, (double)y, (double)w, (double)h, r, UI_ROLE_ACCENT);
  ui_stroke_rrect((double)(x + 1), (double)(y + 1), (double)(w - 2), (double)(h - 2), r, UI_ROLE_ACCENT);
  // White on the dark bar: readable in light and dark looks alike.
  ui_draw_text_rgb(x + 8 * s, y + h - 8 * s, w - 12 * s, msg_text("settings.p.wp3"), (u64)(12 * s), true,
                   WALLPAPER_CAPTION);
}

// ---- Glass -------------------------------------------------------------------

void theme_apply(u64 transparency) {
  ConfKeepResult r = conf_keep_check(THEME_CONF_PATH);
  if (r == CONF_KEEP_OK) {
    theme_set_transparency(transparency);
    r = look_in_force_write();
  }
  if (r != CONF_KEEP_OK) {
    dropdowns.selected[ID_TRANSPARENCY] = theme_transparency();
    TextLine l = status_begin();
    conf_failure(l, THEME_CONF_PATH, r);
  }
  trace_glass();
}

u64 glass_alpha_in_force() {
  u64 handle = ui_window_handle();
  if (handle != 0) {
    i64 a = sys_window_attribute(handle, WIN_ATTR_OPACITY);
    if (a >= 1 && a <= (i64)OPACITY_MAX) return (u64)a;
  }
  return theme_taskbar_alpha();
}

void appearance_retext() {
  theme_status_texts();
  glass_status_text();
}

void glass_status_text() {
  if (appearance.glass_line_enabled == 0) return;
  u64 in_force = glass_alpha_in_force();
  u64 p = line_buf_append(0, msg_text("settings.glass.tbalpha"));
  if (in_force > theme_taskbar_alpha()) {
    p = line_buf_append(p, " (wirkt ");
    p = line_buf_append_decimal(p, in_force);
    p = line_buf_append(p, ")");
  }
  line_buf[p] = 0;
  text_append_fit(appearance.glass_line, 0, GLASS_LINE, line_buf);
  ui_request_rebuild();
}

void trace_glass() {
  if (!trace_on) return;  // what it reports is looked up only for the trace
  trace_pair("settings: glas radius=", (i64)theme_radius());
  trace_pair(" tba=", (i64)theme_taskbar_alpha());
  trace_pair(" wa=", (i64)theme_window_alpha());
  trace_pair(" blur=", (i64)theme_blur());
  trace_pair(" ist=", (i64)glass_alpha_in_force());
  trace_pair(" blurist=", (i64)qexb_blur_in_force());
  trace_pair(" frost=", (i64)qexb_frost_level());
  trace_newline();
}

// ---- First frame -------------------------------------------------------------

void appearance_first_frame() {
  for (const TraceName& n : FIRST_FRAME_NAMES) trace_element_rect(n.name, n.id);
  trace_taskbar();
}
