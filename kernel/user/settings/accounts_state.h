// The accounts page's two lines that the state trace carries: the page's own
// status line and the booking state.
#pragma once
#include "lib/base/types.h"

constexpr u64 ACCOUNTS_STATUS_LINE = 160;
constexpr u64 BOOKING_LINE = 96;

struct AccountsLines {
  char status_line[ACCOUNTS_STATUS_LINE];
  char booking_line[BOOKING_LINE];
};
extern AccountsLines accounts_lines;
