// The state block, its start values, the UI scale and the getters.
#include "lib/qexapp/ui_state.h"

#include <cstddef>

#include "lib/base/mem.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qexapp/canvas_host.h"

namespace {

// Holds the element layer's only state record and hands out pointers into it, so every caller sees
// the same live data. ui_state_reset must run before the scale and canvas getters, since the
// record starts zeroed and a scale of 0 would make the canvas sizes divide by zero. The per-window
// part ends where slider_labels begins; a window reset clears only what lies before that.
UiState g_state;

// Without a theme every metric is 0, so radii become square corners instead of a null access.
i64 theme_metric(u32 slot) {
  UiTheme* theme = ui_theme();
  return theme ? uitheme_metrics(theme)[slot] : 0;
}

}  // namespace

UiState* ui_state() { return &g_state; }

namespace {

// Start values of the per-window part; everything not set here is 0.
void start_values(UiState* s) {
  s->scale = 1;
  s->rebuild_flag = 1;
  // Index 0 is a real node, slot or row, so the zero fill can't mean none; each such field needs
  // UI_NONE set here.
  s->content_node = UI_NONE;
  for (u64 i = 0; i < UI_TEXT_ENTRIES; ++i) s->text.node[i] = UI_NONE;
  s->text.caret_visible = 1;
  s->text_area.node = UI_NONE;
  for (u64 i = 0; i < UI_TABLES; ++i) {
    TableSlot* t = &s->tables.slots[i];
    t->node = UI_NONE;
    t->columns = 1;
    t->row_height = 28;
    t->meter_column_a = 99;
    t->meter_column_b = 99;
    s->tables.anchor[i] = UI_NONE;
  }
  s->tables.last_row = UI_NONE;
  s->tables.last_time = UI_NONE;
  s->tables.header_column = UI_NONE;
  s->tables.pressed = UI_NONE;
  s->tables.resize = UI_NONE;
  s->tables.bar_drag = UI_NONE;
  s->tables.press_row = UI_NONE;
  s->tables.drop_slot = UI_NONE;
  s->tables.drop_row = UI_NONE;
  s->drop_row = UI_NONE;
  for (u64 i = 0; i < UI_CONTROL_VALUES; ++i) s->controls.nodes[i] = UI_NONE;
  for (u64 i = 0; i < UI_DRAWN_AREAS; ++i) s->drawn.nodes[i] = UI_NONE;
  for (u64 i = 0; i < UI_IMAGE_VIEWS; ++i) {
    s->images.nodes[i] = UI_NONE;
    s->images.views[i].zoom = 100;
  }
  s->images.selecting = UI_NONE;
  s->images.panning = UI_NONE;
  for (u64 i = 0; i < UI_DOC_AREAS; ++i) s->docs.nodes[i] = UI_NONE;
  s->docs.dragged = UI_NONE;
  s->dialog.count = 2;
  s->dialog.progress = 255;
}

}  // namespace

void ui_state_reset() {
  UiState* s = &g_state;
  // The scene keeps its node block across a reset; everything else starts at 0.
  SceneTree scene = s->scene;
  // The copy taken above carries the scene's node block over the fill, which would otherwise lose
  // it.
  mem_fill(s, 0, sizeof(UiState));
  s->scene = scene;
  start_values(s);
}

void ui_state_reset_window() {
  UiState* s = &g_state;
  // This clears the scene without releasing its node block, so a caller that still needs the old
  // window must have saved these bytes first.
  mem_fill(s, 0, ui_state_saved_bytes());
  scene_init(&s->scene);
  start_values(s);
}

// Relies on field order: a new per-window field must stand before slider_labels, or it is neither
// saved nor reset with its window.
u64 ui_state_saved_bytes() { return offsetof(UiState, slider_labels); }

u64 ui_scale() { return g_state.scale; }
i64 ui_scaled(i64 v) { return v * (i64)g_state.scale; }
double ui_scaled_f(double x) { return x * (double)g_state.scale; }
i64 ui_control_radius() { return theme_metric(UI_RADIUS_CONTROL) * (i64)g_state.scale; }
double ui_control_radius_f() { return (double)theme_metric(UI_RADIUS_CONTROL) * (double)g_state.scale; }
double ui_radius_small_f() { return (double)theme_metric(UI_RADIUS_PANEL) * (double)g_state.scale; }
double ui_radius_large_f() { return (double)theme_metric(UI_RADIUS_INPUT) * (double)g_state.scale; }
// Half the height gives fully round ends, 15 for a height of 30, but a theme with a panel radius
// of 0 keeps them square.
double ui_pill_radius(double h) { return theme_metric(UI_RADIUS_PANEL) * (i64)g_state.scale != 0 ? h / 2 : 0; }
double ui_clamped_diff(double a, double b) { return a > b ? a - b : 0; }
// Integer division drops the remainder: 1001 canvas pixels at scale 2 are 500 logical ones.
u64 ui_canvas_width() { return canvas_host_width() / g_state.scale; }
u64 ui_canvas_height() { return canvas_host_height() / g_state.scale; }
i64 popup_row_height() { return ui_scaled(28); }

SceneTree* ui_scene() { return &g_state.scene; }
StyleSheet* ui_stylesheet() { return &g_state.sheet; }
InputRouter* ui_router() { return &g_state.router; }
UiBuildFn ui_build_callback() { return g_state.build; }
u64 ui_resize_serial() { return g_state.resize_serial; }
u64 ui_key_serial() { return g_state.key_serial; }
i64 ui_last_key() { return g_state.last_key; }
i64 ui_content_parent() { return g_state.content_node; }
