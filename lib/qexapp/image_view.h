// Image views: elements that show a picture (straight alpha, 4 bytes a
// pixel in the canvas's byte order: the window's 0xAARRGGBB words, as the
// window library's images are) at a
// zoom, turned by quarter turns clockwise and panned, that the user pans by
// dragging or, when the view is selectable and not turned, selects a
// rectangle of pixels in by dragging. Up to 16 views live in the state
// block, keyed by element id; each is drawn on a node the build makes for it
// with image_view_create, and the input step feeds it presses and moves.
//
// Displayed size: the picture's width and height, exchanged for a quarter or
// three-quarter turn; drawn size: that times the zoom / 100, in whole
// pixels. The picture is centred in its node and moved by the pan.
#pragma once
#include "lib/base/types.h"
#include "lib/qexapp/ui_state.h"

struct PaintContext;
struct WidgetNode;

// ---- Setting a view up ------------------------------------------------------------
// The view of an id (made on first use) shows the picture, which must stay
// alive while shown; the slot, -1 when 16 views exist.
i64 image_view_set(ElementId id, const u8* pixels, u64 width, u64 height);
// Zoom in per cent (0 reads as 1), quarter turns clockwise.
void image_view_set_zoom(ElementId id, u64 zoom, u64 rotation);
void image_view_set_pan(ElementId id, i64 pan_x, i64 pan_y);
// Clickable: a press reports the id. Selectable: a drag selects pixels.
void image_view_set_options(ElementId id, bool clickable, bool selectable);
i64 image_view_index(ElementId id);  // slot, -1 none
const ImageView* image_view(i64 index);  // null outside the slots in use
// A node of width x height design units that shows the id's view (a view is
// made for the id when it has none); the view's node becomes the new node.
i64 image_view_create(i64 parent, ElementId id, i64 width, i64 height);

// ---- Geometry and input -------------------------------------------------------------
u64 image_view_drawn_width(const ImageView& v);
u64 image_view_drawn_height(const ImageView& v);
// The first view whose node contains the point; -1 none.
i64 image_view_at_point(i64 x, i64 y);
// A canvas point as the picture pixel under it, clamped to the picture.
void image_view_to_picture(i64 index, i64 x, i64 y, u64* px, u64* py);
// A primary press: starts a selection or a pan; the view's id when it is
// clickable and the press pans it, else 0.
i64 image_view_press(i64 x, i64 y);
// A pointer move: follows the selection or the pan under way.
void image_view_move(i64 x, i64 y);

// ---- Painting -------------------------------------------------------------------------
void image_view_paint(u64 value, PaintContext* pc, WidgetNode* w);
