/*
 * Models a scroll container: viewport, content size and bar thickness decide which bars show, how
 * much content is visible and how far the offset may go. These results are derived afresh on each
 * query, so after a size change only the offset needs clamping. For painting and thumb geometry a
 * bar is described by a temporary scroll bar widget, which lets hits and drags share
 * scroll_bar_thumb. A press on a thumb stores the pointer and offset, and later drag calls compute
 * the new offset from those stored values. The closing functions handle the simpler bar of a list
 * counted in rows, and a text baseline estimate.
 */
#include "lib/qex/scene/input/scroll_view.h"

#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qex/scene/paint/wpaint.h"
#include "lib/qex/scene/tree/scene_units.h"

namespace {

// NaN fails the comparison and so becomes 0 too.
double max0(double v) { return v > 0 ? v : 0; }

// Whether each bar shows; the vertical bar narrows the viewport for the
// horizontal check, and a horizontal bar shortens it for the vertical one.
void scroll_bars(const ScrollView* v, bool* hbar, bool* vbar) {
  double b = (double)v->bar;
  bool hz = v->content_w > v->w;
  bool vt = v->content_h > v->h;
  // With a 100 by 100 viewport, a bar of 10 and content of 95 by 150, the vertical bar leaves only
  // 90 across, so the horizontal bar appears as well. No further pass is needed: a bar can only be
  // forced by the other one, and then both show.
  if (vt && !hz) hz = v->content_w > v->w - b;
  if (hz && !vt) vt = v->content_h > v->h - b;
  *hbar = hz;
  *vbar = vt;
}
}  // namespace

void scroll_bar_thumb(const PaintContext* pc, const WidgetNode* bar, double* x, double* y, double* w, double* h) {
  bool vertical = bar->height > bar->width;
  double along = vertical ? bar->measured_height : bar->measured_width;
  // The measured size along the bar carries the thumb's share in thousandths, as filled in by
  // scroll_bar_widget. A value outside the range above 0 up to 1000 falls back to about a third.
  double frac = along > 0 && along <= 1000 ? along / 1000 : 0.333;
  double val = bar->value > 1000 ? 1000.0 : (double)bar->value;
  double m = scene_scale(pc, 24);
  u32 state = widget_visual_state(bar);
  double k = scene_scale(pc, state == 1 || state == 2 ? 6 : 2);
  double across = vertical ? bar->width : bar->height;
  if (k > across) k = across;
  // Leaves 2 units free at each end, which is why the position below starts at 2.
  double track = (vertical ? bar->height : bar->width) - 4;
  double len = track * frac;
  // Keeps a thumb for very long content from shrinking below the scaled minimum, unless the track
  // itself is shorter.
  if (len < m) len = m < track ? m : track;
  else if (len > track) len = track;
  // Only the track left over by the thumb is spread over the values. A track of 200 with a thumb
  // of 50 and value 500 gives 2 + 150 * 500 / 1000 = 77.
  double along_pos = 2 + (track - len) * val / 1000;
  if (vertical) {
    *x = bar->x + (bar->width - k) / 2;
    *y = bar->y + along_pos;
    *w = k;
    *h = len;
  } else {
    *x = bar->x + along_pos;
    *y = bar->y + (bar->height - k) / 2;
    *w = len;
    *h = k;
  }
}

void scroll_init(ScrollView* v, double x, double y, double w, double h, double content_w, double content_h) {
  *v = ScrollView{};
  v->x = x;
  v->y = y;
  v->w = w;
  v->h = h;
  v->content_w = content_w;
  v->content_h = content_h;
  v->bar = SCROLL_BAR_DEFAULT;
}

void scroll_set_viewport(ScrollView* v, double x, double y, double w, double h) {
  v->x = x;
  v->y = y;
  v->w = w;
  v->h = h;
  // A larger viewport lowers the maximum offset: with content 500 high, growing the visible height
  // from 200 to 400 pulls an offset of 300 back to 100.
  scroll_clamp(v);
}

void scroll_set_content_size(ScrollView* v, double w, double h) {
  v->content_w = w;
  v->content_h = h;
  scroll_clamp(v);
}

bool scroll_has_hbar(const ScrollView* v) {
  bool hz, vt;
  scroll_bars(v, &hz, &vt);
  return hz;
}

bool scroll_has_vbar(const ScrollView* v) {
  bool hz, vt;
  scroll_bars(v, &hz, &vt);
  return vt;
}

double scroll_visible_width(const ScrollView* v) {
  // A bar thicker than the viewport leaves a width of 0, not a negative one.
  return max0(v->w - (scroll_has_vbar(v) ? (double)v->bar : 0));
}

double scroll_visible_height(const ScrollView* v) {
  return max0(v->h - (scroll_has_hbar(v) ? (double)v->bar : 0));
}

double scroll_max_x(const ScrollView* v) { return max0(v->content_w - scroll_visible_width(v)); }
double scroll_max_y(const ScrollView* v) { return max0(v->content_h - scroll_visible_height(v)); }

// Returns false and leaves the outputs unset when the bar is hidden. The bar ends above the
// horizontal one, so the corner between them belongs to neither.
bool scroll_vbar_rect(const ScrollView* v, double* x, double* y, double* w, double* h) {
  if (!scroll_has_vbar(v)) return false;
  *x = v->x + v->w - (double)v->bar;
  *y = v->y;
  *w = (double)v->bar;
  *h = scroll_visible_height(v);
  return true;
}

bool scroll_hbar_rect(const ScrollView* v, double* x, double* y, double* w, double* h) {
  if (!scroll_has_hbar(v)) return false;
  *x = v->x;
  *y = v->y + v->h - (double)v->bar;
  *w = scroll_visible_width(v);
  *h = (double)v->bar;
  return true;
}

static double scroll_fraction(double visible, double content) {
  // Empty content counts as wholly visible, and the division is avoided.
  if (content <= 0) return 1;
  double f = visible / content;
  return f > 1 ? 1 : f;
}

double scroll_thumb_fraction_y(const ScrollView* v) {
  return scroll_fraction(scroll_visible_height(v), v->content_h);
}

double scroll_thumb_fraction_x(const ScrollView* v) {
  return scroll_fraction(scroll_visible_width(v), v->content_w);
}

static i64 scroll_position(double offset, double max) {
  if (max <= 0) return 0;
  // Truncates, so the last position is reached only when the offset is at its maximum.
  return (i64)(offset / max * SCROLL_POSITION_MAX);
}

i64 scroll_position_y(const ScrollView* v) { return scroll_position(v->offset_y, scroll_max_y(v)); }
i64 scroll_position_x(const ScrollView* v) { return scroll_position(v->offset_x, scroll_max_x(v)); }

// Maps a window point to content coordinates. Points in the inset margin or on the bars are
// refused, but the result is measured from the viewport corner, so the inset is not subtracted.
// Either output may be null.
bool scroll_content_point(const ScrollView* v, double px, double py, double* cx, double* cy) {
  if (px < v->x + v->inset || px >= v->x + scroll_visible_width(v) - v->inset) return false;
  if (py < v->y + v->inset || py >= v->y + scroll_visible_height(v) - v->inset) return false;
  if (cx) *cx = px - v->x + v->offset_x;
  if (cy) *cy = py - v->y + v->offset_y;
  return true;
}

void scroll_clamp(ScrollView* v) {
  if (!(v->offset_x >= 0)) v->offset_x = 0;  // also catches NaN
  if (!(v->offset_y >= 0)) v->offset_y = 0;
  // The maximum is never negative, so this upper limit cannot push an offset back below 0.
  double mx = scroll_max_x(v), my = scroll_max_y(v);
  if (v->offset_x > mx) v->offset_x = mx;
  if (v->offset_y > my) v->offset_y = my;
}

void scroll_set_offset(ScrollView* v, double x, double y) {
  scroll_stop(v);
  v->offset_x = x;
  v->offset_y = y;
  scroll_clamp(v);
}

void scroll_by(ScrollView* v, double dx, double dy) { scroll_set_offset(v, v->offset_x + dx, v->offset_y + dy); }

bool scroll_step(ScrollView* v, i64 code) {
  double ox = v->offset_x, oy = v->offset_y;
  switch (code) {
    case SCROLL_STEP_UP: scroll_by(v, 0, -SCROLL_LINE); break;
    case SCROLL_STEP_DOWN: scroll_by(v, 0, SCROLL_LINE); break;
    case SCROLL_STEP_LEFT: scroll_by(v, -SCROLL_LINE, 0); break;
    case SCROLL_STEP_RIGHT: scroll_by(v, SCROLL_LINE, 0); break;
    case SCROLL_STEP_PAGE_UP: scroll_by(v, 0, -scroll_visible_height(v)); break;
    case SCROLL_STEP_PAGE_DOWN: scroll_by(v, 0, scroll_visible_height(v)); break;
    case SCROLL_STEP_TOP: scroll_set_offset(v, v->offset_x, 0); break;
    case SCROLL_STEP_BOTTOM: scroll_set_offset(v, v->offset_x, scroll_max_y(v)); break;
    default: return false;
  }
  // Compared after clamping, so a known step at the edge returns false, just like an unknown code.
  return ox != v->offset_x || oy != v->offset_y;
}

static double scroll_reveal_axis(double offset, double start, double size, double visible) {
  // The end is brought into view first and the start second, so an item larger than the view shows
  // its start. With offset 0 and visible 100, an item at 120 of size 50 gives 70; of size 150 it
  // gives 170, then 120.
  if (start + size > offset + visible) offset = start + size - visible;
  if (start < offset) offset = start;
  return offset;
}

bool scroll_reveal(ScrollView* v, double x, double y, double w, double h) {
  double ox = v->offset_x, oy = v->offset_y;
  scroll_set_offset(v, scroll_reveal_axis(ox, x, w, scroll_visible_width(v)),
                    scroll_reveal_axis(oy, y, h, scroll_visible_height(v)));
  return ox != v->offset_x || oy != v->offset_y;
}

void scroll_fling_to(ScrollView* v, double dx, double dy) {
  // Adds to the pending target while a fling runs, so quick inputs build up. With offset 30 on the
  // way to 72, another 72 aims for 144, not 102, if the range allows. Only the target is set here;
  // the offset does not move.
  double fx = (v->fling_active ? v->fling_x : v->offset_x) + dx;
  double fy = (v->fling_active ? v->fling_y : v->offset_y) + dy;
  if (fx < 0) fx = 0;
  if (fy < 0) fy = 0;
  double mx = scroll_max_x(v), my = scroll_max_y(v);
  v->fling_x = fx > mx ? mx : fx;
  v->fling_y = fy > my ? my : fy;
  v->fling_active = 1;
}

void scroll_set_elastic(ScrollView* v, bool on) {
  v->elastic = on ? 1 : 0;
  // Drops any stretch at once, since scroll_apply_overscroll does nothing while elastic is off.
  if (!on) v->overscroll_x = v->overscroll_y = 0;
}

double scroll_rubber_band(bool at_start, bool at_end, double o, double d, double limit) {
  double r;
  // Pushing outward stretches by at most half the delta, and less as the stretch nears the limit.
  // With o = 20, d = 10 and limit 100 the factor is 0.8, giving 20 + 10 * 0.8 * 0.5 = 24.
  if ((d < 0 && at_start) || (d > 0 && at_end) || (o < 0 && d < 0) || (o > 0 && d > 0)) {
    double a = o < 0 ? -o : o;
    double k = limit > 0 ? 1 - a / limit : 0;
    if (k < 0) k = 0;
    r = o + d * k * 0.5;
  } else if (o != 0) {
    // Pulling back uses the full delta but stops at 0 and does not cross to the other side: 20
    // with -30 gives 0, and the remaining -10 is dropped.
    r = o + d;
    if ((o < 0 && r > 0) || (o > 0 && r < 0)) r = 0;
  } else {
    r = 0;
  }
  if (r < -limit) r = -limit;
  if (r > limit) r = limit;
  return r;
}

void scroll_apply_overscroll(ScrollView* v, double dx, double dy) {
  if (!v->elastic) return;
  double mx = scroll_max_x(v), my = scroll_max_y(v);
  // An axis with nothing to scroll is never stretched; there both edge tests would be true at
  // once.
  if (dx != 0 && mx > 0)
    v->overscroll_x = scroll_rubber_band(v->offset_x <= 0, v->offset_x >= mx, v->overscroll_x, dx,
                                         SCROLL_RUBBER_LIMIT * v->w);
  if (dy != 0 && my > 0)
    v->overscroll_y = scroll_rubber_band(v->offset_y <= 0, v->offset_y >= my, v->overscroll_y, dy,
                                         SCROLL_RUBBER_LIMIT * v->h);
}

bool scroll_push_clip(PaintContext* pc, ScrollView* v) {
  Canvas* c = pc->draw->canvas;
  u64 before = c->clip_depth;
  canvas_push_clip(c, v->x + v->inset, v->y + v->inset, v->x + scroll_visible_width(v) - v->inset,
                   v->y + scroll_visible_height(v) - v->inset);
  // The depth comparison tells whether a clip was really added. Call scroll_pop_clip only after
  // true, or it would remove a clip belonging to someone else.
  return c->clip_depth != before;
}

void scroll_pop_clip(PaintContext* pc, ScrollView*) { canvas_pop_clip(pc->draw->canvas); }

WidgetNode scroll_bar_widget(const ScrollView* v, bool vertical, i64 value) {
  WidgetNode w;
  widget_init(&w, WIDGET_SCROLLBAR);
  double x, y, bw, bh;
  if (vertical ? scroll_vbar_rect(v, &x, &y, &bw, &bh) : scroll_hbar_rect(v, &x, &y, &bw, &bh)) {
    w.x = x;
    w.y = y;
    w.width = bw;
    w.height = bh;
    // Only the size along the bar is filled, in thousandths: 200 visible of 800 gives 250. For a
    // hidden bar the rectangle and these fields keep their widget_init values.
    w.measured_width = vertical ? 0 : scroll_thumb_fraction_x(v) * 1000;
    w.measured_height = vertical ? scroll_thumb_fraction_y(v) * 1000 : 0;
    w.value = value < 0 ? 0 : (u64)value;
  }
  return w;
}

void scroll_paint_bars(PaintContext* pc, ScrollView* v) {
  if (scroll_has_vbar(v)) {
    WidgetNode w = scroll_bar_widget(v, true, scroll_position_y(v));
    wpaint_scroll_bar(pc, &w);
  }
  if (scroll_has_hbar(v)) {
    WidgetNode w = scroll_bar_widget(v, false, scroll_position_x(v));
    wpaint_scroll_bar(pc, &w);
  }
}

u32 scroll_bar_hit(const ScrollView* v, double px, double py) {
  double x, y, w, h;
  if (scroll_vbar_rect(v, &x, &y, &w, &h) && px >= x && px < x + w && py >= y && py < y + h) return SCROLL_AXIS_V;
  if (scroll_hbar_rect(v, &x, &y, &w, &h) && px >= x && px < x + w && py >= y && py < y + h) return SCROLL_AXIS_H;
  return SCROLL_AXIS_NONE;
}

static i64 scroll_round(double v) {
  // Rounds to nearest with halves going up. The cast truncates toward zero, so negative values
  // need the correction: -2.7 becomes -2.2, is cut to -2 and then lowered to -3.
  double f = v + 0.5;
  i64 i = (i64)f;
  return (double)i > f ? i - 1 : i;
}

Rect scroll_thumb_rect(const PaintContext* pc, const ScrollView* v, u32 axis) {
  bool vertical = axis == SCROLL_AXIS_V;
  WidgetNode w = scroll_bar_widget(v, vertical, vertical ? scroll_position_y(v) : scroll_position_x(v));
  double x, y, tw, th;
  scroll_bar_thumb(pc, &w, &x, &y, &tw, &th);
  return Rect{scroll_round(x), scroll_round(y), scroll_round(tw), scroll_round(th)};
}

double scroll_thumb_travel(const PaintContext* pc, const ScrollView* v, u32 axis) {
  bool vertical = axis == SCROLL_AXIS_V;
  // Places the thumb at both ends and takes the difference, so margins and the minimum thumb
  // length are accounted for without repeating that arithmetic.
  WidgetNode a = scroll_bar_widget(v, vertical, 0);
  WidgetNode b = scroll_bar_widget(v, vertical, SCROLL_POSITION_MAX);
  double ax, ay, aw, ah, bx, by, bw, bh;
  scroll_bar_thumb(pc, &a, &ax, &ay, &aw, &ah);
  scroll_bar_thumb(pc, &b, &bx, &by, &bw, &bh);
  return vertical ? by - ay : bx - ax;
}

// Returns true for any press on a bar, whether it grabs the thumb or moves by a page, and even
// when the offset is already at its limit.
bool scroll_bar_press(const PaintContext* pc, ScrollView* v, double px, double py) {
  u32 axis = scroll_bar_hit(v, px, py);
  if (axis == SCROLL_AXIS_NONE) return false;
  Rect t = scroll_thumb_rect(pc, v, axis);
  if (px >= (double)t.x && px < (double)(t.x + t.w) && py >= (double)t.y && py < (double)(t.y + t.h)) {
    scroll_stop(v);
    v->drag_axis = axis;
    // Both the pointer and the offset at the grab are kept, because scroll_bar_drag measures from
    // them.
    v->drag_from = axis == SCROLL_AXIS_V ? py : px;
    v->drag_offset = axis == SCROLL_AXIS_V ? v->offset_y : v->offset_x;
    return true;
  }
  if (axis == SCROLL_AXIS_V) scroll_by(v, 0, (double)t.y > py ? -scroll_visible_height(v) : scroll_visible_height(v));
  else scroll_by(v, (double)t.x > px ? -scroll_visible_width(v) : scroll_visible_width(v), 0);
  return true;
}

bool scroll_bar_drag(const PaintContext* pc, ScrollView* v, double px, double py) {
  if (v->drag_axis == SCROLL_AXIS_NONE) return false;
  double travel = scroll_thumb_travel(pc, v, v->drag_axis);
  if (travel <= 0) return false;
  double ox = v->offset_x, oy = v->offset_y;
  // Works from the start of the drag and not from the last move, so rounding and clamping do not
  // add up. With a travel of 150 and a maximum offset of 600, moving the pointer 15 scrolls by 60.
  if (v->drag_axis == SCROLL_AXIS_V)
    scroll_set_offset(v, ox, v->drag_offset + (py - v->drag_from) * scroll_max_y(v) / travel);
  else
    scroll_set_offset(v, v->drag_offset + (px - v->drag_from) * scroll_max_x(v) / travel, oy);
  return ox != v->offset_x || oy != v->offset_y;
}

i64 list_thumb_length(i64 track, i64 visible, i64 total, i64 minimum) {
  if (total <= 0 || visible >= total) return track;
  // Multiplies before dividing to keep the integer precision: 300 * 10 / 50 = 60. With 5000 rows
  // the result is 0 and the minimum applies, itself limited to the track.
  i64 t = track * visible / total;
  if (t < minimum) return track < minimum ? track : minimum;
  return t > track ? track : t;
}

i64 list_thumb_offset(i64 track, i64 thumb, i64 first, i64 total, i64 visible) {
  if (visible >= total) return 0;
  // The last possible first row puts the thumb exactly at the track's end: track 300, thumb 60,
  // first 40, total 50 and visible 10 give 40 * 240 / 40 = 240. The test above keeps the divisor
  // positive.
  return first * (track - thumb) / (total - visible);
}

void scroll_paint_list_bar(DrawContext* dc, u64 total, u64 visible, u64 first, Colour colour, bool hovered,
                           double x, double y, double w, double h, double scale) {
  // No bar is drawn when every row fits or none is visible.
  if (visible == 0 || visible >= total) return;
  double thickness = (hovered ? 6 : 4) * scale;
  i64 len = list_thumb_length((i64)h, (i64)visible, (i64)total, (i64)(24 * scale));
  i64 off = list_thumb_offset((i64)h, len, (i64)first, (i64)total, (i64)visible);
  // Keeps a gap of 2 scaled units to the right edge; a radius of half the thickness makes the ends
  // round.
  draw_fill_rrect(dc, colour, x + w - thickness - 2 * scale, y + (double)off, thickness, (double)len,
                  thickness / 2);
}

// Works in thousandths, and the added 500 rounds to the nearest unit. For h = 20 and size = 14 the
// sum is 10000 + 4452 + 500 = 14952, giving y + 14.
i64 baseline_estimate(i64 y, i64 h, i64 size) { return y + (h * 500 + size * 318 + 500) / 1000; }
