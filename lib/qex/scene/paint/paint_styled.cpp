// Styled element painters and the scene's widget entries. Each painter
// completes a copy of the widget's Style with its type's look for the current
// paint; the widget itself is left as its owner made it.
#include "lib/qex/scene/paint/paint_styled.h"

#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/paint/paint_box.h"
#include "lib/qex/scene/paint/paint_label.h"
#include "lib/qex/scene/tree/style.h"
#include "lib/qex/scene/tree/widget.h"
#include "lib/qex/scene/paint/wpaint.h"
#include "lib/qex/text/layout/text_measure.h"

namespace {

// Writes the background, border and radius a type takes when its Style has none.
void complete(const PaintContext* pc, WidgetNode* w, ColourRef background, bool border, i64 radius) {
  // Each value is tested against its own bit, so a Style that sets only a radius still receives
  // the type's background and border.
  StyleProps& p = w->style.props;
  if (!(p.set_bits & STYLE_BACKGROUND)) p = style_with_background(p, background);
  // The colour bit alone decides here, and the theme's colour and width go in together. Types that
  // pass false, such as the notice, get no border from this step.
  if (border && !(p.set_bits & STYLE_BORDER_COLOUR))
    p = style_with_border(p, colour_ref_palette(UI_BORDER), u64(paint_metric(pc, UI_BORDER_WIDTH)));
  if (!(p.set_bits & STYLE_RADIUS)) p = style_with_radius(p, u64(radius));
}

bool has_text(const WidgetNode* w) { return w->text && w->text_length > 0; }

}  // namespace

void paint_text_box(PaintContext* pc, const u8* text, u64 length, ColourRef colour, u32 align, bool has_size,
                    double x, double y, double w, double h, u64 font_size) {
  // Null or empty text returns before a label is built.
  if (!text || length == 0) return;
  WidgetNode label;
  widget_init(&label, WIDGET_LABEL);
  widget_set_rect(&label, x, y, w, h);
  widget_set_text(&label, text, length);
  StyleProps& p = label.style.props;
  // With zero padding the box passed in is the text area itself, so callers apply their own
  // insets, as paint_panel does.
  p = style_with_padding(p, 0, 0);
  p = style_with_text_colour(p, colour);
  p = style_with_text_align(p, align);
  // When has_size is false font_size is never read, so paint_panel can pass 0 without asking for a
  // text of size 0.
  if (has_size) p = style_with_font(p, 0, font_size);
  paint_label(pc, &label);
}

double paint_title_band_height(PaintContext* pc) {
  double size = paint_scale(pc, paint_metric(pc, UI_TEXT_SIZE));
  // Without a draw context there are no font metrics, and the text size stands in for the line
  // height. With a size of 14 and an inner spacing of 4 at scale 1, the band is then 14 + 2 * 4 =
  // 22 pixels.
  double text = pc->draw ? text_ascent(pc->draw, size) + text_descent(pc->draw, size) : size;
  return text + 2 * paint_scale(pc, paint_metric(pc, UI_INNER_SPACING));
}

void paint_frame_box(PaintContext* pc, const WidgetNode* widget) {
  WidgetNode w = *widget;
  complete(pc, &w, colour_ref_palette(UI_INPUT_BG), true, paint_metric(pc, UI_RADIUS_INPUT));
  paint_background(pc, &w);
  paint_focus_ring(pc, &w);
}

void paint_panel(PaintContext* pc, const WidgetNode* widget) {
  WidgetNode w = *widget;
  complete(pc, &w, colour_ref_palette(UI_SURFACE), true, paint_metric(pc, UI_RADIUS_PANEL));
  paint_background(pc, &w);
  if (has_text(&w)) {
    double px = paint_scale(pc, paint_metric(pc, UI_TEXT_INSET)), py = paint_scale(pc, paint_metric(pc, UI_GAP_SMALL));
    ColourRef colour = colour_ref_palette(widget_is_disabled(&w) ? UI_TEXT_FAINT : UI_TEXT);
    // The inset comes off both sides: a panel 200 wide with an inset of 10 leaves 180 for the
    // title.
    paint_text_box(pc, w.text, w.text_length, colour, PAINT_ALIGN_LEFT, false, w.x + px, w.y + py, w.width - 2 * px,
                   paint_title_band_height(pc), 0);
  }
  paint_focus_ring(pc, &w);
}

ColourRef paint_notice_background(u64 value) {
  // Only the low 32 bits choose the colour; 0 and anything above 4 give the plain control
  // background.
  switch (u32(value)) {
    case 1: return colour_ref_palette(UI_ACCENT);
    case 2: return colour_ref_palette(UI_DANGER);
    case 3: return colour_ref_palette(UI_WARNING);
    case 4: return colour_ref_palette(UI_SUCCESS);
    default: return colour_ref_palette(UI_CONTROL);
  }
}

ColourRef paint_notice_text_colour(u64 value) {
  return colour_ref_palette(u32(value) == 0 ? UI_TEXT : UI_TEXT_ON_ACCENT);
}

void paint_notice(PaintContext* pc, const WidgetNode* widget) {
  WidgetNode w = *widget;
  complete(pc, &w, paint_notice_background(w.value), false, paint_metric(pc, UI_RADIUS_CONTROL));
  paint_background(pc, &w);
  if (!has_text(&w)) return;
  // Disabled wins over the value for the text colour, while the background chosen above still
  // follows the value.
  ColourRef colour = widget_is_disabled(&w) ? colour_ref_palette(UI_TEXT_FAINT) : paint_notice_text_colour(w.value);
  paint_text_box(pc, w.text, w.text_length, colour, PAINT_ALIGN_CENTRE, true, w.x, w.y, w.width, w.height,
                 u64(paint_metric(pc, UI_TEXT_SIZE)));
}

bool paint_styled_widget(PaintContext* pc, const WidgetNode* w) {
  switch (w->type) {
    case WIDGET_TABLE_FRAME: case WIDGET_FRAMED_BOX: case WIDGET_FRAMED_BOX_ALT: paint_frame_box(pc, w); return true;
    case WIDGET_PANEL: paint_panel(pc, w); return true;
    case WIDGET_NOTICE: paint_notice(pc, w); return true;
    default: return false;
  }
}

void paint_node_widget(PaintContext* pc, const WidgetNode* w) {
  // Painters are tried in order: the styled types here, then the standard painter of the type,
  // then the generic paint_widget inside wpaint_widget. The false result must therefore mean that
  // nothing was painted, or the widget would be drawn twice.
  if (!paint_styled_widget(pc, w)) wpaint_widget(pc, w);
}

bool paint_type_xform_generic(u32 type) {
  return wpaint_is_box_type(type) || type == WIDGET_PANEL || type == WIDGET_NOTICE;
}

void paint_node_widget_xform(PaintContext* pc, const WidgetNode* w, const TransformStack* xf) {
  // Panels and notices leave their own painters when a transform applies and go to the generic
  // one. Types outside the list take the plain path, which receives no transform.
  if (paint_type_xform_generic(w->type)) {
    paint_widget_xform(pc, w, xf);
  } else {
    paint_node_widget(pc, w);
  }
}
