// Keep-opaque marks: canvas pixels whose alpha byte is exactly 1 are shown
// opaque by the window server even where the window is translucent, so text
// and controls stay readable over a see-through background. The canvas host
// limits where marks land while a damage-limited frame paints.
#pragma once
#include "lib/base/types.h"
#include "lib/qexapp/canvas_host.h"

// Window opacity (per cent) above which no pixel is marked.
constexpr u64 KEEP_OPAQUE_ALPHA_LIMIT = 99;

// Marks every pixel of the rectangle (clipped to the canvas and the area).
void keep_opaque_rect(i64 x, i64 y, i64 w, i64 h);
// Marks the 5 x 5 block around every pixel of the rectangle that differs from
// its top-left pixel (the text's background).
void keep_opaque_text(i64 x, i64 y, i64 w, i64 h);
// Marks land only inside this rectangle (and the canvas) until the area is
// whole again; its pixels get alpha 255 first, so the mark pass that follows
// writes them as on a frame painted whole.
void keep_opaque_limit(const CanvasRect& r);

// The area where marks land: only this rectangle from now on (no pixel
// touched), or the whole canvas again.
void keep_opaque_area_limit(const CanvasRect& r);
void keep_opaque_area_whole();
