/*
 * Registers the corner counter pair, the text drawing hooks and the glyph renderer's setter,
 * keeping no state here.
 */
#include "lib/wlib/seams.h"

#include "lib/qex/gfx/corner.h"
#include "lib/qex/text/draw/draw_hooks.h"
#include "lib/qex/text/font/glyph_source.h"
#include "lib/theme/shape.h"
#include "lib/wlib/glyph_cache.h"

void wlib_seams_install() {
  theme_corner_counter_set({corner_aa_count, corner_aa_reset});
  text_draw_hooks_install();
  font_glyph_target_set(wlib_glyph_renderer_set);
}
