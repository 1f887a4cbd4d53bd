// The slider (kind 17): its painter, its track, and the measures that input
// needs, its value from a pointer x and its position within its range.
// Range and value are signed words (range_min, range_max, value).
#pragma once
#include "lib/base/types.h"

void wlib_slider_paint(u64 widget);
// The track starts after the label and leaves room for the value text.
u64 wlib_slider_track_x(u64 widget);
u64 wlib_slider_track_width(u64 widget);
// Value clamped into [range_min, range_max], as a percentage of the range.
u64 wlib_slider_percent(u64 widget);
// Sets the value from a window x, the scroll-thumb width as knob, over the
// widget's whole width; damages the widget when the value changed.
void wlib_slider_set_from_x(u64 widget, u64 px);
