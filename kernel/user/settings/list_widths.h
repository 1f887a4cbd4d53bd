// The default column widths (logical pixels) of the application's six
// multi-column lists, handed to each list on every build, so that a list
// always starts from them whatever widths it had before.
#pragma once
#include <span>

#include "lib/base/types.h"

struct ListWidths {
  i32 id;
  u64 widths[6];
  u64 columns;
};

// The widths of a list; an empty span for a list without defaults.
std::span<const u64> list_default_widths(i32 id);
// Sets the list's columns to its defaults.
void list_default_widths_apply(i32 id);
// The same for a list that holds only a message row (no service, nothing
// listed): its first column takes the width of all of them, so that the
// message is not cut to the width of a number column.
void list_message_widths_apply(i32 id);
