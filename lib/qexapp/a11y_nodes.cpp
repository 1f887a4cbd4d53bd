// The element layer's accessibility nodes: the snapshot of the scene and the
// reader actions on it.
#include "lib/qexapp/a11y_nodes.h"

#include "lib/base/mem.h"
#include "lib/qex/scene/input/scroll_view.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/wlib/a11y_export.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/element_node.h"
#include "lib/qexapp/popup_menu.h"
#include "lib/qexapp/state_swap.h"
#include "lib/qexapp/text_entry.h"
#include "lib/qexapp/ui_parts.h"
#include "lib/qexapp/ui_tree.h"

namespace {

// The last exported tree: each published id with the element id its node
// carried, so an action on a tree rebuilt since then does nothing.
struct ExportedNode {
  u64 id;
  i64 element;
};
ExportedNode g_exported[A11Y_EXPORTED];
u64 g_exported_count = 0;

constexpr u64 STATE_SECRET = 0x40;
constexpr i64 A11Y_POPUP_ELEMENT = -1;  // what an exported popup item carries

i64 element_of(SceneTree* scene, u64 node) { return (i64)(u32)scene_id(scene, node); }

bool table_is_table(i64 slot) {
  if (slot < 0) return false;
  const TableSlot& t = ui_state()->tables.slots[slot];
  return t.header != 0 || t.columns >= 2;
}

// Value of a list or table: its selected row when below the row count.
u64 table_value(i64 slot) {
  if (slot < 0) return 0;
  const TableSlot& t = ui_state()->tables.slots[slot];
  return t.selected >= 0 && (u64)t.selected < t.rows ? (u64)t.selected : 0;
}

// Where a node is seen: its rectangle within the scroll areas that hold it
// and the canvas. A node scrolled out of view keeps the place where it went
// out, with no height, and is hidden.
struct SeenRect {
  double x0, y0, x1, y1;
  bool hidden;
};

SeenRect seen_rect(SceneTree* scene, u64 n) {
  SeenRect r{scene_x(scene, n), scene_y(scene, n), scene_x(scene, n) + scene_width(scene, n),
             scene_y(scene, n) + scene_height(scene, n), false};
  double cx0 = 0, cy0 = 0, cx1 = (double)canvas_host_width(), cy1 = (double)canvas_host_height();
  for (u64 p = scene_parent(scene, n); p != SCENE_NONE && p < scene_node_count(scene); p = scene_parent(scene, p)) {
    const ScrollView* v = scene_kind(scene, p) == SCENE_SCROLL ? scene_scroll_view(scene, p) : nullptr;
    if (!v) continue;
    double vx0 = v->x + v->inset, vy0 = v->y + v->inset;
    double vx1 = v->x + scroll_visible_width(v) - v->inset, vy1 = v->y + scroll_visible_height(v) - v->inset;
    if (vx0 > cx0) cx0 = vx0;
    if (vy0 > cy0) cy0 = vy0;
    if (vx1 < cx1) cx1 = vx1;
    if (vy1 < cy1) cy1 = vy1;
  }
  auto clamp = [](double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; };
  r.x0 = clamp(r.x0, cx0, cx1);
  r.x1 = clamp(r.x1, cx0, cx1);
  r.y0 = clamp(r.y0, cy0, cy1);
  r.y1 = clamp(r.y1, cy0, cy1);
  r.hidden = r.x1 <= r.x0 || r.y1 <= r.y0;
  return r;
}

void fill_node(A11yNode* out, SceneTree* scene, u64 n, u64 role, u64 slot) {
  a11y_node_clear(out);
  WidgetNode* w = scene_widget(scene, n);
  ElementId id = (ElementId)scene_id(scene, n);
  bool enabled = role == A11Y_LABEL || !widget_is_disabled(w);
  u64 states = enabled ? (u64)A11Y_ENABLED : 0;
  if (enabled && role != A11Y_LABEL && role != A11Y_DIVIDER) states |= A11Y_FOCUSABLE;
  if (router_focused(ui_router()) == n) states |= A11Y_FOCUSED;
  u64 value = 0;
  if (role == A11Y_TABS && widget_is_selected(w)) {
    states |= A11Y_SELECTED;
    value = 1;
  }
  if (role == A11Y_CHECKBOX && control_value(id) != 0) {
    states |= A11Y_CHECKED;
    value = 1;
  }
  if (role == A11Y_PROTECTED) states |= STATE_SECRET;
  if (role == A11Y_SLIDER) value = (u64)control_value(id);
  if (role == A11Y_LIST || role == A11Y_TABLE) value = table_value(table_index_of_node((i64)n));
  u64 window = (u64)ui_window() & 0xFF;
  SeenRect seen = seen_rect(scene, n);
  if (seen.hidden) states |= A11Y_HIDDEN;
  out->head = a11y_head(role, states, window, window, a11y_node_id(slot, n));
  out->rect = a11y_rect((u64)(i64)seen.x0, (u64)(i64)seen.y0, (u64)(i64)(seen.x1 - seen.x0),
                        (u64)(i64)(seen.y1 - seen.y0));
  out->value = value;
  const char* accessible = id != 0 ? a11y_name(id) : nullptr;
  if (role == A11Y_LABEL && scene_kind(scene, n) != SCENE_TEXT) {
    // An application-drawn element: the accessible name is its text.
    if (accessible) a11y_name_fill(out, accessible, ~0ull);
    return;
  }
  // A secret element goes out protected: no value or description, so
  // nothing of what was typed into it reaches a reader; only the name the
  // application gave it (its label).
  if (role == A11Y_PROTECTED) {
    if (accessible) a11y_name_fill(out, accessible, ~0ull);
    return;
  }
  // What the element shows: a field's text, a control's caption.
  const char* shown = nullptr;
  u64 length = 0;
  if (role == A11Y_TEXT) {
    i64 entry = text_field_index_of_node((i64)n);
    shown = entry >= 0 ? (const char*)ui_state()->text.text[entry] : (const char*)widget_text(w);
    length = entry >= 0 ? UI_TEXT_BYTES : widget_text_length(w);
    if (entry < 0 && ui_state()->text_area.node == (i64)n) {
      shown = (const char*)ui_state()->text_area.text;
      length = UI_TEXT_AREA_BYTES;
    }
  } else if (role != A11Y_LIST && role != A11Y_TABLE && widget_text(w)) {
    shown = (const char*)widget_text(w);
    length = widget_text_length(w);
  }
  // An element the application named is heard under that name (the label
  // beside a slider, a dropdown or a field); what it shows then follows as
  // its description.
  if (accessible) {
    a11y_name_fill(out, accessible, ~0ull);
    if (shown) a11y_text_fill(out->description, WLIB_A11Y_DESCRIPTION, shown, length);
  } else if (shown && shown[0] != 0) {
    a11y_name_fill(out, shown, length);
  } else if (role == A11Y_TEXT) {
    // An empty field is heard under its placeholder (the search field).
    const char* placeholder = text_field_placeholder(text_field_index_of_node((i64)n));
    if (placeholder) a11y_name_fill(out, placeholder, ~0ull);
  }
}

}  // namespace

u64 a11y_node_id(u64 slot, u64 node) { return A11Y_ID_BASE + slot * A11Y_SLOT_NODES + node; }

u64 a11y_role_of(SceneTree* scene, i64 node) {
  if (!element_node_live(scene, node)) return 0;
  u32 kind = scene_kind(scene, (u64)node);
  if (kind == SCENE_TEXT) return A11Y_LABEL;
  if (kind != SCENE_WIDGET) return 0;
  WidgetNode* w = scene_widget(scene, (u64)node);
  switch (widget_type(w)) {
    case WIDGET_BUTTON: return A11Y_BUTTON;
    case WIDGET_CHECKBOX: return A11Y_CHECKBOX;
    case WIDGET_TEXT_FIELD: {
      i64 entry = text_field_index_of_node(node);
      return entry >= 0 && ui_state()->text.secret[entry] ? (u64)A11Y_PROTECTED : (u64)A11Y_TEXT;
    }
    case WIDGET_TABLE_FRAME: return table_is_table(table_index_of_node(node)) ? (u64)A11Y_TABLE : (u64)A11Y_LIST;
    case WIDGET_TAB: return scene_id(scene, (u64)node) != 0 ? (u64)A11Y_TABS : 0;
    case WIDGET_DROPDOWN: return A11Y_DROPDOWN;
    case WIDGET_SEPARATOR: return A11Y_DIVIDER;
    case WIDGET_SLIDER: return A11Y_SLIDER;
    default: {
      // An element the application draws itself has no role of its own; one
      // it gave an accessible name goes out as text under that name, so a
      // reader hears what it shows (the page header).
      ElementId id = (ElementId)scene_id(scene, (u64)node);
      return id != 0 && a11y_name(id) ? (u64)A11Y_LABEL : 0;
    }
  }
}

bool a11y_name_set(ElementId id, const char* name) {
  auto& a = ui_state()->a11y;
  for (u64 i = 0; i < a.name_count; ++i)
    if (a.name_ids[i] == (i64)id) {
      a.names[i] = name;
      return true;
    }
  if (a.name_count >= UI_A11Y_NAMES) return false;
  a.name_ids[a.name_count] = id;
  a.names[a.name_count++] = name;
  return true;
}

const char* a11y_name(ElementId id) {
  auto& a = ui_state()->a11y;
  for (u64 i = 0; i < a.name_count; ++i)
    if (a.name_ids[i] == (i64)id) return a.names[i];
  return nullptr;
}

u64 a11y_popup_node(u64 item) { return A11Y_SLOT_NODES - 1 - item; }

u64 a11y_snapshot_window(A11yNode* nodes, u64, u64 capacity, u64 slot) {
  SceneTree* scene = ui_scene();
  u64 written = 0;
  // While the popup menu is open its items take the last node ids of the
  // slot; a scene node of such an index is then left out.
  u64 items = popup_menu_count() < A11Y_POPUP_ITEMS ? popup_menu_count() : A11Y_POPUP_ITEMS;
  u64 scene_end = A11Y_SLOT_NODES - items;
  for (u64 n = 0; n < scene_node_count(scene) && n < scene_end && written < capacity; ++n) {
    u64 role = a11y_role_of(scene, (i64)n);
    if (role == 0) continue;
    fill_node(&nodes[written], scene, n, role, slot);
    if (g_exported_count < A11Y_EXPORTED)
      g_exported[g_exported_count++] = ExportedNode{a11y_node_id(slot, n), element_of(scene, n)};
    ++written;
  }
  // The open popup menu (a dropdown's choices): its items after the scene,
  // each a button named by its text where it is drawn.
  u64 window = (u64)ui_window() & 0xFF;
  for (u64 i = 0; i < items && written < capacity; ++i) {
    A11yNode* out = &nodes[written++];
    a11y_node_clear(out);
    u64 states = A11Y_ENABLED | A11Y_FOCUSABLE | (popup_menu_item_highlighted(i) ? (u64)A11Y_FOCUSED : 0);
    out->head = a11y_head(A11Y_BUTTON, states, window, window, a11y_node_id(slot, a11y_popup_node(i)));
    i64 x, y, w, h;
    popup_menu_item_rect(i, &x, &y, &w, &h);
    out->rect = a11y_rect((u64)x, (u64)y, (u64)w, (u64)h);
    a11y_name_fill(out, popup_menu_item_text(i), ~0ull);
    if (g_exported_count < A11Y_EXPORTED)
      g_exported[g_exported_count++] = ExportedNode{a11y_node_id(slot, a11y_popup_node(i)), A11Y_POPUP_ELEMENT};
  }
  return written;
}

u64 a11y_snapshot(void*, A11yNode* nodes, u64 start, u64 capacity) {
  // Every window with a state, each swapped in for its turn.
  g_exported_count = 0;
  u64 home = ui_state_current_window(), written = 0;
  for (u64 slot = 0; slot < ui_state_window_count() && written < capacity; ++slot) {
    if (slot != home && !ui_state_window_saved(slot)) continue;
    if (!ui_state_switch_window(slot)) continue;
    written += a11y_snapshot_window(nodes + written, start, capacity - written, slot);
  }
  ui_state_switch_window(home);
  return written;
}

namespace {

// An item of the open popup menu: chosen as a press on it chooses it.
bool activate_popup_item(u64 id, u64 node) {
  u64 item = A11Y_SLOT_NODES - 1 - node;
  if (item >= A11Y_POPUP_ITEMS || item >= popup_menu_count()) return false;
  bool published = false;
  for (u64 i = 0; i < g_exported_count; ++i)
    if (g_exported[i].id == id) published = g_exported[i].element == A11Y_POPUP_ELEMENT;
  if (!published) return false;
  popup_menu_choose(item);
  ui_state()->a11y.pending = UI_STEP_POPUP_CHOICE;
  ui_request_repaint();
  return true;
}

void activate_node(u64 id, u64 node) {
  if (activate_popup_item(id, node)) return;
  SceneTree* scene = ui_scene();
  if (node >= scene_node_count(scene)) return;
  i64 element = element_of(scene, node);
  bool published = false;
  for (u64 i = 0; i < g_exported_count; ++i)
    if (g_exported[i].id == id) published = g_exported[i].element == element;
  if (!published || element == 0) return;
  switch (a11y_role_of(scene, (i64)node)) {
    case A11Y_CHECKBOX:
      control_value_set((ElementId)element, 1 - control_value((ElementId)element));
      ui_state()->a11y.pending = element;
      break;
    case A11Y_BUTTON:
    case A11Y_TABS:
    case A11Y_DROPDOWN:
    case A11Y_LIST:
    case A11Y_TABLE: ui_state()->a11y.pending = element; break;
    default: break;
  }
  ui_request_repaint();
}

}  // namespace

void a11y_activate(void*, u64 id) {
  if (id < A11Y_ID_BASE) return;
  u64 slot = (id - A11Y_ID_BASE) / A11Y_SLOT_NODES;
  u64 home = ui_state_current_window();
  if (!ui_state_switch_window(slot)) return;
  activate_node(id, (id - A11Y_ID_BASE) % A11Y_SLOT_NODES);
  ui_state_switch_window(home);
}

void a11y_nodes_reset() { g_exported_count = 0; }
