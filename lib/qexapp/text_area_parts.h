// What the text area's painter shares with its click: the drawn part of a
// line and the temporary text field a row is measured in.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/scene/tree/widget.h"

// Copies the first 318 bytes (at most) of the line at `start` into `line`
// (room for 319) with a NUL after them; the bytes copied.
u64 text_area_copy_line(u64 start, u8* line);
// A text field of default style, one row high, at (x, y) and w wide.
WidgetNode text_area_row_widget(double x, double y, double w);
