// The widget box painter and the generic widget painter.
#include "lib/qex/scene/paint/paint_box.h"

#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/shadow.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/paint/paint_label.h"
#include "lib/qex/scene/tree/scene_units.h"
#include "lib/qex/scene/tree/style.h"
#include "lib/qex/scene/layout/transform.h"
#include "lib/qex/scene/tree/widget.h"
#include "lib/qex/text/layout/text_measure.h"

namespace {

// The widget's own style is asked first for the current visual state, with the type's default for
// that state as the fallback.
ColourRef background_ref(const WidgetNode* w) {
  return style_background_for(w->style, widget_visual_state(w),
                              paint_background_default(w->type, widget_visual_state(w)));
}

double border_width(const PaintContext* pc, const WidgetNode* w) {
  const StyleProps& p = w->style.props;
  return paint_scale(pc, style_value_or_default(p, STYLE_BORDER_WIDTH, p.border_width,
                                                paint_border_width_default(pc, w->type)));
}

// A disabled widget may still hold the focus, but shows no ring.
bool focus_shown(const WidgetNode* w) { return widget_is_focused(w) && !widget_is_disabled(w); }

}  // namespace

// The assignment also resets the fields not named here, so a hook, its data, the clock or
// suppress_background must be set after this call.
PaintContext* paint_ctx_init(PaintContext* pc, UiTheme* theme, DrawContext* draw) {
  *pc = PaintContext{theme, draw};
  return pc;
}

i64 paint_ctx_run_hook(PaintContext* pc, const WidgetNode* w) {
  // Both the animation data and the hook must be present; otherwise the answer is 0 and the widget
  // is painted as it stands.
  if (!pc->anim || !pc->hook) return 0;
  // Widgets live in the caller's tree; a hook may restyle one before it is painted.
  return pc->hook(pc->anim, pc, const_cast<WidgetNode*>(w), pc->clock_ms);
}

double paint_scale(const PaintContext* pc, i64 length) { return scene_scale(pc, length); }

double paint_scale_signed(const PaintContext* pc, i64 length) { return scene_scale(pc, length); }

Colour paint_colour(const PaintContext* pc, ColourRef ref) {
  if (pc->theme) return uitheme_resolve(pc->theme, ref);
  // Without a theme a default one is built on the stack for each call, so painting many colours
  // this way repeats that work.
  UiTheme fallback;
  uitheme_init(&fallback, 0);
  return uitheme_resolve(&fallback, ref);
}

Colour paint_with_alpha(Colour rgb, u32 alpha) {
  if (alpha > 255) alpha = 255;
  // An alpha byte of 0 draws opaque in the draw context, so the faintest request becomes 1 instead
  // of turning solid.
  if (alpha == 0) alpha = 1;
  return (alpha << 24) | (rgb & 0xFFFFFF);
}

i64 paint_metric(const PaintContext* pc, u32 metric) {
  // Guards both array reads below; an unknown metric counts as 0.
  if (metric >= UITHEME_METRIC_COUNT) return 0;
  if (pc->theme) return pc->theme->metrics[metric];
  i64 defaults[UITHEME_METRIC_COUNT];
  uitheme_default_metrics(defaults);
  return defaults[metric];
}

// ---- Type defaults -------------------------------------------------------

ColourRef paint_background_default(u32 type, u32 state) {
  switch (type) {
    // These types have no fill of their own: unless the style names a background, paint_background
    // skips their fill and elevation.
    case WIDGET_BOX: case WIDGET_SWITCH: case WIDGET_CHECKBOX: case WIDGET_RADIO: case WIDGET_SLIDER:
    case WIDGET_NOTICE: case WIDGET_GLASS_TILE: case WIDGET_LABEL:
      return colour_ref_none();
    case WIDGET_BUTTON: case WIDGET_TAB: case WIDGET_BUTTON_VARIANT:
      // States not listed, such as focused or disabled, fall through to the plain control colour.
      if (state == STYLE_STATE_HOVER) return colour_ref_palette(UI_CONTROL_HOVER);
      if (state == STYLE_STATE_PRESSED) return colour_ref_palette(UI_CONTROL_PRESSED);
      if (state == STYLE_STATE_SELECTED) return colour_ref_palette(UI_ACCENT);
      return colour_ref_palette(UI_CONTROL);
    case WIDGET_TEXT_FIELD:
      return colour_ref_palette(state == STYLE_STATE_FOCUSED ? UI_INPUT_BG_ALT : UI_INPUT_BG);
    case WIDGET_PROGRESS: return colour_ref_palette(UI_INPUT_BG);
    case WIDGET_DIVIDER: case WIDGET_SCROLLBAR: return colour_ref_palette(UI_PANEL_BG);
    case WIDGET_CARD: case WIDGET_PANEL: return colour_ref_palette(UI_SURFACE);
    case WIDGET_SEPARATOR: return colour_ref_palette(UI_DIVIDER);
    default: return colour_ref_palette(UI_CONTROL);
  }
}

ColourRef paint_border_default(u32 type) {
  // paint_border_width_default names the same two types. A border needs both a colour and a width
  // above 0, so a type added to only one of them still shows none by default.
  if (type == WIDGET_BUTTON || type == WIDGET_TEXT_FIELD) return colour_ref_palette(UI_BORDER);
  return colour_ref_none();
}

ColourRef paint_text_colour_default(u32) { return colour_ref_palette(UI_TEXT); }

// Answers unscaled units; paint_corner_radius applies the scale.
i64 paint_radius_default(const PaintContext* pc, u32 type) {
  switch (type) {
    case WIDGET_LABEL: case WIDGET_SEPARATOR: return 0;
    case WIDGET_TEXT_FIELD: return paint_metric(pc, UI_RADIUS_INPUT);
    case WIDGET_CARD: case WIDGET_PANEL: return paint_metric(pc, UI_RADIUS_PANEL);
    default: return paint_metric(pc, UI_RADIUS_CONTROL);
  }
}

i64 paint_border_width_default(const PaintContext* pc, u32 type) {
  if (type == WIDGET_BUTTON || type == WIDGET_TEXT_FIELD) return paint_metric(pc, UI_BORDER_WIDTH);
  return 0;
}

i64 paint_padding_x_default(const PaintContext* pc, u32 type) {
  return type == WIDGET_LABEL ? 0 : paint_metric(pc, UI_PAD_X);
}

i64 paint_padding_y_default(const PaintContext* pc, u32 type) {
  return type == WIDGET_LABEL ? 0 : paint_metric(pc, UI_PAD_Y);
}

i64 paint_font_size_default(const PaintContext* pc) { return paint_metric(pc, UI_TEXT_SIZE); }

u64 paint_elevation_level(u32 type) {
  if (type == WIDGET_GLASS_TILE || type == WIDGET_CARD) return 2;
  if (type == WIDGET_PANEL) return 1;
  return 0;
}

bool paint_has_elevation(u32 type) { return paint_elevation_level(type) > 0; }

// ---- Shadows -------------------------------------------------------------

bool paint_elevation_shadow(PaintContext* pc, u64 level, double x, double y, double w, double h, double radius) {
  // Strength 255 leaves the level's alpha as it is, since a * 255 / 255 = a.
  return paint_elevation_shadow_strength(pc, level, 255, x, y, w, h, radius);
}

bool paint_elevation_shadow_strength(PaintContext* pc, u64 level, u32 strength, double x, double y, double w,
                                     double h, double radius) {
  // A theme whose elevation metric is 0 turns these shadows off for all levels.
  if (level == 0 || paint_metric(pc, UI_ELEVATION) == 0 || !pc->draw) return true;
  if (level > PAINT_ELEVATION_MAX_LEVEL) level = PAINT_ELEVATION_MAX_LEVEL;
  u32 a = uitheme_elevation_alpha(level);
  // Raised by half for dark themes in whole numbers, so 25 becomes 37. The cap follows, so the
  // raise cannot pass it.
  if (pc->theme && uitheme_is_dark(pc->theme)) a = a * 3 / 2;
  if (a > PAINT_ELEVATION_ALPHA_MAX) a = PAINT_ELEVATION_ALPHA_MAX;
  if (strength > 255) strength = 255;
  // An alpha of 40 at strength 128 gives 5120 / 255 = 20.
  u32 alpha = a * strength / 255;
  // Must come before the split into rings, where a share of 0 is raised to 1 and would paint a
  // faint shadow after all.
  if (alpha == 0) return true;
  i64 spread_units = i64(uitheme_elevation_spread(level));
  double spread = paint_scale(pc, spread_units);
  // The shadow sinks by half its spread, halved in whole units before scaling: a spread of 7 gives
  // a drop of 3.
  double drop = paint_scale(pc, spread_units >> 1);
  u32 q = alpha / PAINT_ELEVATION_RINGS;
  // An alpha below the ring count divides to 0, and a colour with alpha 0 would draw as solid
  // black.
  if (q == 0) q = 1;
  // The rings are nested black shapes, widest first, each at the same low alpha. Near the box they
  // all overlap and add up; at the rim only the widest is left, which gives the soft fade. The
  // radius grows with t to keep the corners concentric.
  for (u64 k = PAINT_ELEVATION_RINGS; k >= 1; --k) {
    double t = spread * double(k) / double(PAINT_ELEVATION_RINGS);
    draw_fill_rrect(pc->draw, q << 24, x - t, y - t + drop, w + 2 * t, h + 2 * t, radius + t);
  }
  return true;
}

void paint_widget_elevation(PaintContext* pc, const WidgetNode* w) {
  paint_elevation_shadow(pc, paint_elevation_level(w->type), w->x, w->y, w->width, w->height,
                         paint_corner_radius(pc, w));
}

// ---- The box -------------------------------------------------------------

double paint_corner_radius(const PaintContext* pc, const WidgetNode* w) {
  const StyleProps& p = w->style.props;
  return paint_scale(pc, style_value_or_default(p, STYLE_RADIUS, p.radius, paint_radius_default(pc, w->type)));
}

Colour paint_background_colour(const PaintContext* pc, const WidgetNode* w) {
  return paint_colour(pc, background_ref(w));
}

namespace {

// What paint_background draws, asked alike by it and by paint_background_draws.
bool shadow_drawn(const StyleProps& p) { return (p.set_bits & STYLE_SHADOW) && p.shadow_alpha != 0; }
bool spot_drawn(const StyleProps& p) { return (p.set_bits & STYLE_SPOT) && p.spot_strength != 0; }
ColourRef border_ref(const WidgetNode* w) {
  return style_border_colour_for(w->style, widget_visual_state(w), paint_border_default(w->type));
}

}  // namespace

void paint_background(PaintContext* pc, const WidgetNode* w) {
  // Suppressing the background also drops the shadow, the spot and the border.
  if (pc->suppress_background || !pc->draw) return;
  const StyleProps& p = w->style.props;
  ColourRef bg = background_ref(w);
  double r = paint_corner_radius(pc, w);
  double x = w->x, y = w->y, wd = w->width, ht = w->height;

  // Painted back to front: shadow, elevation, fill, spot, border. The styled shadow does not
  // depend on the fill, so a widget without a background can still cast one.
  if (shadow_drawn(p)) {
    effect_shadow(pc->draw, paint_with_alpha(paint_colour(pc, p.shadow_colour), p.shadow_alpha), x, y, wd, ht, r,
                  paint_scale_signed(pc, p.shadow_lift), paint_scale(pc, p.shadow_blur));
  }
  if (colour_ref_paintable(bg)) {
    // Elevation is tied to a paintable fill because its rings also cover the area under the box
    // and would show through an empty one.
    if (paint_has_elevation(w->type)) paint_widget_elevation(pc, w);
    if (p.set_bits & STYLE_GRADIENT) {
      // The gradient direction is stored in thousandths, so 707 becomes 0.707.
      draw_fill_rrect_gradient(pc->draw, paint_with_alpha(paint_colour(pc, bg), p.gradient_alpha),
                               paint_with_alpha(paint_colour(pc, p.gradient_colour), p.gradient_colour_alpha), x, y,
                               wd, ht, r, p.gradient_dx / 1000.0, p.gradient_dy / 1000.0);
    } else {
      draw_fill_rrect(pc->draw, paint_colour(pc, bg), x, y, wd, ht, r);
    }
  }
  if (spot_drawn(p)) {
    // Thousandths to an alpha byte, rounded: 500 gives 128000 / 1000 = 128. A strength of 1 gives
    // 755 / 1000 = 0 and is skipped below, since paint_with_alpha would raise it to 1.
    u32 alpha = (u32(p.spot_strength) * 255 + 500) / 1000;
    if (alpha > 255) alpha = 255;
    if (alpha != 0) {
      // Centre and radii are thousandths of the box, so spot_x = 500 puts the centre halfway
      // across whatever the width.
      draw_spot(pc->draw, paint_with_alpha(paint_colour(pc, p.spot_colour), alpha), x, y, wd, ht, r,
                x + wd * p.spot_x / 1000.0, y + ht * p.spot_y / 1000.0, wd * p.spot_rx / 1000.0,
                ht * p.spot_ry / 1000.0);
    }
  }
  ColourRef border = border_ref(w);
  double bw = border_width(pc, w);
  if (colour_ref_paintable(border) && bw > 0) draw_stroke_rrect(pc->draw, paint_colour(pc, border), x, y, wd, ht, r, bw);
}

// Goes by the style and type alone, without looking at suppress_background or the draw context.
// Elevation needs no question of its own, as it comes only with a paintable fill. A new layer in
// paint_background needs its test here as well.
bool paint_background_draws(const PaintContext* pc, const WidgetNode* w) {
  const StyleProps& p = w->style.props;
  if (shadow_drawn(p) || spot_drawn(p) || colour_ref_paintable(background_ref(w))) return true;
  return colour_ref_paintable(border_ref(w)) && border_width(pc, w) > 0;
}

void paint_focus_ring(PaintContext* pc, const WidgetNode* w) {
  if (!focus_shown(w) || !pc->draw) return;
  double fw = paint_scale(pc, paint_metric(pc, UI_FOCUS_WIDTH));
  double r = paint_corner_radius(pc, w);
  Colour c = paint_colour(pc, colour_ref_palette(UI_ACCENT));
  if (w->type == WIDGET_TEXT_FIELD) {
    // A text field gets a bar along its bottom edge instead of a ring. It is shortened by the
    // radius at both ends to stay clear of the rounded corners: 200 wide with radius 6 leaves 188.
    draw_fill_rect(pc->draw, c, w->x + r, w->y + w->height - fw, w->width - 2 * r, fw);
  } else {
    draw_stroke_rrect(pc->draw, c, w->x, w->y, w->width, w->height, r, fw);
  }
}

void paint_focus_ring_around(PaintContext* pc, const WidgetNode* w, double x, double y, double width, double height,
                             double radius) {
  if (!focus_shown(w) || !pc->draw) return;
  // The ring stands 2 scaled units outside the given box, and its radius grows by the same gap so
  // that the corners run parallel.
  double g = paint_scale(pc, 2);
  draw_stroke_rrect(pc->draw, paint_colour(pc, colour_ref_palette(UI_ACCENT)), x - g, y - g, width + 2 * g,
                    height + 2 * g, radius + g, paint_scale(pc, paint_metric(pc, UI_FOCUS_WIDTH)));
}

// ---- Whole widgets -------------------------------------------------------

void paint_widget_content(PaintContext* pc, const WidgetNode* w) {
  // The background goes first because it would cover the rest, and the focus ring last so that
  // nothing hides it.
  paint_background(pc, w);
  paint_icon(pc, w);
  paint_label(pc, w);
  paint_focus_ring(pc, w);
}

void paint_widget(PaintContext* pc, const WidgetNode* w) {
  // The hook runs before any style is read, so a change it makes shows in this same paint. Labels
  // do not get it from here.
  if (w->type != WIDGET_LABEL) paint_ctx_run_hook(pc, w);
  paint_widget_content(pc, w);
}

void paint_widget_xform(PaintContext* pc, const WidgetNode* w, const TransformStack* xf) {
  // Unlike paint_widget this runs the hook for labels too, and it does so even when there is
  // nothing to draw on.
  paint_ctx_run_hook(pc, w);
  if (!pc->draw) return;
  u32 state = widget_visual_state(w);
  ColourRef bg = background_ref(w);
  double r = paint_corner_radius(pc, w);
  double x = w->x, y = w->y, wd = w->width, ht = w->height;
  if (colour_ref_paintable(bg)) {
    // Made opaque because the border and the ring are built from stacked fills: a translucent
    // inner fill would let the colour beneath show across the whole box.
    Colour b = colour_opaque(paint_colour(pc, bg));
    xform_fill_rrect(pc->draw, xf, b, x, y, wd, ht, r);
    ColourRef border = style_border_colour_for(w->style, state, paint_border_default(w->type));
    double bw = border_width(pc, w);
    if (colour_ref_paintable(border) && bw > 0) {
      // The border is a full box in its own colour with a smaller box of background on top. At
      // width 100 and border 2 the inner box is 96 wide, and a radius of 8 becomes 6.
      xform_fill_rrect(pc->draw, xf, colour_opaque(paint_colour(pc, border)), x, y, wd, ht, r);
      xform_fill_rrect(pc->draw, xf, b, x + bw, y + bw, wd - 2 * bw, ht - 2 * bw, r - bw > 0 ? r - bw : 0);
    }
    if (focus_shown(w)) {
      double fw = paint_scale(pc, paint_metric(pc, UI_FOCUS_WIDTH));
      // The accent fill covers the border just drawn, so a focused widget shows the ring in its
      // place. This too needs the background colour for its inside, hence its place within the
      // fill branch.
      xform_fill_rrect(pc->draw, xf, colour_opaque(paint_colour(pc, colour_ref_palette(UI_ACCENT))), x, y, wd, ht,
                       r);
      xform_fill_rrect(pc->draw, xf, b, x + fw, y + fw, wd - 2 * fw, ht - 2 * fw, r - fw > 0 ? r - fw : 0);
    }
  }
  if (w->text_length == 0 || !w->text) return;
  ColourRef tc = style_text_colour_for(
      w->style, state, colour_ref_palette(state == STYLE_STATE_DISABLED ? UI_TEXT_FAINT : UI_TEXT));
  if (!colour_ref_paintable(tc)) return;
  double size = paint_font_size(pc, w);
  double px = paint_padding_x(pc, w);
  // Worked out in local coordinates, from the untransformed box; the transform is applied when the
  // glyphs are drawn.
  double baseline = text_baseline_centred(pc->draw, y, ht, size);
  // Padding comes off both sides. If it uses up the whole width, xform_draw_text returns without
  // drawing.
  xform_draw_text(pc->draw, xf, colour_opaque(paint_colour(pc, tc)), (const char*)w->text, w->text_length,
                  paint_text_align(w), x + px, baseline, wd - 2 * px, size);
}
