/*
 * Hit-tests a widget through a transform stack, and lets a context limit that test to one widget.
 */
#include "lib/qex/scene/layout/transform.h"
#include "lib/qex/scene/tree/widget.h"

bool xform_hit_widget(const TransformStack* stack, const WidgetNode* widget, double px, double py) {
  if (widget_is_disabled(widget)) return false;
  return xform_hit_rect(stack, widget_x(widget), widget_y(widget), widget_width(widget), widget_height(widget), px,
                        py);
}

bool xform_hit_callback(void* data, const WidgetNode* widget, double px, double py) {
  const XformHitContext* ctx = (const XformHitContext*)data;
  // A null context must leave here, before ctx->stack is read below.
  if (!ctx || (ctx->only && ctx->only != widget)) return widget_hit(widget, px, py);
  return xform_hit_widget(ctx->stack, widget, px, py);
}
