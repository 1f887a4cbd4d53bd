/*
 * Reads a field's flags to tell whether it has an eye and whether its text is masked, hit-tests
 * the eye's square and switches the mask flag.
 */
#include "lib/wlib/field_eye.h"

#include "lib/wlib/trace_lines.h"
#include "lib/wlib/widgets.h"

u64 wlib_field_eye_width(u64 widget) {
  return (wd_get(widget, WD_FLAGS) & WDF_SECRET) ? wd_get(widget, WD_H) : 0;
}

bool wlib_field_in_eye(u64 widget, u64 x) {
  u64 eye = wlib_field_eye_width(widget);
  return eye != 0 && x + eye >= wd_get(widget, WD_X) + wd_get(widget, WD_W);
}

bool wlib_field_revealed(u64 widget) {
  return wlib_widget_exists(widget) && !(wd_get(widget, WD_FLAGS) & WDF_MASKED);
}

void wlib_field_reveal_set(u64 widget, bool show) {
  if (!wlib_widget_exists(widget)) return;
  u64 flags = wd_get(widget, WD_FLAGS);
  // Without the secret flag the call changes nothing, so a plain field keeps its mask state.
  if (!(flags & WDF_SECRET)) return;
  wd_set(widget, WD_FLAGS, show ? flags & ~(u64)WDF_MASKED : flags | WDF_MASKED);
  wlib_widget_damage(widget);
  wlib_trace_eye(widget, show);
}
