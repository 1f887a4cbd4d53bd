// Document areas: editor instances hosted in scene nodes.
#include "lib/qexapp/document_area.h"

#include "lib/qex/scene/editor/editor.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/element_node.h"
#include "lib/qexapp/ui_parts.h"
#include "lib/qexapp/ui_tree.h"

namespace {

UiDocAreas& areas() { return ui_state()->docs; }

// Linear search over the areas in use. The result is -1 for an editor that has no area yet, which
// document_area_create takes as the cue to make one.
i64 area_of_editor(u64 editor) {
  const UiDocAreas& t = areas();
  for (u64 i = 0; i < t.count; ++i)
    if (t.editors[i] == editor) return (i64)i;
  return -1;
}

bool inside(i64 node, i64 x, i64 y) {
  // A stored node number can outlast the tree it was made for, so it is checked against the
  // current node count before its geometry is read.
  if (!element_node_live(ui_scene(), node)) return false;
  i64 nx = element_x(node), ny = element_y(node);
  // Right and bottom are exclusive: at nx 10 and width 100 the node takes x 10 to 109, so
  // side-by-side nodes share no pixel.
  return x >= nx && x < nx + element_width(node) && y >= ny && y < ny + element_height(node);
}

}  // namespace

i64 document_area_create(i64 parent, ElementId id, u64 editor, i64 width, i64 height) {
  SceneTree* scene = ui_scene();
  u64 node = scene_add(scene, element_node_arg(parent), SCENE_WIDGET);
  if (node == SCENE_NONE) return -1;
  // A text field: it takes the keyboard focus and the text pointer shape.
  scene_set_widget_type(scene, node, WIDGET_TEXT_FIELD);
  scene_set_fixed_size(scene, node, (double)width, (double)height);
  element_paint_callback_set(scene, node, 0, document_area_paint);
  scene_set_id(scene, node, (u32)id);
  UiDocAreas& t = areas();
  // On a rebuild the editor's existing area is found and only its node changes, so an area index
  // such as `dragged` keeps meaning the same editor.
  i64 a = editor < EDITOR_COUNT ? area_of_editor(editor) : -1;
  if (a < 0 && editor < EDITOR_COUNT && t.count < UI_DOC_AREAS) {
    a = (i64)t.count++;
    t.editors[a] = editor;
  }
  // With no area the node is still returned; document_area_paint then finds no index for it and
  // draws nothing.
  if (a >= 0) t.nodes[a] = (i64)node;
  return (i64)node;
}

i64 document_area_index(i64 node) {
  if (node < 0) return -1;
  const UiDocAreas& t = areas();
  for (u64 i = 0; i < t.count; ++i)
    if (t.nodes[i] == node) return (i64)i;
  return -1;
}

i64 document_area_at_point(i64 x, i64 y) {
  const UiDocAreas& t = areas();
  for (u64 i = 0; i < t.count; ++i)
    if (inside(t.nodes[i], x, y)) return (i64)i;
  return -1;
}

void document_area_press(i64 x, i64 y, i64 flags) {
  i64 a = document_area_at_point(x, y);
  if (a < 0) return;
  UiDocAreas& t = areas();
  i64 node = t.nodes[a];
  u64 editor = t.editors[a];
  i64 nx = element_x(node), ny = element_y(node);
  // The scroll-bar strip gets the press first; a press it takes neither moves the caret nor sets
  // the dragged area.
  if (!editor_bar_click(editor, nx, ny, element_width(node), element_height(node), x, y)) {
    editor_click(editor, nx, ny, x, y, (flags & INPUT_FLAG_EXTEND) != 0);
    t.dragged = a;
  }
  text_caret_restart();
}

void document_area_move(i64 x, i64 y, i64 flags) {
  UiDocAreas& t = areas();
  // The index is checked against the count before it is used. Moving without the button leaves
  // `dragged` as it is.
  if (!(flags & INPUT_FLAG_PRIMARY) || t.dragged < 0 || (u64)t.dragged >= t.count) return;
  i64 node = t.nodes[t.dragged];
  if (!element_node_live(ui_scene(), node)) return;
  // The point is not tested against the rectangle, so a selection can follow the pointer outside
  // the node.
  editor_drag(t.editors[t.dragged], element_x(node), element_y(node), x, y);
  ui_request_repaint();
}

void document_area_key(i64 node, i64 key) {
  i64 a = document_area_index(node);
  if (a < 0) return;
  editor_key(areas().editors[a], (u64)key);
  text_caret_restart();
}

void document_area_paint(u64, PaintContext*, WidgetNode* w) {
  if (widget_x(w) < 0 || widget_y(w) < 0) return;
  i64 a = document_area_index(element_node_result(scene_index_of_widget(ui_scene(), w)));
  if (a < 0) return;
  u64 editor = areas().editors[a];
  i64 width = (i64)widget_width(w), height = (i64)widget_height(w);
  // Layout gets the same size as the paint that follows it.
  editor_layout(editor, width, height);
  editor_paint(editor, (i64)widget_x(w), (i64)widget_y(w), width, height, widget_is_focused(w),
                  ui_state()->text.caret_visible != 0);
}
