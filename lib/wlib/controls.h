// Labels (kind 1), push buttons (`knopf`, kind 2) and check boxes (`haken`,
// kind 3): their painters, and the height a label takes for a width, by which
// the column layout places wrapping labels. The slider is in slider.h.
#pragma once
#include "lib/base/types.h"

void wlib_label_paint(u64 widget);
void wlib_button_paint(u64 widget);
void wlib_checkbox_paint(u64 widget);

// One line height, or two when the label's text is wider than the width
// (whether or not it wraps).
u64 wlib_label_height(u64 widget, u64 width);
