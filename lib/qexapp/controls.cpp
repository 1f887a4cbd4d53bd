// Builders of the controls: toggles, toggle rows, sliders, segmented choices
// and dropdown captions, and the sizing of captions that may need two lines.
#include "lib/base/text.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/element_node.h"

namespace {

// Builds control nodes in the scene: each gets a type, text and id, and toggles and sliders are
// then registered in the value table, which brings a stored value back after a rebuild. Toggle
// rows and segmented options also get a paint callback with a user word telling the painter what
// to draw. The builders return the node, or -1 when none could be added. label_width_budget_set
// has to come before the toggle rows and sized texts it should affect, as they read the budget
// while being built.
i64 add_control(i64 parent, u32 type, const char* text, ElementId id) {
  SceneTree* scene = ui_scene();
  u64 node = scene_add(scene, element_node_arg(parent), SCENE_WIDGET);
  if (node == SCENE_NONE) return -1;
  scene_set_widget_type(scene, node, type);
  if (text) scene_set_text(scene, node, (const u8*)text, str_len(text));
  scene_set_id(scene, node, (u32)id);
  return (i64)node;
}

}  // namespace

i64 toggle_create(i64 parent, const char* text, ElementId id, bool on) {
  i64 node = add_control(parent, WIDGET_CHECKBOX, text, id);
  if (node >= 0) control_value_register(node, id, on ? 1 : 0);
  return node;
}

i64 toggle_row_create(i64 parent, const char* text, ElementId id, bool on) {
  i64 node = toggle_create(parent, text, id, on);
  if (node < 0) return -1;
  SceneTree* scene = ui_scene();
  i64 s = (i64)ui_scale();
  i64 budget = (i64)ui_state()->label_budget;
  u64 lines = 1;
  // A budget of 0 means no limit, and the row keeps one line.
  if (budget != 0) {
    i64 space = (budget - 36 - 16) * s;
    i64 tw = (i64)ui_text_width(text ? text : "", (u64)(13 * s));
    if (space > 0 && tw > space) {
      // An estimate made without looking at the words: the width divided by the space, rounded up,
      // plus one because breaks at spaces leave lines short. With a budget of 200 at scale 1 the
      // space is 148; a text of 160 gives 2 + 1 = 3. As the text is wider than the space here, the
      // result is always the cap of 3.
      u64 pieces = (u64)((tw + space - 1) / space) + 1;
      lines = pieces < TOGGLE_WRAP_LINES ? pieces : TOGGLE_WRAP_LINES;
    } else if (space <= 0 && tw > 0) {
      lines = TOGGLE_WRAP_LINES;
    }
  }
  if (lines > 1) {
    element_paint_callback_set(scene, (u64)node, TOGGLE_ROW_WRAPPED, toggle_row_paint);
    scene_set_max_lines(scene, (u64)node, lines);
    // 14 units a line plus 14 around them: 56 for three lines. One line would give 28, which is
    // TOGGLE_ROW_HEIGHT.
    scene_set_fixed_size(scene, (u64)node, 0, (double)(lines * 14 + 14));
  } else {
    element_paint_callback_set(scene, (u64)node, TOGGLE_ROW_ONE_LINE, toggle_row_paint);
    scene_set_fixed_size(scene, (u64)node, 0, (double)TOGGLE_ROW_HEIGHT);
  }
  scene_set_paint_look(scene, (u64)node, 0);  // drawn from its text, value and state alone
  return node;
}

void label_width_budget_set(u64 width) { ui_state()->label_budget = width; }

void element_size_for_text(i64 node, const char* text, u64 width) {
  SceneTree* scene = ui_scene();
  if (!element_node_live(scene, node)) return;
  u64 budget = ui_state()->label_budget;
  u64 n = budget;
  // The narrower of budget and element width sets the limit; a width of 0 leaves the budget in
  // charge.
  if (width != 0 && width < n) n = width;
  i64 s = (i64)ui_scale();
  // The subtraction is signed because n may be below 19. With n = 120 at scale 2, a text wider
  // than (120 - 19) * 2 = 202 pixels gets two lines.
  if (budget != 0 && (i64)ui_text_width(text ? text : "", (u64)(15 * s)) > ((i64)n - 19) * s) {
    scene_set_fixed_size(scene, (u64)node, (double)width, 46);
    scene_set_max_lines(scene, (u64)node, 2);
  } else {
    scene_set_fixed_size(scene, (u64)node, (double)width, 28);
  }
}

i64 slider_create(i64 parent, ElementId id, u64 width, i64 initial) {
  i64 node = add_control(parent, WIDGET_SLIDER, nullptr, id);
  if (node < 0) return -1;
  scene_set_fixed_size(ui_scene(), (u64)node, (double)width, (double)SLIDER_HEIGHT);
  control_value_register(node, id, initial);
  return node;
}

i64 segmented_create(i64 parent, ElementId first_id, const char* labels, u64 stride, u64 count, u64 selected,
                     u64 width) {
  // There is one such state, so building another segmented choice replaces it and
  // segmented_is_selected_id answers for the new one.
  SegmentedState& seg = ui_state()->segmented;
  seg.first_id = first_id;
  seg.count = count;
  seg.selected = selected;
  i64 row = row_create(parent);
  if (row < 0) return -1;
  SceneTree* scene = ui_scene();
  element_set_gap(row, SEGMENT_GAP);
  for (u64 i = 0; i < count && i < UI_SEGMENTS; ++i) {
    // Labels lie at a fixed stride and ids run on from first_id: with first_id 40, option 2 has id
    // 42 and its text at labels + 2 * stride.
    i64 b = button_create(row, labels + i * stride, first_id + (ElementId)i);
    if (b < 0) break;
    scene_set_fixed_size(scene, (u64)b, (double)width, (double)SEGMENT_HEIGHT);
    element_paint_callback_set(scene, (u64)b, segmented_word(count, selected, i), segmented_paint);
    scene_set_paint_look(scene, (u64)b, 0);  // drawn from its word, text and state alone
  }
  return row;
}

bool segmented_is_selected_id(i64 id) {
  const SegmentedState& seg = ui_state()->segmented;
  // A selected index at or past the count matches no id, so a choice can be built with nothing
  // selected.
  return seg.count != 0 && seg.selected < seg.count && id == seg.first_id + (i64)seg.selected;
}

i64 dropdown_create(i64 parent, const char* caption, ElementId id) {
  return add_control(parent, WIDGET_DROPDOWN, caption, id);
}
