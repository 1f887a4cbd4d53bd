// The slider's measures that input needs: its value from a pointer x and its
// position within its range.
#pragma once
#include "lib/base/types.h"

// Value clamped into [range_min, range_max], as a percentage of the range.
u64 wlib_slider_percent(u64 widget);
// Sets the value from a window x, the scroll-thumb width as knob, over the
// widget's whole width; damages the widget when the value changed.
void wlib_slider_set_from_x(u64 widget, u64 px);
