#include "kernel/user/settings/pages/display/display_page.h"

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/shell_traces.h"
#include "lib/base/text.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/wlib/event_loop.h"

u64 display_kept = 0;

namespace {

constexpr u64 DD_SCALE = 50;
constexpr u64 DD_ROTATION = 51;
constexpr u64 DD_BRIGHTNESS = 52;
constexpr u64 DD_BRIGHTNESS_2 = 53;
constexpr u64 DD_GAMMA = 54;
constexpr u64 DD_SATURATION = 55;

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

void display_state_load() {
  if (display_query(DSEL_CARD) != 1) return;
  field_decimal(mode_width_text, MODE_NUMBER_CAP, (u64)display_query(DSEL_WIDTH));
  field_decimal(mode_height_text, MODE_NUMBER_CAP, (u64)display_query(DSEL_HEIGHT));
  field_decimal(mode_depth_text, MODE_DEPTH_CAP, (u64)display_query(DSEL_DEPTH));
  display_saved_mode_text();
  table_register((ElementId)DISPLAY_MODE_TABLE_ID);
  table_select_row((ElementId)DISPLAY_MODE_TABLE_ID, display_query(DSEL_MODE_INDEX));
  dropdowns.selected[DD_SCALE] = (u64)display_query(DSEL_SCALE);
  dropdowns.selected[DD_ROTATION] = (u64)display_query(DSEL_ROTATION) / 90;
  dropdowns.selected[DD_BRIGHTNESS] = display_nearest_step((u64)display_query(DSEL_BRIGHTNESS), DSTEP_BRIGHTNESS);
  dropdowns.selected[DD_BRIGHTNESS_2] = display_nearest_step((u64)display_query(DSEL_BRIGHTNESS_2), DSTEP_BRIGHTNESS);
  dropdowns.selected[DD_GAMMA] = display_nearest_step((u64)display_query(DSEL_GAMMA), DSTEP_GAMMA);
  dropdowns.selected[DD_SATURATION] = display_nearest_step((u64)display_query(DSEL_SATURATION), DSTEP_SATURATION);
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
