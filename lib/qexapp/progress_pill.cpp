// The progress pill painter.
#include "lib/qexapp/progress_pill.h"

#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/element_node.h"
#include "lib/qexapp/ui_paint.h"

namespace {

constexpr i64 FULL = 100;

}  // namespace

void progress_pill_paint(u64, PaintContext* pc, WidgetNode* w) {
  DrawContext* dc = paint_ctx_draw(pc);
  double x = widget_x(w), y = widget_y(w), ww = widget_width(w), h = widget_height(w);
  double r = ui_pill_radius(h);
  draw_fill_rrect(dc, ui_palette_colour(UI_INPUT_BG), x, y, ww, h, r);
  i64 v = (i64)widget_value(w);
  if (v > FULL) v = FULL;
  if (v > 0) {
    double f = ww * (double)v / (double)FULL;
    if (f < h) f = h;
    draw_fill_rrect(dc, ui_palette_colour(UI_ACCENT), x, y, f, h, r);
  }
  draw_stroke_rrect(dc, ui_palette_colour(UI_BORDER), x, y, ww, h, r, 1);
}

i64 progress_pill_create(i64 parent, i64 width, i64 height, i64 percent) {
  SceneTree* scene = ui_scene();
  u64 node = scene_add(scene, element_node_arg(parent), SCENE_WIDGET);
  if (node == SCENE_NONE) return -1;
  scene_set_widget_type(scene, node, WIDGET_LABEL);  // no face of its own under the pill
  scene_set_fixed_size(scene, node, (double)width, (double)height);
  widget_set_value(scene_widget(scene, node), (u64)percent);
  // A short pill's fill is never narrower than its height, so it may reach
  // past the element: the ink is not bounded by the node.
  scene_set_paint_callback(scene, node, 0, progress_pill_paint);
  return (i64)node;
}
