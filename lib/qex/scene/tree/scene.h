// The scene tree: one window's user interface as a tree of at most 4096
// SceneNode records in one block from the page allocator, addressed by index
// (the order of addition, so a parent's index is always below its children's).
// The passes style, measure, arrange and paint it every frame; the hit tests
// find the node under a point. Nothing allocates after the first add.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/scene/layout/flex.h"
#include "lib/qex/scene/tree/style_rules.h"
#include "lib/qex/scene/tree/widget.h"

struct PaintContext;
struct ScrollView;
struct MeasureCache;
struct InteractionState;

// ---- Limits and sentinels -------------------------------------------------
constexpr u64 SCENE_MAX_NODES = 4096;
constexpr u64 SCENE_NONE = 0xFFFFFFFFu;  // the 32-bit -1 held in 64 bits
constexpr u64 SCENE_MAX_CLASSES = 8;
constexpr u64 SCENE_MAX_DEPTH = 16;      // path entries of the style pass
constexpr u64 SCENE_MAX_WRAP_PASSES = 3;

enum SceneKind : u32 {
  SCENE_BOX = 1,
  SCENE_TEXT = 2,
  SCENE_IMAGE = 3,
  SCENE_IMAGE_ALT = 4,
  SCENE_WIDGET = 5,
  SCENE_SCROLL = 6,
};

enum ScenePassState : u32 {
  SCENE_PASS_NONE = 0,
  SCENE_PASS_STYLED = 1,
  SCENE_PASS_MEASURED = 2,
  SCENE_PASS_ARRANGED = 3,
  SCENE_PASS_PAINTED = 4,
};

// Called after a node's own content with the paint value, the paint context
// and the node's widget.
using ScenePaintFn = void (*)(u64 value, PaintContext* pc, WidgetNode* widget);

struct SceneNode {
  u32 kind;
  u32 id;
  u32 classes[SCENE_MAX_CLASSES];
  u64 class_count;
  u64 parent, first_child, last_child, next_sibling;
  u64 child_count;
  WidgetNode widget;
  StyleDecl computed;
  FlexContainer container;  // gaps and padding in design units
  u64 flex_grow, flex_shrink;  // per mille
  i64 flex_basis;              // design units; negative takes the measured size
  i64 flex_min, flex_max;      // design units; both 0 set no limits
  u32 align_self;
  double fixed_width, fixed_height;  // design units; above 0 replaces the measure
  double measured_width, measured_height;
  double recorded_width, recorded_height;  // checked again at paint time
  double x, y, width, height;              // canvas pixels
  ScrollView* scroll_view;
  ScenePaintFn paint_callback;
  u64 paint_value;
  u32 has_paint_callback;
  u32 hidden;
  u64 merge_blend;  // design units; not 0 merges the children's backgrounds
  u32 suppress_background;
  u32 opacity;  // 0 hides, 1..254 through a group layer
  double paint_offset_x, paint_offset_y;  // design units
  u32 skip_mark;
  u64 max_lines;
  double wrap_width;  // negative none; kept across a reset
  u64 line_count;
  const u8* measure_text;
  u64 measure_text_length;
  double callback_ink_margin;  // design units; negative: unbounded
  // Set when the paint callback draws from the node's own fields, the theme
  // and this word alone (scene_set_paint_look).
  u64 paint_look;
  u32 paint_look_set;
  double ink_left, ink_top, ink_right, ink_bottom;
  u32 ink_unbounded;
};

struct SceneTree {
  SceneNode* nodes;
  u64 node_stride;
  u64 prepared_count;
  u64 node_count;
  u64 root;
  u32 pass_state;
  u64 paint_mismatches;
  u64 child_overflows;
  u64 depth_overflows;
  u64 add_failures;
  u64 transforms_ignored;
  u64 reference_width;
  u32 mode;  // 1 skips nodes with the skip mark when painting
  u64 wrap_passes;
  u32 culling;
  u64 culled;
  MeasureCache* measure_cache;
};

// ---- Set-up ---------------------------------------------------------------
// An empty tree without a node block; the block comes with the first add.
SceneTree* scene_init(SceneTree* tree);
void scene_reset(SceneTree* tree);

// ---- Building -------------------------------------------------------------
u64 scene_add(SceneTree* tree, u64 parent, u32 kind);
u64 scene_add_box(SceneTree* tree, u64 parent, u32 cls, i32 direction, i32 justify, i32 align);
void scene_set_layout(SceneTree* tree, u64 node, i32 direction, i32 justify, i32 align);
void scene_set_gap(SceneTree* tree, u64 node, i64 main, i64 cross);
void scene_set_padding(SceneTree* tree, u64 node, i64 left, i64 top, i64 right, i64 bottom);
void scene_set_flex(SceneTree* tree, u64 node, u64 grow, u64 shrink);
void scene_set_basis(SceneTree* tree, u64 node, i64 basis);
void scene_set_max_lines(SceneTree* tree, u64 node, u64 lines);
void scene_set_fixed_size(SceneTree* tree, u64 node, double width, double height);
void scene_set_scroll_view(SceneTree* tree, u64 node, ScrollView* view);
void scene_set_paint_callback(SceneTree* tree, u64 node, u64 value, ScenePaintFn callback);
void scene_set_id(SceneTree* tree, u64 node, u32 id);
bool scene_add_class(SceneTree* tree, u64 node, u32 cls);
void scene_set_text(SceneTree* tree, u64 node, const u8* text, u64 length);
void scene_set_widget_type(SceneTree* tree, u64 node, u32 type);
void scene_set_culling(SceneTree* tree, bool on);
// Fields the element layer leaves at their initial values.
void scene_set_hidden(SceneTree* tree, u64 node, bool hidden);
void scene_set_opacity(SceneTree* tree, u64 node, u32 opacity);
void scene_set_paint_offset(SceneTree* tree, u64 node, double dx, double dy);
void scene_set_merge_blend(SceneTree* tree, u64 node, u64 blend);
void scene_set_callback_ink_margin(SceneTree* tree, u64 node, double margin);
// Declares that the node's paint callback draws from the node's own fields,
// the theme and `look` alone (its owner folds into `look` whatever else the
// drawing reads): a node whose fields and look are the same in two frames
// paints the same, so the frame's damage can pass it by. Without it a
// callback may draw anything, and its node counts as changed in every frame.
void scene_set_paint_look(SceneTree* tree, u64 node, u64 look);
void scene_set_measure_cache(SceneTree* tree, MeasureCache* cache);

// ---- Reading (no index checks beyond those stated) -------------------------
u64 scene_node_count(const SceneTree* tree);
u64 scene_root(const SceneTree* tree);
// Indices above 4095 read slot 4095; slots up to the index are prepared first.
// When the node block cannot be obtained, a shared record of initial values.
SceneNode* scene_node(SceneTree* tree, u64 node);
u64 scene_parent(SceneTree* tree, u64 node);
u32 scene_kind(SceneTree* tree, u64 node);
u32 scene_id(SceneTree* tree, u64 node);
bool scene_has_class(SceneTree* tree, u64 node, u32 cls);
WidgetNode* scene_widget(SceneTree* tree, u64 node);
ScrollView* scene_scroll_view(SceneTree* tree, u64 node);
double scene_x(SceneTree* tree, u64 node);
double scene_y(SceneTree* tree, u64 node);
double scene_width(SceneTree* tree, u64 node);
double scene_height(SceneTree* tree, u64 node);
u64 scene_find_id(const SceneTree* tree, u32 id);
u64 scene_index_of_widget(const SceneTree* tree, const WidgetNode* widget);

// ---- Style, measure and arrange passes --------------------------------------
void scene_style_pass(SceneTree* tree, const StyleSheet* sheet);
void scene_measure_pass(SceneTree* tree, PaintContext* pc);
void scene_layout_pass(SceneTree* tree, PaintContext* pc, double x, double y, double width, double height);
i32 scene_kind_code(SceneTree* tree, u64 node);
void scene_path_entry(ElementPathEntry* entry, SceneTree* tree, u64 node);
// 0 for a length of 0 or less, else the length plus 0.5, truncated, scaled.
double scene_design_px(const PaintContext* pc, double length);
FlexContainer scene_scaled_container(const PaintContext* pc, const FlexContainer& c);
u64 scene_flex_items(SceneTree* tree, const PaintContext* pc, u64 node, FlexItem* items);
// Internal steps, exposed for the cache and the tests.
void scene_measure_node(SceneTree* tree, PaintContext* pc, u64 node);
void scene_arrange_node(SceneTree* tree, PaintContext* pc, u64 node, double x, double y, double w, double h);
bool scene_wrap_fixup(SceneTree* tree, const PaintContext* pc);

// ---- Paint pass, ink bounds and hit testing --------------------------------
void scene_render(SceneTree* tree, PaintContext* pc, const StyleSheet* sheet, double x, double y, double width,
                  double height);
void scene_paint_pass(SceneTree* tree, PaintContext* pc);
// The ink bounds of every node, folded over subtrees (the paint pass's first
// step; nothing while culling is off).
void scene_compute_ink(SceneTree* tree, const PaintContext* pc);
// Ink margin of one node in pixels.
double scene_ink_margin(SceneTree* tree, const PaintContext* pc, u64 node);
bool scene_ink_bounds(SceneTree* tree, u64 node, double* left, double* top, double* right, double* bottom);
u64 scene_hit_test(SceneTree* tree, double x, double y);
u64 scene_hit_node(SceneTree* tree, u64 node, double x, double y);
// The hit test a router installs: true when the widget is a kind 5 node's, is
// hit itself and is the topmost node under the point.
bool scene_widget_hit(void* tree, const WidgetNode* widget, double x, double y);
u64 scene_scroll_container_at(SceneTree* tree, double x, double y);
void scene_shift_subtree(SceneTree* tree, u64 node, double dx, double dy);
