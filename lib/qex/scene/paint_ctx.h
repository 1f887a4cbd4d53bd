// What a painter receives. The theme record and the draw context come first,
// in this order; the toolkit's paint hook and clock follow them.
#pragma once

struct UiTheme;
struct DrawContext;

struct PaintContext {
  UiTheme* theme;
  DrawContext* draw;
};

// Both unchecked: null only when the context was made with null.
inline UiTheme* paint_ctx_theme(const PaintContext* pc) { return pc->theme; }
inline DrawContext* paint_ctx_draw(const PaintContext* pc) { return pc->draw; }
