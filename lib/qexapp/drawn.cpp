// Elements whose face the application paints: drawn areas (each with its own
// painter), drawn buttons (one shared painter) and cards.
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/element_node.h"
#include "lib/qexapp/roles.h"
#include "lib/qexapp/ui_paint.h"

namespace {

DrawnAreaTable& drawn() { return ui_state()->drawn; }

bool placed(const WidgetNode* w) { return widget_x(w) >= 0 && widget_y(w) >= 0; }

// Shared by the area and button builders. `value` is what the scene hands back to `paint` as its
// first argument; -1 means no node was added.
i64 add_widget(i64 parent, u32 type, ElementId id, i64 width, i64 height, u64 value, ScenePaintFn paint) {
  SceneTree* scene = ui_scene();
  u64 node = scene_add(scene, element_node_arg(parent), SCENE_WIDGET);
  if (node == SCENE_NONE) return -1;
  scene_set_widget_type(scene, node, type);
  scene_set_fixed_size(scene, node, (double)width, (double)height);
  element_paint_callback_set(scene, node, value, paint);
  scene_set_id(scene, node, (u32)id);
  return (i64)node;
}

}  // namespace

i64 drawn_area_create(i64 parent, ElementId id, i64 width, i64 height, UiAreaPaint paint) {
  // The value stays 0 because drawn_area_paint finds its painter by node number, not by value.
  i64 node = add_widget(parent, WIDGET_LABEL, id, width, height, 0, drawn_area_paint);
  DrawnAreaTable& t = drawn();
  // When the table is full the node is still returned and keeps its size, but no painter is listed
  // for it and its face stays empty.
  if (node >= 0 && t.count < UI_DRAWN_AREAS) {
    t.nodes[t.count] = node;
    t.paint[t.count] = paint;
    ++t.count;
  }
  return node;
}

void drawn_area_paint(u64, PaintContext*, WidgetNode* w) {
  if (!placed(w)) return;
  i64 node = element_node_result(scene_index_of_widget(ui_scene(), w));
  DrawnAreaTable& t = drawn();
  for (u64 i = 0; i < t.count; ++i) {
    // The first entry with this node number wins and ends the search, even if its function is
    // null.
    if (t.nodes[i] != node || node < 0) continue;
    if (t.paint[i].fn)
      t.paint[i].fn(t.paint[i].data, (i64)widget_x(w), (i64)widget_y(w), (i64)widget_width(w), (i64)widget_height(w));
    return;
  }
}

i64 drawn_button_create(i64 parent, ElementId id, i64 width, i64 height, UiButtonPaint paint) {
  // The id travels as the callback value, cut to 32 bits, so the one shared painter can tell which
  // button it is drawing.
  i64 node = add_widget(parent, WIDGET_BUTTON, id, width, height, (u64)(u32)id, drawn_button_paint);
  // One painter serves all drawn buttons and is read at paint time, so the last button created
  // decides how the earlier ones look too.
  drawn().button = paint;
  return node;
}

void drawn_button_paint(u64 id, PaintContext*, WidgetNode* w) {
  UiButtonPaint p = drawn().button;
  if (!placed(w) || !p.fn) return;
  p.fn(p.data, (i64)(u32)id, (i64)widget_x(w), (i64)widget_y(w), (i64)widget_width(w), (i64)widget_height(w));
}

i64 card_padding_x() { return ui_compact() ? 10 : 12; }

i64 card_create(i64 parent) {
  i64 node = column_create(parent);
  if (node < 0) return -1;
  SceneTree* scene = ui_scene();
  bool compact = ui_compact();
  // Compact cards get padding 10 by 8 and gap 4, others 12 by 10 and gap 8.
  i64 pad_x = card_padding_x(), pad_y = compact ? 8 : 10, gap = compact ? 4 : 8;
  scene_set_padding(scene, (u64)node, pad_x, pad_y, pad_x, pad_y);
  scene_set_gap(scene, (u64)node, gap, gap);
  // The choice between the application's panel painter and the framed one is made at build time,
  // but closure_panel_paint reads the painter again on each call.
  bool closure = drawn().panel_on && drawn().panel.fn;
  element_paint_callback_set(scene, (u64)node, 0, closure ? closure_panel_paint : framed_panel_paint);
  // The closure gets no paint look: the frame comparison counts a callback without one as changed
  // in every frame.
  if (!closure) scene_set_paint_look(scene, (u64)node, 0);  // the framed panel: its box and the theme
  return node;
}

void framed_panel_paint(u64, PaintContext* pc, WidgetNode* w) {
  UiTheme* theme = paint_ctx_theme(pc);
  DrawContext* dc = paint_ctx_draw(pc);
  double r = (double)(uitheme_metrics(theme)[UI_RADIUS_PANEL] * (i64)ui_scale());
  u32* palette = uitheme_palette(theme);
  double x = widget_x(w), y = widget_y(w), ww = widget_width(w), h = widget_height(w);
  // The OR forces full alpha, so an entry 0x202020 is drawn as 0xFF202020. The border comes second
  // to lie on top of the fill.
  draw_fill_rrect(dc, 0xFF000000u | palette[UI_SURFACE], x, y, ww, h, r);
  draw_stroke_rrect(dc, 0xFF000000u | palette[UI_BORDER], x, y, ww, h, r, 1);
}

void closure_panel_paint(u64, PaintContext*, WidgetNode* w) {
  UiAreaPaint p = drawn().panel;
  if (p.fn) p.fn(p.data, (i64)widget_x(w), (i64)widget_y(w), (i64)widget_width(w), (i64)widget_height(w));
}

void icon_label_paint(u64 value, PaintContext* pc, WidgetNode* w) {
  i64 s = (i64)ui_scale();
  i64 x = (i64)widget_x(w), y = (i64)widget_y(w), ww = (i64)widget_width(w), h = (i64)widget_height(w);
  u32 entry = widget_is_disabled(w) ? UI_TEXT_FAINT : UI_TEXT;
  u32 colour = 0xFF000000u | uitheme_palette(paint_ctx_theme(pc))[entry];
  // The icon is centred vertically: at scale 1 in a height of 40 it starts 11 below the top.
  ui_draw_icon((u32)widget_value(w), x + 8 * s, y + (h - 18 * s) / 2, (u64)(18 * s), colour);
  // Values 0 and 1 mean an icon alone; from 2 on, the value less 2 indexes the label table, so 5
  // picks entry 3.
  if (value < 2 || value - 2 >= UI_ICON_LABELS) return;
  const char* label = drawn().icon_labels[value - 2];
  if (!label) return;
  // Inset, icon and gap add up to 32 at scale 1, which leaves a label 88 of a width of 120.
  i64 x2 = x + 8 * s + 18 * s + 6 * s;
  ui_draw_label(x2, y + (h - 24) / 2, x + ww - x2, label);
}
