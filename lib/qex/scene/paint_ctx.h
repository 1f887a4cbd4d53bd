// What a painter receives. The theme record and the draw context come first,
// in this order; the toolkit's paint hook and clock follow them.
#pragma once
#include "lib/base/types.h"

struct UiTheme;
struct DrawContext;

struct PaintContext {
  UiTheme* theme;
  DrawContext* draw;
  // Set by the scene's paint pass while it paints a node whose background a
  // merged shape has already drawn.
  u32 suppress_background;
};

// Both unchecked: null only when the context was made with null.
inline UiTheme* paint_ctx_theme(const PaintContext* pc) { return pc->theme; }
inline DrawContext* paint_ctx_draw(const PaintContext* pc) { return pc->draw; }
