#include "lib/qex/scene/paint/paint_frost.h"

#include "lib/qex/gfx/frost.h"
#include "lib/qex/scene/paint/paint_ctx.h"

u64 frost_level(const PaintContext* pc) { return frost_level_of(paint_ctx_theme(pc)); }

bool frost_draw(PaintContext* pc, u64 slot, u64 style, double x, double y, double w, double h, double radius) {
  return frost_draw_on(paint_ctx_theme(pc), paint_ctx_draw(pc), slot, style, x, y, w, h, radius);
}
