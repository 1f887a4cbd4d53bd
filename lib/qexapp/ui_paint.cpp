// Frame paint, its overlays and the keep-opaque pass; the shared drawing helpers.
#include "lib/qexapp/ui_paint.h"

#include "lib/base/print.h"
#include "lib/base/text.h"
#include "lib/base/utf8.h"
#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/paint/paint_box.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qex/scene/tree/style.h"
#include "lib/qex/scene/paint/wpaint.h"
#include "lib/qex/text/font/font_manager.h"
#include "lib/qex/text/draw/text_draw.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/dialog.h"
#include "lib/qexapp/frame_damage.h"
#include "lib/qexapp/keep_opaque.h"
#include "lib/qexapp/popup_menu.h"
#include "lib/qexapp/state_swap.h"
#include "lib/qexapp/ui_parts.h"
#include "lib/qexapp/ui_state.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/theme/shape.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/text.h"
#include "lib/wlib/window.h"

namespace {

// Brings the scene's layout up to date, asks the damage tracker what changed, and then presents
// nothing, repaints a few rectangles or repaints the whole canvas. Either repaint draws the scene
// first, the overlays over it, and the keep-opaque marks last, since those follow the finished
// picture. A scroll area that learns a new content size while painting turns the frame into a
// whole repaint with a fresh layout. The drawing helpers build short-lived widgets or call the
// draw context directly, and they put back any font they change.
constexpr u64 OPAQUE_TEXT_REACH = 2;
constexpr u64 TEXT_PENS = 128;  // characters of a clipped text measured in one walk    // a text mark reaches two pixels past a differing pixel
// Unicode's private use area. A widget whose value lies in it gets no text mark in
// ui_keep_opaque_marks.
constexpr u32 ICON_FIRST = 0xE000, ICON_LAST = 0xF8FF;
constexpr double FOCUS_GAP = 3;  // device pixels, not scaled
constexpr double FOCUS_LINE = 2;
constexpr double PANEL_RADIUS = 8;
constexpr i64 PANEL_SHADOW_LAYERS = 6;
constexpr i64 PANEL_SHADOW_DROP = 3;
// Black with a low alpha, 22 of 255 here and 11 in the light theme, because six overlapping layers
// add up under a panel's edge.
constexpr Colour SHADOW_DARK = 0x16000000u;
constexpr Colour SHADOW_LIGHT = 0x0B000000u;

PaintContext* pc() { return ui_paint_context(); }
DrawContext* dc() { return paint_ctx_draw(pc()); }

// Returns the node by value, so it lives only as long as the caller's local. A null text sets
// none.
WidgetNode temp_widget(u32 type, i64 x, i64 y, i64 w, i64 h, const char* text) {
  WidgetNode node;
  widget_init(&node, type);
  widget_set_rect(&node, (double)x, (double)y, (double)w, (double)h);
  if (text) widget_set_text(&node, (const u8*)text, str_len(text));
  return node;
}

// Copies the node's present style and changes only the text colour, so the other properties stay
// as widget_init left them.
void set_text_colour(WidgetNode* node, u32 palette) {
  widget_set_style_props(node, style_with_text_colour(*widget_style_props(node), colour_ref_palette(palette)));
}

// Runs after frames_painted has been raised, so the first frame after a reset is logged as n=1.
void paint_log(u64 t0) {
  if (!wlib_paintlog_enabled()) return;
  print_str("qex: paint n=");
  print_int((i64)ui_state()->frames_painted);
  print_str(" ms=");
  print_int((i64)(ui_clock_ms() - t0));
  print_str(" chg=");
  print_int((i64)ui_canvas_changed_words());
  print_newline();
}

}  // namespace

u32 ui_palette_colour(u32 index) { return 0xFF000000u | uitheme_palette(ui_theme())[index]; }

namespace {

bool window_translucent() { return theme_window_alpha_effective() <= KEEP_OPAQUE_ALPHA_LIMIT; }

// The order is the stacking order: a dialog covers an open popup menu, and the tooltip covers
// both. A damaged frame runs this once per rectangle, so the paint hook can run several times in
// one frame.
void paint_overlays() {
  UiState* s = ui_state();
  ui_paint_hook_run();
  slider_labels_paint();
  ui_focus_frames_paint();
  if (s->popup.open) popup_menu_paint();
  if (s->dialog.open) dialog_paint();
  tooltip_paint();
}

// Used when the layout from ui_layout_frame can't be kept; otherwise scene_paint_pass paints from
// the existing one.
void render_scene() {
  UiState* s = ui_state();
  scene_render(&s->scene, pc(), &s->sheet, 0, 0, (double)canvas_host_width(), (double)canvas_host_height());
}

// The frame whole: the scene (laid out already, or now), the overlays, the
// marks, and the present of the whole buffer. True when the frame was laid
// out while painting.
bool paint_whole(bool laid_out) {
  canvas_host_clear();
  if (laid_out) scene_paint_pass(ui_scene(), pc());
  else render_scene();
  bool again = !laid_out;
  if (scroll_areas_take_resized()) {
    // A scroll area learnt its content size while painting: lay the frame
    // out again so that it shows the content at that size.
    canvas_host_clear();
    render_scene();
    again = true;
  }
  // Overlays wait until the scene is final, because the second render above clears the canvas and
  // would wipe them.
  paint_overlays();
  ui_keep_opaque_marks();
  canvas_host_present();
  return again;
}

// Each damaged rectangle is painted as a frame of its own, clipped to it; the
// marks follow over the rectangles grown by the reach of a text mark. False,
// with nothing presented, when a scroll area learnt a new content size: the
// frame is then laid out and painted whole.
bool paint_damaged(const CanvasRect* rects, u64 n) {
  for (u64 i = 0; i < n; ++i) {
    canvas_host_clear_rect(rects[i]);
    scene_paint_pass(ui_scene(), pc());
    paint_overlays();
  }
  // The clip is lifted before the early return below, so that the whole repaint which then follows
  // isn't confined to the last rectangle.
  canvas_host_clip_whole();
  if (scroll_areas_take_resized()) return false;
  // In a more opaque window ui_keep_opaque_marks returns at once, so the second walk over the
  // rectangles would do nothing.
  if (window_translucent()) {
    for (u64 i = 0; i < n; ++i) {
      const CanvasRect& r = rects[i];
      // The subtraction is unsigned and would wrap below zero, hence the test. A rectangle from x
      // 10 to 40 grows to 8 to 42; one starting at 1 grows to start at 0.
      keep_opaque_limit({r.x0 < OPAQUE_TEXT_REACH ? 0 : r.x0 - OPAQUE_TEXT_REACH,
                         r.y0 < OPAQUE_TEXT_REACH ? 0 : r.y0 - OPAQUE_TEXT_REACH, r.x1 + OPAQUE_TEXT_REACH,
                         r.y1 + OPAQUE_TEXT_REACH});
      ui_keep_opaque_marks();
    }
    canvas_host_clip_whole();
  }
  canvas_host_present_rects(rects, n);
  return true;
}

}  // namespace

void ui_layout_frame() {
  UiState* s = ui_state();
  if (!canvas_host()->bound) return;
  double w = (double)canvas_host_width(), h = (double)canvas_host_height();
  // Styles are applied on every call; only measuring and layout are skipped when nothing they
  // depend on has changed.
  scene_style_pass(&s->scene, &s->sheet);
  // A frame whose layout inputs are those of the last layout, with no
  // rebuild in between, keeps that layout.
  u64 inputs = frame_layout_inputs();
  // The frame counter rises only in ui_paint_frame, so until the first frame is done every call
  // lays out again.
  if (s->frames_painted == 0 || s->laid_out_rebuild != s->rebuild_count || s->laid_out_inputs != inputs) {
    scene_measure_pass(&s->scene, pc());
    scene_layout_pass(&s->scene, pc(), 0, 0, w, h);
    s->laid_out_rebuild = s->rebuild_count;
    s->laid_out_inputs = inputs;
  }
}

void ui_paint_frame() {
  UiState* s = ui_state();
  u64 t0 = ui_clock_ms();
  if (canvas_host()->bound) {
    ui_layout_frame();
    CanvasRect rects[CANVAS_HOST_MAX_RECTS];
    // The result has three meanings: FRAME_DAMAGE_NOTHING when the picture is unchanged, 0 for a
    // whole repaint, and otherwise the number of rectangles filled in.
    u64 n = frame_damage_rects(rects);
    bool laid_out_again = false;
    if (n == FRAME_DAMAGE_NOTHING) canvas_host_present_nothing();
    else if (n == 0) laid_out_again = paint_whole(true);
    else if (!paint_damaged(rects, n)) laid_out_again = paint_whole(false);
    frame_damage_painted(laid_out_again);
    // The layout made during painting is now the current one. Storing its inputs keeps the next
    // ui_layout_frame from repeating it; the rebuild count was already stored by the call above.
    if (laid_out_again) s->laid_out_inputs = frame_layout_inputs();
  } else {
    canvas_host_present();
  }
  router_frame_begin(&s->router);
  // A size that changed again in the second layout is left to another frame, so sizes that never
  // settle can't loop inside this one.
  if (scroll_areas_take_resized()) ui_request_repaint();
  ++s->frames_painted;
  paint_log(t0);
}

void ui_focus_frames_paint() {
  UiState* s = ui_state();
  i64 id = element_focused_id();
  if (id == 0) return;
  for (u64 i = 0; i < s->focus_frame_count; ++i) {
    // Registered ids are signed 32-bit, while the focused id is compared as an unsigned value: a
    // registered -1 is matched as 4294967295.
    if ((i64)(u32)s->focus_frames[i] != id) continue;
    i64 node = element_find((ElementId)id);
    if (node < 0) return;
    SceneTree* scene = &s->scene;
    double x = scene_x(scene, (u64)node), y = scene_y(scene, (u64)node);
    double w = scene_width(scene, (u64)node), h = scene_height(scene, (u64)node);
    // The ring lies outside the button: one at 100, 50 of 80 by 30 gets a ring at 97, 47 of 86 by
    // 36.
    draw_stroke_rrect(dc(), ui_palette_colour(UI_TEXT), x - FOCUS_GAP, y - FOCUS_GAP, w + 2 * FOCUS_GAP,
                      h + 2 * FOCUS_GAP, ui_control_radius_f() + ui_scaled_f(3), FOCUS_LINE);
  }
}

void ui_keep_opaque_marks() {
  if (theme_window_alpha_effective() > KEEP_OPAQUE_ALPHA_LIMIT) return;
  SceneTree* scene = ui_scene();
  u64 size = wlib_font_px();
  // Height of a one-line text mark: the line height and two pixels more.
  i64 m = (i64)wlib_line_height(size) + 2;
  bool tabs = false;
  double tx0 = 0, ty0 = 0, tx1 = 0, ty1 = 0;
  u64 count = scene_node_count(scene);
  for (u64 n = 0; n < count; ++n) {
    const WidgetNode* w = scene_widget(scene, n);
    if (!w->text || w->text_length == 0) continue;
    bool widget = scene_kind(scene, n) == SCENE_WIDGET;
    if (widget && w->value >= ICON_FIRST && w->value <= ICON_LAST) continue;
    double nx = scene_x(scene, n), ny = scene_y(scene, n), nw = scene_width(scene, n), nh = scene_height(scene, n);
    i64 tw = (i64)wlib_text_width(0, size, (const char*)w->text, w->text_length);
    // The mark is no wider than its node, except that a node with no width keeps the full text
    // width.
    if ((i64)nw != 0 && (i64)nw < tw) tw = (i64)nw;
    i64 tx = (i64)nx;
    // Tabs aren't marked one by one. Their bounding box is gathered here and marked once after the
    // loop, which covers the gaps between them too.
    if (widget && w->type == WIDGET_TAB) {
      if (!tabs) {
        tx0 = nx, ty0 = ny, tx1 = nx + nw, ty1 = ny + nh;
        tabs = true;
      } else {
        if (nx < tx0) tx0 = nx;
        if (ny < ty0) ty0 = ny;
        if (nx + nw > tx1) tx1 = nx + nw;
        if (ny + nh > ty1) ty1 = ny + nh;
      }
      continue;
    }
    // A button's text is centred, so the mark moves with it: a 60 pixel text in a 100 pixel button
    // starts 20 pixels in.
    if (widget && w->type == WIDGET_BUTTON && tw < (i64)nw) tx += ((i64)nw - tw) / 2;
    if (widget && w->type == WIDGET_CHECKBOX)
      tx += (i64)(wpaint_control_size(pc(), w) + paint_scale(pc(), uitheme_metrics(ui_theme())[UI_GAP_SMALL]));
    // A node taller than two marks is marked whole. With m at 20, a height of 41 is marked whole,
    // a height of 30 gets a band 5 pixels down, and a height of 20 or less a band from the top.
    if ((i64)nh > 2 * m) {
      keep_opaque_rect((i64)nx, (i64)ny, (i64)nw, (i64)nh);
    } else {
      i64 ty = (i64)nh > m ? (i64)ny + ((i64)nh - m) / 2 : (i64)ny;
      keep_opaque_text(tx, ty, tw, m);
    }
  }
  if (tabs) keep_opaque_rect((i64)tx0, (i64)ty0, (i64)(tx1 - tx0), (i64)(ty1 - ty0));
  // A pass of its own, because the loop above skips nodes without text, and this class must count
  // for them too.
  for (u64 n = 0; n < count; ++n) {
    if (!scene_has_class(scene, n, UI_CLASS_KEEP_OPAQUE)) continue;
    keep_opaque_rect((i64)scene_x(scene, n), (i64)scene_y(scene, n), (i64)scene_width(scene, n),
                     (i64)scene_height(scene, n));
  }
}

// ---- Drawing helpers ----------------------------------------------------------

void ui_draw_label(i64 x, i64 y, i64 w, const char* text) {
  WidgetNode node = temp_widget(WIDGET_LABEL, x, y, w, 24, text);
  paint_widget(pc(), &node);
}

void ui_draw_label_coloured(i64 x, i64 y, i64 w, const char* text, u64 palette) {
  WidgetNode node = temp_widget(WIDGET_LABEL, x, y, w, ui_scaled(24), text);
  set_text_colour(&node, (u32)palette);
  paint_widget(pc(), &node);
}

void ui_draw_button(i64 x, i64 y, i64 w, i64 h, const char* text, bool focused) {
  WidgetNode node = temp_widget(WIDGET_BUTTON, x, y, w, h, text);
  widget_set_focused(&node, focused);
  paint_widget(pc(), &node);
}

void ui_draw_button_primary(i64 x, i64 y, i64 w, i64 h, const char* text, bool focused) {
  WidgetNode node = temp_widget(WIDGET_BUTTON, x, y, w, h, text);
  widget_set_selected(&node, true);
  set_text_colour(&node, UI_TEXT_ON_ACCENT);
  paint_widget(pc(), &node);
  // The node itself isn't set focused; the ring is drawn around it instead, 3 pixels out on each
  // side.
  if (focused)
    draw_stroke_rrect(dc(), ui_palette_colour(UI_TEXT), (double)(x - 3), (double)(y - 3), (double)(w + 6),
                      (double)(h + 6), 11, 2);
}

void ui_draw_icon(u32 code_point, i64 x, i64 y, u64 size, u32 colour) {
  Font* icons = font_for_role(FONT_ROLE_ICONS);
  if (!icons) return;
  // Encodes the code point as three UTF-8 bytes, which is right only from 0x800 to 0xFFFF. 0xE001
  // becomes EE 80 81.
  char glyph[3] = {(char)(0xE0 | (code_point >> 12)), (char)(0x80 | ((code_point >> 6) & 0x3F)),
                   (char)(0x80 | (code_point & 0x3F))};
  Font* previous = draw_font(dc());
  draw_set_font(dc(), icons);
  // y is the top of the icon, and the baseline lies 1.02 sizes below it: 20.4 pixels for size 20.
  text_draw(dc(), colour, glyph, 3, 0, (double)x, (double)y + 1.02 * (double)size, 0, (double)size);
  draw_set_font(dc(), previous);
}

void ui_popup_panel(i64 x, i64 y, i64 w, i64 h) {
  Colour shadow = uitheme_is_dark(ui_theme()) ? SHADOW_DARK : SHADOW_LIGHT;
  // Drawn from the widest layer inwards, so the shadow darkens towards the panel. The outermost
  // reaches 6 pixels past the sides, 3 above and 9 below, because of the drop.
  for (i64 k = PANEL_SHADOW_LAYERS; k >= 1; --k)
    draw_fill_rrect(dc(), shadow, (double)(x - k), (double)(y - k + PANEL_SHADOW_DROP), (double)(w + 2 * k),
                    (double)(h + 2 * k), PANEL_RADIUS + (double)k);
  draw_fill_rrect(dc(), ui_palette_colour(UI_SURFACE), (double)x, (double)y, (double)w, (double)h, PANEL_RADIUS);
  draw_stroke_rrect(dc(), ui_palette_colour(UI_BORDER), (double)x, (double)y, (double)w, (double)h, PANEL_RADIUS, 1);
}

void ui_draw_text_clipped(i64 x, i64 baseline, i64 width, const char* text, u64 size, bool bold, u32 colour) {
  if (!text || !text[0] || width <= 0) return;
  u64 len = str_len(text);
  DrawContext* d = dc();
  Canvas* c = draw_canvas(d);
  Font* previous = draw_font(d);
  Font* bold_font = bold ? font_for_role(FONT_ROLE_BOLD) : nullptr;
  if (bold_font) draw_set_font(d, bold_font);
  // The clip is exact at the sides but generous in height, two sizes above the baseline and one
  // below, so only the width cuts glyphs.
  if (c) canvas_push_clip(c, (double)x, (double)(baseline - (i64)size * 2), (double)(x + width),
                          (double)(baseline + (i64)size));
  // Pen positions in one walk; characters past the table are measured alone.
  u64 offsets[TEXT_PENS], pens[TEXT_PENS];
  u64 known = wlib_text_pens(0, size, text, len, offsets, pens, TEXT_PENS);
  u64 o = 0, k = 0;
  while (o < len) {
    while (k < known && offsets[k] < o) ++k;
    // In an ASCII text of 200 characters the first 128 pens can come from the table; each later
    // one costs a measurement of its own.
    u64 pen = k < known && offsets[k] == o ? pens[k] : wlib_text_x_at(0, size, text, len, o);
    // A character that starts inside the width is still drawn and cut by the clip: with width 100,
    // a pen at 96 draws and one at 100 ends the text.
    if ((i64)pen >= width) break;
    u64 n = utf8_char_len(text, len, o);
    // Bytes that don't decode advance by one, otherwise the loop would never end.
    if (n == 0) n = 1;
    text_draw(d, colour, text + o, n, 0, (double)(x + (i64)pen), (double)baseline, 0, (double)size);
    o += n;
  }
  if (c) canvas_pop_clip(c);  // a refused push is paired too: the canvas absorbs its pop
  if (bold_font) draw_set_font(d, previous);
}
