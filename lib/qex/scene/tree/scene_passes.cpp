// The style, measure and layout passes. Recursion is bounded by the tree:
// styling stops at 16 levels, and every working array lives on the stack.
#include "lib/qex/scene/input/scroll_view.h"
#include "lib/qex/scene/layout/measure_cache.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qex/scene/paint/paint_label.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qex/scene/tree/scene_units.h"

namespace {

// Gives the nodes of a scene their styles, sizes and rectangles in passes that must run in that
// order. Styling goes from parent to child because children inherit computed styles; measuring
// goes from child to parent because a container's size comes from its items; arranging goes down
// again, as a parent's rectangle determines its children's. Text wrapping needs a width known only
// after arranging, so the layout pass may measure and arrange again. An optional measure cache can
// answer in place of the work in each pass.
SceneNode* at(SceneTree* t, u64 i) { return i < t->node_count ? &t->nodes[i] : nullptr; }

// The flex code counts in whole pixels; scene_scale already returns a whole number, so the cast
// loses nothing.
i64 scaled_trunc(const PaintContext* pc, i64 v) { return i64(scene_scale(pc, v)); }

// The path array is shared by the whole recursion: entries 0 to depth hold the chain from the root
// to this node, and siblings overwrite each other's entry.
void resolve_style(SceneTree* t, const StyleSheet* sheet, ElementPathEntry* path, u64 node, u64 depth, u64 key) {
  SceneNode* n = at(t, node);
  if (!n) return;
  if (depth >= SCENE_MAX_DEPTH) {
    // Counts each node where the walk stops. That node keeps the computed style it had, and its
    // descendants are not visited.
    ++t->depth_overflows;
    return;
  }
  scene_path_entry(&path[depth], t, node);
  MeasureCache* cache = t->measure_cache;
  u64 own_key = 0;
  bool hit = false;
  // A key of 0 means no caching. A node whose index is too high gets own_key 0, so its descendants
  // are resolved without the cache as well.
  if (key && cache && node < CACHE_MAX_ENTRIES) {
    // Built from the parent's key and this entry, so it stands for the whole path from the root.
    own_key = cache_path_key(key, path[depth]);
    hit = cache_style_lookup(cache, node, own_key, &n->computed);
  }
  if (!hit) {
    StyleDecl d;
    style_decl_init(&d);
    stylesheet_cascade(sheet, path, depth + 1, &d);
    // The parent's computed style is already final here, because a node is resolved before its
    // children.
    if (n->parent != SCENE_NONE && n->parent < t->node_count) style_decl_inherit(&d, t->nodes[n->parent].computed);
    if (d.props.set_bits & STYLE_RESPONSIVE_FONT)
      d.props.font_size = style_responsive_font_size(d.props, t->reference_width);
    n->computed = d;
    if (own_key) cache_style_store(cache, node, own_key, d);
  }
  // Done after a cache hit too, since the cache fills only the node's computed style and the
  // widget needs its own copy.
  widget_set_style_props(&n->widget, n->computed.props);
  for (u64 c = n->first_child; c != SCENE_NONE; c = t->nodes[c].next_sibling)
    resolve_style(t, sheet, path, c, depth + 1, cache ? own_key : 0);
}

// Rounds to a whole design unit before scaling: at scale 1500, 10.4 becomes 10 and then 15 pixels,
// while 10.6 becomes 11 and then 17. A positive length below half a unit gives 0.
double rounded_px(const PaintContext* pc, double v) {
  if (v <= 0) return 0;
  return scene_scale(pc, i64(v + 0.5));
}

// A fixed width decides; otherwise the unwrapped width w0 is used, narrowed to wrap_width if that
// is smaller. With w0 200, a wrap_width of 150 gives 150 and one of 300 leaves 200. A negative
// wrap_width means none has been set.
void measure_wrapped(SceneTree* t, PaintContext* pc, SceneNode* n, double w0, double* w, double* h) {
  double width = rounded_px(pc, n->fixed_width);
  if (width <= 0) {
    width = w0;
    if (n->wrap_width >= 0 && n->wrap_width < w0) width = n->wrap_width;
  }
  (void)t;
  u64 lines = paint_measure_wrapped(pc, &n->widget, n->max_lines, h, width);
  n->line_count = lines;
  widget_set_line_count(&n->widget, lines);
  *w = width;
}

// The scroll view of a scroll container, null for any other node.
ScrollView* scroll_of(const SceneNode* n) { return n->kind == SCENE_SCROLL ? n->scroll_view : nullptr; }

// The flex work of one container, kept out of the recursive steps so that
// their stack frames stay small however deep the tree goes.
[[gnu::noinline]] void measure_container(SceneTree* t, PaintContext* pc, const SceneNode* n, u64 node, double* w,
                                         double* h) {
  FlexItem items[FLEX_MAX_ITEMS];
  u64 count = scene_flex_items(t, pc, node, items);
  FlexContainer c = scene_scaled_container(pc, n->container);
  bool row = flex_is_row(&c);
  // Main and cross are swapped back into width and height at the end: in a row main is the width,
  // in a column it is the height.
  i64 main = flex_measure_main(&c, items, count);
  i64 cross = flex_measure_cross(&c, items, count);
  double fixed_main = row ? n->fixed_width : n->fixed_height;
  // A fixed main size can force items onto further lines, so the cross size is measured again at
  // that size.
  if (fixed_main > 0) cross = flex_measure_cross_wrapped(&c, items, count, i64(rounded_px(pc, fixed_main)));
  *w = double(row ? main : cross);
  *h = double(row ? cross : main);
}

// Lays the children out in the content rectangle and writes each one's
// rectangle into it, for the arrange step that follows; the count placed.
[[gnu::noinline]] u64 place_children(SceneTree* t, PaintContext* pc, const SceneNode* n, u64 node, double x, double y,
                                     double w, double h) {
  FlexItem items[FLEX_MAX_ITEMS];
  Rect out[FLEX_MAX_ITEMS];
  i64 sizes[FLEX_MAX_ITEMS], frozen[FLEX_MAX_ITEMS];
  u64 count = scene_flex_items(t, pc, node, items);
  // Cleared so that an item the flex code leaves untouched gets an empty rectangle, not stack
  // contents.
  for (u64 i = 0; i < count; ++i) out[i] = Rect{0, 0, 0, 0};
  FlexContainer c = scene_scaled_container(pc, n->container);
  flex_arrange(&c, items, count, Rect{i64(x), i64(y), i64(w), i64(h)}, out, sizes, frozen);
  u64 i = 0;
  // Walks the children in the same order as scene_flex_items, so the i-th child matches the i-th
  // rectangle. Children beyond count are not touched.
  for (u64 k = n->first_child; k != SCENE_NONE && i < count; k = t->nodes[k].next_sibling, ++i) {
    SceneNode* ch = &t->nodes[k];
    ch->x = double(out[i].x);
    ch->y = double(out[i].y);
    ch->width = double(out[i].w);
    ch->height = double(out[i].h);
  }
  return count;
}

}  // namespace

// A widget node is known by its widget type, any other node by its kind plus a base.
i32 scene_kind_code(SceneTree* t, u64 node) {
  const SceneNode* n = scene_node(t, node);
  return n->kind == SCENE_WIDGET ? i32(n->widget.type) : KIND_CODE_NODE_BASE + i32(n->kind);
}

// The visual state is read here, so a later change of state reaches the computed style only
// through another style pass.
void scene_path_entry(ElementPathEntry* e, SceneTree* t, u64 node) {
  const SceneNode* n = scene_node(t, node);
  path_entry_init(e, scene_kind_code(t, node), n->id);
  for (u64 i = 0; i < n->class_count && i < SCENE_MAX_CLASSES; ++i) path_entry_add_class(e, n->classes[i]);
  path_entry_set_state(e, widget_visual_state(&n->widget));
}

double scene_design_px(const PaintContext* pc, double length) { return rounded_px(pc, length); }

// Works on a copy, because the node keeps its design units; scaling in place would enlarge the
// gaps again on every call.
FlexContainer scene_scaled_container(const PaintContext* pc, const FlexContainer& c) {
  FlexContainer s = c;
  s.gap_main = scaled_trunc(pc, c.gap_main);
  s.gap_cross = scaled_trunc(pc, c.gap_cross);
  s.padding_left = scaled_trunc(pc, c.padding_left);
  s.padding_top = scaled_trunc(pc, c.padding_top);
  s.padding_right = scaled_trunc(pc, c.padding_right);
  s.padding_bottom = scaled_trunc(pc, c.padding_bottom);
  return s;
}

// The array given must have room for FLEX_MAX_ITEMS. Reads the measured sizes, so the children
// have to be measured first.
u64 scene_flex_items(SceneTree* t, const PaintContext* pc, u64 node, FlexItem* items) {
  SceneNode* n = at(t, node);
  if (!n) return 0;
  bool row = flex_is_row(&n->container);
  u64 count = 0;
  for (u64 c = n->first_child; c != SCENE_NONE; c = t->nodes[c].next_sibling) {
    // Children past the limit take no part in measuring or placing. The counter rises once for
    // each call that runs over, not once for each child left out.
    if (count == FLEX_MAX_ITEMS) {
      ++t->child_overflows;
      break;
    }
    const SceneNode* ch = &t->nodes[c];
    FlexItem* it = &items[count++];
    *it = flex_item_from_size(row, ch->measured_width, ch->measured_height);
    // A negative basis means the measured main size, which is already in pixels and must not be
    // scaled again.
    i64 basis = ch->flex_basis < 0 ? it->main : scaled_trunc(pc, ch->flex_basis);
    flex_item_set_flex(it, i64(ch->flex_grow), i64(ch->flex_shrink), basis);
    if (ch->flex_min || ch->flex_max)
      flex_item_set_limits(it, scaled_trunc(pc, ch->flex_min), scaled_trunc(pc, ch->flex_max));
    flex_item_set_align(it, i32(ch->align_self));
    // Text that can wrap may become narrower than it measured; scene_wrap_fixup then takes the
    // width it was given.
    if (ch->max_lines && row && ch->flex_min == 0) it->min = 0;
    // A scroll container measures as its last viewport; without a size of
    // its own on the main axis it may be made smaller than that (as CSS has
    // it), so one that takes the free space gives it back when its parent shrinks.
    double fixed_main = row ? ch->fixed_width : ch->fixed_height;
    if (ch->kind == SCENE_SCROLL && fixed_main <= 0 && ch->flex_min == 0) it->min = 0;
  }
  return count;
}

void scene_style_pass(SceneTree* t, const StyleSheet* sheet) {
  if (t->root == SCENE_NONE) return;
  ElementPathEntry path[SCENE_MAX_DEPTH];
  // Gives every entry a defined state before the recursion fills in the real ones.
  for (auto& e : path) path_entry_init(&e, 0, 0);
  t->depth_overflows = 0;
  u64 key = t->measure_cache ? cache_sheet_key(t, sheet) : 0;
  resolve_style(t, sheet, path, t->root, 0, key);
  t->pass_state = SCENE_PASS_STYLED;
}

// Children come first, because a container is measured from their sizes. Fixed sizes are applied
// after the cache step, so they hold for cached and fresh results alike, and the node's own fixed
// size overrides the one from its style.
void scene_measure_node(SceneTree* t, PaintContext* pc, u64 node) {
  SceneNode* n = at(t, node);
  if (!n) return;
  for (u64 c = n->first_child; c != SCENE_NONE; c = t->nodes[c].next_sibling) scene_measure_node(t, pc, c);
  MeasureCache* cache = t->measure_cache;
  double w = 0, h = 0;
  // A leaf keeps this value, a scroll container sets 0, and another container stores its cache
  // key.
  u64 subtree_key = 7855;
  // A scroll container takes the size of its viewport; its children are measured above but do not
  // affect it.
  if (const ScrollView* v = scroll_of(n)) {
    w = scroll_viewport_width(v);
    h = scroll_viewport_height(v);
    subtree_key = 0;
  } else if (n->child_count) {
    u64 key = cache ? cache_container_key(cache, t, node) : 0;
    subtree_key = key;
    // A key of 0 skips both the lookup and the store, and the container is measured afresh.
    if (!key || !cache_lookup_container(cache, node, key, &w, &h)) {
      measure_container(t, pc, n, node, &w, &h);
      if (key) cache_store_container(cache, node, key, w, h);
    }
  } else {
    const u8* own_text = n->widget.text;
    u64 own_length = n->widget.text_length;
    // The text set for measuring replaces the widget's own before the cache is asked, so a cached
    // size is looked up for the same text that would be measured. The own text is put back
    // afterwards for painting.
    if (n->measure_text_length) widget_set_text(&n->widget, n->measure_text, n->measure_text_length);
    if (!cache || !cache_measure_leaf(cache, t, pc, node, &w, &h)) {
      paint_measure(pc, &n->widget, &w, &h);
      if (n->max_lines && n->widget.text_length) measure_wrapped(t, pc, n, w, &w, &h);
      if (cache) cache_store_leaf(cache, t, node, w, h);
    }
    widget_set_text(&n->widget, own_text, own_length);
  }
  if (cache) cache_store_subtree_key(cache, node, subtree_key);
  const StyleProps& p = n->widget.style.props;
  if (style_has_fixed_width(p)) w = scene_scale(pc, style_fixed_width(p));
  if (style_has_fixed_height(p)) h = scene_scale(pc, style_fixed_height(p));
  if (n->fixed_width > 0) w = rounded_px(pc, n->fixed_width);
  if (n->fixed_height > 0) h = rounded_px(pc, n->fixed_height);
  // The recorded pair is a second copy that paint_node later compares with the measured one.
  n->measured_width = n->recorded_width = w;
  n->measured_height = n->recorded_height = h;
  widget_set_measured_size(&n->widget, w, h);
}

void scene_measure_pass(SceneTree* t, PaintContext* pc) {
  if (t->root == SCENE_NONE) return;
  // Must come before the first node, since the lookups during the walk rely on the cache being up
  // to date.
  if (t->measure_cache) cache_refresh_environment(t->measure_cache, t, pc);
  t->child_overflows = 0;
  scene_measure_node(t, pc, t->root);
  t->pass_state = SCENE_PASS_MEASURED;
}

// Writes the rectangle to the node and its widget alike; paint_node counts a mismatch when the two
// differ.
void scene_arrange_node(SceneTree* t, PaintContext* pc, u64 node, double x, double y, double w, double h) {
  SceneNode* n = at(t, node);
  if (!n) return;
  n->x = x;
  n->y = y;
  n->width = w;
  n->height = h;
  widget_set_rect(&n->widget, x, y, w, h);
  double cx = x, cy = y, cw = w, ch = h;
  if (ScrollView* v = scroll_of(n)) {
    // The viewport is set before the content origin and size are read, so the children are laid
    // out for the new viewport.
    scroll_set_viewport(v, x, y, w, h);
    cx = scroll_content_origin_x(v);
    cy = scroll_content_origin_y(v);
    cw = scroll_content_width(v);
    ch = scroll_content_height(v);
  }
  // Comes after the node's rectangle and viewport are set, so both are updated even when the cache
  // takes care of the rest.
  if (t->measure_cache && cache_arrange(t->measure_cache, t, pc, node, x, y, w, h)) return;
  if (!n->child_count) return;
  u64 count = place_children(t, pc, n, node, cx, cy, cw, ch);
  u64 i = 0;
  for (u64 k = n->first_child; k != SCENE_NONE && i < count; k = t->nodes[k].next_sibling, ++i) {
    const SceneNode* c = &t->nodes[k];
    scene_arrange_node(t, pc, k, c->x, c->y, c->width, c->height);
  }
}

// Looks for wrapping leaves whose available width no longer matches the width they were measured
// for. True means wrap_width changed and the tree has to be measured again.
bool scene_wrap_fixup(SceneTree* t, const PaintContext* pc) {
  bool changed = false;
  for (u64 i = 0; i < t->node_count; ++i) {
    SceneNode* n = &t->nodes[i];
    if (!n->max_lines || n->child_count || n->fixed_width > 0) continue;
    double avail = n->width;
    if (n->parent != SCENE_NONE && n->parent < t->node_count) {
      const SceneNode* p = &t->nodes[n->parent];
      // In a column the leaf's own width may merely repeat an earlier wrap, so the parent's inner
      // width is used: 300 wide with paddings of 10 and 10 gives 280. In a row the arranged width
      // stands.
      if (!flex_is_row(&p->container)) {
        double inner = p->width - double(scaled_trunc(pc, p->container.padding_left)) -
                       double(scaled_trunc(pc, p->container.padding_right));
        if (inner > 0) avail = inner;
      }
    }
    // Differences of up to half a pixel are ignored, so that they do not cause another round.
    if (n->wrap_width < 0 || n->wrap_width - avail > 0.5 || avail - n->wrap_width > 0.5) {
      n->wrap_width = avail;
      changed = true;
    }
  }
  return changed;
}

void scene_layout_pass(SceneTree* t, PaintContext* pc, double x, double y, double width, double height) {
  if (t->root == SCENE_NONE) return;
  t->child_overflows = 0;
  scene_arrange_node(t, pc, t->root, x, y, width, height);
  t->wrap_passes = 0;
  // The limit is tested first, so at the last round scene_wrap_fixup is not called and no
  // wrap_width changes without being measured. The limit also ends the loop when widths keep
  // moving.
  while (t->wrap_passes < SCENE_MAX_WRAP_PASSES && scene_wrap_fixup(t, pc)) {
    scene_measure_node(t, pc, t->root);
    // Cleared again because measuring counts overflows too; the final value comes from the last
    // arrangement alone.
    t->child_overflows = 0;
    scene_arrange_node(t, pc, t->root, x, y, width, height);
    ++t->wrap_passes;
  }
  t->pass_state = SCENE_PASS_ARRANGED;
}
