// Index of this file
//   start-up and the first frame's preset lines
//   actions: the tiles' selection and the six buttons
//   layout
//   preview tiles: the painter and its trace lines
#include "kernel/user/settings/pages/presets/presets_page.h"

#include "kernel/user/settings/build.h"
#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/pages/appearance/appearance_page.h"
#include "kernel/user/settings/shell_traces.h"
#include "kernel/user/settings/text_line.h"
#include "kernel/user/settings/trace_lines.h"
#include "lib/base/msg.h"
#include "lib/base/text.h"
#include "lib/base/trace.h"
#include "kernel/user/settings/pages/appearance/appearance_data.h"
#include "lib/qexapp/a11y_nodes.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/roles.h"
#include "lib/qexapp/scroll_area.h"
#include "lib/qexapp/text_entry.h"
#include "lib/qexapp/traces.h"
#include "lib/qexapp/ui_state.h"
#include "lib/theme/presets.h"
#include "lib/theme/theme.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/text.h"
#include "lib/wlib/window.h"

// The load comes first because the ratio line needs the count, the selection and the names it
// brings.
void presets_start() {
  presets_load();
  preset_ratio_text();
  preset_account_text();
}

// n counts the whole list, shown only the tiles: 13 presets give n=13 shown=10.
void presets_first_frame_head() {
  trace_presets();
  trace_pair("settings: tiles n=", (i64)preset_page.preset_count);
  trace_pair(" shown=", (i64)preset_tiles_shown());
  trace_pair(" acct=", presets_user_dir_ready() ? 1 : 0);
  trace_newline();
}

// ---- Actions ----------------------------------------------------------------

namespace {

TextLine status_begin() { return text_line(overview.status_line, sizeof overview.status_line); }

// Also false for an empty list, where selection and count are both 0; the actions then fail
// without calling the store.
bool selection_valid() { return preset_page.preset_selected < preset_page.preset_count; }

// After the store changed: the list, the tiles' colours and the ratio line.
void store_reload() {
  // A rescan can move the selected index, so the ratio line is composed after it.
  presets_load();
  preset_ratio_text();
}

}  // namespace

// Tile ids are consecutive, so id 173 selects preset 3. Only the selection and its ratio line
// change; the theme in force stays until presets_use.
void preset_tile_chosen(i32 id) {
  preset_page.preset_selected = (u64)(id - ID_PRESET_TILE_FIRST);
  preset_ratio_text();
}

void presets_use(i32) {
  bool ok = selection_valid() && preset_apply(preset_page.preset_selected);
  if (ok) {
    // Theme and taskbar are read back before anything is derived from them. The dropdowns hold
    // their own copies of edge and alignment and would go on showing the old ones without the
    // assignments below.
    theme_load();
    taskbar_load();
    dropdowns.selected[ID_TASKBAR_EDGE] = taskbar.edge;
    dropdowns.selected[ID_TASKBAR_ALIGN] = taskbar.align;
    appearance_controls_from_theme();
    trace_shape();
    theme_status_texts();
  }
  status_begin().key(ok ? "settings.status.preset_ok" : "settings.status.preset_fail");
  trace_presets();
  trace_state();
}

void presets_save(i32) {
  // An empty name fails before the store is called. The list is rescanned only on success, so a
  // failed save leaves tiles and selection alone.
  bool ok = preset_name[0] != 0 && preset_save_current(preset_name, preset_name);
  if (ok) store_reload();
  status_begin().key(ok ? "settings.status.preset_saved" : "settings.status.preset_fail");
  trace_presets();
  trace_state();
}

void presets_export(i32) {
  // The list is not changed by an export, so neither a reload nor the preset trace lines follow.
  bool ok = preset_path[0] != 0 && selection_valid() && preset_export(preset_page.preset_selected, preset_path);
  status_begin().key(ok ? "settings.status.preset_exported" : "settings.status.preset_fail");
  trace_state();
}

void presets_import(i32) {
  // Both fields must be filled: the path to read from and the name to store under.
  bool ok = preset_path[0] != 0 && preset_name[0] != 0 && preset_import(preset_path, preset_name);
  if (ok) store_reload();
  status_begin().key(ok ? "settings.status.preset_imported" : "settings.status.preset_fail");
  trace_presets();
  trace_state();
}

// There is no failure text: the count is shown even when it is 0. The account line is composed
// again so that it gives the user folder's state after the copying.
void presets_link(i32) {
  u64 n = presets_copy_to_user();
  status_begin().key("settings.status.preset_linked").number(n);
  preset_account_text();
  trace_state();
}

void presets_restore(i32) {
  u64 n = presets_copy_from_user();
  // Unlike save and import, this reloads whatever the count, so the list matches the store even
  // after 0 copies.
  store_reload();
  status_begin().key("settings.status.preset_restored").number(n);
  trace_presets();
  trace_state();
}

// ---- Layout ---------------------------------------------------------------------

namespace {

constexpr i64 CONTROL_H = 28;
constexpr i64 TILE_H = 36;
constexpr u64 BUTTON_W = 150;
constexpr u64 RATIO_LINES = 3;

void button_build(i64 card, i32 id, const char* key, bool primary, u64 w) {
  // Width 0 takes the plain button, on which primary has no effect; a primary button needs a
  // width.
  if (w == 0) {
    element_set_size(button_create(card, msg_text(key), id), 0, CONTROL_H);  // the card's width
  } else {
    button_sized_create(card, msg_text(key), id, (i64)w, CONTROL_H, primary);
  }
}

// The field is given the caller's buffer, the same one the save, export and import actions read.
// Its accessible name uses the key of the label above it.
void field_build(i64 card, i32 id, char* buffer, const char* name_key) {
  i64 f = text_field_create(card, id, 0, buffer);
  element_set_size(f, 0, CONTROL_H);
  a11y_name_set(id, msg_text(name_key));
}

}  // namespace

void presets_page_build(i64 left, i64 right) {
  u64 bw = layout_clamp_width(BUTTON_W);
  label_create(left, msg_text("settings.presets.label"));
  label_wrapped_create(left, preset_page.ratio_line, RATIO_LINES);
  button_build(left, ID_PRESET_USE, "settings.presets.use", true, bw);
  label_create(left, msg_text("settings.presets.name"));
  field_build(left, ID_PRESET_NAME, preset_name, "settings.presets.name");
  button_build(left, ID_PRESET_SAVE, "settings.presets.save", false, bw);
  label_create(left, msg_text("settings.presets.file"));
  field_build(left, ID_PRESET_FILE, preset_path, "settings.presets.file");
  button_build(left, ID_PRESET_EXPORT, "settings.presets.export", false, bw);
  button_build(left, ID_PRESET_IMPORT, "settings.presets.import", false, bw);
  label_wrapped_create(left, preset_page.account_line, 2);
  button_build(left, ID_PRESET_LINK, "settings.presets.link", false, 0);
  button_build(left, ID_PRESET_RESTORE, "settings.presets.restore", false, bw);

  label_wrapped_create(right, msg_text("settings.presets.note"), 2);
  for (u64 i = 0; i < preset_tiles_shown(); i++) {
    i32 id = ID_PRESET_TILE_FIRST + (i32)i;
    // The data argument is 0 for every tile: the painter finds the preset from the id alone, so
    // the ids must follow the preset order.
    drawn_button_create(right, id, 0, TILE_H, UiButtonPaint{preset_tile_paint, 0});
    // The tile shows the preset's name: a reader hears it.
    a11y_name_set(id, preset_display_name(i));
  }
}

// ---- Preview tiles ----------------------------------------------------------------

namespace {

constexpr i64 TILE_MIN_W = 80;
constexpr i64 TILE_MIN_H = 20;
constexpr i64 TILE_WINDOW_FROM_H = 30;
// The desktop ends 8 pixels before the tile's right end (100 - 92). The painter's literal offsets
// build on this: the right bar's 13 is that margin plus the bar's 5, so they have to change
// together.
constexpr i64 DESKTOP_RIGHT = 100;  // the desktop's left edge, from the tile's right end
constexpr i64 DESKTOP_W = 92;
constexpr i64 BAR_THICK = 5;
constexpr i64 MARKER_LONG = 14;
constexpr i64 MARKER_THIN = 3;
constexpr i64 WINDOW_W = 60;
constexpr i64 NAME_X = 10;
constexpr i64 NAME_RESERVE = 120;  // the preview's part of the width
constexpr u64 TILE_FOCUS_RING = 10;  // the theme's colour role of the focus ring

u64 attr(u64 i, u64 word) { return preset_attribute(i, word); }

// Called for the bar and again for its marker; kx to kh carry the tile's rectangle, so both can be
// placed within it.
void trace_preview_bar(i64 x, i64 y, i64 w, i64 h, i64 kx, i64 ky, i64 kw, i64 kh, u64 inset) {
  if (!ui_trace_mode()) return;
  u64 p = line_buf_append_pair(0, "wlib: kachelbalken x=", (u64)x);
  p = line_buf_append_pair(p, " y=", (u64)y);
  p = line_buf_append_pair(p, " w=", (u64)w);
  p = line_buf_append_pair(p, " h=", (u64)h);
  p = line_buf_append_pair(p, " kx=", (u64)kx);
  p = line_buf_append_pair(p, " ky=", (u64)ky);
  p = line_buf_append_pair(p, " kw=", (u64)kw);
  p = line_buf_append_pair(p, " kh=", (u64)kh);
  p = line_buf_append_pair(p, " ein=", inset);
  line_buf_write(p);
}

void trace_preview_text(i64 x, i64 baseline, const char* name, u32 fg, u32 bg) {
  if (!ui_trace_mode()) return;
  u64 win = (u64)ui_window();
  u64 nv = str_len(name);
  u64 p = line_buf_append_pair(0, "wlib: text win=0 kind=12 x=", (u64)x);
  p = line_buf_append_pair(p, " base=", (u64)baseline);
  p = line_buf_append_pair(p, " fg=", fg);
  p = line_buf_append_pair(p, " bg=", bg);
  // Measures the whole name, so tw can exceed the width the painter allows it.
  p = line_buf_append_pair(p, " tw=", wlib_text_width(0, wlib_font_px(), name, nv));
  p = line_buf_append_pair(p, " ax=", wlib_window_client_x(win));
  p = line_buf_append_pair(p, " ay=", wlib_window_client_y(win));
  p = line_buf_append_pair(p, " nq=", nv);
  p = line_buf_append_pair(p, " nv=", nv);
  p = line_buf_append(p, " t=");
  p = line_buf_append(p, name);
  line_buf_write(p);
}

void fill(i64 x, i64 y, i64 w, i64 h, i64 r, u64 rgb) {
  ui_fill_rrect_rgb((double)x, (double)y, (double)w, (double)h, (double)r, (u32)rgb);
}

}  // namespace

// Paints from back to front: tile, outline, desktop, taskbar and marker, window, name. Later fills
// cover earlier ones, so the order matters. Except for the selection ring, the colours are the
// preset's own, while the corner radius follows the theme in force.
void preset_tile_paint(u64, i64 id, i64 x, i64 y, i64 w, i64 h) {
  u64 i = (u64)(id - ID_PRESET_TILE_FIRST);
  // An id below the first tile wraps to a huge i and stops here too. The second bound is needed
  // because the list can be longer than the attribute table.
  if (i >= preset_page.preset_count || i >= PRESET_TILES || w < TILE_MIN_W || h < TILE_MIN_H) return;
  i64 r = ui_control_radius();
  // Square controls give a square desktop and window as well.
  i64 m = r != 0 ? 3 : 0;
  fill(x, y, w, h, r, attr(i, PATTR_WINDOW_BG));
  if (i == preset_page.preset_selected) {
    ui_stroke_rrect_rgb((double)x, (double)y, (double)w, (double)h, (double)r, 3, theme_role_colour(TILE_FOCUS_RING));
  } else {
    ui_stroke_rrect_rgb((double)x, (double)y, (double)w, (double)h, (double)r, 1, (u32)attr(i, PATTR_FRAME));
  }
  i64 dx = x + w - DESKTOP_RIGHT, dy = y + 4;
  fill(dx, dy, DESKTOP_W, h - 8, m, attr(i, PATTR_WINDOW_BG));

  u64 edge = attr(i, PATTR_EDGE);
  bool side = edge == TASKBAR_LEFT || edge == TASKBAR_RIGHT;
  i64 bx = dx, by = dy, bw = DESKTOP_W, bh = BAR_THICK;
  // The start values describe a top bar. With h = 36 a side bar is 28 high like the desktop, and
  // the right one starts 5 pixels before the desktop's end. An edge that is not left, right or top
  // gives a bottom bar, from y + 27 to the desktop's end at y + 32.
  if (edge == TASKBAR_LEFT) {
    bw = BAR_THICK;
    bh = h - 8;
  } else if (edge == TASKBAR_RIGHT) {
    bx = x + w - 13;
    bw = BAR_THICK;
    bh = h - 8;
  } else if (edge != TASKBAR_TOP) {
    by = y + h - 9;
  }
  // Used by the two trace lines only; no drawing depends on it.
  u64 inset = preview_corner_inset((u64)r);
  fill(bx, by, bw, bh, 0, attr(i, PATTR_TASKBAR_BG));
  trace_preview_bar(bx, by, bw, bh, x, y, w, h, inset);
  // The marker is 3 pixels thick in a bar of 5, which leaves one pixel on either side; it sits 3
  // pixels from the bar's start.
  i64 mx = side ? bx + 1 : bx + 3, my = side ? by + 3 : by + 1;
  i64 mw = side ? MARKER_THIN : MARKER_LONG, mh = side ? MARKER_LONG : MARKER_THIN;
  fill(mx, my, mw, mh, 0, attr(i, PATTR_ACCENT));
  trace_preview_bar(mx, my, mw, mh, x, y, w, h, inset);

  if (h >= TILE_WINDOW_FROM_H) {
    // The window makes room for the bar: a left bar moves it 4 pixels right, a top bar 3 down.
    // With h = 36 it is 16 high, so above a bottom bar it ends at y + 26, one pixel short of it.
    i64 wx = x + w - (edge == TASKBAR_LEFT ? 88 : 92);
    i64 wy = y + (edge == TASKBAR_TOP ? 13 : 10);
    fill(wx, wy, WINDOW_W, h - 20, m, attr(i, PATTR_PANEL_BG));
    ui_stroke_rrect_rgb((double)wx, (double)wy, (double)WINDOW_W, (double)(h - 20), (double)m, 1,
                        (u32)attr(i, PATTR_FRAME));
    fill(wx + 1, wy + 1, WINDOW_W - 2, 7, r != 0 ? 2 : 0, attr(i, PATTR_ACCENT));
    fill(wx + 4, wy + 3, 22, 2, 0, attr(i, PATTR_TITLE_TEXT));
    fill(wx + 4, wy + 11, 46, 2, 0, attr(i, PATTR_WINDOW_TEXT));
  }

  const char* name = (const char*)(uintptr_t)attr(i, PATTR_NAME);
  // An attribute that was not filled reads 0, which would be a null name.
  if (name == nullptr) name = "";
  // A low-contrast preset shows its name in its own danger colour as a warning.
  u32 fg = (u32)attr(i, attr(i, PATTR_LOW_CONTRAST) != 0 ? PATTR_DANGER : PATTR_WINDOW_TEXT);
  i64 base = y + h / 2 + 5;
  // The name starts at 10 and may take w - 120 pixels, so it ends 10 pixels before the desktop.
  ui_draw_text_rgb(x + NAME_X, base, w - NAME_RESERVE, name, wlib_font_px(), false, fg);
  trace_preview_text(x + NAME_X, base, name, fg, (u32)attr(i, PATTR_WINDOW_BG));
}
