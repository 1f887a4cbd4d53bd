// The display page's data: the driver interface (call 1810 queries, 1811
// sets by selector), the step tables, the page's texts and the buffers of
// the custom-mode fields.
#pragma once
#include "lib/base/types.h"

constexpr u64 DISPLAY_MODES_TEXT = 512;
constexpr u64 DISPLAY_MODES_MAX = 40;
constexpr u64 DISPLAY_MODE_ROW = 64;  // one row of the mode list
constexpr u64 DISPLAY_LINE = 128;
constexpr u64 DISPLAY_COUNTDOWN_LINE = 96;
constexpr u64 DISPLAY_CHECK_LINE = 160;
constexpr u64 DISPLAY_STEPS = 6;
constexpr u64 DISPLAY_FIELD_DIGITS = 12;
constexpr u64 MODE_NUMBER_CAP = 8;  // text fields 59 and 60
constexpr u64 MODE_DEPTH_CAP = 4;   // text field 61

// Query selectors of the display driver.
enum AdapterSel : u64 {
  DSEL_CARD = 0,
  DSEL_MODES = 1,
  DSEL_VRAM = 2,
  DSEL_SLOTS = 4,
  DSEL_EDID = 5,
  DSEL_NATIVE_W = 7,
  DSEL_NATIVE_H = 8,
  DSEL_MODE_INDEX = 9,
  DSEL_WIDTH = 10,
  DSEL_HEIGHT = 11,
  DSEL_ROTATION = 14,
  DSEL_SCALE = 15,
  DSEL_BRIGHTNESS = 16,
  DSEL_BRIGHTNESS_2 = 17,
  DSEL_GAMMA = 18,
  DSEL_SATURATION = 19,
  DSEL_TEST_RUNNING = 20,
  DSEL_TEST_MS = 21,
  DSEL_DEPTH = 31,
  DSEL_CHECK_CODE = 33,
  DSEL_CHECK_VALUE = 34,
  DSEL_RANGE_LOW = 36,
  DSEL_RANGE_HIGH = 38,
  DSEL_SAVED = 40,
  DSEL_SAVED_W = 41,
  DSEL_SAVED_H = 42,
  DSEL_SAVED_TRIES = 44,
  DSEL_SAVED_APPLIED = 46,
  DSEL_MODE_FIRST = 1000,  // + i: mode i, width in bits 32-47, height in bits 16-31
};

// Set selectors of the display driver.
enum AdapterSet : u64 {
  DSET_MODE = 0,  // width << 16 | height
  DSET_ROTATION = 1,
  DSET_SCALE = 2,
  DSET_BRIGHTNESS = 3,
  DSET_BRIGHTNESS_2 = 4,
  DSET_GAMMA = 5,
  DSET_SATURATION = 6,
  DSET_KEEP = 7,
  DSET_REVERT = 8,
  DSET_CUSTOM = 11,        // width << 32 | height << 16 | depth
  DSET_CUSTOM_CHECK = 12,  // the same, checked but not set
};

// Step tables of the dropdowns.
enum DisplayStepTable : u64 { DSTEP_BRIGHTNESS = 0, DSTEP_GAMMA = 1, DSTEP_SATURATION = 2 };

struct DisplayPage {
  // The rows of the mode list, each ended by a line feed as the list counts
  // them (the last one too); without a card the one row says so.
  char modes_text[DISPLAY_MODES_TEXT];
  u64 mode_count;
  // The driver's index of the mode of each row: a mode the driver does not
  // answer for is left out, so the rows and the driver's list can differ.
  u64 mode_of_row[DISPLAY_MODES_MAX];
  char card_line[DISPLAY_LINE];
  char depth_line[DISPLAY_LINE];
  char countdown_line[DISPLAY_COUNTDOWN_LINE];
  char custom_check_line[DISPLAY_CHECK_LINE];
  char saved_mode_line[DISPLAY_LINE];
};
extern DisplayPage display_page;
extern char mode_width_text[MODE_NUMBER_CAP];
extern char mode_height_text[MODE_NUMBER_CAP];
extern char mode_depth_text[MODE_DEPTH_CAP];

// Raw results of the driver calls.
i64 display_query(u64 selector);
i64 display_set(u64 selector, u64 value);

u64 display_countdown_seconds();
u64 display_brightness_step(u64 index);
u64 display_gamma_step(u64 index);
u64 display_saturation_step(u64 index);
u64 display_nearest_step(u64 value, u64 table);
void display_modes_text();
// The row of the mode list that is the driver's current mode, or -1 when the
// current mode is none of the list (a custom mode) or the driver does not say.
i64 display_current_mode_row();
void display_card_text();
// 1 while a test mode runs, else 0.
u64 display_countdown_text();
void display_custom_check_text(u64 requested_width);
void display_saved_mode_text();
u64 display_field_number(const char* text);
