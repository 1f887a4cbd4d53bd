// The control value table: the value of every toggle and slider by element
// id, kept across rebuilds, and the per-pass poll that reports a control the
// toolkit changed.
#include "lib/base/print.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/element_node.h"
#include "lib/qexapp/ui_parts.h"
#include "lib/qexapp/ui_tree.h"

namespace {

ControlValueTable& table() { return ui_state()->controls; }

// The widget of a node shows the value; a value other than 0 also selects it.
void show_value(i64 node, i64 value) {
  SceneTree* scene = ui_scene();
  if (!element_node_live(scene, node)) return;
  WidgetNode* w = scene_widget(scene, (u64)node);
  widget_set_value(w, (u64)value);
  widget_set_selected(w, value != 0);
}

}  // namespace

i64 control_value_index(ElementId id) {
  ControlValueTable& t = table();
  for (u64 i = 0; i < t.count; ++i)
    if (t.ids[i] == (i64)id) return (i64)i;
  return -1;
}

i64 control_value(ElementId id) {
  i64 i = control_value_index(id);
  return i < 0 ? 0 : table().values[i];
}

u64 control_value_count() { return table().count; }

void control_value_set(ElementId id, i64 value) {
  i64 i = control_value_index(id);
  if (i < 0) return;
  ControlValueTable& t = table();
  t.values[i] = value;
  t.unreported[i] = 0;  // the page's value replaces a change still waiting
  show_value(t.nodes[i], value);
  ui_request_rebuild();
}

void control_value_register(i64 node, ElementId id, i64 initial) {
  ControlValueTable& t = table();
  i64 i = control_value_index(id);
  if (i < 0) {
    if (t.count >= UI_CONTROL_VALUES) {
      print_str("qexapp: control value table full id=");
      print_int(id);
      print_newline();
      return;
    }
    i = (i64)t.count++;
    t.ids[i] = id;
    t.values[i] = initial;
    t.initials[i] = initial;
  } else if (t.initials[i] != initial) {
    // The page's own state changed since the last build: show it.
    t.values[i] = initial;
    t.initials[i] = initial;
    t.unreported[i] = 0;
  }
  t.nodes[i] = node;
  show_value(node, t.values[i]);
}

i64 control_value_changed(i64 reported) {
  ControlValueTable& t = table();
  SceneTree* scene = ui_scene();
  for (u64 i = 0; i < t.count; ++i) {
    if (!element_node_live(scene, t.nodes[i])) continue;
    i64 v = (i64)widget_value(scene_widget(scene, (u64)t.nodes[i]));
    if (v == t.values[i]) continue;
    t.values[i] = v;
    t.unreported[i] = 1;
  }
  i64 last = -1;
  for (u64 i = 0; i < t.count; ++i) {
    if (!t.unreported[i]) continue;
    if (reported != 0 && (i64)(u32)t.ids[i] == reported) t.unreported[i] = 0;
    else last = (i64)i;
  }
  if (reported != 0 || last < 0) return 0;
  t.unreported[last] = 0;
  return (i64)(u32)t.ids[last];
}

bool control_value_waiting() {
  ControlValueTable& t = table();
  for (u64 i = 0; i < t.count; ++i)
    if (t.unreported[i]) return true;
  return false;
}

void control_value_reshow(i64 node) {
  ControlValueTable& t = table();
  for (u64 i = 0; i < t.count; ++i)
    if (t.nodes[i] == node) show_value(node, t.values[i]);
}
