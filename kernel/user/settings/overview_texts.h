// One-line facts about the machine shown on several pages (resolution, clock,
// addresses, hardware address, the logged-in user) and the main status line.
#pragma once
#include "lib/base/types.h"

constexpr u64 OVERVIEW_LINE = 64;
constexpr u64 OVERVIEW_FIELD = 24;
constexpr u64 OVERVIEW_FIELD_CAP = 20;  // registry capacity of the address fields
constexpr u64 STATUS_LINE_SLOT = 96;

struct OverviewTexts {
  char resolution_line[OVERVIEW_LINE];
  char clock_line[OVERVIEW_LINE];
  char address_line[OVERVIEW_LINE];
  char mask_line[OVERVIEW_LINE];
  char gateway_line[OVERVIEW_LINE];
  char hardware_line[OVERVIEW_LINE];
  char user_line[OVERVIEW_LINE];
  char address_field[OVERVIEW_FIELD];  // text field 67
  char mask_field[OVERVIEW_FIELD];     // text field 68
  char gateway_field[OVERVIEW_FIELD];  // text field 69
  char user_name[OVERVIEW_LINE];
  char status_line[STATUS_LINE_SLOT];  // the main status line, not touched by overview_texts
};
extern OverviewTexts overview;

// Rebuilds every line but the status line. The fixed-address fields take the
// addresses in force when these differ from what the fields were last
// given; an unrelated refresh leaves what was typed there.
void overview_texts();
// Rebuilds the clock line alone; true when it changed (a new minute, a new
// zone).
bool overview_clock_refresh();
// Replaces the main status line with the catalogue text of a key.
void status_set(const char* key);
