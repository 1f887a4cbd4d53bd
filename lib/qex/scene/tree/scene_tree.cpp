// Building and reading the scene tree.
#include "lib/base/mem.h"
#include "lib/qex/scene/tree/scene.h"

namespace {

// Stands in wherever no painter is given, so paint_callback holds a callable function from
// node_init on.
void noop_paint(u64, PaintContext*, WidgetNode*) {}

// Takes the whole node array as one block at first use. Adding nodes does not move it, so
// SceneNode pointers stay valid across scene_add. After a failed allocation nodes stays null and
// the next call tries again.
bool ensure_block(SceneTree* t) {
  if (t->nodes) return true;
  t->nodes = static_cast<SceneNode*>(mem_alloc_pages(SCENE_MAX_NODES * sizeof(SceneNode)));
  if (!t->nodes) return false;
  t->node_stride = sizeof(SceneNode);
  // A new block has no initialised slots yet, so prepare_to must start from slot 0.
  t->prepared_count = 0;
  return true;
}

void node_init(SceneNode* n) {
  *n = SceneNode{};
  n->kind = SCENE_BOX;
  n->parent = n->first_child = n->last_child = n->next_sibling = SCENE_NONE;
  widget_init(&n->widget, WIDGET_BOX);
  style_decl_init(&n->computed);
  flex_container_init(&n->container, FLEX_COLUMN);
  n->flex_shrink = 1000;
  n->flex_basis = -1;
  n->paint_callback = noop_paint;
  n->opacity = 255;
  n->wrap_width = -1;
  n->line_count = 1;
  n->callback_ink_margin = -1;
}

// Slots up to and including i are initialised once.
void prepare_to(SceneTree* t, u64 i) {
  // i must be below SCENE_MAX_NODES; scene_add checks the count and scene_node clamps the index.
  // With prepared_count 2, i = 4 initialises slots 2, 3 and 4, and a repeated call does nothing.
  for (; t->prepared_count <= i; ++t->prepared_count) node_init(&t->nodes[t->prepared_count]);
}

// The null result for a slot outside the current build makes the setters below ignore such an
// index. With node_count 0 the block is not touched, so nodes may still be null here.
SceneNode* live(SceneTree* t, u64 i) { return i < t->node_count ? &t->nodes[i] : nullptr; }

}  // namespace

// Overwrites the nodes pointer as well, so this is for a tree that holds no block yet; scene_reset
// prepares a used tree for another build.
SceneTree* scene_init(SceneTree* tree) {
  *tree = SceneTree{};
  tree->root = SCENE_NONE;
  return tree;
}

// Keeps the block, prepared_count, the culling flag and the measure cache, so a rebuild needs no
// new allocation. Old slot contents remain until scene_add initialises the slot again.
void scene_reset(SceneTree* t) {
  t->node_count = 0;
  t->root = SCENE_NONE;
  t->pass_state = SCENE_PASS_NONE;
  t->paint_mismatches = t->child_overflows = t->depth_overflows = t->add_failures = t->transforms_ignored = 0;
  t->mode = 0;
}

// Appends a node at the next free index and links it behind its parent's last child. When the tree
// is full or has no memory, it counts the failure and returns SCENE_NONE, which scene_add_box
// passes on.
u64 scene_add(SceneTree* t, u64 parent, u32 kind) {
  if (t->node_count >= SCENE_MAX_NODES || !ensure_block(t)) {
    ++t->add_failures;
    return SCENE_NONE;
  }
  u64 i = t->node_count;
  prepare_to(t, i);
  SceneNode* n = &t->nodes[i];
  // The wrap width survives the re-initialisation: a slot reused after scene_reset starts with the
  // value from the previous build, a fresh slot with -1.
  double wrap = n->wrap_width;
  node_init(n);
  n->wrap_width = wrap;
  n->kind = kind;
  n->parent = parent;
  n->widget.type = kind == SCENE_TEXT ? WIDGET_LABEL : WIDGET_BOX;
  t->node_count = i + 1;
  if (parent == SCENE_NONE) {
    // The first node without a parent becomes the root; later ones are stored but leave the root
    // as it is.
    if (t->root == SCENE_NONE) t->root = i;
  } else if (parent < i) {
    SceneNode* p = &t->nodes[parent];
    // last_child makes appending constant time and keeps children in insertion order. Adding 1 and
    // then 2 under node 0 gives first_child 1, next_sibling 2 on node 1, and last_child 2.
    if (p->last_child == SCENE_NONE)
      p->first_child = i;
    else
      t->nodes[p->last_child].next_sibling = i;
    p->last_child = i;
    ++p->child_count;
  }
  return i;
}

u64 scene_add_box(SceneTree* t, u64 parent, u32 cls, i32 direction, i32 justify, i32 align) {
  u64 i = scene_add(t, parent, SCENE_BOX);
  if (i == SCENE_NONE) return i;
  // Class 0 stands for no class here and takes up no class slot.
  if (cls) scene_add_class(t, i, cls);
  scene_set_layout(t, i, direction, justify, align);
  return i;
}

void scene_set_layout(SceneTree* t, u64 node, i32 direction, i32 justify, i32 align) {
  if (SceneNode* n = live(t, node)) {
    // The container is initialised anew before the three settings go in, so gap and padding should
    // be set after this call.
    flex_container_init(&n->container, direction);
    flex_set_justify(&n->container, justify);
    flex_set_align_items(&n->container, align);
  }
}

void scene_set_gap(SceneTree* t, u64 node, i64 main, i64 cross) {
  if (SceneNode* n = live(t, node)) flex_set_gap(&n->container, main, cross);
}

void scene_set_padding(SceneTree* t, u64 node, i64 left, i64 top, i64 right, i64 bottom) {
  if (SceneNode* n = live(t, node)) flex_set_padding(&n->container, left, top, right, bottom);
}

void scene_set_flex(SceneTree* t, u64 node, u64 grow, u64 shrink) {
  if (SceneNode* n = live(t, node)) {
    n->flex_grow = grow;
    n->flex_shrink = shrink;
  }
}

void scene_set_basis(SceneTree* t, u64 node, i64 basis) {
  if (SceneNode* n = live(t, node)) n->flex_basis = basis;
}

void scene_set_max_lines(SceneTree* t, u64 node, u64 lines) {
  if (SceneNode* n = live(t, node)) n->max_lines = lines;
}

void scene_set_fixed_size(SceneTree* t, u64 node, double width, double height) {
  if (SceneNode* n = live(t, node)) {
    n->fixed_width = width;
    n->fixed_height = height;
  }
}

void scene_set_scroll_view(SceneTree* t, u64 node, ScrollView* view) {
  if (SceneNode* n = live(t, node)) n->scroll_view = view;
}

void scene_set_paint_callback(SceneTree* t, u64 node, u64 value, ScenePaintFn callback) {
  if (SceneNode* n = live(t, node)) {
    n->paint_value = value;
    // A null callback is replaced by the empty painter, yet the flag below still marks the node as
    // having one.
    n->paint_callback = callback ? callback : noop_paint;
    n->has_paint_callback = 1;
  }
}

void scene_set_id(SceneTree* t, u64 node, u32 id) {
  if (SceneNode* n = live(t, node)) {
    n->id = id;
    widget_set_id(&n->widget, id);
  }
}

// Returns false and leaves the list unchanged when the node is not live or its class slots are
// full. Duplicates are not filtered, so a repeated class uses another slot.
bool scene_add_class(SceneTree* t, u64 node, u32 cls) {
  SceneNode* n = live(t, node);
  if (!n || n->class_count >= SCENE_MAX_CLASSES) return false;
  n->classes[n->class_count++] = cls;
  return true;
}

void scene_set_text(SceneTree* t, u64 node, const u8* text, u64 length) {
  if (SceneNode* n = live(t, node)) widget_set_text(&n->widget, text, length);
}

void scene_set_widget_type(SceneTree* t, u64 node, u32 type) {
  if (SceneNode* n = live(t, node)) widget_set_type(&n->widget, type);
}

void scene_set_culling(SceneTree* t, bool on) { t->culling = on ? 1 : 0; }

void scene_set_hidden(SceneTree* t, u64 node, bool hidden) {
  if (SceneNode* n = live(t, node)) n->hidden = hidden ? 1 : 0;
}

void scene_set_opacity(SceneTree* t, u64 node, u32 opacity) {
  if (SceneNode* n = live(t, node)) n->opacity = opacity;
}

void scene_set_paint_offset(SceneTree* t, u64 node, double dx, double dy) {
  if (SceneNode* n = live(t, node)) {
    n->paint_offset_x = dx;
    n->paint_offset_y = dy;
  }
}

void scene_set_merge_blend(SceneTree* t, u64 node, u64 blend) {
  if (SceneNode* n = live(t, node)) n->merge_blend = blend;
}

void scene_set_callback_ink_margin(SceneTree* t, u64 node, double margin) {
  if (SceneNode* n = live(t, node)) n->callback_ink_margin = margin;
}

void scene_set_paint_look(SceneTree* t, u64 node, u64 look) {
  if (SceneNode* n = live(t, node)) {
    n->paint_look = look;
    // The separate flag lets a look of 0 be told apart from one that was not set.
    n->paint_look_set = 1;
  }
}

void scene_set_measure_cache(SceneTree* t, MeasureCache* cache) { t->measure_cache = cache; }

u64 scene_node_count(const SceneTree* t) { return t->node_count; }
u64 scene_root(const SceneTree* t) { return t->root; }

// Backs the plain readers below and, unlike live, returns a node for any index. A slot past
// node_count holds initial values or what an earlier build left there, so callers that need a
// current node must compare with scene_node_count.
SceneNode* scene_node(SceneTree* t, u64 node) {
  if (node >= SCENE_MAX_NODES) node = SCENE_MAX_NODES - 1;
  if (!ensure_block(t)) {
    // Without memory every reader sees one node holding the initial values.
    static SceneNode absent;
    // Initialised again on each call, so writes through an earlier returned pointer do not carry
    // over to the next reader.
    node_init(&absent);
    return &absent;
  }
  prepare_to(t, node);
  return &t->nodes[node];
}

u64 scene_parent(SceneTree* t, u64 node) { return scene_node(t, node)->parent; }
u32 scene_kind(SceneTree* t, u64 node) { return scene_node(t, node)->kind; }
u32 scene_id(SceneTree* t, u64 node) { return scene_node(t, node)->id; }

bool scene_has_class(SceneTree* t, u64 node, u32 cls) {
  const SceneNode* n = scene_node(t, node);
  for (u64 i = 0; i < n->class_count && i < SCENE_MAX_CLASSES; ++i)
    if (n->classes[i] == cls) return true;
  return false;
}

WidgetNode* scene_widget(SceneTree* t, u64 node) { return &scene_node(t, node)->widget; }
ScrollView* scene_scroll_view(SceneTree* t, u64 node) { return scene_node(t, node)->scroll_view; }
double scene_x(SceneTree* t, u64 node) { return scene_node(t, node)->x; }
double scene_y(SceneTree* t, u64 node) { return scene_node(t, node)->y; }
double scene_width(SceneTree* t, u64 node) { return scene_node(t, node)->width; }
double scene_height(SceneTree* t, u64 node) { return scene_node(t, node)->height; }

// The lowest index wins when several nodes share an id. An empty tree skips the loop and so does
// not read nodes.
u64 scene_find_id(const SceneTree* t, u32 id) {
  for (u64 i = 0; i < t->node_count; ++i)
    if (t->nodes[i].id == id) return i;
  return SCENE_NONE;
}

u64 scene_index_of_widget(const SceneTree* t, const WidgetNode* widget) {
  if (!t->nodes || !widget) return SCENE_NONE;
  // Widgets are embedded in the nodes, so two neighbouring widgets lie exactly one node stride
  // apart. The widget of node 3 is 3 strides past this base, which gives index 3.
  auto base = reinterpret_cast<uintptr_t>(&t->nodes[0].widget);
  auto p = reinterpret_cast<uintptr_t>(widget);
  // The first test keeps the unsigned difference from wrapping; the remainder rejects pointers
  // that do not fall on a widget.
  if (p < base || (p - base) % t->node_stride != 0) return SCENE_NONE;
  u64 i = (p - base) / t->node_stride;
  return i < t->node_count ? i : SCENE_NONE;
}
