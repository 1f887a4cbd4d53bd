// What a painter receives: the theme it takes colours and lengths from, the
// draw context it paints on, an optional animation context that owns the
// property tweens, a paint hook called before each widget and the clock.
// The theme record and the draw context come first, in this order.
#pragma once
#include "lib/base/types.h"

struct UiTheme;
struct DrawContext;
struct AnimContext;
struct WidgetNode;
struct PaintContext;

// Called as hook(anim, context, widget, clock_ms) before a widget other than
// a label is painted, only while anim is not null; its result is ignored. A
// hook may write the widget's style just before it is painted (state
// transitions do).
using PaintHook = i64 (*)(AnimContext* anim, PaintContext* pc, WidgetNode* w, i64 clock_ms);

inline i64 paint_hook_none(AnimContext*, PaintContext*, WidgetNode*, i64) { return 0; }

struct PaintContext {
  UiTheme* theme;     // not owned
  DrawContext* draw;  // not owned
  AnimContext* anim = nullptr;  // not owned; null shows every animation's end state
  PaintHook hook = paint_hook_none;
  i64 clock_ms = 0;
  // Set by the scene's paint pass while it paints a node whose background a
  // merged shape has already drawn.
  u32 suppress_background = 0;
};

// anim null, hook paint_hook_none, clock 0, suppress_background 0.
PaintContext* paint_ctx_init(PaintContext* pc, UiTheme* theme, DrawContext* draw);

// All unchecked: null only when the context was made with null.
inline UiTheme* paint_ctx_theme(const PaintContext* pc) { return pc->theme; }
inline DrawContext* paint_ctx_draw(const PaintContext* pc) { return pc->draw; }
inline AnimContext* paint_ctx_anim(const PaintContext* pc) { return pc->anim; }
inline i64 paint_ctx_clock(const PaintContext* pc) { return pc->clock_ms; }

// 0 without an animation context; else the hook's result.
i64 paint_ctx_run_hook(PaintContext* pc, const WidgetNode* w);
