// Scroll view: the scrolling state of one scroll container — viewport,
// content size, offset, scroll bars with thumb dragging, a fling target and
// an optional rubber-band overscroll. Coordinates are float64 window pixels.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour.h"
#include "lib/qex/gfx/geom.h"
#include "lib/qex/scene/tree/widget.h"

struct PaintContext;
struct DrawContext;

constexpr i64 SCROLL_BAR_DEFAULT = 12;
constexpr double SCROLL_LINE = 24;              // pixels per line step of scroll_step
constexpr double SCROLL_RUBBER_LIMIT = 0.3;     // overscroll limit as a share of the viewport
constexpr i64 SCROLL_POSITION_MAX = 1000;

enum ScrollAxis : u32 { SCROLL_AXIS_NONE = 0, SCROLL_AXIS_V = 1, SCROLL_AXIS_H = 2 };

enum ScrollStep : i64 {
  SCROLL_STEP_UP = 1,
  SCROLL_STEP_DOWN = 2,
  SCROLL_STEP_LEFT = 3,
  SCROLL_STEP_RIGHT = 4,
  SCROLL_STEP_PAGE_UP = 5,
  SCROLL_STEP_PAGE_DOWN = 6,
  SCROLL_STEP_TOP = 7,
  SCROLL_STEP_BOTTOM = 8,
};

struct ScrollView {
  double x, y, w, h;
  double content_w, content_h;
  double offset_x, offset_y;
  i64 bar;       // bar thickness in pixels
  double inset;  // margin that takes no hits and is not painted into
  double fling_x, fling_y;
  u32 fling_active;
  u32 drag_axis;       // ScrollAxis
  double drag_from;    // pointer coordinate along the bar at the grab
  double drag_offset;  // offset along the bar at the grab
  u32 elastic;
  double overscroll_x, overscroll_y;  // negative past the start
};

// Thumb of a scroll-bar widget (type 14) in float pixels; the widget's value
// is the position and its measured size along the bar the thumb length in per
// mille of the track. The bars are painted by the standard scroll-bar painter.
void scroll_bar_thumb(const PaintContext* pc, const WidgetNode* bar, double* x, double* y, double* w, double* h);

// Set-up and getters.
void scroll_init(ScrollView* v, double x, double y, double w, double h, double content_w, double content_h);
void scroll_set_viewport(ScrollView* v, double x, double y, double w, double h);
void scroll_set_content_size(ScrollView* v, double w, double h);
inline void scroll_set_bar_width(ScrollView* v, i64 pixels) { v->bar = pixels; }
inline double scroll_viewport_width(const ScrollView* v) { return v->w; }
inline double scroll_viewport_height(const ScrollView* v) { return v->h; }
inline double scroll_content_width(const ScrollView* v) { return v->content_w; }
inline double scroll_content_height(const ScrollView* v) { return v->content_h; }
inline double scroll_offset_x(const ScrollView* v) { return v->offset_x; }
inline double scroll_offset_y(const ScrollView* v) { return v->offset_y; }
inline double scroll_bar_width(const ScrollView* v) { return (double)v->bar; }
inline double scroll_content_origin_x(const ScrollView* v) { return v->x - v->offset_x - v->overscroll_x; }
inline double scroll_content_origin_y(const ScrollView* v) { return v->y - v->offset_y - v->overscroll_y; }

// Geometry.
bool scroll_has_hbar(const ScrollView* v);
bool scroll_has_vbar(const ScrollView* v);
double scroll_visible_width(const ScrollView* v);
double scroll_visible_height(const ScrollView* v);
double scroll_max_x(const ScrollView* v);
double scroll_max_y(const ScrollView* v);
bool scroll_vbar_rect(const ScrollView* v, double* x, double* y, double* w, double* h);
bool scroll_hbar_rect(const ScrollView* v, double* x, double* y, double* w, double* h);
double scroll_thumb_fraction_y(const ScrollView* v);
double scroll_thumb_fraction_x(const ScrollView* v);
i64 scroll_position_y(const ScrollView* v);
i64 scroll_position_x(const ScrollView* v);
bool scroll_content_point(const ScrollView* v, double px, double py, double* cx, double* cy);

// Motion. Every offset change is clamped.
void scroll_clamp(ScrollView* v);
inline void scroll_stop(ScrollView* v) { v->fling_active = 0; }
void scroll_set_offset(ScrollView* v, double x, double y);
void scroll_by(ScrollView* v, double dx, double dy);
bool scroll_step(ScrollView* v, i64 code);
bool scroll_reveal(ScrollView* v, double x, double y, double w, double h);
void scroll_fling_to(ScrollView* v, double dx, double dy);
void scroll_set_elastic(ScrollView* v, bool on);
inline double scroll_overscroll_x(const ScrollView* v) { return v->overscroll_x; }
inline double scroll_overscroll_y(const ScrollView* v) { return v->overscroll_y; }
double scroll_rubber_band(bool at_start, bool at_end, double overscroll, double delta, double limit);
void scroll_apply_overscroll(ScrollView* v, double dx, double dy);

// Bars and painting.
bool scroll_push_clip(PaintContext* pc, ScrollView* v);
void scroll_pop_clip(PaintContext* pc, ScrollView* v);
WidgetNode scroll_bar_widget(const ScrollView* v, bool vertical, i64 value);
void scroll_paint_bars(PaintContext* pc, ScrollView* v);
u32 scroll_bar_hit(const ScrollView* v, double px, double py);
Rect scroll_thumb_rect(const PaintContext* pc, const ScrollView* v, u32 axis);
double scroll_thumb_travel(const PaintContext* pc, const ScrollView* v, u32 axis);
bool scroll_bar_press(const PaintContext* pc, ScrollView* v, double px, double py);
bool scroll_bar_drag(const PaintContext* pc, ScrollView* v, double px, double py);
inline void scroll_bar_release(ScrollView* v) { v->drag_axis = SCROLL_AXIS_NONE; }
inline u32 scroll_bar_drag_axis(const ScrollView* v) { return v->drag_axis; }

// List overlay bar and a metric-free baseline.
void scroll_paint_list_bar(DrawContext* dc, u64 total, u64 visible, u64 first, Colour colour, bool hovered,
                           double x, double y, double w, double h, double scale);
i64 list_thumb_length(i64 track, i64 visible, i64 total, i64 minimum);
i64 list_thumb_offset(i64 track, i64 thumb, i64 first, i64 total, i64 visible);
i64 baseline_estimate(i64 y, i64 h, i64 size);
