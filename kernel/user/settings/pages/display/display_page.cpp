#include "kernel/user/settings/pages/display/display_page.h"

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/pages/bus_requests.h"
#include "kernel/user/settings/shell_traces.h"
#include "kernel/user/settings/text_line.h"
#include "lib/base/msg.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"
#include "lib/qexapp/a11y_nodes.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/text_entry.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/wlib/event_loop.h"

u64 display_kept = 0;

namespace {

constexpr u64 MIDDLE_STEP = 2;  // brightness, gamma and saturation before the driver answers
constexpr u64 DEGREES_PER_TURN = 90;
constexpr u64 DEPTH_DEFAULT = 32;
constexpr u64 MODE_FIELD_MAX = 0xFFFF;  // a width, height or depth has 16 bits of the packed mode

// Sizes of the layout, logical pixels.
constexpr i64 CONTROL_H = 28;
constexpr i64 MODES_H = 110;
constexpr i64 APPLY_W = 140;
constexpr i64 KEEP_W = 240;
constexpr i64 BUTTON_W = 120;
constexpr i64 SIZE_FIELD_W = 70;
constexpr i64 DEPTH_FIELD_W = 50;
constexpr i64 ROW_GAP = 8;

// Watched across passes from the program's start on.
u64 last_test_running = 0;
u64 display_key = 0;  // countdown seconds x 2 + running, as last shown

// The mode list marks the mode the screen shows, and no row when that is a
// mode of its own (a custom one): Apply switches to the marked row, so a row
// left marked after the screen moved away from it would switch the screen
// back when only the brightness was meant.
void mode_row_select_current() {
  display_modes_text();
  table_select_row(ID_DISPLAY_MODES, display_current_mode_row());
}

// A decimal into a field buffer, cut at its capacity.
void field_decimal(char* field, u64 cap, u64 value) {
  char digits[24];
  text_append_decimal(digits, 0, value);
  text_append_fit(field, 0, cap, digits);
}

}  // namespace

// Scale and rotation start at 0, the steps in the middle, until the driver
// tells its own.
void display_load() {
  dropdowns.selected[ID_DISPLAY_SCALE] = 0;
  dropdowns.selected[ID_DISPLAY_ROTATION] = 0;
  dropdowns.selected[ID_DISPLAY_BRIGHTNESS] = MIDDLE_STEP;
  dropdowns.selected[ID_DISPLAY_BRIGHTNESS_2] = MIDDLE_STEP;
  dropdowns.selected[ID_DISPLAY_GAMMA] = MIDDLE_STEP;
  dropdowns.selected[ID_DISPLAY_SATURATION] = MIDDLE_STEP;
  display_state_load();
}

void display_retext() {
  if (display_query(DSEL_CARD) == 1) display_saved_mode_text();
}

void display_state_load() {
  if (display_query(DSEL_CARD) != 1) return;
  field_decimal(mode_width_text, MODE_NUMBER_CAP, (u64)display_query(DSEL_WIDTH));
  field_decimal(mode_height_text, MODE_NUMBER_CAP, (u64)display_query(DSEL_HEIGHT));
  field_decimal(mode_depth_text, MODE_DEPTH_CAP, (u64)display_query(DSEL_DEPTH));
  display_saved_mode_text();
  table_register(ID_DISPLAY_MODES);
  mode_row_select_current();
  dropdowns.selected[ID_DISPLAY_SCALE] = (u64)display_query(DSEL_SCALE);
  dropdowns.selected[ID_DISPLAY_ROTATION] = (u64)display_query(DSEL_ROTATION) / 90;
  dropdowns.selected[ID_DISPLAY_BRIGHTNESS] = display_nearest_step((u64)display_query(DSEL_BRIGHTNESS), DSTEP_BRIGHTNESS);
  dropdowns.selected[ID_DISPLAY_BRIGHTNESS_2] = display_nearest_step((u64)display_query(DSEL_BRIGHTNESS_2), DSTEP_BRIGHTNESS);
  dropdowns.selected[ID_DISPLAY_GAMMA] = display_nearest_step((u64)display_query(DSEL_GAMMA), DSTEP_GAMMA);
  dropdowns.selected[ID_DISPLAY_SATURATION] = display_nearest_step((u64)display_query(DSEL_SATURATION), DSTEP_SATURATION);
  field_registry_push();
}

void display_countdown_poll() {
  u64 running = display_query(DSEL_TEST_RUNNING) == 1 ? 1 : 0;
  u64 key = display_countdown_seconds() * 2 + running;
  if (running == 1) display_kept = 0;
  if (last_test_running == 1 && running == 0 && display_kept == 0) {
    status_set("settings.status.revert");
    mode_row_select_current();
    trace_state();
  }
  last_test_running = running;
  // While a test runs its seconds are looked at often enough to show each.
  if (running == 1) wlib_wake_within(DISPLAY_COUNTDOWN_LOOK_MS);
  if (key != display_key) {
    display_countdown_text();
    if (key < 2) overview_texts();
    ui_request_rebuild();
    display_key = key;
  }
}

namespace {

i64 dropdown(i64 card, i32 id, const char* choices_key, const char* name_key) {
  i64 node = dropdown_create(card, dropdown_caption((u64)id, msg_text(choices_key)), id);
  element_set_size(node, 0, CONTROL_H);
  a11y_name_set(id, msg_text(name_key));
  return node;
}

// A button of its own width: in a row, since the card's column stretches
// its children across.
i64 button(i64 parent, i32 id, const char* key, i64 w) {
  i64 node = button_create(parent, msg_text(key), id);
  element_set_size(node, (i64)layout_clamp_width((u64)w), CONTROL_H);
  return node;
}

void field(i64 row, i32 id, char* buffer, i64 w, const char* name_key) {
  i64 node = text_field_create(row, id, w, buffer);
  element_set_size(node, w, CONTROL_H);
  a11y_name_set(id, msg_text(name_key));
}

// A field's number as the packed mode takes it: more than 16 bits would run
// into the neighbouring value, so it is held at the largest, which the driver
// refuses as out of range.
u64 mode_field(const char* text) {
  u64 v = display_field_number(text);
  return v > MODE_FIELD_MAX ? MODE_FIELD_MAX : v;
}

}  // namespace

void display_apply(i32) {
  u64 b = display_brightness_step(dropdowns.selected[ID_DISPLAY_BRIGHTNESS]);
  // The service counts brightness in half the driver's per cent.
  if (bus_set_key_number("display.brightness", (i64)(b / 2)) == BUS_NO_BUS) display_set(DSET_BRIGHTNESS, b);
  display_set(DSET_BRIGHTNESS_2, display_brightness_step(dropdowns.selected[ID_DISPLAY_BRIGHTNESS_2]));
  display_set(DSET_GAMMA, display_gamma_step(dropdowns.selected[ID_DISPLAY_GAMMA]));
  display_set(DSET_SATURATION, display_saturation_step(dropdowns.selected[ID_DISPLAY_SATURATION]));
  display_set(DSET_SCALE, dropdowns.selected[ID_DISPLAY_SCALE]);
  display_set(DSET_ROTATION, dropdowns.selected[ID_DISPLAY_ROTATION] * DEGREES_PER_TURN);
  i64 row = table_selected_row(ID_DISPLAY_MODES);
  // No row marked: the screen shows a mode of its own, which stays; the
  // other settings were applied all the same.
  const char* outcome = "settings.status.mode_kept";
  bool failed = false;
  if (row >= 0 && (u64)row < display_page.mode_count) {
    i64 m = display_query(DSEL_MODE_FIRST + display_page.mode_of_row[row]);
    u64 w = ((u64)m >> 32) & 0xFFFF, h = ((u64)m >> 16) & 0xFFFF;
    bool switched = !sys_failed(m) && !sys_failed(display_set(DSET_MODE, w << 16 | h));
    failed = !switched;
    outcome = "settings.status.mode_ok";
  }
  // The mode the driver shows now; a driver that does not say (no card)
  // has shown no mode.
  i64 width = display_query(DSEL_WIDTH), height = display_query(DSEL_HEIGHT);
  if (failed || sys_failed(width) || sys_failed(height)) {
    status_set("settings.status.mode_fail");
  } else {
    TextLine l = text_line(overview.status_line, STATUS_LINE_SLOT);
    l.key(outcome).number((u64)width).text(" x ").number((u64)height);
  }
  overview_texts();
  trace_state();
}

void display_custom_mode(i32 id) {
  u64 w = mode_field(mode_width_text), h = mode_field(mode_height_text), d = mode_field(mode_depth_text);
  if (d == 0) d = DEPTH_DEFAULT;
  display_set(id == ID_CUSTOM_CHECK ? DSET_CUSTOM_CHECK : DSET_CUSTOM, w << 32 | h << 16 | d);
  display_custom_check_text(w);
  overview_texts();
  display_modes_text();
  display_saved_mode_text();
  display_countdown_text();
  mode_row_select_current();
  trace_state();
}

void display_keep(i32) {
  display_kept = 1;
  display_set(DSET_KEEP, 0);
  display_countdown_text();
  display_saved_mode_text();
  status_set("settings.status.keep");
  trace_state();
}

void display_revert(i32) {
  display_set(DSET_REVERT, 0);
  overview_texts();
  mode_row_select_current();
  status_set("settings.status.revert");
  trace_state();
}

void display_page_build(i64 left, i64 right) {
  DisplayPage& d = display_page;
  label_create(left, overview.resolution_line);
  label_create(left, d.card_line);
  label_create(left, msg_text("settings.display.res.note1"));
  label_create(left, msg_text("settings.display.res.note2"));
  table_create_from_lines(left, ID_DISPLAY_MODES, 0, MODES_H, 1, d.modes_text);
  a11y_name_set(ID_DISPLAY_MODES, msg_text("settings.display.name.modes"));
  label_create(left, msg_text("settings.display.scale.label"));
  dropdown(left, ID_DISPLAY_SCALE, "settings.display.scale.choices", "settings.display.scale.label");
  label_create(left, msg_text("settings.display.rotate.label"));
  dropdown(left, ID_DISPLAY_ROTATION, "settings.display.rotate.choices", "settings.display.rotate.label");
  label_create(left, msg_text("settings.display.bright.label"));
  dropdown(left, ID_DISPLAY_BRIGHTNESS, "settings.display.bright.choices", "settings.display.bright.label");
  dropdown(left, ID_DISPLAY_BRIGHTNESS_2, "settings.display.bright.choices", "settings.display.name.bright2");

  label_create(right, msg_text("settings.display.gamma.label"));
  dropdown(right, ID_DISPLAY_GAMMA, "settings.display.gamma.choices", "settings.display.name.gamma");
  dropdown(right, ID_DISPLAY_SATURATION, "settings.display.sat.choices", "settings.display.name.sat");
  label_create(right, d.depth_line);
  i64 apply = button_primary_create(row_create(right), msg_text("settings.apply"), ID_DISPLAY_APPLY);
  element_set_size(apply, (i64)layout_clamp_width(APPLY_W), CONTROL_H);
  label_create(right, d.countdown_line);
  const char* keep_text = msg_text("settings.display.keep");
  i64 keep = button_create(row_create(right), keep_text, ID_DISPLAY_KEEP);
  element_size_for_text(keep, keep_text, layout_clamp_width(KEEP_W));
  button(row_create(right), ID_DISPLAY_REVERT, "settings.display.revert", BUTTON_W);
  label_create(right, d.custom_check_line);
  label_create(right, d.saved_mode_line);
  label_create(right, msg_text("settings.display.cust.label"));
  i64 fields = row_create(right);
  element_set_gap(fields, ROW_GAP);
  field(fields, ID_CUSTOM_WIDTH, mode_width_text, SIZE_FIELD_W, "settings.display.name.width");
  field(fields, ID_CUSTOM_HEIGHT, mode_height_text, SIZE_FIELD_W, "settings.display.name.height");
  field(fields, ID_CUSTOM_DEPTH, mode_depth_text, DEPTH_FIELD_W, "settings.display.name.depth");
  i64 buttons = row_create(right);
  element_set_gap(buttons, ROW_GAP);
  button(buttons, ID_CUSTOM_SET, "settings.display.cust.set", BUTTON_W);
  button(buttons, ID_CUSTOM_CHECK, "settings.display.cust.check", BUTTON_W);
}
