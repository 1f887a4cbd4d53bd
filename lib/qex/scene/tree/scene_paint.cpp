// The paint pass with its ink bounds and culling, and the hit tests.
#include "lib/qex/gfx/blob.h"
#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/layer.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/input/scroll_view.h"
#include "lib/qex/scene/layout/transform.h"
#include "lib/qex/scene/paint/paint_box.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qex/scene/paint/paint_label.h"
#include "lib/qex/scene/paint/paint_styled.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qex/scene/tree/scene_units.h"

namespace {

// Paints a tree that has been laid out and finds the node under a point. scene_paint_pass first
// works out ink rectangles, which hold what a node and its descendants may cover, and then walks
// the tree depth first. paint_subtree decides whether a subtree is drawn and sets up its offset
// and opacity layer; paint_node draws the node and returns to paint_subtree for each child. Hit
// tests use the node rectangles and the same sibling order, so the child painted last wins. Style,
// measure and layout must have run before painting, as scene_render does.
constexpr u32 XFORM_BITS = STYLE_XFORM_TRANSLATE | STYLE_XFORM_SCALE | STYLE_XFORM_ROTATE;
constexpr i64 DEFAULT_FOCUS_WIDTH = 2;   // theme metric 5
constexpr i64 DEFAULT_MEASURE_INSET = 8; // theme metric 19
constexpr double LAYER_MARGIN = 64;      // design units around a group layer

SceneNode* at(SceneTree* t, u64 i) { return i < t->node_count ? &t->nodes[i] : nullptr; }

// The scroll view of a scroll container, null for any other node.
ScrollView* scroll_of(const SceneNode* n) { return n->kind == SCENE_SCROLL ? n->scroll_view : nullptr; }

bool has_transform(const SceneNode* n) { return style_decl_has(n->computed, XFORM_BITS, true); }

// With a theme its value is taken even when it is 0; the fallback serves only when there is no
// theme.
i64 metric(const PaintContext* pc, u64 i, i64 fallback) {
  return pc && pc->theme ? pc->theme->metrics[i] : fallback;
}

i64 iabs(i64 v) { return v < 0 ? -v : v; }

// Halves move away from zero, so opposite offsets shift equally far: 2.5 gives 3 and -2.5 gives
// -3.
double round_away(double v) { return v < 0 ? -double(i64(-v + 0.5)) : double(i64(v + 0.5)); }

}  // namespace

// Two sweeps: the first gives each node its own box plus margin, the second folds children into
// parents. With culling off the ink fields are left as they were, which is why scene_ink_bounds
// refuses to answer then.
void scene_compute_ink(SceneTree* t, const PaintContext* pc) {
  t->culled = 0;
  if (!t->culling) return;
  for (u64 i = 0; i < t->node_count; ++i) {
    SceneNode* n = &t->nodes[i];
    double m = scene_ink_margin(t, pc, i);
    n->ink_left = n->x - m;
    n->ink_top = n->y - m;
    n->ink_right = n->x + n->width + m;
    n->ink_bottom = n->y + n->height + m;
    // Such a node may draw outside its box by an amount the margin does not cover, so it must not
    // be culled.
    n->ink_unbounded = (n->has_paint_callback && n->callback_ink_margin < 0) || n->paint_offset_x != 0 ||
                       n->paint_offset_y != 0 || has_transform(n);
  }
  // Runs backwards because only parents with a lower index are accepted: by the time a node is
  // folded into its parent, it already holds its own descendants. In a chain 0, 1, 2 node 2 widens
  // 1, then 1 widens 0.
  for (u64 i = t->node_count; i-- > 1;) {
    const SceneNode* n = &t->nodes[i];
    if (n->parent == SCENE_NONE || n->parent >= i) continue;
    SceneNode* p = &t->nodes[n->parent];
    if (n->ink_left < p->ink_left) p->ink_left = n->ink_left;
    if (n->ink_top < p->ink_top) p->ink_top = n->ink_top;
    if (n->ink_right > p->ink_right) p->ink_right = n->ink_right;
    if (n->ink_bottom > p->ink_bottom) p->ink_bottom = n->ink_bottom;
    // Passed upwards, since culling an ancestor would also drop the unbounded node inside it.
    if (n->ink_unbounded) p->ink_unbounded = 1;
  }
}

namespace {

void paint_node(SceneTree* t, PaintContext* pc, u64 node);

void paint_subtree(SceneTree* t, PaintContext* pc, u64 node) {
  SceneNode* n = at(t, node);
  if (!n) return;
  if (t->mode == 1 && n->skip_mark) return;
  if (n->opacity == 0 || n->hidden) return;
  // The clip is read from the canvas at this moment, so a scroll container's clip counts too. Ink
  // that merely touches a clip edge is outside: a right edge of 100 against a clip starting at 100
  // is culled.
  if (t->culling && !n->ink_unbounded && pc->draw) {
    const Canvas* c = draw_canvas(pc->draw);
    if (n->ink_right <= canvas_clip_left(c) || n->ink_left >= canvas_clip_right(c) ||
        n->ink_bottom <= canvas_clip_top(c) || n->ink_top >= canvas_clip_bottom(c)) {
      // Counts one for the whole subtree, not one for each node in it.
      ++t->culled;
      return;
    }
  }
  double scale = double(scene_ui_scale(pc)) / 1000;
  // Scaled first, then rounded to whole pixels: an offset of 3 at scale 1500 is 4.5 and becomes 5.
  double dx = round_away(n->paint_offset_x * scale), dy = round_away(n->paint_offset_y * scale);
  bool shifted = dx != 0 || dy != 0;
  // Moves the descendants and their ink as well, so their culling tests compare the shifted
  // position.
  if (shifted) scene_shift_subtree(t, node, dx, dy);
  if (n->opacity >= 255) {
    paint_node(t, pc, node);
  } else {
    double margin = scene_scale(pc, i64(LAYER_MARGIN));
    bool layered = layer_begin(pc->draw, n->x, n->y, n->width, n->height, margin);
    paint_node(t, pc, node);
    // Only a layer that was really begun may be ended; when layer_begin refuses, the node is
    // painted without its opacity being applied here.
    if (layered) layer_end(pc->draw, n->opacity);
  }
  // Puts the laid-out position back, so hit tests see the node without its paint offset.
  if (shifted) scene_shift_subtree(t, node, -dx, -dy);
}

// Draws the node's own content, then its paint callback on top; children come later, from
// paint_node.
void paint_content(SceneTree* t, PaintContext* pc, SceneNode* n) {
  pc->suppress_background = n->suppress_background;
  TransformStack xf;
  xform_init(&xf);
  bool tr = style_decl_apply_transform(n->computed, &xf, n->x + n->width / 2, n->y + n->height / 2);
  WidgetNode* w = &n->widget;
  switch (n->kind) {
    case SCENE_BOX:
    case SCENE_SCROLL:
      if (tr)
        paint_widget_xform(pc, w, &xf);
      else
        paint_background(pc, w);
      break;
    case SCENE_TEXT:
      if (tr)
        paint_widget_xform(pc, w, &xf);
      else
        paint_widget_content(pc, w);
      break;
    case SCENE_IMAGE:
    case SCENE_IMAGE_ALT:
      if (tr)
        paint_icon_xform(pc, w, &xf);
      else
        paint_icon(pc, w);
      break;
    case SCENE_WIDGET:
      if (tr && paint_type_xform_generic(w->type)) {
        paint_node_widget_xform(pc, w, &xf);
      } else {
        // A type that cannot draw under a transform is painted untransformed, and the counter
        // records it.
        if (tr) ++t->transforms_ignored;
        paint_node_widget(pc, w);
      }
      break;
    default:
      break;
  }
  // Cleared before the callback, which receives the same context and would otherwise inherit the
  // node's suppression.
  pc->suppress_background = 0;
  if (n->has_paint_callback) n->paint_callback(n->paint_value, pc, w);
}

// Draws the boxes of the direct children as one blended shape. It must run before the children are
// painted, because it sets the marks that paint_content reads and because their contents belong on
// top of the shape.
void paint_merged(SceneTree* t, PaintContext* pc, SceneNode* n) {
  BlobScene blobs;
  blob_init(&blobs, scene_scale(pc, i64(n->merge_blend)));
  Colour first = 0;
  bool same = true;
  for (u64 c = n->first_child; c != SCENE_NONE; c = t->nodes[c].next_sibling) {
    SceneNode* ch = &t->nodes[c];
    // Reset first, so a child that is now hidden, empty or refused by blob_add does not keep the
    // mark of an earlier paint.
    ch->suppress_background = 0;
    if (ch->hidden || ch->width <= 0 || ch->height <= 0) continue;
    if (!blob_add(&blobs, ch->x, ch->y, ch->width, ch->height, paint_corner_radius(pc, &ch->widget))) continue;
    ch->suppress_background = 1;
    Colour col = paint_background_colour(pc, &ch->widget);
    u64 k = blob_count(&blobs) - 1;
    blob_set_colour(&blobs, k, col);
    if (k == 0)
      first = col;
    else if (col != first)
      same = false;
  }
  if (blob_count(&blobs) == 0 || !pc->draw) return;
  if (same)
    blob_draw(pc->draw, &blobs, first);
  else
    blob_draw_colours(pc->draw, &blobs);
}

// A node without area returns at once, and its children are not painted either.
void paint_node(SceneTree* t, PaintContext* pc, u64 node) {
  SceneNode* n = at(t, node);
  if (!n) return;
  double x = n->x, y = n->y, w = n->width, h = n->height;
  if (w <= 0 || h <= 0 || n->hidden) return;
  if (ScrollView* v = scroll_of(n)) {
    // The background lies outside the clip, the callback and children inside it, and the bars are
    // drawn after the clip is popped.
    paint_background(pc, &n->widget);
    if (scroll_push_clip(pc, v)) {
      if (n->has_paint_callback) n->paint_callback(n->paint_value, pc, &n->widget);
      for (u64 c = n->first_child; c != SCENE_NONE; c = t->nodes[c].next_sibling) paint_subtree(t, pc, c);
    }
    // Paired with the push even when it was refused: the canvas absorbs that
    // pop, so the parent keeps its clip.
    scroll_pop_clip(pc, v);
    scroll_paint_bars(pc, v);
  } else {
    paint_content(t, pc, n);
    if (n->merge_blend) paint_merged(t, pc, n);
    for (u64 c = n->first_child; c != SCENE_NONE; c = t->nodes[c].next_sibling) paint_subtree(t, pc, c);
  }
  const WidgetNode* wd = &n->widget;
  // Compares the sizes recorded by the measure pass and the rectangle held on entry with the
  // present values in node and widget. A difference means something changed geometry during
  // painting; it is counted, not repaired.
  bool same = n->measured_width == n->recorded_width && n->measured_height == n->recorded_height &&
              wd->measured_width == n->recorded_width && wd->measured_height == n->recorded_height &&
              n->x == x && n->y == y && n->width == w && n->height == h && wd->x == n->x && wd->y == n->y &&
              wd->width == n->width && wd->height == n->height;
  if (!same) ++t->paint_mismatches;
}

}  // namespace

// With the default metrics the base is 14 + 2 + 2 x 8 = 32 units, or 48 pixels at scale 1500; a
// plain button gets 4 + 2 = 6.
double scene_ink_margin(SceneTree* t, const PaintContext* pc, u64 node) {
  const SceneNode* n = scene_node(t, node);
  const StyleProps& s = n->widget.style.props;
  i64 m5 = metric(pc, UI_FOCUS_WIDTH, DEFAULT_FOCUS_WIDTH);
  i64 m19 = metric(pc, UI_MEASURE_INSET, DEFAULT_MEASURE_INSET);
  bool shadow = s.set_bits & STYLE_SHADOW;
  double m = double(14 + m5 + 2 * m19);
  // A push button reaches past its box only by its focus ring, also when a
  // paint callback that states its extent draws on it (the extent is added
  // below); a callback of unknown extent leaves the node unbounded anyway.
  bool bounded_callback = !n->has_paint_callback || n->callback_ink_margin >= 0;
  if (n->widget.type == WIDGET_BUTTON && bounded_callback && !shadow) m = double(4 + m5);
  // A lift of -4 with a blur of 10 adds 4 + 20 = 24 units.
  if (shadow) m += double(iabs(s.shadow_lift) + 2 * i64(s.shadow_blur));
  i64 sx = iabs(s.text_shadow_dx), sy = iabs(s.text_shadow_dy);
  // One margin serves all four sides, so the larger of the two text shadow offsets is taken.
  m += double(sx > sy ? sx : sy) + double(s.outline_width);
  if (n->has_paint_callback && n->callback_ink_margin > 0) m += n->callback_ink_margin;
  return m * double(scene_ui_scale(pc)) / 1000;
}

// Rectangle, ink and the widget's copy have to move together: paint_node would count a mismatch if
// the widget stayed behind.
void scene_shift_subtree(SceneTree* t, u64 node, double dx, double dy) {
  SceneNode* n = at(t, node);
  if (!n) return;
  n->x += dx;
  n->y += dy;
  n->ink_left += dx;
  n->ink_right += dx;
  n->ink_top += dy;
  n->ink_bottom += dy;
  n->widget.x += dx;
  n->widget.y += dy;
  for (u64 c = n->first_child; c != SCENE_NONE; c = t->nodes[c].next_sibling) scene_shift_subtree(t, c, dx, dy);
}

void scene_paint_pass(SceneTree* t, PaintContext* pc) {
  if (t->root == SCENE_NONE) return;
  t->paint_mismatches = 0;
  t->transforms_ignored = 0;
  scene_compute_ink(t, pc);
  paint_subtree(t, pc, t->root);
  t->pass_state = SCENE_PASS_PAINTED;
}

// Each pass reads what the one before it wrote, so the order is fixed.
void scene_render(SceneTree* t, PaintContext* pc, const StyleSheet* sheet, double x, double y, double width,
                  double height) {
  scene_style_pass(t, sheet);
  scene_measure_pass(t, pc);
  scene_layout_pass(t, pc, x, y, width, height);
  scene_paint_pass(t, pc);
}

// On false the four outputs are not written. The bounds include the node's descendants.
bool scene_ink_bounds(SceneTree* t, u64 node, double* left, double* top, double* right, double* bottom) {
  const SceneNode* n = at(t, node);
  if (!t->culling || !n || t->pass_state != SCENE_PASS_PAINTED || n->ink_unbounded) return false;
  *left = n->ink_left;
  *top = n->ink_top;
  *right = n->ink_right;
  *bottom = n->ink_bottom;
  return true;
}

// Boxes are half open: one at x 10 with width 20 contains 10 but not 30. Children are tried only
// when the point is inside the parent, and the last child hit wins.
u64 scene_hit_node(SceneTree* t, u64 node, double x, double y) {
  const SceneNode* n = at(t, node);
  if (!n || n->hidden) return SCENE_NONE;
  if (const ScrollView* v = scroll_of(n))
    if (!scroll_content_point(v, x, y, nullptr, nullptr)) return SCENE_NONE;
  if (x < n->x || y < n->y || x >= n->x + n->width || y >= n->y + n->height) return SCENE_NONE;
  u64 hit = SCENE_NONE;
  for (u64 c = n->first_child; c != SCENE_NONE; c = t->nodes[c].next_sibling) {
    u64 h = scene_hit_node(t, c, x, y);
    if (h != SCENE_NONE) hit = h;
  }
  return hit != SCENE_NONE ? hit : node;
}

u64 scene_hit_test(SceneTree* t, double x, double y) { return scene_hit_node(t, t->root, x, y); }

// data must be the SceneTree. The final test rejects a point where another node, such as a later
// sibling or a child, lies over the widget.
bool scene_widget_hit(void* data, const WidgetNode* widget, double x, double y) {
  auto* t = static_cast<SceneTree*>(data);
  u64 i = scene_index_of_widget(t, widget);
  if (i == SCENE_NONE || t->nodes[i].kind != SCENE_WIDGET) return false;
  if (!widget_hit(widget, x, y)) return false;
  return scene_hit_test(t, x, y) == i;
}

// Climbs from the deepest node hit, so of two nested scroll containers the inner one is returned.
u64 scene_scroll_container_at(SceneTree* t, double x, double y) {
  u64 i = scene_hit_test(t, x, y);
  while (i != SCENE_NONE && i < t->node_count) {
    const SceneNode* n = &t->nodes[i];
    if (n->kind == SCENE_SCROLL && n->scroll_view) return i;
    i = n->parent;
  }
  return SCENE_NONE;
}
