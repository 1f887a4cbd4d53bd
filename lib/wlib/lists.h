// Lists (`liste`, kind 5) and tables (`tabelle`, kind 6): their painters,
// the multi-selection bitmap both share, the row icons and images, and the
// column widths that the pointer code reads too.
//
// A list's data is one row per '\n'-separated line (with two-line rows, a tab
// separates a row's secondary text); a table's first line is its header and
// every line is split into cells by tabs. Row r of a multi-selection is bit
// r % 8 of byte r / 8 of the bitmap (field sel_bits, sel_cap rows).
#pragma once
#include "lib/base/types.h"

constexpr u64 WLIB_COLUMN_WIDTH_DEFAULT = 100;  // a table without its width array

void wlib_list_paint(u64 widget);
void wlib_table_paint(u64 widget);

// Word k of the column-width array, 100 without an array.
u64 wlib_table_column_width(u64 widget, u64 column);

// The multi-selection bitmap. Every operation stays within sel_cap rows and
// does nothing without a bitmap.
bool wlib_row_selected(u64 widget, u64 row);
void wlib_row_select_set(u64 widget, u64 row, bool on);
void wlib_row_select_clear(u64 widget);
// The rows from the anchor to the row, both included, and no others.
void wlib_row_select_range(u64 widget, u64 row);
void wlib_row_anchor_set(u64 widget, u64 row);
u64 wlib_row_anchor(u64 widget);
// A row counts as selected when it is the value row or its bit is set.
bool wlib_row_shown_selected(u64 widget, u64 row);

// The icon-font code of a row (the low 16 bits of a negative word of the
// row-icon array), 0 when none.
u64 wlib_row_icon(u64 widget, u64 row);
u64 wlib_list_icon_column(u64 widget);
u64 wlib_table_icon_column(u64 widget);
// True when the word is the address of a whole PixelIcon record inside the
// program's own image; any other word is an icon code or a colour.
bool wlib_is_pixel_icon(u64 word);
