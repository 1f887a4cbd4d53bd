#include "lib/wlib/slider.h"

#include "lib/wlib/painter.h"
#include "lib/wlib/widgets.h"

u64 wlib_slider_percent(u64 widget) {
  i64 lo = (i64)wd_get(widget, WD_RANGE_MIN), hi = (i64)wd_get(widget, WD_RANGE_MAX);
  if (lo >= hi) return 0;
  i64 v = (i64)wd_get(widget, WD_VALUE);
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return (u64)((v - lo) * 100 / (hi - lo));
}

void wlib_slider_set_from_x(u64 widget, u64 px) {
  u64 x = wd_get(widget, WD_X), w = wd_get(widget, WD_W);
  u64 k = wlib_thumb_width();
  i64 lo = (i64)wd_get(widget, WD_RANGE_MIN), hi = (i64)wd_get(widget, WD_RANGE_MAX);
  i64 value = lo;
  if (w != k && px > x + k / 2) {
    u64 d = px - (x + k / 2);
    // A knob wider than the widget leaves no travel: every x past it is the end.
    u64 travel = w > k ? w - k : 0;
    value = d < travel ? lo + (hi - lo) * (i64)d / (i64)travel : hi;
  }
  if ((u64)value == wd_get(widget, WD_VALUE)) return;
  wd_set(widget, WD_VALUE, (u64)value);
  wlib_widget_damage(widget);
}
