// The picture view (kind 16): an image of 0xAARRGGBB words (range_min = the
// pixels' address, range_max = width, pic_h = height, stride = width) shown
// at a zoom in per cent, moved by a pan (signed window pixels) from its
// centred place and turned by quarter turns clockwise (rotation 1 and 3 swap
// the shown width and height). In pick mode (pick_mode = 1) a press and drag
// picks a rectangle, framed in accent.
//
// The geometry here serves the painter and the pointer input alike.
#pragma once
#include "lib/base/types.h"

constexpr u64 WLIB_ZOOM_DEFAULT = 100;  // a zoom of 0 is taken as this

void wlib_picture_paint(u64 widget);
u64 wlib_picture_zoom(u64 widget);
// The unturned, unzoomed shown size.
u64 wlib_picture_view_w(u64 widget);
u64 wlib_picture_view_h(u64 widget);
// The shown picture's top left corner in window pixels (may lie left of or
// above the window).
i64 wlib_picture_left(u64 widget);
i64 wlib_picture_top(u64 widget);
// The shown picture's column and row under a window point, in unzoomed
// pixels, held within the picture.
u64 wlib_picture_col_at(u64 widget, u64 x);
u64 wlib_picture_row_at(u64 widget, u64 y);
// The pick rectangle (made by the pointer input, shared by every picture).
u64 wlib_pick_left();
u64 wlib_pick_top();
u64 wlib_pick_right();
u64 wlib_pick_bottom();
// Moves a picture widget's pan and damages it; nothing for other widgets.
void wlib_picture_pan(u64 widget, i64 dx, i64 dy);
