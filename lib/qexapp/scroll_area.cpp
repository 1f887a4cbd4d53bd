// Scroll areas 0 and 1, the keyboard-focus reveal, and the small text and
// layout constructors.
#include "lib/qexapp/scroll_area.h"

#include "lib/base/text.h"
#include "lib/qex/gfx/colour_ref.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qex/scene/input/scroll_view.h"
#include "lib/qex/scene/tree/style.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/element_node.h"
#include "lib/qexapp/ui_parts.h"
#include "lib/qexapp/ui_tree.h"

namespace {

// Outside the state block, the same for every window: the content column of
// each area in the current tree and the node each area revealed last.
i64 g_content[UI_SCROLL_AREAS] = {UI_NONE, UI_NONE};
// Remembering the node keeps repeated reveals of the same element from pulling the view back after
// the user has scrolled away.
i64 g_revealed[UI_SCROLL_AREAS] = {UI_NONE, UI_NONE};
// Set when a content size changed while the frame was painted.
bool g_resized = false;

auto& areas() { return ui_state()->scroll; }

// The index is tested first, so a number out of range never reads the array. The getters below
// rely on this and give 0 for an area not yet set up.
bool ready(u64 index) { return index < UI_SCROLL_AREAS && areas().initialised[index]; }

}  // namespace

i64 scroll_area_create(i64 parent, u64 index, i64 width, i64 height) {
  if (index >= UI_SCROLL_AREAS) return -1;
  auto& a = areas();
  ScrollView* view = &a.views[index];
  // The view is set up once. Later builds reuse it with its offset, which is how the position
  // outlives the tree.
  if (!a.initialised[index]) {
    scroll_init(view, 0, 0, SCROLL_AREA_FIRST_SIZE, SCROLL_AREA_FIRST_SIZE, SCROLL_AREA_FIRST_SIZE,
                SCROLL_AREA_FIRST_SIZE);
    a.initialised[index] = 1;
  }
  scroll_set_bar_width(view, SCROLL_AREA_BAR);
  SceneTree* scene = ui_scene();
  u64 box = scene_add(scene, element_node_arg(parent), SCENE_SCROLL);
  if (box == SCENE_NONE) return -1;
  scene_set_scroll_view(scene, box, view);
  // Width counts only together with a height; with height 0 both are ignored and the box shares in
  // the free space.
  if (height != 0) {
    scene_set_fixed_size(scene, box, (double)width, (double)height);
    scene_set_flex(scene, box, 0, 0);
  } else {
    scene_set_flex(scene, box, 1000, 1000);
    scene_set_basis(scene, box, 0);
  }
  i64 content = column_create((i64)box);
  if (content < 0) return -1;
  scene_set_flex(scene, (u64)content, 0, 0);
  // The callback draws nothing. It runs during painting, when the column has been laid out, and
  // passes the column's height to the scroll view; the index travels as the callback's value.
  scene_set_paint_callback(scene, (u64)content, index, scroll_area_content_size);
  g_content[index] = content;
  return content;
}

void scroll_area_content_size(u64 index, PaintContext*, WidgetNode* w) {
  if (index >= UI_SCROLL_AREAS) return;
  ScrollView* view = &areas().views[index];
  // The bar's width is taken off so that content doesn't run under it: a viewport of 300 leaves
  // 292. The width is held at 1 or more for very narrow viewports.
  double cw = scroll_viewport_width(view) - SCROLL_AREA_BAR;
  if (cw < 1) cw = 1;
  double ch = widget_height(w);
  // Without this return each paint would set the flag and ask for another frame, and the window
  // would never come to rest.
  if (cw == scroll_content_width(view) && ch == scroll_content_height(view)) return;
  scroll_set_content_size(view, cw, ch);
  // The frame under way was laid out with the old size; the frame paint
  // looks at the flag (a repaint asked for now would end with this frame).
  g_resized = true;
  ui_request_repaint();
}

bool scroll_areas_take_resized() {
  // Read and cleared together, so one size change is reported once.
  bool r = g_resized;
  g_resized = false;
  return r;
}

void scroll_areas_detach() {
  // The node numbers belong to the tree being dropped. The scroll views are left alone, so offsets
  // carry over to the next tree.
  for (u64 i = 0; i < UI_SCROLL_AREAS; ++i) g_content[i] = UI_NONE;
}

i64 scroll_area_content_node(u64 index) { return index < UI_SCROLL_AREAS ? g_content[index] : UI_NONE; }

void scroll_area_reveal(i64 node) {
  SceneTree* scene = ui_scene();
  if (!element_node_live(scene, node)) return;
  u64 count = scene_node_count(scene);
  for (u64 i = 0; i < UI_SCROLL_AREAS; ++i) {
    i64 content = g_content[i];
    // An area is passed over when it has no live column, has no view set up, or revealed this very
    // node last.
    if (!element_node_live(scene, content) || !ready(i) || g_revealed[i] == node) continue;
    u64 at = (u64)node;
    bool inside = false;
    // Climbs from the node towards the root until it meets the content column. The walk ends at a
    // parent that is no valid node number or after 64 steps, so a deeper element counts as
    // outside.
    for (u64 step = 0; step < SCROLL_AREA_WALK && at < count; ++step) {
      if (at == (u64)content) {
        inside = true;
        break;
      }
      at = scene_parent(scene, at);
    }
    if (!inside) continue;
    g_revealed[i] = node;
    // The position is taken relative to the column, as the scroll view expects content
    // coordinates: a node at 340 in a column at 100 is at 240.
    double y = scene_y(scene, (u64)node) - scene_y(scene, (u64)content);
    // The target is 1 wide at x 0, so the reveal concerns the vertical position; a repaint follows
    // only if the view reports a change.
    if (scroll_reveal(&areas().views[i], 0, y, 1, scene_height(scene, (u64)node))) ui_request_repaint();
  }
}

void scroll_area_reset(u64 index) {
  // Goes back to the top left; an area that was never created is left alone.
  if (ready(index)) scroll_set_offset(&areas().views[index], 0, 0);
}

i64 scroll_area_offset(u64 index) { return ready(index) ? (i64)scroll_offset_y(&areas().views[index]) : 0; }

i64 scroll_area_content_height(u64 index) {
  return ready(index) ? (i64)scroll_content_height(&areas().views[index]) : 0;
}

i64 scroll_area_viewport_height(u64 index) {
  return ready(index) ? (i64)scroll_viewport_height(&areas().views[index]) : 0;
}

// ---- Small constructors ----------------------------------------------------------

i64 paragraph_create(i64 parent, const char* text, u64 max_lines) {
  SceneTree* scene = ui_scene();
  u64 node = scene_add(scene, element_node_arg(parent), SCENE_TEXT);
  if (node == SCENE_NONE) return -1;
  scene_set_fixed_size(scene, node, 0, (double)PARAGRAPH_HEIGHT);
  // A null text leaves the node without one, and the paragraph is still created.
  if (text) scene_set_text(scene, node, (const u8*)text, str_len(text));
  scene_set_max_lines(scene, node, max_lines);
  return (i64)node;
}

i64 note_create(i64 parent, const char* text) {
  i64 node = label_create(parent, text);
  if (node < 0) return -1;
  // The id ties the style rule below to this one label: node 37 gets id 1037. Ids given to other
  // elements must stay clear of this range, or they would turn muted too.
  u32 id = (u32)(node + NOTE_ID_BASE);
  scene_set_id(ui_scene(), (u64)node, id);
  StyleProps muted = style_with_text_colour(style_initial(), colour_ref_palette(UI_TEXT_MUTED));
  stylesheet_add_rule(ui_stylesheet(), selector_for_id(id), muted);
  return node;
}

i64 column_weighted_create(i64 parent, i64 weight) {
  i64 node = column_create(parent);
  element_set_weight(node, weight);
  return node;
}
