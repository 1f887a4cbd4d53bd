// The drawing bridge `qexb`: the window library's painters draw through the
// toolkit's canvas bound over the band framebuffer, anti-aliased, and fall
// back to the band's own primitives while the bridge is not ready.
//
// Band words are 0xRRGGBB with the mark in the top byte (bytes B, G, R, mark);
// the toolkit reads the same bytes as R, G, B, A, so every colour handed to
// the toolkit has red and blue exchanged (qexb_swap_rb). Coordinates are
// window pixels; the toolkit draws at y - band top.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/paint/paint_ctx.h"

struct WidgetNode;

// Room kept for the toolkit's records; a record that outgrows its room turns
// the bridge off for the run.
constexpr u64 QEXB_CANVAS_ROOM = 1024;
constexpr u64 QEXB_DRAW_ROOM = 2048;
constexpr u64 QEXB_THEME_ROOM = 1024;
constexpr u64 QEXB_PAINTER_ROOM = 64;
constexpr u64 QEXB_TRACED_MAX = 8;
constexpr u64 QEXB_RADIUS_CAP = 24;

struct QexbState {
  bool ready;
  bool fallback_reported;
  Canvas canvas;
  DrawContext draw;
  UiTheme theme;
  PaintContext painter;
  u64 ok_count, no_count;
  u64 no_canvas, empty_size, above_band, no_type;
  bool trace_on;
  u64 traced_vector[QEXB_TRACED_MAX], traced_vector_n;
  u64 traced_rrect[QEXB_TRACED_MAX], traced_rrect_n;
  bool accent;
  u64 prims;
  u64 app_bound_w, app_bound_h;
  Canvas app_canvas;
  DrawContext app_draw;
  PaintContext app_painter;
};

inline u32 qexb_swap_rb(u64 c) { return (u32)(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)); }
inline u32 qexb_colour_alpha(u64 c, u64 a) { return (u32)((a & 0xFF) << 24) | qexb_swap_rb(c); }
inline u64 qexb_radius_clamp(u64 r, u64 w, u64 h) {
  u64 m = r < QEXB_RADIUS_CAP ? r : QEXB_RADIUS_CAP;
  if (w / 2 < m) m = w / 2;
  if (h / 2 < m) m = h / 2;
  return m;
}

bool qexb_init();
void qexb_theme_fill();
void qexb_canvas_rebind();
void qexb_sync();
double qexb_band_y(u64 y);

// Counted primitives.
bool qexb_box(u64 x, u64 y, u64 w, u64 h, u64 r, u64 fill, u64 border, u64 border_w);
bool qexb_fill_box(u64 x, u64 y, u64 w, u64 h, u64 fill);
bool qexb_stroke_box(u64 x, u64 y, u64 w, u64 h, u64 r, u64 t, u64 colour);
// One control painted by the toolkit's widget painters; control codes 0..12
// name its types (0 push button, which the accent switch paints as a primary
// button); state 1 hover, 2 pressed, 3 disabled, 4 focused, else none.
bool qexb_widget(u64 code, u64 x, u64 y, u64 w, u64 h, u64 state, u64 value);
u64 qexb_widget_type_of(u64 code);  // 0: no matching type
void qexb_widget_state_set(WidgetNode* node, u64 state);
void qexb_accent_set(bool on);

// Plain primitives.
void qexb_fill_rect(u64 x, u64 y, u64 w, u64 h, u64 colour);
void qexb_hline(u64 x, u64 y, u64 length, u64 colour);
void qexb_vline(u64 x, u64 y, u64 length, u64 colour);
void qexb_pixel(u64 x, u64 y, u64 colour);
void qexb_frame_rect(u64 x, u64 y, u64 w, u64 h, u64 colour);
void qexb_bevel(u64 x, u64 y, u64 w, u64 h, u64 light, u64 dark, bool swapped);
void qexb_fill_round_rect(u64 x, u64 y, u64 w, u64 h, u64 r, u64 colour);
void qexb_round_border(u64 x, u64 y, u64 w, u64 h, u64 r, u64 t, u64 colour);
void qexb_framed_box(u64 x, u64 y, u64 w, u64 h, u64 r, u64 t, u64 border, u64 fill);
void qexb_drop_shadow(u64 x, u64 y, u64 w, u64 h, u64 r, u64 strength, u64 layers, u64 colour);
// Pixels are band words, pw x ph, rows of pw; turns are clockwise quarters.
bool qexb_image(const u32* pixels, u64 pw, u64 ph, u64 turns, u64 x, u64 y, u64 w, u64 h);

// Frosted glass: the theme record's frost level (0 off, 1, 2) from the blur
// in force (the backdrop blur the compositor is given: none with transparency
// off, its own with subtle transparency), 0 for none, below 6 light, else
// strong. Sync answers whether it changed.
u64 qexb_frost_level_for(u64 blur);
u64 qexb_blur_in_force();
bool qexb_frost_sync();
u64 qexb_frost_level();

// Radius trace.
void qexb_trace_set(bool on);
void qexb_trace_radius(u64 r, bool vector);

// Counters and records.
u64 qexb_ok_count();
u64 qexb_no_count();
u64 qexb_no_reasons();
u64 qexb_prims_count();
UiTheme* qexb_theme();
Canvas* qexb_app_canvas();
DrawContext* qexb_app_draw();
PaintContext* qexb_app_painter();
bool qexb_app_bind(u32* pixels, u64 w, u64 h);
const QexbState* qexb_state();

// Tests: forget the set-up (draw contexts released).
void qexb_reset_for_tests();
