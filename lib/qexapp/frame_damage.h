// What a frame must repaint. A hover, press or focus change leaves the input
// router with the ink bounds of the widgets whose look changed; when nothing
// else moved since the last frame (no rebuild, the same layout and ink, the
// canvas still holding that frame), only those rectangles are painted and
// presented. Everything else (rebuilds, resizes, scrolling, explicit repaint
// requests) paints the frame whole.
#pragma once
#include "lib/base/types.h"
#include "lib/qexapp/canvas_host.h"

// Damage covering more than this share of the canvas (per mille) is painted whole.
constexpr u64 FRAME_DAMAGE_MAX_SHARE = 500;

// After the style, measure and layout passes of this frame: the rectangles to
// paint (whole pixels, inside the canvas), or 0 to paint the frame whole.
// Computes the frame's ink bounds on the way.
u64 frame_damage_rects(CanvasRect* out);
// After the frame was presented: what the next frame compares against.
void frame_damage_painted();
// Rectangles the last frame painted; 0 when it was painted whole.
u64 frame_damage_last_rects();
// Layout and ink bounds of every node as one number.
u64 frame_layout_signature();
