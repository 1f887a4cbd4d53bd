// Window repaint: each damaged rectangle is presented from the window's
// shared surface (its owner drew it) or painted afresh in bands of the band
// framebuffer and blitted; the paint dispatch by widget kind; the paint pass
// over every open window.
#pragma once
#include "lib/base/types.h"

// A painter gets only the widget index (or the window slot of a popup) and
// reads its row itself.
using WlibPaintFn = void (*)(u64 widget);
using WlibWindowPaintFn = void (*)(u64 window);

// The drop target, a library-wide word set by pointer input (widget + 1,
// 0 = none); the drag-label window is the popups' (popups.h).
void wlib_drop_target_set(u64 word);
u64 wlib_drop_target();

u64 wlib_window_repaint(u64 window);
u64 wlib_repaint_rect(u64 window, u64 x0, u64 y0, u64 x1, u64 y1);
void wlib_widget_paint(u64 widget);
void wlib_canvas_paint(u64 widget);
void wlib_window_background_fill(u64 window, u64 x, u64 y, u64 w, u64 h);
u64 wlib_window_background(u64 window);
u64 wlib_repaint_all();

// The paint pass over every open window with the theme frozen; pixels painted.
u64 wlib_paint_pass();
// The paint pass, timed; 0 when nothing was damaged.
u64 wlib_paint_all();
u64 wlib_paint_frames();

// Tests: words and statistics back to their start.
void wlib_repaint_reset_for_tests();
