// The painter and scroll-view hooks of the scene, and its plain painters.
#include "lib/qex/scene/tree/scene_hooks.h"

#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qex/scene/layout/transform.h"
#include "lib/qex/scene/tree/widget.h"
#include "lib/qex/text/draw/text_draw.h"
#include "lib/qex/text/layout/text_measure.h"
#include "lib/qex/text/layout/text_style.h"
#include "lib/qex/text/layout/text_wrap.h"

namespace {

// Keeps the table of painter functions the scene draws with and the pointer to the scroll
// operations, and supplies a simple painter for each slot of that table. scene_set_painters fills
// the slots one by one, so a user of scene_painters finds no null entry, while scene_scroll_ops
// stays null until something is installed. Drawing runs through plain_look, which resolves
// colours, text position and radius for the current visual state; the painters then only issue
// draw calls, straight or through a transform. Style lengths go through scene_scale and come out
// as whole pixels.
constexpr double PLAIN_FONT_SIZE = 14;  // design units, when the style sets none

void plain_icon(PaintContext*, const WidgetNode*) {}
void plain_widget(PaintContext* pc, const WidgetNode* w) { scene_plain_content(pc, w); }
// Declared ahead because PLAIN needs its address, while the body needs plain_look further down.
void plain_content_xform(PaintContext* pc, const WidgetNode* w, const TransformStack* xf);
void plain_icon_xform(PaintContext*, const WidgetNode*, const TransformStack*) {}
// True for every type, since plain_content_xform draws all widgets the same way.
bool plain_type_xform_generic(u32) { return true; }

// Filled by position, so the order must follow the members of ScenePainters. A member added there
// needs an entry here: one left out at the end would be null, and pick would then copy that null
// into the table.
constexpr ScenePainters PLAIN = {
    scene_plain_measure,        scene_plain_measure_wrapped, scene_plain_background,   scene_plain_content,
    plain_icon,                 plain_widget,                plain_content_xform,      plain_icon_xform,
    plain_content_xform,        plain_type_xform_generic,    scene_plain_corner_radius, scene_plain_background_colour,
};

ScenePainters g_painters = PLAIN;
const SceneScrollOps* g_scroll = nullptr;

// Ignores what the slot held before. Installing a second record with fewer members therefore puts
// the plain painter back in the omitted slots instead of keeping the first record's.
template <typename F>
void pick(F* slot, F given, F fallback) {
  *slot = given ? given : fallback;
}

// A size of zero or less counts as unset. The default of 14 at a scale of 1500 gives (14 x 1500 +
// 500) / 1000 = 21 pixels.
double font_px(const PaintContext* pc, const StyleProps& p) {
  i64 size = style_value_or_default(p, STYLE_FONT_SIZE, p.font_size, 0);
  if (size <= 0) size = PLAIN_FONT_SIZE;
  return scene_scale(pc, size);
}

// Without a theme only a literal reference carries its own colour; any other kind yields 0.
Colour resolve(const PaintContext* pc, ColourRef ref) {
  if (pc->theme) return uitheme_resolve(pc->theme, ref);
  return colour_ref_kind(ref) == COLOUR_REF_LITERAL ? colour_ref_value(ref) : 0;
}

}  // namespace

// Copies the function pointers, so the record passed in need not outlive the call.
void scene_set_painters(const ScenePainters* p) {
  if (!p) {
    g_painters = PLAIN;
    return;
  }
  pick(&g_painters.measure, p->measure, PLAIN.measure);
  pick(&g_painters.measure_wrapped, p->measure_wrapped, PLAIN.measure_wrapped);
  pick(&g_painters.background, p->background, PLAIN.background);
  pick(&g_painters.content, p->content, PLAIN.content);
  pick(&g_painters.icon, p->icon, PLAIN.icon);
  pick(&g_painters.widget, p->widget, PLAIN.widget);
  pick(&g_painters.content_xform, p->content_xform, PLAIN.content_xform);
  pick(&g_painters.icon_xform, p->icon_xform, PLAIN.icon_xform);
  pick(&g_painters.widget_xform, p->widget_xform, PLAIN.widget_xform);
  pick(&g_painters.type_xform_generic, p->type_xform_generic, PLAIN.type_xform_generic);
  pick(&g_painters.corner_radius, p->corner_radius, PLAIN.corner_radius);
  pick(&g_painters.background_colour, p->background_colour, PLAIN.background_colour);
}

const ScenePainters* scene_painters() { return &g_painters; }
// Stores the pointer itself, so the record must stay alive for as long as it is installed.
void scene_set_scroll_ops(const SceneScrollOps* ops) { g_scroll = ops; }
const SceneScrollOps* scene_scroll_ops() { return g_scroll; }

u64 scene_ui_scale(const PaintContext* pc) { return pc && pc->theme ? pc->theme->scale : 1000; }

// Works on the magnitude so that both signs round alike: 3 at scale 1500 gives 5000 / 1000 = 5,
// and -3 gives -5.
double scene_scale(const PaintContext* pc, i64 v) {
  if (v == 0) return 0;
  u64 m = v < 0 ? u64(-v) : u64(v);
  u64 s = (m * scene_ui_scale(pc) + 500) / 1000;
  // Keeps thin lengths from vanishing: 1 at scale 400 gives 900 / 1000 = 0, raised to 1.
  if (s == 0) s = 1;
  return v < 0 ? -double(s) : double(s);
}

void scene_plain_measure(PaintContext* pc, const WidgetNode* w, double* width, double* height) {
  const StyleProps& p = w->style.props;
  double px = scene_scale(pc, style_value_or_default(p, STYLE_PADDING_X, p.padding_x, 0));
  double py = scene_scale(pc, style_value_or_default(p, STYLE_PADDING_Y, p.padding_y, 0));
  double tw = 0, th = 0;
  // Without text or a draw context only the padding counts, on both sides: a padding of 8 pixels
  // gives a width of 16.
  if (w->text_length && pc->draw) {
    double size = font_px(pc, p);
    tw = text_width(pc->draw, (const char*)w->text, w->text_length, size);
    th = text_ascent(pc->draw, size) + text_descent(pc->draw, size);
  }
  *width = tw + 2 * px;
  *height = th + 2 * py;
}

u64 scene_plain_measure_wrapped(PaintContext* pc, const WidgetNode* w, double width, u64 max_lines,
                                double* height) {
  const StyleProps& p = w->style.props;
  double px = scene_scale(pc, style_value_or_default(p, STYLE_PADDING_X, p.padding_x, 0));
  double py = scene_scale(pc, style_value_or_default(p, STYLE_PADDING_Y, p.padding_y, 0));
  // These starting values stand when there is no draw context: one line is reported, and the
  // height is the padding alone.
  u64 lines = 1;
  double line = 0;
  if (pc->draw) {
    TextStyle ts;
    text_style_init(&ts, font_px(pc, p));
    line = text_line_height(pc->draw, &ts);
    double inner = width - 2 * px;
    lines = text_count_lines(pc->draw, &ts, (const char*)w->text, w->text_length, max_lines, inner > 0 ? inner : 0);
    // An empty text still takes the height of one line.
    if (lines == 0) lines = 1;
  }
  *height = double(lines) * line + 2 * py;
  return lines;
}

double scene_plain_corner_radius(const PaintContext* pc, const WidgetNode* w) {
  const StyleProps& p = w->style.props;
  return scene_scale(pc, style_value_or_default(p, STYLE_RADIUS, p.radius, 0));
}

// Does not look at suppress_background, so the colour can be asked for even while the box itself
// is not to be drawn.
Colour scene_plain_background_colour(const PaintContext* pc, const WidgetNode* w) {
  ColourRef ref = style_background_for(w->style, widget_visual_state(w), colour_ref_none());
  return colour_ref_paintable(ref) ? resolve(pc, ref) : 0;
}

namespace {

// What the plain painters draw for a widget: its background box and one line
// of text, with the colours resolved for its visual state.
struct PlainLook {
  bool background, text;
  Colour background_colour, text_colour;
  double radius, text_x, text_width, baseline, size;
};

// Needs a draw context for the text baseline, so the painters return early without one. When text
// is false, its colour, position and size stay zero and must not be used.
PlainLook plain_look(const PaintContext* pc, const WidgetNode* w) {
  PlainLook k{};
  u32 state = widget_visual_state(w);
  ColourRef bg = style_background_for(w->style, state, colour_ref_none());
  // Suppression removes only the box; the text below is decided separately and still appears.
  k.background = !pc->suppress_background && colour_ref_paintable(bg);
  k.background_colour = k.background ? resolve(pc, bg) : 0;
  k.radius = scene_plain_corner_radius(pc, w);
  ColourRef fg = style_text_colour_for(w->style, state, colour_ref_rgb(0x202020));
  k.text = w->text_length && colour_ref_paintable(fg);
  if (k.text) {
    const StyleProps& p = w->style.props;
    double px = scene_scale(pc, style_value_or_default(p, STYLE_PADDING_X, p.padding_x, 0));
    k.text_colour = resolve(pc, fg);
    k.size = font_px(pc, p);
    k.text_x = w->x + px;
    k.text_width = w->width - 2 * px;
    k.baseline = text_baseline_centred(pc->draw, w->y, w->height, k.size);
  }
  return k;
}

// Takes the same look as scene_plain_content but sends both draw calls through the transform
// stack.
void plain_content_xform(PaintContext* pc, const WidgetNode* w, const TransformStack* xf) {
  if (!pc->draw) return;
  PlainLook k = plain_look(pc, w);
  if (k.background) xform_fill_rrect(pc->draw, xf, k.background_colour, w->x, w->y, w->width, w->height, k.radius);
  if (k.text)
    xform_draw_text(pc->draw, xf, k.text_colour, (const char*)w->text, w->text_length, XFORM_ALIGN_LEFT, k.text_x,
                    k.baseline, k.text_width, k.size);
}

}  // namespace

void scene_plain_background(PaintContext* pc, const WidgetNode* w) {
  if (!pc->draw) return;
  PlainLook k = plain_look(pc, w);
  if (k.background) draw_fill_rrect(pc->draw, k.background_colour, w->x, w->y, w->width, w->height, k.radius);
}

void scene_plain_content(PaintContext* pc, const WidgetNode* w) {
  if (!pc->draw) return;
  PlainLook k = plain_look(pc, w);
  // The box goes first so that the text lies on top of it.
  if (k.background) draw_fill_rrect(pc->draw, k.background_colour, w->x, w->y, w->width, w->height, k.radius);
  if (k.text)
    text_draw(pc->draw, k.text_colour, (const char*)w->text, w->text_length, 0, k.text_x, k.baseline, k.text_width,
              k.size);
}
