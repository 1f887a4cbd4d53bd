// The title strip: its layout in the rebuild, its per-step work and its
// painters.
#include "lib/qexapp/title_strip.h"

#include "lib/base/text.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/paint/paint_box.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qex/scene/paint/paint_label.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qex/scene/tree/style.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/element_node.h"
#include "lib/qexapp/roles.h"
#include "lib/qexapp/ui_paint.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/theme/roles.h"
#include "lib/wlib/window.h"

namespace {

// Lays out each rebuild's root as either one padded column or a row of set height above a padded
// content column, and supplies the painters and builders for the row's buttons. g_strip ties the
// stages together: title_strip_set stores the switch and height, title_strip_layout reads them and
// records the new node indices, and title_strip_step keeps the activity that title_strip_paint
// turns into a colour. Layout has to run before elements are created under title_strip_node. The
// builders only attach a callback and a value to a node; the drawing happens later, when that node
// is painted.
constexpr i64 ROOT_PADDING = 8;  // design units: the plain root and the content column
constexpr i64 ROOT_GAP = 8;
constexpr u64 ROLE_TITLE_BAR = 18;      // "titlebar-bg"
constexpr u64 ROLE_TITLE_BAR_OFF = 20;  // "titlebar-off-bg"
constexpr u32 STATE_SELECTED = 1, STATE_HOVERED = 2, STATE_PRESSED = 4, STATE_FOCUSED = 8, STATE_DISABLED = 16;
// These have to cover the properties set by add_strip_button_rules, because
// strip_text_button_paint clears them to undo that rule for selected and disabled buttons.
constexpr u32 HIDDEN_FACE_BITS = STYLE_BORDER_COLOUR | STYLE_BORDER_WIDTH | STYLE_TEXT_COLOUR;

// Outside the state block: the per-window swap does not carry them.
struct TitleStrip {
  bool on;
  u64 height;  // design units
  i64 strip;   // node in the current tree, -1 none
  i64 content;
  ElementId span;
  // The edges last sent to the server. last_left starts with all bits set, which differs from an
  // ordinary position, so the first span found is reported.
  u64 last_left, last_right;
  bool active;
  // 0 stands for none, since the number it is compared with is rebuild_count + 1.
  u64 rules_rebuild;  // the rebuild whose strip-button rules are in the sheet
};
constexpr TitleStrip START = {false, 0, -1, -1, 0, ~0ull, 0, false, 0};
TitleStrip g_strip = START;

// A negative x or y counts as not laid out, and the painters that ask then draw nothing.
bool placed(const WidgetNode* w) { return widget_x(w) >= 0 && widget_y(w) >= 0; }

// The toolkit paints a widget whose text is hidden for the call.
void paint_without_text(PaintContext* pc, WidgetNode* w) {
  // Only the length is changed, and it has to be put back: w is the live widget, and its caption
  // would otherwise stay empty after this call.
  u64 length = w->text_length;
  w->text_length = 0;
  paint_widget(pc, w);
  w->text_length = length;
}

// The flags are independent and can combine: a selected button with the focus gives 1 | 8 = 9.
u32 full_state(const WidgetNode* w) {
  return (widget_is_selected(w) ? STATE_SELECTED : 0) | (widget_is_hover(w) ? STATE_HOVERED : 0) |
         (widget_is_pressed(w) ? STATE_PRESSED : 0) | (widget_is_focused(w) ? STATE_FOCUSED : 0) |
         (widget_is_disabled(w) ? STATE_DISABLED : 0);
}

void draw_face(u64 value, const WidgetNode* w) {
  UiCustomDrawFn draw = custom_draw_slot();
  if (draw) draw(value, (i64)widget_x(w), (i64)widget_y(w), (i64)widget_width(w), (i64)widget_height(w), full_state(w));
}

// Strip text buttons: no border or caption of the toolkit's own (their
// painter draws the caption), added once per rebuild.
void add_strip_button_rules() {
  // The first strip button of a rebuild adds the rule for all of them. With rebuild_count at 4 it
  // stores 5, later buttons of that rebuild return at once, and the next rebuild compares with 6
  // and adds the rule again.
  u64 current = ui_state()->rebuild_count + 1;  // the rebuild under way
  if (g_strip.rules_rebuild == current) return;
  g_strip.rules_rebuild = current;
  StyleProps plain = style_with_text_colour(style_initial(), colour_ref_none());
  plain = style_with_border(plain, colour_ref_none(), 0);
  stylesheet_add_rule(ui_stylesheet(), selector_for_class(UI_CLASS_STRIP_BUTTON), plain);
}

}  // namespace

// ---- Switch and span ------------------------------------------------------------------

void title_strip_set(bool on, u64 height) {
  g_strip.on = on;
  g_strip.height = height;
}

bool title_strip_on() { return g_strip.on; }
void title_strip_span_set(ElementId id) { g_strip.span = id; }
i64 title_strip_node() { return g_strip.strip; }
bool title_strip_active() { return g_strip.active; }

// ---- Rebuild and input step ---------------------------------------------------------------

i64 title_strip_layout(i64 root) {
  SceneTree* scene = ui_scene();
  // Cleared before any return, so that a failed or plain layout leaves no index pointing into the
  // previous tree.
  g_strip.strip = g_strip.content = -1;
  if (root < 0) return -1;
  u64 r = (u64)root;
  if (!g_strip.on) {
    scene_set_padding(scene, r, ROOT_PADDING, ROOT_PADDING, ROOT_PADDING, ROOT_PADDING);
    scene_set_gap(scene, r, ROOT_GAP, ROOT_GAP);
    return root;
  }
  // The root gives up its padding and gap so that the strip reaches the edges; the content column
  // takes both over below.
  scene_set_padding(scene, r, 0, 0, 0, 0);
  scene_set_gap(scene, r, 0, 0);
  u64 strip = scene_add_box(scene, r, 0, FLEX_ROW, FLEX_JUSTIFY_START, FLEX_ALIGN_CENTER);
  // If the box cannot be added, the strip's node stays -1 and the content column is still laid
  // out.
  if (strip != SCENE_NONE) {
    scene_set_fixed_size(scene, strip, 0, (double)g_strip.height);
    scene_set_padding(scene, strip, TITLE_STRIP_PADDING_LEFT, 0, 0, 0);
    scene_set_gap(scene, strip, 0, 0);
    element_paint_callback_set(scene, strip, 0, title_strip_paint);
    g_strip.strip = (i64)strip;
  }
  u64 content = scene_add_box(scene, r, 0, FLEX_COLUMN, FLEX_JUSTIFY_START, FLEX_ALIGN_STRETCH);
  // The root is the fallback parent, so top-level elements still have a place to go.
  if (content == SCENE_NONE) return root;
  scene_set_padding(scene, content, ROOT_PADDING, ROOT_PADDING, ROOT_PADDING, ROOT_PADDING);
  scene_set_gap(scene, content, ROOT_GAP, ROOT_GAP);
  element_set_weight((i64)content, 1);
  g_strip.content = (i64)content;
  return (i64)content;
}

void title_strip_step() {
  bool active = ui_window() >= 0 && wlib_window_active((u64)ui_window());
  // Activity is followed before the span is looked at, so the strip's colour changes even when no
  // span element is chosen.
  if (active != g_strip.active) {
    g_strip.active = active;
    ui_request_repaint();
  }
  if (g_strip.span == 0) return;
  i64 node = element_find(g_strip.span);
  // An element absent from the current tree sends nothing; the last reported span stands.
  if (node < 0) return;
  u64 s = ui_scale();
  u64 left = (u64)element_x(node) * s;
  u64 right = (u64)(element_x(node) + element_width(node)) * s;
  if (left == g_strip.last_left && right == g_strip.last_right) return;
  // Stored before the call: a report the server refuses is not repeated
  // until the span changes.
  g_strip.last_left = left;
  g_strip.last_right = right;
  if (ui_window() >= 0) wlib_window_prop6_set((u64)ui_window(), left, right);
}

// ---- Painters -----------------------------------------------------------------------------

void title_strip_paint(u64, PaintContext* pc, WidgetNode* w) {
  // Chosen at paint time, so the repaint requested by title_strip_step is enough to show a change
  // of activity, without a rebuild.
  u64 rgb = theme_role_colour_latest(g_strip.active ? ROLE_TITLE_BAR : ROLE_TITLE_BAR_OFF);
  draw_fill_rrect(paint_ctx_draw(pc), ui_rgb_colour((u32)rgb, 0xFF), widget_x(w), widget_y(w), widget_width(w),
                  widget_height(w), 0);
}

void strip_text_button_paint(u64, PaintContext* pc, WidgetNode* w) {
  if (widget_is_selected(w) || widget_is_disabled(w)) {
    // As an ordinary push button in that state: without the rules that keep
    // the toolkit from drawing a strip button's border and caption.
    WidgetNode plain = *w;
    // Looked up through w, because the local copy is not a widget of the scene.
    i64 node = element_node_result(scene_index_of_widget(ui_scene(), w));
    if (node >= 0 && scene_has_class(ui_scene(), (u64)node, UI_CLASS_STRIP_BUTTON))
      style_props(widget_style(&plain))->set_bits &= ~HIDDEN_FACE_BITS;
    paint_widget(pc, &plain);
    return;
  }
  Style* style = widget_style(w);
  // A button that already has a background keeps it and gets no hover colour from here.
  if (!(style_props(style)->set_bits & STYLE_BACKGROUND)) {
    *style_props(style) = style_with_background(*style_props(style), colour_ref_none());
    StyleOverride hover;
    style_override_init(&hover);
    style_set_override(style, STYLE_STATE_HOVER,
                       style_override_with_background(hover, colour_ref_palette(UI_CONTROL_HOVER)));
  }
  paint_background(pc, w);
  // The strip rule gives the button's own text no colour, so a temporary label carries the
  // caption. It is inset on both sides: a width of 100 with p = 12 leaves 76 for the text.
  double p = paint_scale(pc, uitheme_metrics(paint_ctx_theme(pc))[UI_PAD_X]);
  WidgetNode caption;
  widget_init(&caption, WIDGET_LABEL);
  widget_set_rect(&caption, widget_x(w) + p, widget_y(w), widget_width(w) - 2 * p, widget_height(w));
  widget_set_text(&caption, widget_text(w), widget_text_length(w));
  StyleProps props = style_with_text_align(style_initial(), 1);
  props = style_with_padding(props, 0, 0);
  props = style_with_text_colour(props, colour_ref_palette(UI_TEXT_ON_ACCENT));
  widget_set_style_props(&caption, props);
  paint_label(pc, &caption);
  // Drawn last so that neither background nor caption covers the ring.
  paint_focus_ring(pc, w);
}

void strip_icon_button_paint(u64 value, PaintContext* pc, WidgetNode* w) {
  if (!placed(w)) return;
  paint_without_text(pc, w);
  // Disabled wins over the title colour, so a disabled icon is faint whatever value is.
  u32 entry = widget_is_disabled(w) ? UI_TEXT_FAINT : value == 1 ? UI_TEXT_ON_ACCENT : UI_TEXT;
  i64 x = (i64)widget_x(w), y = (i64)widget_y(w), ww = (i64)widget_width(w), h = (i64)widget_height(w);
  // The icon shrinks to the smaller side and is then centred. For a scaled size of 18 in a 40 x 14
  // button, size becomes 14 and the offsets are 13 and 0.
  i64 size = ui_scaled(TITLE_STRIP_ICON);
  if (ww < size) size = ww;
  if (h < size) size = h;
  ui_draw_icon((u32)widget_value(w), x + (ww - size) / 2, y + (h - size) / 2, (u64)size,
               0xFF000000u | uitheme_palette(paint_ctx_theme(pc))[entry]);
}

// The toolkit's face goes first and the application's drawing on top of it;
// custom_paint_full_state leaves the whole face to the application.
void custom_paint_on_face(u64 value, PaintContext* pc, WidgetNode* w) {
  if (!placed(w)) return;
  paint_without_text(pc, w);
  draw_face(value, w);
}

void custom_paint_full_state(u64 value, PaintContext*, WidgetNode* w) {
  if (!placed(w)) return;
  draw_face(value, w);
}

UiCustomDrawFn custom_draw_slot() { return ui_custom_draw_callback(); }

// ---- Builders for the strip's elements --------------------------------------------------------

i64 strip_text_button_create(i64 parent, const char* text, ElementId id) {
  i64 node = button_create(parent, text, id);
  if (node < 0) return -1;
  SceneTree* scene = ui_scene();
  scene_add_class(scene, (u64)node, UI_CLASS_STRIP_BUTTON);
  // The painter draws the background for the state it is in.
  scene_node(scene, (u64)node)->suppress_background = 1;
  element_paint_callback_set(scene, (u64)node, 0, strip_text_button_paint);
  add_strip_button_rules();
  return node;
}

i64 strip_icon_button_create(i64 parent, u32 code_point, ElementId id, bool title_colour) {
  i64 node = button_create(parent, nullptr, id);
  if (node < 0) return -1;
  SceneTree* scene = ui_scene();
  // The widget's value carries the code point to strip_icon_button_paint, which draws it as a
  // glyph; the button itself has no text.
  widget_set_value(scene_widget(scene, (u64)node), code_point);
  element_paint_callback_set(scene, (u64)node, title_colour ? 1 : 0, strip_icon_button_paint);
  return node;
}

// Also clears rules_rebuild, so the next strip button adds its rule again.
void title_strip_reset_for_tests() { g_strip = START; }
