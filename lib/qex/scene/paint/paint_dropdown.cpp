// The standard painters of drop-downs, tabs and frames. Each completes a copy
// of the widget's Style with its type's look for the current paint only, so a
// later change of state (a tab's selection) always shows.
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/icons.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/paint/paint_box.h"
#include "lib/qex/scene/paint/paint_frost.h"
#include "lib/qex/scene/paint/paint_label.h"
#include "lib/qex/scene/tree/style.h"
#include "lib/qex/scene/paint/wpaint.h"
#include "lib/qex/text/layout/text_measure.h"

namespace {

// Design units: wpaint_glass_tile hands it to the label's Style unscaled.
constexpr u64 GLASS_TEXT_UNITS = 12;
constexpr u64 GLASS_FROST_SLOT = 4;
constexpr double CAPTION_BAND = 3;  // pixels, not scaled

// Asks whether the property was set, not what it holds, so a painter can fill in its type's look
// without overwriting a value the widget chose.
bool has(const WidgetNode* w, u32 bit) { return (w->style.props.set_bits & bit) != 0; }

// The colour bit alone decides: a Style with its own border colour is left untouched, any other
// gets the theme's colour and width together. Writes into w, so callers pass their local copy.
void default_border(const PaintContext* pc, WidgetNode* w) {
  if (!has(w, STYLE_BORDER_COLOUR))
    w->style.props = style_with_border(w->style.props, colour_ref_palette(UI_BORDER), u64(paint_metric(pc, UI_BORDER_WIDTH)));
}

// A label node over (x, y, width, height) with the widget's text, a default
// Style without padding and the widget's state flags less focus.
WidgetNode label_node(const WidgetNode* w, double x, double y, double width, double height) {
  WidgetNode label;
  widget_init(&label, WIDGET_LABEL);
  widget_set_rect(&label, x, y, width, height);
  // Only the pointer is taken, so the label must not outlive the widget's text.
  label.text = w->text;
  label.text_length = w->text_length;
  label.style.props = style_with_padding(label.style.props, 0, 0);
  label.flags = wpaint_state_flags(w) & ~WIDGET_FOCUSED;
  return label;
}

}  // namespace

bool wpaint_is_box_type(u32 type) {
  return type == WIDGET_BOX || type == WIDGET_LABEL || type == WIDGET_BUTTON || type == WIDGET_TAB ||
         type == WIDGET_BUTTON_VARIANT;
}

void wpaint_drop_down(PaintContext* pc, const WidgetNode* widget) {
  WidgetNode w = *widget;
  default_border(pc, &w);
  paint_background(pc, &w);
  double pad = paint_scale(pc, paint_metric(pc, UI_PAD_X));
  double c = paint_scale(pc, 12);
  // Laid out from the right edge inwards. With x 0, width 200, pad 10, small gap 4 and scale 1, c
  // is 12, the chevron starts at 178, and the label runs from 10 with width 178 - 4 - 10 = 164.
  double cx = w.x + w.width - pad - c;
  // The y term centres a mark half as high as c: in a height of 30 with c 12 it starts (30 - 6) /
  // 2 = 12 below the top.
  if (pc->draw) icon_chevron(pc->draw, wpaint_mark_colour(pc, &w, false), cx, w.y + (w.height - c / 2) / 2, c);
  double lx = w.x + pad;
  wpaint_side_label(pc, &w, lx, cx - paint_scale(pc, paint_metric(pc, UI_GAP_SMALL)) - lx);
  paint_focus_ring(pc, &w);
}

void wpaint_tab(PaintContext* pc, const WidgetNode* widget) {
  WidgetNode w = *widget;
  bool selected = widget_is_selected(&w), disabled = widget_is_disabled(&w);
  // A background set on the widget wins in both states; the selected look is then carried by the
  // bar and the label colour.
  if (!has(&w, STYLE_BACKGROUND)) {
    if (selected) {
      w.style.props = style_with_background(w.style.props, colour_ref_palette(UI_SURFACE));
    } else {
      w.style.props = style_with_background(w.style.props, colour_ref_none());
      // The hover fill travels as a state override in the copied Style, so this function never
      // tests for hover itself.
      StyleOverride hover;
      style_override_init(&hover);
      style_set_override(&w.style, STYLE_STATE_HOVER,
                         style_override_with_background(hover, colour_ref_palette(UI_CONTROL_HOVER)));
    }
  }
  paint_background(pc, &w);
  if (selected) {
    // The bar sits flush with the bottom edge, inset on both sides: width 100 and inset 4 leave
    // 92. It follows the box so that the fill cannot cover it.
    double t = paint_scale(pc, 2), i = paint_scale(pc, paint_metric(pc, UI_GAP_SMALL));
    WidgetNode bar = wpaint_box_node(pc, &w, WIDGET_BOX, colour_ref_palette(disabled ? UI_DIVIDER : UI_ACCENT), true,
                                     w.x + i, w.y + w.height - t, w.width - 2 * i, t, 1);
    paint_background(pc, &bar);
  }
  double pad = paint_scale(pc, paint_metric(pc, UI_PAD_X));
  WidgetNode label = label_node(&w, w.x + pad, w.y, w.width - 2 * pad, w.height);
  wpaint_copy_icon(&label, &w);
  label.style.props = style_with_text_align(label.style.props, PAINT_ALIGN_CENTRE);
  // Muting is for enabled, unselected tabs; a disabled one gets no colour here and passes its
  // state on through the label's flags.
  if (!selected && !disabled)
    label.style.props = style_with_text_colour(label.style.props, colour_ref_palette(UI_TEXT_MUTED));
  paint_icon(pc, &label);
  paint_label(pc, &label);
  // Around the whole tab, which is why label_node drops the focus flag.
  paint_focus_ring(pc, &w);
}

void wpaint_divider(PaintContext* pc, const WidgetNode* w) {
  paint_background(pc, w);
  double t = paint_scale(pc, 1);
  // Inside the box, on its bottom edge: y 10, height 20 and t 1 put it at 29. Painted second, over
  // the background.
  WidgetNode line = wpaint_box_node(pc, w, WIDGET_BOX, colour_ref_palette(UI_DIVIDER), true, w->x,
                                    w->y + w->height - t, w->width, t, 0);
  paint_background(pc, &line);
}

void wpaint_card(PaintContext* pc, const WidgetNode* widget) {
  WidgetNode w = *widget;
  default_border(pc, &w);
  paint_background(pc, &w);
}

void wpaint_separator(PaintContext* pc, const WidgetNode* w) { paint_background(pc, w); }

void wpaint_group_box(PaintContext* pc, const WidgetNode* widget) {
  WidgetNode w = *widget;
  default_border(pc, &w);
  // An explicit none keeps the group unfilled, and the caption band below then takes the window
  // colour.
  if (!has(&w, STYLE_BACKGROUND)) w.style.props = style_with_background(w.style.props, colour_ref_none());
  paint_background(pc, &w);
  // Measuring and the band both need the draw context, so without one, or without text, the box is
  // all there is.
  if (!w.text || w.text_length == 0 || !pc->draw) return;
  const StyleProps& p = w.style.props;
  double f = paint_scale(pc, style_value_or_default(p, STYLE_FONT_SIZE, p.font_size, paint_metric(pc, UI_TEXT_SIZE)));
  double tw = text_width(pc->draw, reinterpret_cast<const char*>(w.text), w.text_length, f);
  double gap = paint_scale(pc, paint_metric(pc, UI_GAP_SMALL));
  double cx = w.x + paint_scale(pc, paint_metric(pc, UI_TEXT_INSET));
  // The band must match what lies around the caption: the group's own fill if it can be painted,
  // otherwise the window background.
  Colour knock = paint_colour(pc, colour_ref_palette(UI_WINDOW_BG));
  if (colour_ref_paintable(p.background)) knock = paint_colour(pc, p.background);
  // Interrupts the top border behind the caption, from one pixel above the widget's top to two
  // below. With gap 4 and text 50 wide it spans 54, two spare pixels on each side.
  draw_fill_rect(pc->draw, knock, cx - gap / 2, w.y - 1, tw + gap, CAPTION_BAND);
  // Centred on the top edge, so half of it lies above the widget's rectangle: y 100 and f 14 give
  // 93 to 107.
  WidgetNode caption = label_node(&w, cx, w.y - f / 2, tw + 2, f);
  caption.style.props = style_with_text_colour(caption.style.props, colour_ref_palette(UI_TEXT_MUTED));
  paint_label(pc, &caption);
}

void wpaint_glass_tile(PaintContext* pc, const WidgetNode* widget) {
  WidgetNode w = *widget;
  // The defaults set on the copy here serve the paint_background fallback; the frosted outline
  // takes its colour and radius from the theme directly.
  if (!has(&w, STYLE_BACKGROUND)) w.style.props = style_with_background(w.style.props, colour_ref_palette(UI_SURFACE));
  default_border(pc, &w);
  if (!has(&w, STYLE_RADIUS)) w.style.props = style_with_radius(w.style.props, u64(paint_metric(pc, UI_RADIUS_INPUT)));
  // Over a frosted backdrop only the outline is drawn; without one (frost
  // off, no canvas, a GPU canvas) the tile is its own box.
  bool frosted = false;
  if (frost_level(pc) != 0) {
    double r = paint_scale(pc, paint_metric(pc, UI_RADIUS_INPUT));
    // The shadow goes down before the frost, which is drawn over the same rectangle.
    paint_elevation_shadow(pc, 2, w.x, w.y, w.width, w.height, r);
    frosted = frost_draw(pc, GLASS_FROST_SLOT, 0, w.x, w.y, w.width, w.height, r);
    if (frosted && pc->draw)
      draw_stroke_rrect(pc->draw, paint_colour(pc, colour_ref_palette(UI_BORDER)), w.x, w.y, w.width, w.height, r,
                        paint_scale(pc, 1));
  }
  if (!frosted) paint_background(pc, &w);
  double pad = paint_scale(pc, paint_metric(pc, UI_GAP_SMALL));
  WidgetNode label = label_node(&w, w.x + pad, w.y, w.width - 2 * pad, w.height);
  const StyleProps& p = w.style.props;
  // Stays in design units, as Style lengths do, unlike the pixel size wpaint_group_box needs for
  // measuring.
  u64 size = u64(style_value_or_default(p, STYLE_FONT_SIZE, p.font_size, GLASS_TEXT_UNITS));
  label.style.props = style_with_font(label.style.props, 0, size);
  paint_label(pc, &label);
}
