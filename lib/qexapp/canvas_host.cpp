// The canvas host: window, canvas widget, pixel buffers, present and resize.
// The frame diff and the keep-opaque marks live in files of their own.
#include "lib/qexapp/canvas_host.h"

#include "lib/base/mem.h"
#include "lib/base/print.h"
#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/wlib/bridge.h"
#include "lib/wlib/event_loop.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/pointer.h"
#include "lib/wlib/repaint.h"
#include "lib/wlib/widgets.h"
#include "lib/wlib/window.h"
#include "lib/qexapp/frame_diff.h"
#include "lib/qexapp/keep_opaque.h"

namespace {

constexpr CanvasHost HOST_START = {-1, -1, CANVAS_HOST_CHANGED_NONE, nullptr, 0, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0};

CanvasHost g_host = HOST_START;

// back_pending: no back buffer to come, the first frame is being drawn in
// the surface, or it is out and the back buffer is taken before the next.
constexpr u8 BACK_NONE = 0, BACK_FIRST_FRAME = 1, BACK_AFTER_FIRST = 2;

u64 buffer_bytes(u64 w, u64 h) { return w * h * 4; }

void free_buffer(u32* pixels, u64 w, u64 h) {
  if (pixels) mem_free_pages(pixels, buffer_bytes(w, h));
}

// Points the canvas widget and its column at a buffer of the new size.
void widget_follow(u32* shown, u64 w, u64 h) {
  wlib_container_set_rect(g_host.container, 0, 0, w, h);
  wlib_widget_request_size((u64)g_host.canvas_widget, w, h);
  wlib_canvas_set_pixels((u64)g_host.canvas_widget, shown, w, h, w);
}

void damage_whole_and_repaint() {
  wlib_widget_invalidate((u64)g_host.canvas_widget);
  wlib_repaint_all();
}

// The first frame was drawn into the surface: from the next frame on the
// toolkit draws into a back buffer that starts as a copy of what is shown,
// so the diff of the next present holds only what that frame changes. No
// buffer to be had: the window stays direct.
void back_buffer_take() {
  if (g_host.back_pending != BACK_AFTER_FIRST) return;
  g_host.back_pending = BACK_NONE;
  u64 w = g_host.width, h = g_host.height;
  u32* back = (u32*)mem_alloc_pages_ready(buffer_bytes(w, h));
  if (!back) return;
  u32* surface = g_host.pixels;
  mem_copy(back, surface, buffer_bytes(w, h));
  if (!qexb_app_bind(back, w, h)) {
    qexb_app_bind(surface, w, h);
    free_buffer(back, w, h);
    return;
  }
  g_host.surface = surface;
  g_host.pixels = back;
  g_host.back_owned = 1;
  g_host.full_present = 0;
}

}  // namespace

void wlib_double_buffer_set(bool on) { g_host.double_buffer = on && !wlib_paintdirect_enabled(); }

bool canvas_host_open(u64 x, u64 y, u64 w, u64 h, const char* title) {
  wlib_surface_request(true);
  u64 window = wlib_window_open(x, y, w, h, title);
  wlib_surface_request(false);
  if (window > CANVAS_HOST_MAX_WINDOW) return false;
  g_host.window = (i64)window;
  wlib_canvas_tab_keys_set(true);
  return canvas_host_create(window, wlib_window_width(window), wlib_window_height(window));
}

bool canvas_host_create(u64 window, u64 w, u64 h) {
  u32* surface = (u32*)wlib_window_surface(window);
  u32* pixels = surface;
  g_host.surface = nullptr;
  g_host.back_owned = 0;
  g_host.back_pending = surface && g_host.double_buffer ? BACK_FIRST_FRAME : BACK_NONE;
  if (!pixels) {
    pixels = (u32*)mem_alloc_pages(buffer_bytes(w, h));
    g_host.back_owned = pixels != nullptr;
  }
  if (!pixels) {
    print_str("qexapp: no pixels for canvas\n");
    return false;
  }
  g_host.window = (i64)window;
  g_host.container = wlib_column_open(window, 0, 0, w, h, 0, 0);
  wlib_next_widget_size(w, h);
  g_host.canvas_widget = (i64)wlib_canvas_create(g_host.surface ? g_host.surface : pixels, w, h);
  wlib_container_close();
  wlib_focus_set((u64)g_host.canvas_widget);
  g_host.pixels = pixels;
  g_host.width = w;
  g_host.height = h;
  // A surface the first frame is drawn into is not shown before that frame:
  // the display would read it while it is drawn.
  if (!g_host.back_pending) wlib_repaint_all();
  if (!qexb_app_bind(pixels, w, h)) {
    print_str("qexapp: qEx refused the canvas (bind)\n");
    return false;
  }
  g_host.bound = 1;
  g_host.frame_kept = 0;
  g_host.full_present = g_host.surface != nullptr;
  print_str("qexapp: canvas w=");
  print_int((i64)w);
  print_str(" h=");
  print_int((i64)h);
  print_str("\n");
  return true;
}

bool canvas_host_follow_resize() {
  u64 window = (u64)g_host.window;
  u64 w2 = wlib_window_width(window), h2 = wlib_window_height(window);
  if (w2 < CANVAS_HOST_MIN_W || h2 < CANVAS_HOST_MIN_H) return false;
  bool has_surface = wlib_window_surface(window) != 0;
  if (w2 == g_host.width && h2 == g_host.height && (!has_surface || wlib_window_surface_ok(window))) return false;
  back_buffer_take();

  u32* old = g_host.pixels;
  u64 old_w = g_host.width, old_h = g_host.height;
  bool old_owned = g_host.back_owned;
  if (g_host.surface) {
    u32* surface = (u32*)wlib_window_surface_resize(window, w2, h2);
    if (!surface) return false;
    u32* back = (u32*)mem_alloc_pages(buffer_bytes(w2, h2));
    u32* drawn = back ? back : surface;
    widget_follow(surface, w2, h2);
    if (!qexb_app_bind(drawn, w2, h2)) {
      // The old surface is gone: keep drawing nowhere until a later resize binds.
      free_buffer(back, w2, h2);
      g_host.surface = nullptr;
      g_host.pixels = surface;
      g_host.back_owned = 0;
      g_host.bound = 0;
      g_host.width = w2;
      g_host.height = h2;
      if (old_owned) free_buffer(old, old_w, old_h);
      return false;
    }
    g_host.surface = back ? surface : nullptr;
    g_host.pixels = drawn;
    g_host.back_owned = back != nullptr;
  } else {
    u32* fresh = nullptr;
    bool owned = false;
    if (has_surface) fresh = (u32*)wlib_window_surface_resize(window, w2, h2);
    if (!fresh) {
      fresh = (u32*)mem_alloc_pages(buffer_bytes(w2, h2));
      owned = fresh != nullptr;
    }
    if (!fresh) return false;
    widget_follow(fresh, w2, h2);
    if (!qexb_app_bind(fresh, w2, h2)) {
      if (owned) {
        // The window still shows the old private buffer: put it back.
        widget_follow(old, old_w, old_h);
        qexb_app_bind(old, old_w, old_h);
        free_buffer(fresh, w2, h2);
      } else {
        g_host.bound = 0;
      }
      return false;
    }
    g_host.pixels = fresh;
    g_host.back_owned = owned;
  }
  g_host.bound = 1;
  g_host.width = w2;
  g_host.height = h2;
  g_host.full_present = 1;
  g_host.frame_kept = 0;
  wlib_relayout();
  if (old_owned) free_buffer(old, old_w, old_h);
  return true;
}

namespace {

void clip_reset(const CanvasRect& r) {
  Canvas* c = qexb_app_canvas();
  while (c->clip_depth > 0) canvas_pop_clip(c);
  c->clip_x0[0] = (double)r.x0;
  c->clip_y0[0] = (double)r.y0;
  c->clip_x1[0] = (double)r.x1;
  c->clip_y1[0] = (double)r.y1;
}

CanvasRect whole_canvas() { return {0, 0, g_host.width, g_host.height}; }

}  // namespace

void canvas_host_clear() {
  if (!g_host.bound) return;
  back_buffer_take();
  keep_opaque_area_whole();
  CanvasRect all = whole_canvas();
  clip_reset(all);
  Colour bg = 0xFF000000u | uitheme_palette(qexb_theme())[UI_WINDOW_BG];
  canvas_fill_rect(qexb_app_canvas(), bg, 0, 0, (double)all.x1, (double)all.y1);
}

void canvas_host_clear_rect(const CanvasRect& r) {
  if (!g_host.bound) return;
  back_buffer_take();
  clip_reset(r);
  keep_opaque_area_limit(r);
  Colour bg = 0xFF000000u | uitheme_palette(qexb_theme())[UI_WINDOW_BG];
  canvas_fill_rect(qexb_app_canvas(), bg, (double)r.x0, (double)r.y0, (double)r.x1, (double)r.y1);
}

void canvas_host_clip_whole() {
  keep_opaque_area_whole();
  if (g_host.bound) clip_reset(whole_canvas());
}

bool canvas_host_frame_kept() { return g_host.bound && g_host.frame_kept; }
void canvas_host_frame_kept_set() { g_host.frame_kept = g_host.bound; }

namespace {

void diff_store(const FrameDiff& box) {
  g_host.diff_first = box.first;
  g_host.diff_end = box.end;
  g_host.diff_col_first = box.col_first;
  g_host.diff_col_end = box.col_end;
}

}  // namespace

u64 host_diff_copy(u8* dst, const u8* src, u64 count) {
  FrameDiff box = frame_diff_copy(dst, src, count, g_host.width * 4);
  diff_store(box);
  return box.n;
}

namespace {

// The committed rectangle of the last diff-copy: its rows, and its columns
// widened to whole words; a degenerate range stands for the whole side.
CanvasRect diff_rect() {
  u64 r = g_host.width * 4;
  u64 y0 = g_host.diff_first / r, y1 = (g_host.diff_end - 1) / r + 1;
  if (y1 > g_host.height) y1 = g_host.height;
  if (y0 >= y1) {
    y0 = 0;
    y1 = g_host.height;
  }
  u64 x0 = g_host.diff_col_first / 4, x1 = (g_host.diff_col_end + 3) / 4;
  if (x1 > g_host.width) x1 = g_host.width;
  if (x0 >= x1) {
    x0 = 0;
    x1 = g_host.width;
  }
  return {x0, y0, x1, y1};
}

void damage_rect(const CanvasRect& r) {
  wlib_widget_invalidate_rect((u64)g_host.canvas_widget, r.x0, r.y0, r.x1, r.y1);
}

// Diff-copies one rectangle of the back buffer into the surface, its columns
// widened to whole words. The changed words; the box of the changes stored.
u64 diff_copy_rect(const CanvasRect& rect) {
  u64 r = g_host.width * 4;
  u64 from = (rect.x0 & ~(u64)1) * 4, to = ((rect.x1 + 1) & ~(u64)1) * 4;
  if (to > r) to = r;
  FrameDiff box = frame_diff_copy_rows((u8*)g_host.surface, (const u8*)g_host.pixels, r * g_host.height, r, rect.y0,
                                       rect.y1, from, to);
  diff_store(box);
  return box.n;
}

}  // namespace

void canvas_host_present() {
  if (!g_host.bound) return;
  u64 bytes = buffer_bytes(g_host.width, g_host.height);
  if (!g_host.surface) {
    if (g_host.back_pending == BACK_FIRST_FRAME) {
      // The first frame, drawn in the surface, goes out whole.
      diff_store({bytes / 8, 0, bytes, 0, g_host.width * 4});
      g_host.changed_words = bytes / 8 > 0 ? bytes / 8 : 1;
      g_host.back_pending = BACK_AFTER_FIRST;
    }
    damage_whole_and_repaint();
    return;
  }
  if (g_host.full_present) {
    // The surface shows no frame of this size yet (a new window, a resize):
    // nothing to compare with, the whole frame is copied and committed.
    g_host.full_present = 0;
    mem_copy(g_host.surface, g_host.pixels, bytes);
    diff_store({bytes / 8, 0, bytes, 0, g_host.width * 4});
    g_host.changed_words = bytes / 8 > 0 ? bytes / 8 : 1;
    damage_whole_and_repaint();
    return;
  }
  g_host.changed_words = host_diff_copy((u8*)g_host.surface, (const u8*)g_host.pixels, bytes);
  if (g_host.changed_words == 0) return;
  if (g_host.width == 0 || g_host.diff_end <= g_host.diff_first || wlib_fulldamage_enabled()) {
    damage_whole_and_repaint();
    return;
  }
  damage_rect(diff_rect());
  wlib_paint_all();
}

void canvas_host_present_rects(const CanvasRect* rects, u64 count) {
  if (!g_host.bound) return;
  if (g_host.full_present || g_host.back_pending == BACK_FIRST_FRAME || wlib_fulldamage_enabled()) {
    canvas_host_present();
    return;
  }
  if (!g_host.surface) {
    // Direct and private modes: the window library sends these rectangles.
    for (u64 i = 0; i < count; ++i) damage_rect(rects[i]);
    wlib_paint_all();
    return;
  }
  u64 changed = 0;
  for (u64 i = 0; i < count; ++i) {
    u64 n = diff_copy_rect(rects[i]);
    if (n == 0) continue;
    changed += n;
    damage_rect(diff_rect());
  }
  g_host.changed_words = changed;
  if (changed) wlib_paint_all();
}

void canvas_host_present_nothing() {
  if (g_host.bound && (g_host.surface || g_host.back_pending != BACK_NONE)) g_host.changed_words = 0;
}

bool canvas_host_next_record(InputRecord* record) {
  record->type = INPUT_NONE;
  if (g_host.canvas_widget < 0) return false;
  u64 widget = (u64)g_host.canvas_widget;
  if (wlib_canvas_queue_count(widget) == 0) {
    wlib_idle_sleep_enable();
    u64 result = wlib_event_step();
    if (result < WLIB_WIDGETS && wlib_last_event_code() == WR_DROP) {
      record->type = INPUT_DROP;
      record->x = (i64)wlib_drop_x();
      record->y = (i64)wlib_drop_y();
      record->flags = 0;
      return true;
    }
  }
  CanvasEvent ev;
  if (!wlib_canvas_queue_take(widget, &ev)) return false;
  if (ev.type == CANVAS_KEY) {
    record->type = INPUT_KEY;
    record->key = (i64)ev.a;
    return true;
  }
  record->x = (i64)(ev.a >> 16);
  record->y = (i64)(ev.a & 0xFFFF);
  record->flags = (i64)ev.b;
  switch (ev.type) {
    case CANVAS_PRESS: record->type = INPUT_PRESS; break;
    case CANVAS_RELEASE: record->type = INPUT_RELEASE; break;
    case CANVAS_WHEEL_A:
      record->type = INPUT_WHEEL_V;
      record->flags = (i64)(i16)(u16)(ev.b & 0xFFFF);
      break;
    case CANVAS_WHEEL_B:
      record->type = INPUT_WHEEL_H;
      record->flags = (i64)(i16)(u16)(ev.b & 0xFFFF);
      break;
    default: record->type = INPUT_MOVE; break;
  }
  return true;
}

u64 ui_clock_ms() { return wlib_clock_ms(); }
i64 ui_window() { return g_host.window; }
u64 ui_window_handle() { return g_host.window < 0 ? 0 : wlib_window_handle((u64)g_host.window); }
u64 canvas_host_width() { return g_host.width; }
u64 canvas_host_height() { return g_host.height; }
u32* canvas_host_pixels() {
  if (g_host.bound) back_buffer_take();
  return g_host.pixels;
}
u64 ui_canvas_changed_words() { return g_host.changed_words; }
PaintContext* ui_paint_context() { return qexb_app_painter(); }
UiTheme* ui_theme() { return qexb_theme(); }
bool canvas_host_alive() { return wlib_running(); }
const CanvasHost* canvas_host() { return &g_host; }
void canvas_host_save(CanvasHost* out) { *out = g_host; }

void canvas_host_restore(const CanvasHost* in) {
  g_host = *in;
  g_host.frame_kept = 0;  // the pixels may hold another window's frame
  if (g_host.bound) qexb_app_bind(g_host.pixels, g_host.width, g_host.height);
}

void canvas_host_reset_for_tests() { g_host = HOST_START; }
