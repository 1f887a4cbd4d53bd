/*
 * Turns each window's damage into pixels. wlib_paint_all times wlib_paint_pass, which visits the
 * window slots in order; wlib_window_repaint takes a window's damaged rectangles and hands each to
 * wlib_repaint_rect. That either presents the shared surface or works in bands: it fills the
 * background, paints the widgets crossing the band through the kind table, and blits the result.
 * The band top and clip must be set before a painter runs, as wlib_canvas_paint reads both. One
 * static record keeps the drop target and the timing figures between passes.
 */
#include "lib/wlib/repaint.h"

#include "lib/base/mem.h"
#include "lib/base/print.h"
#include "lib/base/sys.h"
#include "lib/theme/roles.h"
#include "lib/wlib/anim.h"
#include "lib/wlib/bridge.h"
#include "lib/wlib/controls.h"
#include "lib/wlib/editor.h"
#include "lib/wlib/field.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/lists.h"
#include "lib/wlib/menus.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/picture.h"
#include "lib/wlib/platform.h"
#include "lib/wlib/popups.h"
#include "lib/wlib/slider.h"
#include "lib/wlib/tabs.h"
#include "lib/wlib/text.h"
#include "lib/wlib/tile_chart.h"
#include "lib/wlib/widgets.h"
#include "lib/wlib/window.h"

namespace {

// The statistics line after 32 frames is switched off ('0'); '1' turns it on.
constexpr char PAINT_STATS_SWITCH = '0';
constexpr u64 PAINT_STATS_FRAMES = 32;

// The scroll bar as a widget: first visible item, visible count and total
// from its row.
void scrollbar_widget_paint(u64 widget) {
  wlib_scrollbar_paint(wd_get(widget, WD_X), wd_get(widget, WD_Y), wd_get(widget, WD_H), wd_get(widget, WD_VALUE),
                       wd_get(widget, WD_AUX_B), wd_get(widget, WD_AUX_A));
}

// ---------------------------------------------------------------------------
// Paint dispatch: one row per widget kind, in kind order; an empty row paints
// nothing.

struct KindPainter {
  u64 kind;
  WlibPaintFn paint;
};

constexpr KindPainter KIND_PAINTERS[WK_KINDS] = {
    {0, nullptr},
    {WK_LABEL, wlib_label_paint},
    {WK_BUTTON, wlib_button_paint},
    {WK_CHECKBOX, wlib_checkbox_paint},
    {WK_FIELD, wlib_field_paint},
    {WK_LIST, wlib_list_paint},
    {WK_TABLE, wlib_table_paint},
    {WK_TABS, wlib_tabbar_paint},
    {WK_MENUBAR, wlib_menubar_paint},
    {WK_DROPDOWN, wlib_dropdown_paint},
    {WK_DIVIDER, wlib_divider_paint},
    {WK_SCROLLBAR, scrollbar_widget_paint},
    {WK_TILE, wlib_tile_paint},
    {WK_CARD, wlib_card_paint},
    {WK_CHART, wlib_chart_paint},
    {WK_CANVAS, wlib_canvas_paint},
    {WK_PICTURE, wlib_picture_paint},
    {WK_SLIDER, wlib_slider_paint},
    {18, nullptr},
    {19, nullptr},
    {WK_EDITOR, wlib_editor_paint},
};

// Evaluated at compile time, because wlib_widget_paint indexes the table directly by kind. A row
// left off the end would be zero-filled, so its kind 0 would not match its index and the build
// would stop.
constexpr bool rows_in_kind_order() {
  for (u64 i = 0; i < WK_KINDS; ++i)
    if (KIND_PAINTERS[i].kind != i) return false;
  return true;
}
static_assert(rows_in_kind_order(), "row k of the painter table is kind k");

// A popup-menu window and the drag-label window paint one thing each instead
// of their widgets.
constexpr WlibWindowPaintFn MENU_WINDOW_PAINTER = wlib_menu_popup_paint;
constexpr WlibWindowPaintFn DRAG_LABEL_WINDOW_PAINTER = wlib_drag_label_paint;

struct RepaintState {
  u64 drop_target;
  u64 frames, cycles_total, cycles_max;
  bool stats_printed;
};

RepaintState g_rp{};

u64 min2(u64 a, u64 b) { return a < b ? a : b; }
u64 max2(u64 a, u64 b) { return a > b ? a : b; }

// Reads the processor's time-stamp counter; only the difference of two readings is used.
u64 cycles() { return __builtin_ia32_rdtsc(); }

}  // namespace

// Stores the word and damages nothing, so the frame appears or vanishes only once the widget's
// area is repainted for another reason.
void wlib_drop_target_set(u64 word) { g_rp.drop_target = word; }
u64 wlib_drop_target() { return g_rp.drop_target; }

u64 wlib_window_repaint(u64 window) {
  if (!wlib_window_open_slot(window)) return 0;
  wlib_window_refresh_pos(window);
  u64 n = wlib_win_get(window, WF_DAMAGE_COUNT);
  u64 rects[WLIB_DAMAGE_RECTS][4];
  u64 taken = 0;
  // A rectangle that wlib_damage_rect turns down leaves taken unchanged, so the next one
  // overwrites its place.
  for (u64 i = 0; i < n && i < WLIB_DAMAGE_RECTS; ++i)
    if (wlib_damage_rect(window, i, rects[taken])) ++taken;
  // A rectangle damaged while painting lands in the next pass.
  wlib_win_set(window, WF_DAMAGE_COUNT, 0);
  u64 painted = 0;
  for (u64 i = 0; i < taken; ++i) painted += wlib_repaint_rect(window, rects[i][0], rects[i][1], rects[i][2], rects[i][3]);
  return painted;
}

u64 wlib_repaint_rect(u64 window, u64 x0, u64 y0, u64 x1, u64 y1) {
  // Empty or inverted rectangles end here, before the unsigned width and height below could wrap
  // around.
  if (x1 <= x0 || y1 <= y0) return 0;
  u64 handle = wlib_window_handle(window);
  u64 type = wlib_win_get(window, WF_TYPE);
  u64 w = x1 - x0, h = y1 - y0;
  // Presenting the surface bypasses the drawing below, so it is not tried for menus, nor for any
  // window while a drop target is set or the drag label is shown. A failed present falls through
  // to band painting.
  if (wlib_window_surface(window) && g_rp.drop_target == 0 && wlib_drag_label_window() == 0 && type != WIN_MENU &&
      !sys_failed(sys_window_present(handle, x0, y0, w, h)))
    return w * h;
  u64 rows = fb_band_rows();
  // With no band rows the loop below would never advance.
  if (rows == 0) return 0;
  u64 painted = 0;
  bool drag_label = wlib_drag_label_window() == window + 1;
  // Bands start at the rectangle's own top: with y0 = 10, y1 = 100 and 40 rows they cover 10 to
  // 50, 50 to 90 and 90 to 100.
  for (u64 y = y0; y < y1;) {
    u64 e = min2(y + rows, y1);
    fb_set_band_top(y);
    fb_set_clip(x0, y, x1, e);
    wlib_window_background_fill(window, x0, y, w, e - y);
    if (type == WIN_MENU) {
      MENU_WINDOW_PAINTER(window);
    } else if (drag_label) {
      DRAG_LABEL_WINDOW_PAINTER(window);
    } else {
      u64 count = wlib_widget_count();
      for (u64 i = 0; i < count; ++i) {
        if (wd_get(i, WD_WINDOW) != window) continue;
        u64 wy = wd_get(i, WD_Y);
        // Both ranges are half-open, so a widget that merely touches the band's edge is skipped.
        // One that crosses two bands is painted once in each, and within a band higher indexes
        // draw over lower ones.
        if (wy < e && wy + wd_get(i, WD_H) > y) wlib_widget_paint(i);
      }
    }
    wlib_band_blit(handle, x0, y, w, e - y);
    painted += w * (e - y);
    y = e;
  }
  return painted;
}

void wlib_widget_paint(u64 widget) {
  u64 flags = wd_get(widget, WD_FLAGS);
  // Leaving here also keeps a hidden widget from getting the drop target's frame.
  if (flags & WDF_HIDDEN) return;
  u64 kind = wd_get(widget, WD_KIND);
  if (kind < WK_KINDS && KIND_PAINTERS[kind].paint) KIND_PAINTERS[kind].paint(widget);
  if (g_rp.drop_target != widget + 1) return;
  // The stroke refuses a frame that starts above the band; the band's own
  // border then draws the frame's part in this band.
  u64 x = wd_get(widget, WD_X), y = wd_get(widget, WD_Y), w = wd_get(widget, WD_W), h = wd_get(widget, WD_H);
  u64 accent = theme_role_colour(ROLE_ACCENT);
  if (!qexb_stroke_box(x, y, w, h, 0, 2, accent)) qexb_round_border(x, y, w, h, 0, 2, accent);
}

// Copies the canvas pixels unscaled, limited to the smaller of canvas and widget, then to the
// clip, the framebuffer's row length and the current band. A canvas smaller than its widget leaves
// the rest as the background fill painted it.
void wlib_canvas_paint(u64 widget) {
  const u32* data = (const u32*)wd_get(widget, WD_DATA);
  if (!data) return;
  u64 x = wd_get(widget, WD_X), y = wd_get(widget, WD_Y);
  u64 cw = min2(wd_get(widget, WD_AUX_A), wd_get(widget, WD_W));
  u64 ch = min2(wd_get(widget, WD_AUX_B), wd_get(widget, WD_H));
  u64 stride = wd_get(widget, WD_AUX_C);
  u64 left = max2(x, fb_clip_x0()), right = min2(x + cw, fb_clip_x1());
  u64 top = max2(y, fb_clip_y0()), bottom = min2(y + ch, fb_clip_y1());
  u64 fw = fb_stride();
  // Without this cut a row's copy would run on into the next row of the band.
  if (right > fw) {
    if (left >= fw) return;
    right = fw;
  }
  if (left >= right) return;
  u64 band_top = fb_band_top();
  top = max2(top, band_top);
  bottom = min2(bottom, band_top + fb_band_rows());
  u32* band = fb_pixels();
  // Source rows count from the canvas top, target rows from the band top: with y = 20, a band top
  // of 30 and a stride of 64, screen row 35 reads from pixel 15 * 64 = 960 and lands in band row
  // 5. If top is not above bottom, nothing is copied.
  for (u64 r = top; r < bottom; ++r)
    mem_copy(band + (r - band_top) * fw + left, data + (r - y) * stride + (left - x), (right - left) * 4);
}

u64 wlib_window_background(u64 window) {
  switch (wlib_win_get(window, WF_TYPE)) {
    case WIN_DIALOG: return theme_role_colour(ROLE_DIALOG_BG);
    case WIN_MENU:
    case WIN_POPUP:
    case WIN_POPUP_PLAIN: return theme_role_colour(ROLE_MENU_BG);
    default: return theme_role_colour(ROLE_WINDOW_BG);
  }
}

void wlib_window_background_fill(u64 window, u64 x, u64 y, u64 w, u64 h) {
  qexb_fill_rect(x, y, w, h, wlib_window_background(window));
}

u64 wlib_repaint_all() {
  for (u64 i = 0; i < wlib_window_count(); ++i)
    if (wlib_window_open_slot(i)) wlib_damage_reset(i);
  return wlib_paint_all();
}

// Returns the pixels of both rounds added up when a second one is needed.
u64 wlib_paint_pass() {
  wlib_radius_trace_reset();
  theme_freeze();
  u64 painted = 0;
  for (u64 i = 0; i < wlib_window_count(); ++i) painted += wlib_window_repaint(i);
  // A true result means the first round's pixels no longer hold, so the damage of every open
  // window is reset and all are painted again. The second result is not looked at, which limits a
  // pass to two rounds.
  if (theme_unfreeze()) {
    theme_freeze();
    for (u64 i = 0; i < wlib_window_count(); ++i)
      if (wlib_window_open_slot(i)) wlib_damage_reset(i);
    for (u64 i = 0; i < wlib_window_count(); ++i) painted += wlib_window_repaint(i);
    theme_unfreeze();
  }
  return painted;
}

u64 wlib_paint_all() {
  u64 start = cycles();
  u64 painted = wlib_paint_pass();
  // Passes that painted nothing stay out of the frame count, so they cannot pull the average down.
  if (painted == 0) return 0;
  u64 spent = cycles() - start;
  ++g_rp.frames;
  g_rp.cycles_total += spent;
  if (spent > g_rp.cycles_max) g_rp.cycles_max = spent;
  if (g_rp.frames == PAINT_STATS_FRAMES && !g_rp.stats_printed && PAINT_STATS_SWITCH == '1') {
    print_str("wlib: paint frames=");
    print_int((i64)g_rp.frames);
    print_str(" avg_kcyc=");
    print_int((i64)(g_rp.cycles_total / g_rp.frames / 1000));
    print_str(" max_kcyc=");
    print_int((i64)(g_rp.cycles_max / 1000));
    print_str(" prims=");
    print_int((i64)qexb_prims_count());
    print_newline();
    g_rp.stats_printed = true;
  }
  return painted;
}

u64 wlib_paint_frames() { return g_rp.frames; }

void wlib_repaint_reset_for_tests() { g_rp = RepaintState{}; }
