#include "kernel/user/settings/settings.h"

#include "lib/base/args.h"
#include "lib/base/file.h"
#include "lib/base/msg.h"
#include "lib/base/runtime.h"
#include "lib/base/trace.h"
#include "lib/qex/gfx/corner.h"
#include "lib/qex/text/draw/draw_hooks.h"
#include "lib/qex/text/font/glyph_source.h"
#include "lib/theme/shape.h"
#include "lib/wlib/glyph_cache.h"

i64 program_main() { return settings_main(ARG_BLOCK_ADDRESS); }

i64 settings_main(u64 arg_block_address) {
  trace_init((const ArgVector*)arg_block_address);
  // Lower layers reach the ones above them through what start-up hands them.
  theme_corner_counter_set({corner_aa_count, corner_aa_reset});
  text_draw_hooks_install();
  font_glyph_target_set(wlib_glyph_renderer_set);
  u64 keys = msg_init();
  trace_text("settings: lang=");
  trace_text(msg_language());
  trace_text(" src=");
  trace_number((i64)msg_language_source());
  trace_text(" keys=");
  trace_number((i64)keys);
  trace_newline();
  // The window library and the pages come next; until they exist start-up
  // ends with the state line of the start page.
  trace_text("settings: stand reiter=");
  trace_number((i64)trace_start_page);
  trace_text(" schemas=0 geschrieben=");
  trace_number((i64)file_write_count);
  trace_text(" status=[");
  trace_text(msg_text("settings.status.ready"));
  trace_text("]");
  trace_newline();
  return 0;
}
