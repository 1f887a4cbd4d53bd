/*
 * Turns the display driver's answers into the text lines and list rows of the display page. Driver
 * access goes through two system calls, one that queries a selector and one that sets it, and the
 * composing functions write their results into the shared display_page. Filling the mode list also
 * records which driver mode each row stands for, so it has to run before the current mode's row is
 * looked up. The step tables turn a dropdown index into a driver value, and the nearest-step
 * search turns a value back into an index.
 */
#include "kernel/user/settings/pages/display/display_data.h"

#include "kernel/user/settings/text_line.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"

DisplayPage display_page;
char mode_width_text[MODE_NUMBER_CAP];
char mode_height_text[MODE_NUMBER_CAP];
char mode_depth_text[MODE_DEPTH_CAP];

namespace {

// Rows follow the order of DisplayStepTable. Saturation has five distinct values, so 200 is
// repeated to fill the sixth place.
constexpr u64 STEPS[3][DISPLAY_STEPS] = {
    {40, 70, 100, 130, 160, 200},  // brightness
    {45, 70, 100, 140, 180, 220},  // gamma
    {0, 50, 100, 150, 200, 200},   // saturation
};
constexpr u64 FIRST_STEP_DISTANCE_MAX = 100000;
// A negative answer cast to u64 lies far above this bound and so counts as no countdown.
constexpr u64 COUNTDOWN_FAILED_ABOVE = 4000000000ull;
constexpr u64 SAVED_TRIES_MAX = 3;

// An index past the end gives the last step, so gamma index 9 yields 220; the table must be 0 to
// 2.
u64 step_of(u64 table, u64 index) { return STEPS[table][index < DISPLAY_STEPS ? index : DISPLAY_STEPS - 1]; }

bool query_is(u64 selector, i64 value) { return display_query(selector) == value; }

bool card_present() {
  i64 r = display_query(DSEL_CARD);
  return !sys_failed(r) && r != 0;
}

// The decimal answer of a driver query, on a line.
TextLine& query(TextLine& l, u64 selector) { return l.number((u64)display_query(selector)); }

}  // namespace

i64 display_query(u64 selector) { return sys_call(KSYS_ADAPTER_QUERY, selector); }
i64 display_set(u64 selector, u64 value) { return sys_call(KSYS_ADAPTER_SET, selector, value); }

u64 display_countdown_seconds() {
  u64 ms = (u64)display_query(DSEL_TEST_MS);
  // Rounds up, so a running test shows 1 until its time is gone: 1 ms and 1000 ms give 1, 1001 ms
  // gives 2.
  return ms > COUNTDOWN_FAILED_ABOVE ? 0 : (ms + 999) / 1000;
}

u64 display_brightness_step(u64 index) { return step_of(DSTEP_BRIGHTNESS, index); }
u64 display_gamma_step(u64 index) { return step_of(DSTEP_GAMMA, index); }
u64 display_saturation_step(u64 index) { return step_of(DSTEP_SATURATION, index); }

u64 display_nearest_step(u64 value, u64 table) {
  const u64* steps = STEPS[table < DSTEP_SATURATION ? table : DSTEP_SATURATION];
  u64 best = 0, best_distance = 0;
  for (u64 i = 0; i < DISPLAY_STEPS; i++) {
    u64 d = value > steps[i] ? value - steps[i] : steps[i] - value;
    // For a negative answer cast to u64 all distances are huge, and the largest step would be
    // nearest. Capping only the first distance keeps index 0 instead.
    if (i == 0 && d > FIRST_STEP_DISTANCE_MAX) d = FIRST_STEP_DISTANCE_MAX;
    // Strictly less keeps the earlier of two equal distances: saturation 200 gives index 4, not 5,
    // and brightness 85 gives 70 rather than 100.
    if (i == 0 || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

void display_modes_text() {
  DisplayPage& d = display_page;
  d.mode_count = 0;
  if (!card_present()) {
    text_line(d.modes_text, DISPLAY_MODES_TEXT).key("settings.display.nocard").text("\n");
    return;
  }
  TextLine l = text_line(d.modes_text, DISPLAY_MODES_TEXT);
  i64 modes = display_query(DSEL_MODES);
  u64 n = sys_failed(modes) ? 0 : (u64)modes;
  for (u64 i = 0; i < n && i < DISPLAY_MODES_MAX; i++) {
    i64 packed = display_query(DSEL_MODE_FIRST + i);
    // A skipped mode leaves no empty row: if mode 1 fails, rows 0 and 1 stand for modes 0 and 2.
    if (sys_failed(packed)) continue;
    char row[DISPLAY_MODE_ROW];
    TextLine r = text_line(row, sizeof row);
    r.number(((u64)packed >> 32) & 0xFFFF).key("settings.display.save.x").number(((u64)packed >> 16) & 0xFFFF);
    r.text("\n");
    // A row that does not fit whole is no row: the list would count it
    // short, or show a mode the driver never named.
    if (row[r.pos - 1] != '\n' || l.pos + r.pos >= DISPLAY_MODES_TEXT) break;
    l.text(row);
    d.mode_of_row[d.mode_count++] = i;
  }
}

i64 display_current_mode_row() {
  i64 index = display_query(DSEL_MODE_INDEX);
  if (sys_failed(index)) return -1;
  for (u64 r = 0; r < display_page.mode_count; r++)
    if (display_page.mode_of_row[r] == (u64)index) return (i64)r;
  return -1;
}

void display_card_text() {
  DisplayPage& d = display_page;
  TextLine card = text_line(d.card_line, DISPLAY_LINE);
  card.key("settings.display.card");
  TextLine depth = text_line(d.depth_line, DISPLAY_LINE);
  if (!card_present()) {
    card.key("settings.display.unprobed");
    depth.key("settings.display.depth4");
    return;
  }
  // The driver's figure is divided down to KiB: 16777216 becomes 16384.
  card.number((u64)display_query(DSEL_VRAM) / 1024).key("settings.display.kib");
  if (query_is(DSEL_EDID, 1)) {
    query(card.key("settings.display.native"), DSEL_NATIVE_W);
    query(card.key("settings.display.save.x"), DSEL_NATIVE_H);
  } else {
    card.key("settings.display.edidless");
  }
  depth.key("settings.display.depth").key("settings.display.depth3");
}

u64 display_countdown_text() {
  TextLine l = text_line(display_page.countdown_line, DISPLAY_COUNTDOWN_LINE);
  if (!query_is(DSEL_TEST_RUNNING, 1)) {
    l.key("settings.display.cust.space");
    return 0;
  }
  l.key("settings.display.countdown1").key("settings.display.countdown2");
  l.number(display_countdown_seconds()).key("settings.display.countdown3");
  return 1;
}

// The code and value are the driver's verdict on a custom mode, so the caller sends that mode
// first.
void display_custom_check_text(u64 requested_width) {
  TextLine l = text_line(display_page.custom_check_line, DISPLAY_CHECK_LINE);
  i64 code = display_query(DSEL_CHECK_CODE);
  i64 value = display_query(DSEL_CHECK_VALUE);
  if (sys_failed(code)) {
    l.key("settings.display.cust.nodrv");
    return;
  }
  u64 v = (u64)value;
  switch (code) {
    case 0: l.key("settings.display.cust.ok").number(v); break;
    case 1:
      l.key("settings.display.cust.width").number(v);
      // The hint depends on the width asked for, not on the driver's value: 1366 leaves 6 and gets
      // it, 1368 does not.
      if (requested_width % 8 != 0) l.key("settings.display.cust.mult8");
      break;
    case 2: query(l.key("settings.display.cust.vram").number(v).key("settings.display.cust.of"), DSEL_VRAM); break;
    case 3:
      query(l.key("settings.display.cust.limit").number(v).key("settings.display.cust.of"), DSEL_SLOTS);
      l.key("settings.display.cust.slots");
      break;
    case 4: l.key("settings.display.cust.depth").number(v).key("settings.display.cust.bits"); break;
    case 5:
      query(l.key("settings.display.cust.range").number(v).key("settings.display.cust.space"), DSEL_RANGE_LOW);
      query(l.key("settings.display.cust.to"), DSEL_RANGE_HIGH);
      break;
    default: l.key("settings.display.cust.nodrv"); break;
  }
}

void display_saved_mode_text() {
  TextLine l = text_line(display_page.saved_mode_line, DISPLAY_LINE);
  if (!query_is(DSEL_SAVED, 1)) {
    l.key("settings.display.save.none");
    return;
  }
  query(l.key("settings.display.save.is"), DSEL_SAVED_W);
  query(l.key("settings.display.save.x"), DSEL_SAVED_H);
  query(l.key("settings.display.save.try"), DSEL_SAVED_TRIES);
  l.key("settings.display.cust.of").number(SAVED_TRIES_MAX);
  l.key(query_is(DSEL_SAVED_APPLIED, 1) ? "settings.display.save.applied" : "settings.display.save.notapplied");
}

// Reads at most 12 characters and stops at the NUL, so the number cannot overflow a u64.
u64 display_field_number(const char* text) {
  u64 n = 0;
  while (n < DISPLAY_FIELD_DIGITS && text[n] != 0) n++;
  return text_decimal_prefix(text, n, nullptr);
}
