/*
 * Holds the library's process-wide state in one record and works on it: start-up, the blinking
 * caret, the trace line under assembly, and a table of windows mirrored from the window server.
 * wlib_init must succeed before drawing. wlib_window_create then asks the server for a window and,
 * once it has a handle, fills the next row; the other calls look the handle up there. A non-zero
 * handle marks a slot as open, and most server calls are skipped without one. Each shared surface
 * is mapped here and unmapped on replacement or destruction.
 */
#include "lib/wlib/window.h"

#include "lib/base/file.h"
#include "lib/base/line_compose.h"
#include "lib/base/sys_flags.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"
#include "lib/qex/text/font/font_manager.h"
#include "lib/theme/theme_load.h"
#include "lib/wlib/editor.h"
#include "lib/wlib/event_loop.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/glyph_cache.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/platform.h"
#include "lib/wlib/seams.h"
#include "lib/wlib/shm.h"
#include "lib/wlib/text.h"
#include "lib/wlib/trace_lines.h"
#include "lib/wlib/widgets.h"

namespace {

// Unknown must stay zero: the cache bytes in the state record start zeroed, which has to mean that
// the file was not looked for yet.
enum Marker : u8 { MARKER_UNKNOWN = 0, MARKER_PRESENT = 1, MARKER_ABSENT = 2 };

struct WindowState {
  u64 rows[WLIB_WINDOWS][WIN_FIELDS];
  char titles[WLIB_WINDOWS][WLIB_TITLE_BYTES];
  // Slots handed out so far, not windows still open: destroying a window leaves the count as it
  // is.
  u64 count;
  u64 current;
  bool surface_request;
  bool hit_test_off;
  bool tab_keys;
  bool trace;
  u64 resizes;
  bool running;
  bool blink;
  bool caret_visible;
  // Start of the caret's current phase, in monotonic milliseconds; the next change is due
  // WLIB_CARET_MS later.
  u64 caret_last_ms;
  u64 caret_toggles;
  char line[WLIB_TRACE_LINE + 1];
  u64 line_len;
  u8 paintlog, fulldamage, paintdirect;
};

// Zero is the right start for everything but these two: the event loop's running flag and a caret
// that begins visible.
WindowState fresh_state() {
  WindowState s{};
  s.running = true;
  s.caret_visible = true;
  return s;
}

WindowState g_win = fresh_state();

// Indexes the table without a range check, so callers test the slot with wlib_window_open_slot
// first.
u64 attr_or(u64 window, u64 selector, u64 fallback) {
  i64 r = sys_window_attribute(g_win.rows[window][WF_HANDLE], selector);
  return sys_failed(r) ? fallback : (u64)r;
}

// A failed offset query counts as 0 here, not as the stated fallback: for a window at x 100 the
// line then gives client x 100, while wlib_window_client_x answers 102.
void trace_window_line(u64 window) {
  if (!g_win.trace || !wlib_window_open_slot(window)) return;
  const u64* row = g_win.rows[window];
  wlib_trace_window(row[WF_HANDLE], row[WF_X], row[WF_Y], row[WF_W], row[WF_H],
                    row[WF_X] + attr_or(window, WIN_ATTR_CLIENT_DX, 0),
                    row[WF_Y] + attr_or(window, WIN_ATTR_CLIENT_DY, 0));
}

// Address and byte count are cleared together, because unmapping needs both. With no surface
// nothing is unmapped, so a second call does no harm.
void surface_clear(u64 window) {
  u64* row = g_win.rows[window];
  if (row[WF_SURFACE]) mem_unmap((void*)row[WF_SURFACE], row[WF_SURFACE_BYTES]);
  row[WF_SURFACE] = 0;
  row[WF_SURFACE_BYTES] = 0;
}

}  // namespace

bool wlib_init(bool hit_test_off, bool clipboard_off) {
  wlib_seams_install();
  if (!fb_init(clipboard_off)) return false;
  font_attach_wlib();  // start-up goes on whatever the fonts report
  wlib_editor_attach();
  static_assert(WLIB_WIDGETS * WD_FIELDS <= WD_TABLE_WORDS, "widget table too small");
  theme_load_role_overrides("/etc/theme");
  g_win.hit_test_off = hit_test_off;
  // Tested after the fonts are attached, as the trace opens with the font's size, ascent and line
  // height.
  if (file_marker_present("/etc/uitrace")) {
    g_win.trace = true;
    u64 px = wlib_font_px();
    wlib_trace_font(px, wlib_font_ascent(0, px), wlib_line_height(px));
  }
  // A traced run keeps the caret steady unless /etc/uiblink is present, so caret lines don't mix
  // into the trace by themselves.
  g_win.blink = !g_win.trace || file_marker_present("/etc/uiblink");
  g_win.caret_visible = true;
  g_win.caret_last_ms = wlib_clock_ms();
  return true;
}

// The answer sticks: a marker file made or removed after the first question goes unnoticed until
// the cache byte is zero again.
bool wlib_marker_file(u8* cache, const char* path) {
  if (*cache == MARKER_UNKNOWN) *cache = file_marker_present(path) ? MARKER_PRESENT : MARKER_ABSENT;
  return *cache == MARKER_PRESENT;
}

bool wlib_hit_test_off() { return g_win.hit_test_off; }

bool wlib_paintlog_enabled() { return wlib_marker_file(&g_win.paintlog, "/etc/paintlog"); }
bool wlib_fulldamage_enabled() { return wlib_marker_file(&g_win.fulldamage, "/etc/fulldamage"); }
bool wlib_paintdirect_enabled() { return wlib_marker_file(&g_win.paintdirect, "/etc/paintdirect"); }

// Read only while a window is being created; windows that already exist keep what they have.
void wlib_surface_request(bool on) { g_win.surface_request = on; }
void wlib_canvas_tab_keys_set(bool on) { g_win.tab_keys = on; }
bool wlib_canvas_tab_keys() { return g_win.tab_keys; }
bool wlib_trace_on() { return g_win.trace; }
void wlib_trace_set(bool on) { g_win.trace = on; }
u64 wlib_current_window() { return g_win.current; }
void wlib_current_window_set(u64 window) { g_win.current = window; }
void wlib_resize_count_add() { ++g_win.resizes; }
u64 wlib_resize_count() { return g_win.resizes; }
bool wlib_running() { return g_win.running; }
void wlib_running_set(bool running) { g_win.running = running; }

u64 wlib_clock_ms() { return sys_monotonic_ms(); }

u64 wlib_ticks() { return sys_clock_ticks(); }

// ---------------------------------------------------------------------------
// Caret

bool wlib_caret_blink_enabled() { return g_win.blink; }
bool wlib_caret_visible() { return g_win.caret_visible; }
u64 wlib_caret_toggles() { return g_win.caret_toggles; }

// Starts a full visible phase from now. The widget is damaged only if the caret was hidden, since
// otherwise nothing on screen changes.
void wlib_caret_restart() {
  u64 focus = wlib_focus_get();
  if (!g_win.caret_visible && focus < WLIB_WIDGETS) wlib_widget_damage(focus);
  g_win.caret_visible = true;
  g_win.caret_last_ms = wlib_clock_ms();
}

// Changes the caret's phase when it is due and asks the event loop to wake for the next change.
// Without blinking, or with the focus on something other than a field or an editor, it requests no
// wake-up.
void wlib_caret_tick() {
  u64 focus = wlib_focus_get();
  if (!g_win.blink || focus >= WLIB_WIDGETS) return;
  u64 kind = wd_get(focus, WD_KIND);
  if (kind != WK_FIELD && kind != WK_EDITOR) return;
  u64 now = wlib_clock_ms();
  if (now - g_win.caret_last_ms < WLIB_CARET_MS) {
    // Sleeps just for the rest of the phase: last change at 1000, now 1200, so wake within 1000 +
    // 500 - 1200 = 300 ms.
    wlib_wake_within(g_win.caret_last_ms + WLIB_CARET_MS - now);
    return;
  }
  // The new phase counts from now, not from when it was due, so a late tick toggles once and does
  // not catch up on missed phases.
  g_win.caret_last_ms = now;
  wlib_wake_within(WLIB_CARET_MS);
  u64 window = wd_get(focus, WD_WINDOW);
  // The window can ask for a steady caret. The wake-up is already requested, so the attribute is
  // asked again each phase and blinking resumes once it is no longer 1. This path does not count
  // as a toggle.
  if (wlib_window_open_slot(window) &&
      sys_window_attribute(g_win.rows[window][WF_HANDLE], WIN_ATTR_STEADY_CARET) == 1) {
    if (!g_win.caret_visible) wlib_widget_damage(focus);
    g_win.caret_visible = true;
    return;
  }
  g_win.caret_visible = !g_win.caret_visible;
  ++g_win.caret_toggles;
  wlib_widget_damage(focus);
  if (g_win.trace) {
    wlib_trace_append("wlib: caret vis=");
    wlib_trace_append_int(g_win.caret_visible ? 1 : 0);
    wlib_trace_append(" n=");
    wlib_trace_append_int((i64)g_win.caret_toggles);
    wlib_trace_append_pid();
    wlib_trace_flush();
  }
}

// ---------------------------------------------------------------------------
// State trace line

namespace {

// 180 characters, then the newline.
LineBuf state_line() { return LineBuf{g_win.line, WLIB_TRACE_LINE + 1, WLIB_TRACE_LINE, WLIB_TRACE_LINE, 0}; }

}  // namespace

// Appends build up one shared line until wlib_trace_flush writes it, so a line must be flushed
// before another one is begun.
void wlib_trace_append(const char* text) { g_win.line_len = line_append(state_line(), g_win.line_len, text); }

void wlib_trace_append_int(i64 value) { g_win.line_len = line_append_int(state_line(), g_win.line_len, value); }

void wlib_trace_append_pid() {
  wlib_trace_append(" pid=");
  wlib_trace_append_int(sys_call(SYS_GETPID));
}

void wlib_trace_flush() {
  line_write(state_line(), g_win.line_len);
  g_win.line_len = 0;
}

// ---------------------------------------------------------------------------
// Window table

u64 wlib_win_get(u64 window, u64 field) {
  // An index out of range reads as 0, the same as an empty field or a closed window's handle.
  if (window >= WLIB_WINDOWS || field >= WIN_FIELDS) return 0;
  return g_win.rows[window][field];
}

void wlib_win_set(u64 window, u64 field, u64 value) {
  if (window >= WLIB_WINDOWS || field >= WIN_FIELDS) return;
  g_win.rows[window][field] = value;
}

u64 wlib_window_count() { return g_win.count; }
// Lowering the count makes the next creation use that slot again; it neither closes the window in
// it nor clears its row.
void wlib_window_count_set(u64 count) { g_win.count = count <= WLIB_WINDOWS ? count : WLIB_WINDOWS; }

// The range test comes first, so a WLIB_NO_WINDOW index never reaches the table.
bool wlib_window_open_slot(u64 window) { return window < WLIB_WINDOWS && g_win.rows[window][WF_HANDLE] != 0; }

const char* wlib_window_title_store(u64 window) { return window < WLIB_WINDOWS ? g_win.titles[window] : ""; }

// Takes unscaled coordinates, multiplies them by the display scale and moves the window onto the
// screen. wlib_window_create takes its numbers as they are.
u64 wlib_window_open(u64 x, u64 y, u64 w, u64 h, const char* title) {
  u64 s = display_scale();
  x *= s;
  y *= s;
  w *= s;
  h *= s;
  u64 dw = display_width();
  u64 dh = display_height();
  if (dw != 0 && dh != 0) {
    // Size is limited before position, so dw - w cannot wrap below zero. At scale 2 on a 1600 wide
    // display, x 500 and w 400 become 1000 and 800; 1800 is too far, so x becomes 800.
    if (w > dw) w = dw;
    if (h > dh) h = dh;
    if (x + w > dw) x = dw - w;
    if (y + h > dh) y = dh - h;
  }
  return wlib_window_create(x, y, w, h, title, WIN_NORMAL);
}

u64 wlib_window_create(u64 x, u64 y, u64 w, u64 h, const char* title, u64 type) {
  if (g_win.count >= WLIB_WINDOWS) return WLIB_NO_WINDOW;
  void* surface = nullptr;
  u64 bytes = 0;
  i64 fd = -1;
  // Smaller windows get no shared surface even when one is requested. If the buffer cannot be
  // made, fd stays -1 and the window is created without it.
  if (g_win.surface_request && w >= 32 && h >= 16) {
    bytes = w * h * 4;
    surface = shm_buffer_create(bytes);
    if (surface) fd = shm_last_fd();
  }
  i64 handle = sys_window_create(x, y, w, h, title, fd);
  // Closed whether or not the creation worked; the mapping does not depend on the descriptor
  // staying open.
  if (fd >= 0) shm_close_fd(fd);
  if (sys_failed(handle) || handle == 0) {
    if (surface) mem_unmap(surface, bytes);
    return WLIB_NO_WINDOW;
  }
  // A surface the server does not confirm is dropped, but the window stays, with WF_SURFACE at 0.
  if (surface && !sys_window_surface_ok((u64)handle)) {
    mem_unmap(surface, bytes);
    surface = nullptr;
  }
  // The slot is taken only now, so a failed creation uses none up.
  u64 index = g_win.count++;
  u64* row = g_win.rows[index];
  // After wlib_window_count_set lowered the count, the row can still hold an earlier window's
  // values.
  for (u64 f = 0; f < WIN_FIELDS; ++f) row[f] = 0;
  row[WF_HANDLE] = (u64)handle;
  row[WF_W] = w;
  row[WF_H] = h;
  row[WF_TYPE] = type;
  row[WF_SURFACE] = (u64)surface;
  row[WF_SURFACE_BYTES] = surface ? bytes : 0;
  row[WF_X] = x;
  row[WF_Y] = y;
  text_append_fit(g_win.titles[index], 0, WLIB_TITLE_BYTES, title ? title : "");
  g_win.current = index;
  wlib_damage_reset(index);
  trace_window_line(index);
  return index;
}

// The server call needs the handle, so it comes before the handle is zeroed. Title, size and
// position stay in the row, and a second call returns at once.
void wlib_window_destroy(u64 window) {
  if (!wlib_window_open_slot(window)) return;
  sys_window_destroy(g_win.rows[window][WF_HANDLE]);
  g_win.rows[window][WF_HANDLE] = 0;
  surface_clear(window);
  wlib_widgets_hide_window(window);
}

// Changes the server's title only; the stored title that wlib_window_title_store answers stays.
void wlib_window_title_set(u64 window, const char* title) {
  if (window >= WLIB_WINDOWS) return;
  sys_window_set_title(g_win.rows[window][WF_HANDLE], title);
}

void wlib_window_title_store_set(u64 window, const char* title) {
  if (window >= WLIB_WINDOWS) return;
  text_append_fit(g_win.titles[window], 0, WLIB_TITLE_BYTES, title ? title : "");
}

bool wlib_window_prop6_set(u64 window, u64 low, u64 high) {
  if (!wlib_window_open_slot(window)) return false;
  // Two 32-bit halves in one word: low 5 and high 1 give 0x100000005. Low is masked so that it
  // cannot spill into high.
  return sys_window_set_property(g_win.rows[window][WF_HANDLE], WIN_PROP_RANGE, (high << 32) | (low & 0xFFFFFFFF));
}

bool wlib_window_active(u64 window) {
  if (!wlib_window_open_slot(window)) return false;
  return sys_window_attribute(g_win.rows[window][WF_HANDLE], WIN_ATTR_ACTIVE) == 1;
}

u64 wlib_window_surface(u64 window) { return wlib_win_get(window, WF_SURFACE); }

bool wlib_window_surface_ok(u64 window) {
  return wlib_window_open_slot(window) && sys_window_surface_ok(g_win.rows[window][WF_HANDLE]);
}

// Answers the new buffer's address, or 0. The old surface is unmapped on every path past the first
// check, failures included, so callers must drop the old address. WF_W and WF_H are not touched.
u64 wlib_window_surface_resize(u64 window, u64 w, u64 h) {
  if (!wlib_window_open_slot(window) || g_win.rows[window][WF_SURFACE] == 0) return 0;
  u64 bytes = w * h * 4;
  void* fresh = shm_buffer_create(bytes);
  if (!fresh) {
    surface_clear(window);
    return 0;
  }
  i64 fd = shm_last_fd();
  bool attached = sys_window_attach_surface(g_win.rows[window][WF_HANDLE], fd);
  shm_close_fd(fd);
  surface_clear(window);
  if (!attached) {
    mem_unmap(fresh, bytes);
    return 0;
  }
  g_win.rows[window][WF_SURFACE] = (u64)fresh;
  g_win.rows[window][WF_SURFACE_BYTES] = bytes;
  return (u64)fresh;
}

u64 wlib_window_handle(u64 window) { return wlib_win_get(window, WF_HANDLE); }
u64 wlib_window_width(u64 window) { return wlib_win_get(window, WF_W); }
u64 wlib_window_height(u64 window) { return wlib_win_get(window, WF_H); }

void wlib_window_refresh_pos(u64 window) {
  if (!wlib_window_open_slot(window)) return;
  u64 handle = g_win.rows[window][WF_HANDLE];
  i64 x = sys_window_attribute(handle, WIN_ATTR_X);
  i64 y = sys_window_attribute(handle, WIN_ATTR_Y);
  // Both answers are checked before either is stored, so a failed query leaves the old pair
  // intact.
  if (sys_failed(x) || sys_failed(y)) return;
  if ((u64)x == g_win.rows[window][WF_X] && (u64)y == g_win.rows[window][WF_Y]) return;
  g_win.rows[window][WF_X] = (u64)x;
  g_win.rows[window][WF_Y] = (u64)y;
  trace_window_line(window);
}

// Asks the server for the position on each call; a closed window answers its last stored x.
u64 wlib_window_x(u64 window) {
  wlib_window_refresh_pos(window);
  return wlib_win_get(window, WF_X);
}

u64 wlib_window_y(u64 window) {
  wlib_window_refresh_pos(window);
  return wlib_win_get(window, WF_Y);
}

// A failed offset query falls back to the stated offsets, as the inner
// variants do, instead of adding an error number to the position.
u64 wlib_window_client_x(u64 window) {
  if (!wlib_window_open_slot(window)) return 0;
  wlib_window_refresh_pos(window);
  return g_win.rows[window][WF_X] + attr_or(window, WIN_ATTR_CLIENT_DX, WLIB_CLIENT_DX_FALLBACK);
}

u64 wlib_window_client_y(u64 window) {
  if (!wlib_window_open_slot(window)) return 0;
  wlib_window_refresh_pos(window);
  return g_win.rows[window][WF_Y] + attr_or(window, WIN_ATTR_CLIENT_DY, WLIB_CLIENT_DY_FALLBACK);
}

// Unlike wlib_window_client_x, uses the stored position without refreshing it, and answers stored
// x plus the fallback for a closed window rather than 0.
u64 wlib_window_inner_x(u64 window) {
  if (!wlib_window_open_slot(window)) return wlib_win_get(window, WF_X) + WLIB_CLIENT_DX_FALLBACK;
  return g_win.rows[window][WF_X] + attr_or(window, WIN_ATTR_CLIENT_DX, WLIB_CLIENT_DX_FALLBACK);
}

u64 wlib_window_inner_y(u64 window) {
  if (!wlib_window_open_slot(window)) return wlib_win_get(window, WF_Y) + WLIB_CLIENT_DY_FALLBACK;
  return g_win.rows[window][WF_Y] + attr_or(window, WIN_ATTR_CLIENT_DY, WLIB_CLIENT_DY_FALLBACK);
}

// The marker caches go back to unknown too, so the next question looks for the files again.
void wlib_window_reset_for_tests() { g_win = fresh_state(); }
