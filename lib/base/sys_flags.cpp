/*
 * Asks the kernel for system flags, afresh each time, and for the display scale, cached after the
 * first call.
 */
#include "lib/base/sys_flags.h"

#include "lib/base/sys.h"

namespace {
u64 g_display_scale = 0;  // 0 until asked
}  // namespace

i64 sys_flag_query(u64 selector) { return sys_call(KSYS_SYS_FLAG, selector); }

bool sys_high_contrast() { return sys_flag_query(SYS_FLAG_HIGH_CONTRAST) == 1; }

u64 display_scale() {
  if (g_display_scale == 0) {
    i64 r = sys_call(KSYS_DISPLAY, DISPLAY_SCALE);
    // The stored value is at least 1, so 0 can mean "not asked".
    g_display_scale = (sys_failed(r) || r <= 0 || r > (i64)DISPLAY_SCALE_MAX) ? 1 : (u64)r;
  }
  return g_display_scale;
}

void display_scale_reset_for_tests() { g_display_scale = 0; }
