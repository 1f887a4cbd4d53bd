// The standard painters' dispatch and shared operations, and the painters of
// toggles and ranges.
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/icons.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/animation/anim_ctx.h"
#include "lib/qex/scene/paint/paint_box.h"
#include "lib/qex/scene/paint/paint_label.h"
#include "lib/qex/scene/tree/style.h"
#include "lib/qex/scene/paint/wpaint.h"

namespace {

constexpr double MARK_FADED = 0.01;   // a mark fading out below this is gone
constexpr u64 PILL_RADIUS_UNITS = 999;
constexpr double SCROLL_INSET = 2;    // pixels, not scaled
constexpr double SCROLL_FALLBACK_FRACTION = 0.333;

Colour palette(const PaintContext* pc, u32 i) { return paint_colour(pc, colour_ref_palette(i)); }

// The value is unsigned, so only the upper end needs a limit.
u64 clamp_range(u64 v) { return v > WPAINT_RANGE_MAX ? WPAINT_RANGE_MAX : v; }

// The mark square of a check box or radio button and its fill tweens.
struct Mark {
  // The value switches this at once, while progress follows over several paints. Painters look at
  // both, so a mark just turned off can still be drawn as it fades.
  bool on;
  // Side and top left corner of the square, in pixels.
  double s, x, y;
  Colour fill;
  double progress;
};

Mark mark_begin(PaintContext* pc, const WidgetNode* w) {
  Mark m;
  m.on = w->value != 0;
  paint_background(pc, w);
  m.s = wpaint_control_size(pc, w);
  m.x = w->x;
  // The square is centred in the height: a side of 20 in a widget 30 high starts 5 below its top.
  m.y = w->y + (w->height - m.s) / 2;
  // The damage box is set before the tweens run and is still set on return. Each caller must clear
  // it once the mark is drawn, or it would stay in force for widgets painted later.
  wpaint_damage_box(pc, w);
  // A disabled mark keeps the empty input colour even when it is on; the tick or dot alone then
  // shows the state.
  u32 fill = m.on && !widget_is_disabled(w) ? UI_ACCENT : UI_INPUT_BG;
  m.fill = wpaint_tween_colour(pc, w, WPAINT_TWEEN_FILL, palette(pc, fill), WPAINT_MARK_MS);
  m.progress = tween_number(pc, w, WPAINT_TWEEN_PROGRESS, WPAINT_MARK_MS, m.on ? 1 : 0);
  return m;
}

void add_border(const PaintContext* pc, WidgetNode* box) {
  box->style.props = style_with_border(box->style.props, colour_ref_palette(UI_BORDER), u64(paint_metric(pc, UI_BORDER_WIDTH)));
}

}  // namespace

// ---- Dispatch --------------------------------------------------------------

void wpaint_widget(PaintContext* pc, const WidgetNode* w) {
  // Types without a standard painter of their own fall through to the generic one.
  if (!wpaint_by_type(pc, w)) paint_widget(pc, w);
}

bool wpaint_by_type(PaintContext* pc, const WidgetNode* w) {
  switch (w->type) {
    case WIDGET_SWITCH: wpaint_switch(pc, w); return true;
    case WIDGET_CHECKBOX: wpaint_check_box(pc, w); return true;
    case WIDGET_RADIO: wpaint_radio(pc, w); return true;
    case WIDGET_SLIDER: wpaint_slider(pc, w); return true;
    case WIDGET_PROGRESS: wpaint_progress(pc, w); return true;
    case WIDGET_SCROLLBAR: wpaint_scroll_bar(pc, w); return true;
    case WIDGET_DROPDOWN: wpaint_drop_down(pc, w); return true;
    case WIDGET_TAB: wpaint_tab(pc, w); return true;
    case WIDGET_DIVIDER: wpaint_divider(pc, w); return true;
    case WIDGET_CARD: wpaint_card(pc, w); return true;
    case WIDGET_SEPARATOR: wpaint_separator(pc, w); return true;
    case WIDGET_GROUP_BOX: wpaint_group_box(pc, w); return true;
    case WIDGET_GLASS_TILE: wpaint_glass_tile(pc, w); return true;
    default: return false;
  }
}

// ---- Shared operations -----------------------------------------------------

double wpaint_control_size(const PaintContext* pc, const WidgetNode* w) {
  double s = paint_scale(pc, 20);
  double room = w->height - 2;
  // At scale 1, a widget 30 high gets 20 and one 16 high gets 14. With a height of 2 or less there
  // is no positive room, and the scaled 20 is kept.
  if (s > room && room > 0) s = room;
  // The minimum wins over the height: a widget 6 high still gets a control of 8, which overhangs
  // by one pixel above and below when centred.
  if (s < 8) s = 8;
  return s;
}

Colour wpaint_mark_colour(const PaintContext* pc, const WidgetNode* w, bool on) {
  if (widget_is_disabled(w)) return palette(pc, UI_TEXT_FAINT);
  return palette(pc, on ? UI_TEXT_ON_ACCENT : UI_TEXT);
}

Colour wpaint_tween_colour(PaintContext* pc, const WidgetNode* w, i32 property, Colour colour, i64 duration_ms) {
  if (colour_alpha(colour) != 0) return tween_colour(pc, w, property, colour, duration_ms);
  // A colour with alpha 0 is tweened in its opaque form, and the mask then keeps the low 24 bits,
  // so the result has alpha 0 again like the colour passed in.
  return tween_colour(pc, w, property, colour_opaque(colour), duration_ms) & 0xFFFFFF;
}

void wpaint_damage_box(PaintContext* pc, const WidgetNode* w) {
  // The margin goes on all four sides: a widget at 100, 50 of size 80 by 20 gives the box 96, 46
  // to 184, 74 at scale 1.
  double m = paint_scale(pc, 4);
  tween_damage_box(pc, w->x - m, w->y - m, w->x + w->width + m, w->y + w->height + m);
}

double wpaint_label_offset(const PaintContext* pc, double s) { return s + paint_scale(pc, paint_metric(pc, UI_GAP_SMALL)); }

void wpaint_side_label(PaintContext* pc, const WidgetNode* w, double x, double width) {
  bool text = w->text && w->text_length > 0;
  // An icon alone is enough to continue; only a widget with neither text nor icon stops here.
  if (!text && !widget_has_icon(w)) return;
  WidgetNode label;
  widget_init(&label, WIDGET_LABEL);
  widget_set_rect(&label, x, w->y, width, w->height);
  label.text = w->text;
  label.text_length = w->text_length;
  // The whole Style comes across so that font and text colour match the widget. Background,
  // padding and alignment are then replaced, because the label's box has already been placed
  // beside the control.
  label.style = w->style;
  wpaint_copy_icon(&label, w);
  StyleProps& p = label.style.props;
  p = style_with_background(p, colour_ref_none());
  p = style_with_padding(p, 0, 0);
  p = style_with_text_align(p, PAINT_ALIGN_LEFT);
  // The label follows hover, pressed and disabled but not focus, since the calling painter draws
  // the ring around the control itself.
  label.flags = wpaint_state_flags(w) & ~WIDGET_FOCUSED;
  label.line_count = w->line_count;
  paint_icon(pc, &label);
  paint_label(pc, &label);
}

void wpaint_copy_icon(WidgetNode* dst, const WidgetNode* src) {
  // Without an icon the destination keeps the values that widget_init gave it.
  if (!widget_has_icon(src)) return;
  dst->icon = src->icon;
  dst->icon_kind = src->icon_kind;
  dst->icon_placement = src->icon_placement;
  dst->icon_width = src->icon_width;
  dst->icon_height = src->icon_height;
  dst->icon_gap = src->icon_gap;
  dst->icon_tint = src->icon_tint;
}

u32 wpaint_state_flags(const WidgetNode* w) {
  return w->flags & (WIDGET_HOVER | WIDGET_PRESSED | WIDGET_FOCUSED | WIDGET_DISABLED | WIDGET_SELECTED);
}

WidgetNode wpaint_box_node(const PaintContext*, const WidgetNode* w, i32 type, ColourRef background, bool with_radius,
                           double x, double y, double width, double height, u64 radius_units) {
  WidgetNode box;
  widget_init(&box, u32(type));
  widget_set_rect(&box, x, y, width, height);
  // A part shares the widget's state except for focus; the painters draw the focus ring once, for
  // the whole control.
  box.flags = wpaint_state_flags(w) & ~WIDGET_FOCUSED;
  box.style.props = style_with_background(box.style.props, background);
  // When with_radius is false the Style's radius stays unset and radius_units is ignored.
  if (with_radius) box.style.props = style_with_radius(box.style.props, radius_units);
  return box;
}

// ---- Toggles ---------------------------------------------------------------

void wpaint_check_box(PaintContext* pc, const WidgetNode* w) {
  Mark m = mark_begin(pc, w);
  bool disabled = widget_is_disabled(w);
  WidgetNode box = wpaint_box_node(pc, w, WIDGET_BOX, colour_ref_rgb(m.fill), true, m.x, m.y, m.s, m.s,
                                   u64(paint_metric(pc, UI_RADIUS_INPUT)));
  // The border belongs to the empty look, so it goes halfway through the change to on and returns
  // halfway back. A disabled box keeps it because its fill never becomes the accent.
  if (m.progress < 0.5 || disabled) add_border(pc, &box);
  paint_background(pc, &box);
  // Turning on draws from the first paint, even at progress 0; turning off goes on drawing until
  // progress has sunk to 0.01.
  if ((m.on || m.progress > MARK_FADED) && pc->draw) {
    Colour c = palette(pc, disabled ? UI_TEXT_FAINT : UI_TEXT_ON_ACCENT);
    double line = paint_scale(pc, 2);
    // Value 2 shows a dash at full size at once; only the tick follows the progress.
    if (m.on && w->value == 2) {
      icon_dash(pc->draw, c, m.x, m.y, m.s, line);
    } else {
      icon_check_animated(pc->draw, c, m.x, m.y, m.s, line, m.progress);
    }
  }
  tween_clear_damage_box(pc);
  double lx = m.x + wpaint_label_offset(pc, m.s);
  // The label takes what is left of the width: for a widget at x 10 that is 200 wide, with a mark
  // of 20 and a gap of 6, it starts at 36 and gets 174.
  wpaint_side_label(pc, w, lx, w->x + w->width - lx);
  // The ring encloses the mark and not the label. Its radius is in pixels and so is scaled here,
  // unlike the radius given to the box above, which is in design units.
  paint_focus_ring_around(pc, w, m.x, m.y, m.s, m.s, paint_scale(pc, paint_metric(pc, UI_RADIUS_INPUT)));
}

void wpaint_radio(PaintContext* pc, const WidgetNode* w) {
  Mark m = mark_begin(pc, w);
  bool disabled = widget_is_disabled(w);
  const StyleProps& p = w->style.props;
  u64 radius = u64(style_value_or_default(p, STYLE_FONT_SIZE, p.font_size, paint_metric(pc, UI_TEXT_SIZE)));
  WidgetNode box = wpaint_box_node(pc, w, WIDGET_BOX, colour_ref_rgb(m.fill), true, m.x, m.y, m.s, m.s, radius);
  if (m.progress < 0.5 || disabled) add_border(pc, &box);
  paint_background(pc, &box);
  if ((m.on || m.progress > MARK_FADED) && pc->draw) {
    // The dot grows from the centre of the mark: with a side of 20 it is 4 wide at offset 8 when
    // progress is 0.5, and 8 wide at offset 6 when complete.
    double d = m.s * 0.4 * m.progress;
    icon_dot(pc->draw, palette(pc, disabled ? UI_TEXT_FAINT : UI_TEXT_ON_ACCENT), m.x + (m.s - d) / 2,
             m.y + (m.s - d) / 2, d);
  }
  tween_clear_damage_box(pc);
  double lx = m.x + wpaint_label_offset(pc, m.s);
  wpaint_side_label(pc, w, lx, w->x + w->width - lx);
  paint_focus_ring_around(pc, w, m.x, m.y, m.s, m.s, m.s / 2);
}

void wpaint_switch(PaintContext* pc, const WidgetNode* w) {
  bool on = w->value != 0;
  bool disabled = widget_is_disabled(w);
  paint_background(pc, w);
  double s = wpaint_control_size(pc, w);
  double tx = w->x, ty = w->y + (w->height - s) / 2;
  wpaint_damage_box(pc, w);
  u32 fill = on && !disabled ? UI_ACCENT : UI_INPUT_BG;
  double p = tween_number(pc, w, WPAINT_TWEEN_PROGRESS, WPAINT_SWITCH_MS, on ? 1 : 0);
  Colour c = wpaint_tween_colour(pc, w, WPAINT_TWEEN_FILL, palette(pc, fill), WPAINT_SWITCH_MS);
  WidgetNode track = wpaint_box_node(pc, w, WIDGET_BOX, colour_ref_rgb(c), true, tx, ty, 2 * s, s, PILL_RADIUS_UNITS);
  // As with the check box, the border shows only in the half of the movement nearer to off.
  if (p < 0.5) add_border(pc, &track);
  paint_background(pc, &track);
  double target = widget_visual_state(w) == STYLE_STATE_HOVER ? 0.7 * s : 0.6 * s;
  double k = tween_number(pc, w, WPAINT_TWEEN_KNOB_SIZE, WPAINT_KNOB_MS, target);
  // The knob's centre moves by s, from the middle of the track's left half to the middle of its
  // right half. With s = 20 and a knob of 12, its left edge goes from tx + 4 to tx + 24.
  // Subtracting half of k keeps it centred while its size is tweened.
  double kx = tx + s / 2 + s * p - k / 2, ky = ty + (s - k) / 2;
  u32 knob = disabled ? UI_TEXT_FAINT : on ? UI_TEXT_ON_ACCENT : UI_TEXT_MUTED;
  Colour kc = wpaint_tween_colour(pc, w, WPAINT_TWEEN_KNOB_COLOUR, palette(pc, knob), WPAINT_SWITCH_MS);
  if (pc->draw) icon_dot(pc->draw, kc, kx, ky, k);
  tween_clear_damage_box(pc);
  // The track is two squares wide, so wpaint_label_offset, which allows for one, is not used here.
  double lx = tx + 2 * s + paint_scale(pc, paint_metric(pc, UI_GAP_SMALL));
  wpaint_side_label(pc, w, lx, w->x + w->width - lx);
  paint_focus_ring_around(pc, w, tx, ty, 2 * s, s, s / 2);
}

// ---- Ranges ----------------------------------------------------------------

Rect wpaint_slider_track_rect(const PaintContext* pc, const WidgetNode* w) {
  double t = paint_scale(pc, 4);
  // Only a height greater than the width makes a slider vertical; a square one is horizontal. The
  // casts cut fractions off, so the track can sit up to a pixel above or left of the exact centre.
  if (w->height > w->width) return Rect{i64(w->x + (w->width - t) / 2), i64(w->y), i64(t), i64(w->height)};
  return Rect{i64(w->x), i64(w->y + (w->height - t) / 2), i64(w->width), i64(t)};
}

Rect wpaint_slider_thumb_cell(const PaintContext*, const WidgetNode* w) {
  // The value counts thousandths of the way. The cell is a square as wide as the slider's short
  // side, and only the remaining length is shared out: at 200 by 20, value 500 starts the cell at
  // x + 90 and value 1000 at x + 180, flush with the end. Vertical sliders start at the top.
  double v = double(clamp_range(w->value));
  if (w->height > w->width)
    return Rect{i64(w->x), i64(w->y + (w->height - w->width) * v / 1000), i64(w->width), i64(w->width)};
  return Rect{i64(w->x + (w->width - w->height) * v / 1000), i64(w->y), i64(w->height), i64(w->height)};
}

void wpaint_slider(PaintContext* pc, const WidgetNode* w) {
  bool vertical = w->height > w->width;
  bool disabled = widget_is_disabled(w);
  Rect track = wpaint_slider_track_rect(pc, w);
  Rect cell = wpaint_slider_thumb_cell(pc, w);
  paint_background(pc, w);
  // A radius of 2 units is half the track's thickness of 4, which rounds its ends.
  WidgetNode box = wpaint_box_node(pc, w, WIDGET_BOX, colour_ref_palette(UI_INPUT_BG), true, double(track.x),
                                   double(track.y), double(track.w), double(track.h), 2);
  paint_background(pc, &box);
  ColourRef fill = colour_ref_palette(disabled ? UI_DIVIDER : UI_ACCENT);
  double cx = double(cell.x) + double(cell.w) / 2, cy = double(cell.y) + double(cell.h) / 2;
  // The filled part runs from the start of the track to the centre of the thumb cell. Even at
  // value 0 this is half a cell, which the ring painted afterwards covers when it fills the cell.
  if (!vertical && cx > double(track.x)) {
    box = wpaint_box_node(pc, w, WIDGET_BOX, fill, true, double(track.x), double(track.y), cx - double(track.x),
                          double(track.h), 2);
    paint_background(pc, &box);
  } else if (vertical && cy > double(track.y)) {
    box = wpaint_box_node(pc, w, WIDGET_BOX, fill, true, double(track.x), double(track.y), double(track.w),
                          cy - double(track.y), 2);
    paint_background(pc, &box);
  }
  double d = paint_scale(pc, 20);
  // On a thin slider the ring shrinks to the cell, so it stays within the slider's short side.
  if (double(cell.w) < d) d = double(cell.w);
  WidgetNode ring = wpaint_box_node(pc, w, WIDGET_BOX, colour_ref_palette(UI_SURFACE), true, cx - d / 2, cy - d / 2,
                                    d, d, PILL_RADIUS_UNITS);
  add_border(pc, &ring);
  paint_background(pc, &ring);
  u32 state = widget_visual_state(w);
  // The inner dot swells under the pointer and shrinks when pressed: for a ring of 20 it is 14 on
  // hover, 10 when pressed and 12 otherwise.
  double target = state == STYLE_STATE_HOVER ? 0.7 * d : state == STYLE_STATE_PRESSED ? 0.5 * d : 0.6 * d;
  wpaint_damage_box(pc, w);
  double k = tween_number(pc, w, WPAINT_TWEEN_KNOB_SIZE, WPAINT_KNOB_MS, target);
  tween_clear_damage_box(pc);
  if (pc->draw) icon_dot(pc->draw, palette(pc, disabled ? UI_TEXT_FAINT : UI_ACCENT), cx - k / 2, cy - k / 2, k);
  paint_focus_ring_around(pc, w, cx - d / 2, cy - d / 2, d, d, d / 2);
}

void wpaint_progress(PaintContext* pc, const WidgetNode* w) {
  double t = paint_scale(pc, 4);
  if (t > w->height) t = w->height;
  double y0 = w->y + (w->height - t) / 2;
  double unit = paint_scale(pc, 1);
  // The thickness is in pixels and the radius in design units, so the scale is divided out. At
  // scale 1.5 a bar of 6 pixels gives 6 / 1.5 / 2 = 2; a bar without height gets 0.
  u64 r = t > 0 ? u64(t / unit / 2) : 0;
  WidgetNode box = wpaint_box_node(pc, w, WIDGET_BOX, colour_ref_palette(UI_DIVIDER), true, w->x, y0, w->width, t, r);
  paint_background(pc, &box);
  u64 v = clamp_range(w->value);
  if (v > 0) {
    double fw = w->width * double(v) / 1000;
    // A small value still shows a piece as long as the bar is thick: at a width of 200, value 1
    // would be 0.2 pixels and becomes 4 at scale 1. Value 0 draws the empty bar only.
    if (fw < t) fw = t;
    ColourRef fill = colour_ref_palette(widget_is_disabled(w) ? UI_TEXT_FAINT : UI_ACCENT);
    box = wpaint_box_node(pc, w, WIDGET_BOX, fill, true, w->x, y0, fw, t, r);
    paint_background(pc, &box);
  }
  paint_focus_ring(pc, w);
}

void wpaint_scroll_thumb(const PaintContext* pc, const WidgetNode* w, double* x, double* y, double* width,
                         double* height) {
  bool vertical = w->height > w->width;
  // For a scroll bar the measured size along its axis carries the thumb's share of the track in
  // thousandths, not a length in pixels. 250 gives a quarter; 0 or less, or more than 1000, gives
  // the fallback of about a third.
  double field = vertical ? w->measured_height : w->measured_width;
  double frac = field > 0 && field <= 1000 ? field / 1000 : SCROLL_FALLBACK_FRACTION;
  double v = double(clamp_range(w->value));
  double m = paint_scale(pc, 24);
  u32 state = widget_visual_state(w);
  // The thumb is thin at rest and three times as thick while hovered or pressed, but never thicker
  // than the bar, as the next lines ensure.
  double k = paint_scale(pc, state == STYLE_STATE_HOVER || state == STYLE_STATE_PRESSED ? 6 : 2);
  double across = vertical ? w->width : w->height;
  if (k > across) k = across;
  double track = (vertical ? w->height : w->width) - 2 * SCROLL_INSET;
  double len = track * frac;
  // The minimum length gives way when the track itself is shorter, so the thumb still fits. It
  // then fills the whole track and the value no longer moves it.
  if (len < m) {
    len = m < track ? m : track;
  } else if (len > track) {
    len = track;
  }
  // Only the free part of the track is travelled. A bar 200 long has a track of 196; with a thumb
  // of 24 and value 500 the thumb starts at 2 + 172 / 2 = 88.
  double along = SCROLL_INSET + (track - len) * v / 1000;
  if (vertical) {
    *x = w->x + (w->width - k) / 2;
    *y = w->y + along;
    *width = k;
    *height = len;
  } else {
    *x = w->x + along;
    *y = w->y + (w->height - k) / 2;
    *width = len;
    *height = k;
  }
}

Rect wpaint_scroll_thumb_rect(const PaintContext* pc, const WidgetNode* w) {
  double x, y, tw, th;
  wpaint_scroll_thumb(pc, w, &x, &y, &tw, &th);
  // Adding a half and flooring rounds to the nearest pixel for negative positions too: -1.7
  // becomes -2, where a plain cast would give -1.
  return Rect{i64(draw_floor(x + 0.5)), i64(draw_floor(y + 0.5)), i64(draw_floor(tw + 0.5)), i64(draw_floor(th + 0.5))};
}

void wpaint_scroll_bar(PaintContext* pc, const WidgetNode* w) {
  u32 state = widget_visual_state(w);
  // At rest the bar has no background, and only the thin thumb is seen.
  if (state == STYLE_STATE_HOVER || state == STYLE_STATE_PRESSED) paint_background(pc, w);
  ColourRef colour = colour_ref_palette(state == STYLE_STATE_PRESSED ? UI_TEXT : UI_TEXT_MUTED);
  double x, y, tw, th;
  wpaint_scroll_thumb(pc, w, &x, &y, &tw, &th);
  bool vertical = w->height > w->width;
  wpaint_damage_box(pc, w);
  double k = vertical ? tw : th;
  // Only the thickness is tweened. Position and length follow the value directly, so the thumb
  // does not trail behind while scrolling.
  double shown = tween_number(pc, w, WPAINT_TWEEN_THUMB, WPAINT_KNOB_MS, k);
  tween_clear_damage_box(pc);
  if (vertical) {
    // The thumb was centred for its final thickness, so half the difference moves it to stay
    // centred: with k = 6 and 2 shown, x goes 2 to the right.
    x += (k - shown) / 2;
    tw = shown;
  } else {
    y += (k - shown) / 2;
    th = shown;
  }
  WidgetNode thumb = wpaint_box_node(pc, w, WIDGET_BOX, colour, true, x, y, tw, th, PILL_RADIUS_UNITS);
  paint_background(pc, &thumb);
  paint_focus_ring(pc, w);
}
