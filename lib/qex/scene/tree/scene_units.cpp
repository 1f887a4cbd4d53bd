/*
 * Converts design lengths to whole pixels by scaling the magnitude and restoring the sign, so 5
 * and -5 round alike.
 */
#include "lib/qex/scene/tree/scene_units.h"

#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/paint/paint_ctx.h"

u64 scene_ui_scale(const PaintContext* pc) { return pc && pc->theme ? pc->theme->scale : 1000; }

double scene_scale(const PaintContext* pc, i64 v) {
  if (v == 0) return 0;
  u64 m = v < 0 ? u64(-v) : u64(v);
  // At scale 1500, 5 gives (7500 + 500) / 1000 = 8. At scale 100, 3 gives 800 / 1000 = 0, which is
  // raised to 1.
  u64 s = (m * scene_ui_scale(pc) + 500) / 1000;
  if (s == 0) s = 1;
  return v < 0 ? -double(s) : double(s);
}
