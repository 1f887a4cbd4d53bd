// The canvas host: window, canvas widget, pixel buffers, present and resize.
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

namespace {

constexpr CanvasHost HOST_START = {-1, -1, CANVAS_HOST_CHANGED_NONE, nullptr, 0, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, 0, 0};

CanvasHost g_host = HOST_START;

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
  u32* pixels = nullptr;
  g_host.surface = nullptr;
  g_host.back_owned = 0;
  if (surface && g_host.double_buffer) {
    pixels = (u32*)mem_alloc_pages_ready(buffer_bytes(w, h));
    if (pixels) {
      g_host.surface = surface;
      g_host.back_owned = 1;
    }
  }
  if (!pixels && surface) pixels = surface;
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
  wlib_repaint_all();
  if (!qexb_app_bind(pixels, w, h)) {
    print_str("qexapp: qEx refused the canvas (bind)\n");
    return false;
  }
  g_host.bound = 1;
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
  wlib_relayout();
  if (old_owned) free_buffer(old, old_w, old_h);
  return true;
}

void canvas_host_clear() {
  if (!g_host.bound) return;
  Canvas* c = qexb_app_canvas();
  while (c->clip_depth > 0) canvas_pop_clip(c);
  c->clip_x0[0] = 0;
  c->clip_y0[0] = 0;
  c->clip_x1[0] = (double)g_host.width;
  c->clip_y1[0] = (double)g_host.height;
  Colour bg = 0xFF000000u | uitheme_palette(qexb_theme())[UI_WINDOW_BG];
  canvas_fill_rect(c, bg, 0, 0, (double)g_host.width, (double)g_host.height);
}

u64 host_diff_copy(u8* dst, const u8* src, u64 count) {
  u64 r = g_host.width ? g_host.width * 4 : count;
  u64 first = count, end = 0, col_first = r, col_end = 0, n = 0;
  u64 o = 0;
  for (; o + 8 <= count; o += 8) {
    u64 a, b;
    mem_copy(&a, src + o, 8);
    mem_copy(&b, dst + o, 8);
    if (a == b) continue;
    mem_copy(dst + o, &a, 8);
    if (o < first) first = o;
    end = o + 8;
    u64 c = o % r;
    if (c < col_first) col_first = c;
    if (c + 8 > col_end) col_end = c + 8;
    ++n;
  }
  if (o + 4 <= count) {
    u32 a, b;
    mem_copy(&a, src + o, 4);
    mem_copy(&b, dst + o, 4);
    if (a != b) {
      mem_copy(dst + o, &a, 4);
      if (o < first) first = o;
      end = count;
      col_first = 0;
      col_end = r;
      ++n;
    }
  }
  g_host.diff_first = first;
  g_host.diff_end = end;
  g_host.diff_col_first = col_first;
  g_host.diff_col_end = col_end;
  return n;
}

void canvas_host_present() {
  if (!g_host.bound) return;
  if (!g_host.surface) {
    damage_whole_and_repaint();
    return;
  }
  u64 bytes = buffer_bytes(g_host.width, g_host.height);
  g_host.changed_words = host_diff_copy((u8*)g_host.surface, (const u8*)g_host.pixels, bytes);
  if (g_host.full_present) {
    g_host.full_present = 0;
    if (g_host.changed_words == 0) g_host.changed_words = 1;
    damage_whole_and_repaint();
    return;
  }
  if (g_host.changed_words == 0) return;
  if (g_host.width == 0 || g_host.diff_end <= g_host.diff_first || wlib_fulldamage_enabled()) {
    damage_whole_and_repaint();
    return;
  }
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
  wlib_widget_invalidate_rect((u64)g_host.canvas_widget, x0, y0, x1, y1);
  wlib_paint_all();
}

namespace {

// Clips a rectangle to the canvas; false when nothing of it is inside.
bool clip_to_canvas(i64* x, i64* y, i64* w, i64* h) {
  if (!g_host.bound) return false;
  if (*x < 0) {
    *w += *x;
    *x = 0;
  }
  if (*y < 0) {
    *h += *y;
    *y = 0;
  }
  i64 cw = (i64)g_host.width, ch = (i64)g_host.height;
  if (*x >= cw || *y >= ch || *w <= 0 || *h <= 0) return false;
  if (*x + *w > cw) *w = cw - *x;
  if (*y + *h > ch) *h = ch - *y;
  return true;
}

u8* pixel_at(i64 x, i64 y) { return (u8*)g_host.pixels + ((u64)y * g_host.width + (u64)x) * 4; }

}  // namespace

void keep_opaque_rect(i64 x, i64 y, i64 w, i64 h) {
  if (!clip_to_canvas(&x, &y, &w, &h)) return;
  for (i64 j = y; j < y + h; ++j)
    for (i64 i = x; i < x + w; ++i) pixel_at(i, j)[3] = 1;
}

void keep_opaque_text(i64 x, i64 y, i64 w, i64 h) {
  if (!clip_to_canvas(&x, &y, &w, &h)) return;
  const u8* bg = pixel_at(x, y);
  u8 r = bg[0], g = bg[1], b = bg[2];
  i64 cw = (i64)g_host.width, ch = (i64)g_host.height;
  for (i64 j = y; j < y + h; ++j) {
    for (i64 i = x; i < x + w; ++i) {
      const u8* p = pixel_at(i, j);
      if (p[0] == r && p[1] == g && p[2] == b) continue;
      for (i64 v = j - 2; v <= j + 2; ++v) {
        if (v < 0 || v >= ch) continue;
        for (i64 u = i - 2; u <= i + 2; ++u) {
          if (u < 0 || u >= cw) continue;
          pixel_at(u, v)[3] = 1;
        }
      }
    }
  }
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
u32* canvas_host_pixels() { return g_host.pixels; }
u64 ui_canvas_changed_words() { return g_host.changed_words; }
PaintContext* ui_paint_context() { return qexb_app_painter(); }
UiTheme* ui_theme() { return qexb_theme(); }
bool canvas_host_alive() { return wlib_running(); }
const CanvasHost* canvas_host() { return &g_host; }
void canvas_host_save(CanvasHost* out) { *out = g_host; }

void canvas_host_restore(const CanvasHost* in) {
  g_host = *in;
  if (g_host.bound) qexb_app_bind(g_host.pixels, g_host.width, g_host.height);
}

void canvas_host_reset_for_tests() { g_host = HOST_START; }
