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

// What a column needs to show its texts whole: the width of its title, and
// of its widest text, title or cell, each with the cell's insets.
struct ColumnNeed {
  u64 title;
  u64 all;  // at least title
};
// The widths a list gets in a room when it knows what its columns need.
// Every text fits: each column takes its need and grows back towards its
// default with what is left. Every title fits: the columns share the room
// evenly, none below its title's need and none above its own need, so that
// only the widest cells are cut. Else the titles shrink as list_widths_fit
// shrinks the defaults. Room 0 takes the defaults.
void list_widths_fit_needs(std::span<const u64> defaults, std::span<const ColumnNeed> needs, u64 room, u64* out);
// The needs of the columns of a list already created in this build, from the
// texts its cells show (at most LIST_COLUMNS_MAX); the last column's cells
// also need the room of the scroll-bar strip, which lies over the rows' end
// (not over the titles).
void list_column_needs(i32 id, u64 columns, ColumnNeed* out);
// Sets the list's columns to its defaults fitted into the room by what its
// texts need, so that no column is cut off at the card's edge and its titles
// stay whole where the room allows.
void list_default_widths_apply(i32 id, u64 room);
// The same for a list that holds only a message row (no service, nothing
// listed): its first column takes the whole room, so that the message is not
// cut to the width of a number column.
void list_message_widths_apply(i32 id, u64 room);
// The room of a list in the card of a one-card page: the card's inner width.
u64 single_card_list_room();
