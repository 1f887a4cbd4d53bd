// What a frame must repaint. Two ways, tried in this order:
//
// - A hover, press or focus change leaves the input router with the ink
//   bounds of the widgets whose look changed; when nothing else moved since
//   the last frame (no rebuild, no other repaint request, the same layout and
//   ink, the canvas still holding that frame), only those rectangles are
//   painted and presented.
// - Otherwise (a rebuild, a page switch, a repaint request of the element
//   layer) the frame is compared with the one on screen, node by node in
//   tree order: every node whose look changed (its place, text, style, state,
//   value, its place in the tree, what its ancestors clip or fade it with)
//   and every node that came or went damages its ink bounds in both frames,
//   and so do the overlays that moved (slider value labels, focus frames).
//   A node that draws nothing of its own (a container without fill, border,
//   shadow, callback or keep-opaque mark) damages nothing: its children are
//   compared on their own, with what it hands them (clip, fade, whether it
//   has any area). The last nodes of both frames are matched from the end
//   while their looks agree, so the nodes after a part of the tree that
//   changed its node count (the status line after the page) keep their match.
//   A node whose paint callback may draw anything (no look declared,
//   scene_set_paint_look) counts as changed. The damage is gathered into
//   boxes, two joined only where the join covers little more than they do
//   (a field beside the page stays apart from it), then brought down to at
//   most four rectangles by joining the closest; a frame in which nothing
//   changed paints nothing.
//   Frames of the first kind take no looks (what they repainted is kept and
//   repainted again by the next compared frame): their cost stays with what
//   they touch.
//
// The frame is painted whole after a resize or a state swap, when the theme
// changed, on an explicit request (ui_request_repaint_whole), while a popup
// menu, the dialog, a tooltip or a paint hook is up (they draw from state the
// comparison does not see), when a changed node has unbounded ink (a
// transform, a paint offset, a callback without bounds), and when the damage
// covers most of the canvas.
#pragma once
#include "lib/base/types.h"
#include "lib/qexapp/canvas_host.h"

// Router damage covering more than this share of the canvas (per mille) is
// painted whole; compared frames may cover up to the second share (beyond
// it, painting the pieces one by one costs more than the whole: a page
// switch repainting three quarters of the window in four pieces took longer
// than the whole frame).
constexpr u64 FRAME_DAMAGE_MAX_SHARE = 500;
constexpr u64 FRAME_DAMAGE_COMPARED_MAX_SHARE = 700;
// frame_damage_rects: nothing changed, nothing is painted or presented.
constexpr u64 FRAME_DAMAGE_NOTHING = ~0ull;

// After the style, measure and layout passes of this frame: the rectangles to
// paint (whole pixels, inside the canvas), 0 to paint the frame whole, or
// FRAME_DAMAGE_NOTHING. Computes the frame's ink bounds on the way.
u64 frame_damage_rects(CanvasRect* out);
// After the frame was painted (or found unchanged): what the next frame is
// compared against. laid_out_again: the paint laid the frame out anew (a
// scroll area learnt its content size), so the looks are taken again.
void frame_damage_painted(bool laid_out_again);
// Rectangles the last frame painted; 0 when it was painted whole or not at all.
u64 frame_damage_last_rects();
CanvasRect frame_damage_last_rect(u64 i);
// Layout and ink bounds of every node as one number.
u64 frame_layout_signature();
// Everything the measure and layout passes read, after the style pass, as
// one number: the canvas and theme, and of every node its sizes, flex
// settings, texts, icon, style and scroll state. Without a rebuild in
// between, a frame whose number equals the last laid-out frame's has the
// same layout, and the passes are not run again.
u64 frame_layout_inputs();
