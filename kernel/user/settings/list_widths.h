// The default column widths (logical pixels) of the application's six
// multi-column lists, handed to each list on every build, so that a list
// always starts from them whatever widths it had before.
#pragma once
#include <span>

#include "lib/base/types.h"

constexpr u64 LIST_COLUMNS_MAX = 6;
constexpr u64 LIST_COLUMN_FLOOR = 64;  // a column gives up only what is wider

struct ListWidths {
  i32 id;
  u64 widths[LIST_COLUMNS_MAX];
  u64 columns;
};

// The widths of a list; an empty span for a list without defaults.
std::span<const u64> list_default_widths(i32 id);
// The widths a list gets in a room (the width its columns may take): the
// defaults when they fit, else the columns wider than LIST_COLUMN_FLOOR give
// up their excess in proportion; room 0 takes the defaults.
void list_widths_fit(std::span<const u64> defaults, u64 room, u64* out);
// Sets the list's columns to its defaults fitted into the room, so that no
// column is cut off at the card's edge.
void list_default_widths_apply(i32 id, u64 room);
// The same for a list that holds only a message row (no service, nothing
// listed): its first column takes the whole room, so that the message is not
// cut to the width of a number column.
void list_message_widths_apply(i32 id, u64 room);
// The room of a list in the card of a one-card page: the card's inner width
// (the table's scroll-bar strip lies over the end of the last column, whose
// texts are short).
u64 single_card_list_room();
