// The frost level of the bridge's theme record follows the blur in force:
// the backdrop blur the compositor is given (none with transparency off).
#include "lib/qex/gfx/frost.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/theme/compositor.h"
#include "lib/theme/shape.h"
#include "lib/wlib/bridge.h"

namespace {
constexpr u64 FROST_STRONG_BLUR = 6;  // blur level 2 of the appearance page
}  // namespace

u64 qexb_frost_level_for(u64 blur) { return blur == 0 ? 0 : blur < FROST_STRONG_BLUR ? 1 : 2; }

u64 qexb_blur_in_force() { return theme_wm_blur(theme_effect_blur()); }

bool qexb_frost_sync() {
  i64 level = (i64)qexb_frost_level_for(qexb_blur_in_force());
  i64* m = uitheme_metrics(qexb_theme());
  if (m[UI_FROST_LEVEL] == level) return false;
  m[UI_FROST_LEVEL] = level;
  return true;
}

u64 qexb_frost_level() { return frost_level_of(qexb_theme()); }
