// Document areas: a code-editor instance hosted in a scene node. The layer
// paints the instance into the node's rectangle and routes pointer and key
// input to it: a press places the caret (or scrolls, on the scroll-bar
// strip), a move with the button held extends the selection, and every key
// but Tab and Shift+Tab goes to the editor while the node has the focus. At
// most two areas, each bound to one editor instance; the node is linked again
// by document_area_create on every build. The instances are the toolkit's
// two code editors (lib/qex/scene/editor).
#pragma once
#include "lib/base/types.h"
#include "lib/qexapp/ui_state.h"

struct PaintContext;
struct WidgetNode;


// A focusable node of width x height design units that shows editor
// instance `editor` (0 or 1); the area of that instance (made on first use,
// at most two) is linked to the new node. id may be 0. An instance the
// toolkit does not have gets a plain node and no area.
i64 document_area_create(i64 parent, ElementId id, u64 editor, i64 width, i64 height);
i64 document_area_index(i64 node);          // area of a node, -1 none
i64 document_area_at_point(i64 x, i64 y);   // first area whose node contains the point, -1 none

// ---- Input, as the input step hands it over -------------------------------------
// A primary press at a point over an area: the scroll-bar strip first, else
// the caret (extending the selection with Shift) and the area becomes the
// dragged one.
void document_area_press(i64 x, i64 y, i64 flags);
// A move: while an area is dragged and the primary button is held, the
// selection follows the pointer.
void document_area_move(i64 x, i64 y, i64 flags);
// A key for the focused area's node.
void document_area_key(i64 node, i64 key);

// The node's paint callback.
void document_area_paint(u64 value, PaintContext* pc, WidgetNode* w);
