// Start of the layer, the tree and its rebuild.
#include "lib/qexapp/ui_tree.h"

#include "lib/base/file.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/document_area.h"
#include "lib/qexapp/element_node.h"
#include "lib/qexapp/state_swap.h"
#include "lib/qexapp/title_strip.h"
#include "lib/qexapp/ui_parts.h"
#include "lib/wlib/a11y_export.h"
#include "lib/wlib/event_loop.h"
#include "lib/base/sys_flags.h"
#include "lib/wlib/window.h"

namespace {

// Outside the state block: the per-window swap does not carry them.
struct TreeStatics {
  bool flag_a, flag_b;
  bool initialised;
  bool reset_done;
  bool caret_old;
  i64 pending_repress;
};
TreeStatics g_tree;

i64 router_clock_ms() { return (i64)ui_clock_ms(); }

// Node of an interaction index, or none when it is outside the tree.
i64 node_of_index(i64 index) {
  return index >= 0 && (u64)index < scene_node_count(ui_scene()) ? index : UI_NONE;
}

void detach_nodes(i64* nodes, u64 count) {
  for (u64 i = 0; i < count; ++i) nodes[i] = UI_NONE;
}

}  // namespace

void ui_set_init_flags(bool a, bool b) {
  g_tree.flag_a = a;
  g_tree.flag_b = b;
}

bool ui_init() {
  if (g_tree.initialised) return true;
  if (!g_tree.reset_done) {
    ui_state_reset();
    g_tree.reset_done = true;
  }
  if (!wlib_init(g_tree.flag_a, g_tree.flag_b)) return false;
  g_tree.initialised = true;
  return true;
}

bool ui_start(u64 x, u64 y, u64 w, u64 h, const char* title, UiBuildFn build) {
  if (!ui_init()) return false;
  if (!canvas_host_open(x, y, w, h, title)) return false;
  // An idle program sleeps in the window library's loop instead of spinning.
  wlib_idle_sleep_enable();
  return ui_tree_init(build);
}

bool ui_tree_init(UiBuildFn build) {
  UiState* s = ui_state();
  s->build = build;
  if (s->scene.nodes == nullptr) scene_init(&s->scene);
  scene_reset(&s->scene);
  scene_set_culling(&s->scene, true);
  s->sheet.rule_count = 0;
  s->sheet.overflows = 0;
  router_init(&s->router, &s->scene, ui_paint_context());
  s->router.clock = router_clock_ms;
  u64 scale = display_scale();
  s->scale = scale == 0 ? 1 : scale;
  if (UiTheme* theme = ui_theme()) uitheme_set_scale(theme, s->scale * 1000);
  s->frames_painted = 0;
  s->rebuild_count = 0;
  s->rebuild_flag = 1;
  s->reader_export_marker = 0;
  s->a11y.pending = 0;
  g_tree.caret_old = file_exists("/etc/caretold");
  wlib_a11y_extension_set(a11y_snapshot, nullptr, a11y_activate, nullptr);
  return true;
}

bool ui_window_open() { return wlib_running(); }

void ui_set_app_name(const char* text) {
  if (ui_window() >= 0) wlib_window_title_set((u64)ui_window(), text);
}

void ui_request_repaint() { router_invalidate(ui_router()); }

void ui_request_repaint_whole() {
  ui_state()->repaint_whole = 1;
  router_invalidate(ui_router());
}

void ui_request_rebuild() {
  ui_state()->rebuild_flag = 1;
  ui_request_repaint();
}

void ui_rebuild_if_requested() {
  UiState* s = ui_state();
  if (s->rebuild_flag && s->frames_painted > 0) ui_rebuild();
}

void ui_rebuild() {
  UiState* s = ui_state();
  SceneTree* scene = &s->scene;
  i64 focused = element_focused_id();
  i64 pressed_node = node_of_index(interact_pressed(router_interaction(&s->router)));
  i64 pressed = pressed_node == UI_NONE ? 0 : (i64)scene_id(scene, (u64)pressed_node);

  scene_reset(scene);
  scroll_areas_detach();
  s->sheet.rule_count = 0;
  s->focus_frame_count = 0;
  s->drawn.count = 0;
  // Accessible names are given by the build, as the elements are: a page that
  // is gone takes its names with it.
  s->a11y.name_count = 0;
  // So are the sliders' value labels: the slots of a page left behind are
  // free for the next page's sliders.
  s->slider_label_count = 0;

  detach_nodes(s->images.nodes, UI_IMAGE_VIEWS);
  detach_nodes(s->docs.nodes, UI_DOC_AREAS);
  detach_nodes(s->text.node, s->text.count);
  s->text_area.node = UI_NONE;
  for (u64 i = 0; i < s->tables.count; ++i) s->tables.slots[i].node = UI_NONE;
  detach_nodes(s->controls.nodes, s->controls.count);

  u64 root = scene_add_box(scene, SCENE_NONE, 0, FLEX_COLUMN, FLEX_JUSTIFY_START, FLEX_ALIGN_STRETCH);
  s->content_node = title_strip_layout(element_node_result(root));
  if (s->build) s->build();

  router_bind_scene(&s->router);

  InteractionState* in = router_interaction(&s->router);
  u64 target = focused ? scene_find_id(scene, (u32)focused) : SCENE_NONE;
  if (target != SCENE_NONE) {
    if (!g_tree.caret_old) {
      interact_set_focus(in, -1);
    } else if (in->focus == (i64)target) {
      // The router sees no change; only the new widget learns it is focused.
      widget_set_focused(scene_widget(scene, target), true);
    }
    interact_set_focus(in, (i64)target);
  } else {
    interact_set_focus(in, -1);
  }
  if (pressed) g_tree.pending_repress = pressed;
  ++s->rebuild_count;
  s->rebuild_flag = 0;
}

void ui_repress_after_rebuild() {
  if (!g_tree.pending_repress) return;
  i64 node = element_find((ElementId)g_tree.pending_repress);
  g_tree.pending_repress = 0;
  if (node < 0) return;
  UiState* s = ui_state();
  double x = scene_x(&s->scene, (u64)node), y = scene_y(&s->scene, (u64)node);
  double w = scene_width(&s->scene, (u64)node), h = scene_height(&s->scene, (u64)node);
  double px = (double)s->pointer_x, py = (double)s->pointer_y;
  if (x <= px && px < x + w && y <= py && py < y + h) {
    router_button_down(&s->router, 1, px, py);
    control_value_reshow(node);
  }
}

bool ui_caret_old() { return g_tree.caret_old; }
i64 ui_pending_repress() { return g_tree.pending_repress; }

void ui_reset_for_tests() {
  g_tree = TreeStatics{};
  ui_state_swap_reset_for_tests();
  ui_state_reset();  // the block as a test that never starts the layer expects it
  canvas_host_reset_for_tests();
  builders_reset_for_tests();
  title_strip_reset_for_tests();
}
