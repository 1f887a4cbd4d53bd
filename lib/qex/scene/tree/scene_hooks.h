// What the scene passes ask of the widget painters and of scroll views. The
// painter and scroll modules install their operations here at start-up; until
// they do, the scene uses its own plain painters (a rounded background, one
// line of text in the draw context's font, text measured with padding) and
// treats every ScrollView as absent. Lengths are pixels unless stated.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour.h"

struct PaintContext;
struct WidgetNode;
struct ScrollView;
struct TransformStack;

struct ScenePainters {
  // Preferred size of a widget's content.
  void (*measure)(PaintContext* pc, const WidgetNode* w, double* width, double* height);
  // Lays the text out within width in at most max_lines lines; returns the
  // line count and the height (with the inner spacing).
  u64 (*measure_wrapped)(PaintContext* pc, const WidgetNode* w, double width, u64 max_lines, double* height);
  void (*background)(PaintContext* pc, const WidgetNode* w);
  void (*content)(PaintContext* pc, const WidgetNode* w);
  void (*icon)(PaintContext* pc, const WidgetNode* w);
  void (*widget)(PaintContext* pc, const WidgetNode* w);
  // Transformed forms; the stack holds the node's transform.
  void (*content_xform)(PaintContext* pc, const WidgetNode* w, const TransformStack* xf);
  void (*icon_xform)(PaintContext* pc, const WidgetNode* w, const TransformStack* xf);
  void (*widget_xform)(PaintContext* pc, const WidgetNode* w, const TransformStack* xf);
  // True when the type's painter can draw under a transform.
  bool (*type_xform_generic)(u32 type);
  double (*corner_radius)(const PaintContext* pc, const WidgetNode* w);
  Colour (*background_colour)(const PaintContext* pc, const WidgetNode* w);
};

struct SceneScrollOps {
  double (*viewport_width)(const ScrollView* v);
  double (*viewport_height)(const ScrollView* v);
  void (*set_viewport)(ScrollView* v, double x, double y, double w, double h);
  double (*content_origin_x)(const ScrollView* v);
  double (*content_origin_y)(const ScrollView* v);
  double (*content_width)(const ScrollView* v);
  double (*content_height)(const ScrollView* v);
  bool (*push_clip)(ScrollView* v, PaintContext* pc);
  void (*pop_clip)(ScrollView* v, PaintContext* pc);
  void (*paint_bars)(ScrollView* v, PaintContext* pc);
  bool (*content_point)(const ScrollView* v, double x, double y);
};

// Null restores the plain painters; every null member of a record given
// falls back to the plain operation.
void scene_set_painters(const ScenePainters* painters);
const ScenePainters* scene_painters();
// Null (the start) makes every ScrollView count as absent.
void scene_set_scroll_ops(const SceneScrollOps* ops);
const SceneScrollOps* scene_scroll_ops();

// Design units to pixels at the theme's UI scale: (v x scale + 500) / 1000,
// at least 1 for v other than 0; a negative length keeps its sign.
double scene_scale(const PaintContext* pc, i64 v);
// The UI scale in per mille (1000 without a theme).
u64 scene_ui_scale(const PaintContext* pc);

// The plain painters, also usable on their own.
void scene_plain_measure(PaintContext* pc, const WidgetNode* w, double* width, double* height);
u64 scene_plain_measure_wrapped(PaintContext* pc, const WidgetNode* w, double width, u64 max_lines, double* height);
void scene_plain_background(PaintContext* pc, const WidgetNode* w);
void scene_plain_content(PaintContext* pc, const WidgetNode* w);
double scene_plain_corner_radius(const PaintContext* pc, const WidgetNode* w);
Colour scene_plain_background_colour(const PaintContext* pc, const WidgetNode* w);
