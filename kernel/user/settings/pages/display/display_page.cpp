#include "kernel/user/settings/pages/display/display_page.h"

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/shell_traces.h"
#include "lib/base/text.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/wlib/event_loop.h"

u64 display_kept = 0;

namespace {

constexpr u64 MIDDLE_STEP = 2;  // brightness, gamma and saturation before the driver answers

// Watched across passes from the program's start on.
u64 last_test_running = 0;
u64 display_key = 0;  // countdown seconds x 2 + running, as last shown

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

void display_state_load() {
  if (display_query(DSEL_CARD) != 1) return;
  field_decimal(mode_width_text, MODE_NUMBER_CAP, (u64)display_query(DSEL_WIDTH));
  field_decimal(mode_height_text, MODE_NUMBER_CAP, (u64)display_query(DSEL_HEIGHT));
  field_decimal(mode_depth_text, MODE_DEPTH_CAP, (u64)display_query(DSEL_DEPTH));
  display_saved_mode_text();
  table_register(ID_DISPLAY_MODES);
  table_select_row(ID_DISPLAY_MODES, display_query(DSEL_MODE_INDEX));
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

// The buttons' actions and the page's elements come with its content.
void display_apply(i32) {}
void display_custom_mode(i32) {}
void display_keep(i32) {}
void display_revert(i32) {}
void display_page_build(i64, i64) {}
