/*
 * Draws boxes, borders, widgets, shadows and images with the qEx painters into the framebuffer
 * band being painted. Drawing goes through qexb_init, which sets up the shared g_qexb once, and
 * qexb_sync, which copies the framebuffer's clip into the canvas; screen rows then become band
 * rows and colours pass through qexb_swap_rb or qexb_colour_alpha. Without a canvas most
 * primitives fall back to the fb_ routines, while widgets and images return false. A second canvas
 * for application pixels has its own draw context but shares the theme.
 */
#include "lib/wlib/bridge.h"

#include "lib/base/print.h"
#include "lib/qex/gfx/picture.h"
#include "lib/qex/scene/layout/transform.h"
#include "lib/qex/scene/paint/wpaint.h"
#include "lib/qex/scene/tree/widget.h"
#include "lib/qex/text/font/font_manager.h"
#include "lib/qex/text/draw/text_gamma.h"
#include "lib/theme/palette.h"
#include "lib/theme/roles.h"
#include "lib/theme/shape.h"
#include "lib/wlib/framebuffer.h"
#include "lib/base/sys_flags.h"

namespace {

QexbState g_qexb;

u64 min2(u64 a, u64 b) { return a < b ? a : b; }

struct PaletteFromRole {
  u64 entry;
  u64 role;
};

// Entries 17..19 keep the built-in palette's values.
constexpr PaletteFromRole PALETTE_ROLES[] = {
    {0, ROLE_WINDOW_BG},    {1, ROLE_PANEL_BG},     {2, ROLE_MENU_BG},      {3, ROLE_BUTTON_FACE},
    {4, ROLE_BUTTON_HOVER}, {5, ROLE_BUTTON_PRESSED}, {6, ROLE_INPUT_BG},   {7, ROLE_INPUT_BG},
    {8, ROLE_BORDER},       {9, ROLE_BORDER},       {10, ROLE_WINDOW_TEXT}, {11, ROLE_TEXT_MUTED},
    {12, ROLE_TEXT_MUTED},  {13, ROLE_TITLEBAR_TEXT}, {14, ROLE_ACCENT},    {15, ROLE_SELECT_BG},
    {16, ROLE_SELECT_TEXT},
};

// Control codes of the painters to the toolkit's widget types.
constexpr u64 CONTROL_TYPES[] = {2, 1, 4, 6, 7, 3, 20, 15, 11, 13, 9, 14, 8};

// If a qEx record outgrows the room set for it, qexb_init refuses and drawing stays on the
// fallback paths.
bool records_fit() {
  return sizeof(Canvas) <= QEXB_CANVAS_ROOM && sizeof(DrawContext) <= QEXB_DRAW_ROOM &&
         sizeof(UiTheme) <= QEXB_THEME_ROOM && sizeof(PaintContext) <= QEXB_PAINTER_ROOM;
}

void report_sizes() {
  if (g_qexb.fallback_reported) return;
  g_qexb.fallback_reported = true;
  print_str("qexb: wlibc fallback, qEx struct grew: cv/pz=");
  print_int((i64)sizeof(Canvas));
  print_str(" ");
  print_int((i64)sizeof(DrawContext));
  print_str(" ");
  print_int((i64)sizeof(UiTheme));
  print_str(" ");
  print_int((i64)sizeof(PaintContext));
  print_newline();
}

// The reason must be one of the counters in g_qexb, so that no_count stays the sum of them.
void count_no(u64* reason) {
  ++g_qexb.no_count;
  ++*reason;
}

}  // namespace

// Cheap once ready, so primitives call it every time. A failure leaves ready unset and the next
// call tries again, for instance when the framebuffer has no pixels yet.
bool qexb_init() {
  if (g_qexb.ready) return true;
  u32* pixels = fb_pixels();
  u64 w = fb_stride(), rows = fb_band_rows();
  if (!pixels || w == 0 || rows == 0) return false;
  if (!records_fit()) {
    report_sizes();
    return false;
  }
  canvas_bind_pixels(&g_qexb.canvas, pixels, w, rows);
  if (!draw_bind(&g_qexb.draw, &g_qexb.canvas, w, rows + 3)) return false;
  text_gamma_set(0, 0);
  uitheme_init(&g_qexb.theme, theme_is_dark());
  qexb_theme_fill();
  // The painter is given the addresses of the theme and draw context inside g_qexb, so a later
  // qexb_theme_fill reaches it without building it again.
  g_qexb.painter = PaintContext{&g_qexb.theme, &g_qexb.draw};
  g_qexb.ready = true;
  return true;
}

void qexb_theme_fill() {
  bool dark = theme_is_dark();
  // The built-in palette goes in first and the roles overwrite it; the other way round the role
  // colours would be lost.
  uitheme_set_palette(&g_qexb.theme, dark);
  u32* palette = uitheme_palette(&g_qexb.theme);
  for (const PaletteFromRole& p : PALETTE_ROLES) palette[p.entry] = qexb_swap_rb(theme_role_colour(p.role));
  g_qexb.theme.dark = dark;
  i64* m = uitheme_metrics(&g_qexb.theme);
  m[UI_RADIUS_WINDOW] = (i64)theme_metric(METRIC_RADIUS_WINDOW);
  m[UI_RADIUS_PANEL] = (i64)theme_metric(METRIC_RADIUS_PANEL);
  m[UI_RADIUS_CONTROL] = (i64)theme_metric(METRIC_RADIUS_BUTTON);
  m[UI_RADIUS_INPUT] = (i64)theme_metric(METRIC_RADIUS_INPUT);
  m[UI_BORDER_WIDTH] = (i64)theme_metric(METRIC_BORDER);
  u64 s = display_scale();
  if (s == 0) s = 1;
  // These metrics are stored without the display scale: 16 at scale 2 is written as 8. A quotient
  // of 0 leaves the value that was there.
  constexpr u64 UNSCALED[][2] = {{11, METRIC_PAD_X}, {12, METRIC_PAD_Y}, {13, METRIC_GAP}};
  for (const auto& u : UNSCALED) {
    u64 q = theme_metric(u[1]) / s;
    if (q != 0) m[u[0]] = (i64)q;
  }
  qexb_frost_sync();
}

void qexb_canvas_rebind() {
  u32* pixels = fb_pixels();
  if (!pixels) return;
  Canvas& c = g_qexb.canvas;
  // Binds again only when the pixels, stride or band height changed. The draw context points at
  // this same Canvas object and needs no new binding.
  if ((u8*)pixels != c.pixels || fb_stride() != c.width || fb_band_rows() != c.height)
    canvas_bind_pixels(&c, pixels, fb_stride(), fb_band_rows());
}

// Must run before each draw, as the band and the clip can change between calls. It also drops any
// clip or mask left on the canvas's stack.
void qexb_sync() {
  qexb_canvas_rebind();
  Canvas& c = g_qexb.canvas;
  u64 top = fb_band_top();
  u64 x1 = min2(fb_clip_x1(), c.width);
  u64 x0 = min2(fb_clip_x0(), x1);
  // From screen rows to band rows: with the band at 100 and 64 rows high, a clip of 90 to 150
  // becomes 0 to 50. Each start is held at or below its end, so a clip outside the band becomes
  // empty, not inverted.
  u64 y1 = fb_clip_y1() > top ? min2(fb_clip_y1() - top, c.height) : 0;
  u64 y0 = fb_clip_y0() > top ? fb_clip_y0() - top : 0;
  y0 = min2(y0, y1);
  c.clip_depth = 0;
  c.clip_mask[0] = nullptr;
  c.clip_x0[0] = (double)x0;
  c.clip_y0[0] = (double)y0;
  c.clip_x1[0] = (double)x1;
  c.clip_y1[0] = (double)y1;
}

// Signed on purpose: row 90 with the band at 100 gives -10, where an unsigned difference would
// wrap.
double qexb_band_y(u64 y) { return (double)(i64)y - (double)(i64)fb_band_top(); }

// ---------------------------------------------------------------------------
// Counted primitives

bool qexb_box(u64 x, u64 y, u64 w, u64 h, u64 r, u64 fill, u64 border, u64 border_w) {
  // The fallback counts as a "no" for the statistics but returns true, because the box was drawn.
  // Here and below, a border colour of 0 means no border.
  if (!qexb_init()) {
    count_no(&g_qexb.no_canvas);
    qexb_trace_radius(min2(r, min2(w, h) / 2), false);
    if (border && border_w)
      fb_box(x, y, w, h, r, border_w, (u32)border, (u32)fill);
    else
      fb_fill_round_rect(x, y, w, h, r, (u32)fill);
    return true;
  }
  if (w == 0 || h == 0) {
    count_no(&g_qexb.empty_size);
    return false;
  }
  qexb_sync();
  u64 top = fb_band_top();
  ++g_qexb.ok_count;
  // A box that ends above the band, such as rows 80 to 100 with the band at 100, has nothing to
  // show here and counts as done.
  if (y + h <= top) return true;
  // At most half the shorter side, so the pill radius 65535 on an 80 by 24 box becomes 12.
  u64 rr = min2(r, min2(w, h) / 2);
  qexb_trace_radius(rr, true);
  // A box reaching in from above the band is drawn where it lies and cut by
  // the clip, so a box painted band by band shows no seam.
  draw_fill_rrect(&g_qexb.draw, qexb_swap_rb(fill), (double)x, qexb_band_y(y), (double)w, (double)h, (double)rr);
  if (border && border_w)
    draw_stroke_rrect(&g_qexb.draw, qexb_swap_rb(border), (double)x, qexb_band_y(y), (double)w, (double)h,
                      (double)rr, (double)border_w);
  return true;
}

bool qexb_fill_box(u64 x, u64 y, u64 w, u64 h, u64 fill) { return qexb_box(x, y, w, h, 0, fill, 0, 0); }

// Unlike qexb_box, this one refuses an outline that starts above the band and reaches into it.
// False means nothing was drawn, and the caller has to deal with it.
bool qexb_stroke_box(u64 x, u64 y, u64 w, u64 h, u64 r, u64 t, u64 colour) {
  if (!qexb_init()) {
    count_no(&g_qexb.no_canvas);
    fb_round_border(x, y, w, h, r, t, (u32)colour);
    return true;
  }
  if (w == 0 || h == 0 || t == 0) {
    count_no(&g_qexb.empty_size);
    return false;
  }
  qexb_sync();
  u64 top = fb_band_top();
  if (y >= top) {
    draw_stroke_rrect(&g_qexb.draw, qexb_swap_rb(colour), (double)x, (double)(y - top), (double)w, (double)h,
                      (double)r, (double)t);
    ++g_qexb.ok_count;
    return true;
  }
  // Entirely above the band is done; with the band at 100, y 90 and h 10 end here, while h 20 goes
  // on to the refusal.
  if (top - y >= h) {
    ++g_qexb.ok_count;
    return true;
  }
  count_no(&g_qexb.above_band);
  return false;
}

// 0 stands for a code outside the table, which qexb_widget counts as no_type.
u64 qexb_widget_type_of(u64 code) {
  return code < sizeof CONTROL_TYPES / sizeof CONTROL_TYPES[0] ? CONTROL_TYPES[code] : 0;
}

// Stays on until it is cleared, and affects only widgets of code 0.
void qexb_accent_set(bool on) { g_qexb.accent = on; }

// There is no fallback drawing in here: on false the caller still has to paint the widget.
bool qexb_widget(u64 code, u64 x, u64 y, u64 w, u64 h, u64 state, u64 value) {
  if (!qexb_init()) {
    count_no(&g_qexb.no_canvas);
    return false;
  }
  if (w == 0 || h == 0) {
    count_no(&g_qexb.empty_size);
    return false;
  }
  qexb_sync();
  u64 type = qexb_widget_type_of(code);
  if (type == 0) {
    count_no(&g_qexb.no_type);
    return false;
  }
  // Refused before the unsigned subtraction below, which would wrap for a widget starting above
  // the band.
  if (y < fb_band_top()) {
    count_no(&g_qexb.above_band);
    return false;
  }
  // The node lives for this call alone, so state and value have to be passed in full at each
  // paint.
  WidgetNode node;
  widget_init(&node, (u32)type);
  widget_set_rect(&node, (double)x, (double)(y - fb_band_top()), (double)w, (double)h);
  qexb_widget_state_set(&node, state);
  widget_set_value(&node, value);
  if (g_qexb.accent && code == 0) {
    // An accent button: selected, its pressed face in accent-pressed.
    widget_set_selected(&node, true);
    u32* palette = uitheme_palette(&g_qexb.theme);
    // The palette is shared with every other widget and the application painter, so the borrowed
    // entry is put back right after painting.
    u32 kept = palette[UI_CONTROL_PRESSED];
    palette[UI_CONTROL_PRESSED] = qexb_swap_rb(theme_role_colour(ROLE_ACCENT_PRESSED));
    wpaint_widget(&g_qexb.painter, &node);
    palette[UI_CONTROL_PRESSED] = kept;
  } else {
    wpaint_widget(&g_qexb.painter, &node);
  }
  ++g_qexb.ok_count;
  return true;
}

// The states exclude each other: one number sets one flag, and any other number leaves the node as
// widget_init made it.
void qexb_widget_state_set(WidgetNode* node, u64 state) {
  switch (state) {
    case 1: widget_set_hover(node, true); break;
    case 2: widget_set_pressed(node, true); break;
    case 3: widget_set_disabled(node, true); break;
    case 4: widget_set_focused(node, true); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Plain primitives

void qexb_fill_rect(u64 x, u64 y, u64 w, u64 h, u64 colour) {
  if (w == 0 || h == 0) return;
  if (!qexb_init()) {
    // The fb_ routines take screen rows and the colour unswapped; band offset and swap belong to
    // the qEx path only. Fallback calls do not raise prims.
    fb_fill_rect(x, y, w, h, (u32)colour);
    return;
  }
  qexb_sync();
  draw_fill_rect(&g_qexb.draw, qexb_swap_rb(colour), (double)x, qexb_band_y(y), (double)w, (double)h);
  ++g_qexb.prims;
}

void qexb_hline(u64 x, u64 y, u64 length, u64 colour) { qexb_fill_rect(x, y, length, 1, colour); }
void qexb_vline(u64 x, u64 y, u64 length, u64 colour) { qexb_fill_rect(x, y, 1, length, colour); }
void qexb_pixel(u64 x, u64 y, u64 colour) { qexb_fill_rect(x, y, 1, 1, colour); }

void qexb_frame_rect(u64 x, u64 y, u64 w, u64 h, u64 colour) {
  if (w < 2 || h < 2) return;
  qexb_fill_rect(x, y, w, 1, colour);
  qexb_fill_rect(x, y + h - 1, w, 1, colour);
  qexb_fill_rect(x, y, 1, h, colour);
  qexb_fill_rect(x + w - 1, y, 1, h, colour);
}

// The second pair of edges is painted over the first, so its colour wins in the bottom left and
// top right corners.
void qexb_bevel(u64 x, u64 y, u64 w, u64 h, u64 light, u64 dark, bool swapped) {
  if (w < 2 || h < 2) return;
  u64 a = swapped ? dark : light;
  u64 b = swapped ? light : dark;
  qexb_fill_rect(x, y, w, 1, a);
  qexb_fill_rect(x, y, 1, h, a);
  qexb_fill_rect(x, y + h - 1, w, 1, b);
  qexb_fill_rect(x + w - 1, y, 1, h, b);
}

void qexb_fill_round_rect(u64 x, u64 y, u64 w, u64 h, u64 r, u64 colour) {
  if (w == 0 || h == 0) return;
  if (!qexb_init()) {
    fb_fill_round_rect(x, y, w, h, r, (u32)colour);
    return;
  }
  qexb_sync();
  u64 rr = qexb_radius_clamp(r, w, h);
  if (rr > 0)
    draw_fill_rrect(&g_qexb.draw, qexb_swap_rb(colour), (double)x, qexb_band_y(y), (double)w, (double)h, (double)rr);
  else
    draw_fill_rect(&g_qexb.draw, qexb_swap_rb(colour), (double)x, qexb_band_y(y), (double)w, (double)h);
  ++g_qexb.prims;
}

void qexb_round_border(u64 x, u64 y, u64 w, u64 h, u64 r, u64 t, u64 colour) {
  if (w < 2 || h < 2 || t == 0) return;
  if (!qexb_init()) {
    fb_round_border(x, y, w, h, r, t, (u32)colour);
    return;
  }
  u64 rr = qexb_radius_clamp(r, w, h);
  if (rr > 0) {
    qexb_sync();
    draw_stroke_rrect(&g_qexb.draw, qexb_swap_rb(colour), (double)x, qexb_band_y(y), (double)w, (double)h,
                      (double)rr, (double)t);
    ++g_qexb.prims;
    return;
  }
  // A square border is built from nested one-pixel frames: thickness 3 on a 10 by 10 box draws
  // frames of 10, 8 and 6. It stops early when the next frame would be narrower than 2 pixels.
  for (u64 i = 0; i < t; ++i) {
    if (2 * i + 2 > w || 2 * i + 2 > h) break;
    qexb_frame_rect(x + i, y + i, w - 2 * i, h - 2 * i, colour);
  }
}

void qexb_framed_box(u64 x, u64 y, u64 w, u64 h, u64 r, u64 t, u64 border, u64 fill) {
  if (w < 2 || h < 2 || t == 0) return;
  if (r == 0 && t == 1) {
    qexb_fill_rect(x + 1, y + 1, w - 2, h - 2, fill);
    qexb_frame_rect(x, y, w, h, border);
    return;
  }
  // A border that would leave no inside is thinned to 1, which also keeps the unsigned inner sizes
  // from wrapping: on a box 10 wide, thickness 5 becomes 1.
  if (2 * t >= w || 2 * t >= h) t = 1;
  qexb_fill_round_rect(x, y, w, h, r, border);
  // The inner radius shrinks by the thickness so both curves share a centre: 8 with a border of 2
  // gives 6.
  qexb_fill_round_rect(x + t, y + t, w - 2 * t, h - 2 * t, r > t ? r - t : 0, fill);
}

void qexb_drop_shadow(u64 x, u64 y, u64 w, u64 h, u64 r, u64 strength, u64 layers, u64 colour) {
  if (strength == 0 || layers == 0 || w == 0 || h == 0) return;
  if (!qexb_init()) {
    fb_drop_shadow(x, y, w, h, r, strength, layers, (u32)colour);
    return;
  }
  qexb_sync();
  // Rings go from the outermost inwards, each one pixel smaller and stronger than the last. With
  // strength 40 and 3 layers the full alpha is 102, and the rings get 25, 51 and 76. All sit one
  // row lower than the box.
  for (u64 f = layers; f >= 1; --f) {
    u64 a = strength * 255 / 100 * (layers + 1 - f) / (layers + 1);
    if (a == 0) continue;
    double df = (double)f;
    draw_stroke_rrect(&g_qexb.draw, qexb_colour_alpha(colour, a), (double)x - df, qexb_band_y(y + 1) - df,
                      (double)(w + 2 * f), (double)(h + 2 * f), (double)qexb_radius_clamp(r + f, w + 2 * f, h + 2 * f),
                      1.0);
  }
  ++g_qexb.prims;
}

// The source rows must be tightly packed, pw * 4 bytes each. False means nothing was drawn.
bool qexb_image(const u32* pixels, u64 pw, u64 ph, u64 turns, u64 x, u64 y, u64 w, u64 h) {
  if (!pixels || pw == 0 || ph == 0 || w == 0 || h == 0 || !qexb_init()) return false;
  qexb_sync();
  Picture picture;
  picture_init(&picture, (const u8*)pixels, (i64)pw, (i64)ph, pw * 4);
  // Whole turns drop out: 5 quarter turns are drawn as 1.
  u64 q = turns & 3;
  if (q == 0) {
    picture_draw(&g_qexb.draw, &picture, 0, (double)x, qexb_band_y(y), (double)w, (double)h);
  } else {
    // A clockwise quarter turn takes the image's top left corner to the box's
    // top right: scale the turned image to the box, move it, then rotate.
    double rw = (double)(q == 2 ? pw : ph), rh = (double)(q == 2 ? ph : pw);
    TransformStack stack;
    xform_init(&stack);
    xform_translate(&stack, (double)x, qexb_band_y(y));
    xform_scale_at(&stack, (double)w / rw, (double)h / rh, 0, 0);
    // Rotation about the origin swings the image to negative coordinates, and these shifts bring
    // it back. After one quarter turn x runs from -ph to 0, so moving by ph puts it at 0 to ph; a
    // half turn needs both shifts, three quarters only the vertical one.
    if (q == 1) xform_translate(&stack, (double)ph, 0);
    if (q == 2) xform_translate(&stack, (double)pw, (double)ph);
    if (q == 3) xform_translate(&stack, 0, (double)pw);
    xform_rotate(&stack, 90.0 * (double)q);
    xform_draw_picture(&g_qexb.draw, &stack, &picture, 0, 0, (double)pw, (double)ph, 1.0);
  }
  ++g_qexb.prims;
  return true;
}

// ---------------------------------------------------------------------------
// Radius trace, counters, application canvas

void qexb_trace_set(bool on) {
  // Setting it, even to the same value, empties both lists, so each radius is reported again.
  g_qexb.trace_on = on;
  g_qexb.traced_vector_n = 0;
  g_qexb.traced_rrect_n = 0;
}

void qexb_trace_radius(u64 r, bool vector) {
  if (!g_qexb.trace_on) return;
  u64* list = vector ? g_qexb.traced_vector : g_qexb.traced_rrect;
  u64* n = vector ? &g_qexb.traced_vector_n : &g_qexb.traced_rrect_n;
  for (u64 i = 0; i < *n; ++i)
    if (list[i] == r) return;
  // A full list ends reporting for that route until the next qexb_trace_set; the other route has
  // its own list.
  if (*n >= QEXB_TRACED_MAX) return;
  list[(*n)++] = r;
  print_str("qexb: tafel r=");
  print_int((i64)r);
  print_str(vector ? " weg=vektor" : " weg=rrect");
  print_newline();
}

u64 qexb_ok_count() { return g_qexb.ok_count; }
u64 qexb_no_count() { return g_qexb.no_count; }
u64 qexb_no_reasons() {
  // Packs the four counters into one decimal number: 2, 3, 1 and 4 give 2030104. The digits stay
  // separable while the last three are below 100.
  return g_qexb.no_canvas * 1000000 + g_qexb.empty_size * 10000 + g_qexb.above_band * 100 + g_qexb.no_type;
}
u64 qexb_prims_count() { return g_qexb.prims; }
UiTheme* qexb_theme() { return &g_qexb.theme; }
Canvas* qexb_app_canvas() { return &g_qexb.app_canvas; }
DrawContext* qexb_app_draw() { return &g_qexb.app_draw; }
PaintContext* qexb_app_painter() { return &g_qexb.app_painter; }
const QexbState* qexb_state() { return &g_qexb; }

// The pixels are bound on every call, as the caller may pass another buffer of the same size.
bool qexb_app_bind(u32* pixels, u64 w, u64 h) {
  if (!pixels || w == 0 || h == 0 || !qexb_init()) return false;
  canvas_bind_pixels(&g_qexb.app_canvas, pixels, w, h);
  // The draw context is kept while both sides fit: bound for 800 by 600 it serves 640 by 480, but
  // a height of 601 binds it anew. Font and painter are set only with a new binding.
  if (g_qexb.app_bound_h != 0 && g_qexb.app_bound_h >= h && g_qexb.app_bound_w >= w) return true;
  if (!draw_bind(&g_qexb.app_draw, &g_qexb.app_canvas, w + 2, h + 3)) return false;
  draw_set_font(&g_qexb.app_draw, font_for_role(0));
  g_qexb.app_painter = PaintContext{&g_qexb.theme, &g_qexb.app_draw};
  g_qexb.app_bound_w = w;
  g_qexb.app_bound_h = h;
  return true;
}

void qexb_reset_for_tests() {
  // The draw contexts keep their memory: draw_bind releases it when it binds again.
  DrawContext draw = g_qexb.draw, app_draw = g_qexb.app_draw;
  // Clears ready and the bound sizes too, so the next use sets everything up from the start.
  g_qexb = QexbState{};
  g_qexb.draw = draw;
  g_qexb.app_draw = app_draw;
}
