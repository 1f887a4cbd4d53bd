#include "lib/wlib/event_loop.h"

#include "lib/base/ping.h"
#include "lib/base/sys.h"
#include "lib/theme/theme_load.h"
#include "lib/wlib/a11y_export.h"
#include "lib/wlib/anim.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/keyboard.h"
#include "lib/wlib/platform.h"
#include "lib/wlib/pointer.h"
#include "lib/wlib/repaint.h"
#include "lib/wlib/widgets.h"
#include "lib/wlib/window.h"

namespace {

constexpr u64 NO_WAKE = ~0ull;

struct LoopState {
  u64 idle;
  bool idle_sleep;
  bool wait_refused;  // the server has no wait for input: the back-off polls
  u64 wake_at;        // wlib_clock_ms by which the next idle wait ends, NO_WAKE for none
  u64 theme_tick;
  bool theme_watched;
  u64 theme_flip;  // tick of the next day/night flip, THEME_NO_DUE for none
  u64 theme_changes;
  u64 menu;  // window, 6 = none
  u64 menu_result;
  u64 frames_seen;  // wlib_paint_frames at the end of the last step
  WlibDialog dialog;  // window 6 = none
};

LoopState fresh_state() {
  LoopState s{};
  s.wake_at = NO_WAKE;
  s.theme_flip = THEME_NO_DUE;
  s.menu = WLIB_NO_WINDOW;
  s.dialog.window = WLIB_NO_WINDOW;
  return s;
}

LoopState g_loop = fresh_state();

u64 payload_x(u64 p) { return (p >> 32) & 0xFFFF; }
u64 payload_y(u64 p) { return (p >> 16) & 0xFFFF; }
u64 payload_flags(u64 p) { return p & 0xFFFF; }

// A resize takes effect within the display and the band's widest row; a side
// of 0 is ignored.
void resize(u64 window, u64 w, u64 h) {
  if (w == 0 || h == 0) return;
  u64 dw = display_width(), dh = display_height();
  if (w > FB_DISPLAY_WIDTH_MAX) w = FB_DISPLAY_WIDTH_MAX;
  if (h > FB_DISPLAY_WIDTH_MAX) h = FB_DISPLAY_WIDTH_MAX;
  if (dw && w > dw) w = dw;
  if (dh && h > dh) h = dh;
  wlib_win_set(window, WF_W, w);
  wlib_win_set(window, WF_H, h);
  wlib_relayout();
  wlib_damage_reset(window);
  wlib_resize_count_add();
}

void close_event(u64 window) {
  wlib_win_set(window, WF_HANDLE, 0);
  if (window == g_loop.menu) {
    // The closed menu no longer takes keys; its slot is handed out again.
    g_loop.menu_result = WLIB_MENU_CANCELLED;
    g_loop.menu = WLIB_NO_WINDOW;
    if (window + 1 == wlib_window_count()) wlib_window_count_set(window);
  } else if (window == g_loop.dialog.window) {
    g_loop.dialog.state = DIALOG_CANCELLED;
  } else if (wlib_win_get(window, WF_TYPE) == WIN_NORMAL) {
    wlib_running_set(false);
  }
}

void dispatch(u64 window, const WinEvent& ev) {
  u64 x = payload_x(ev.payload), y = payload_y(ev.payload), flags = payload_flags(ev.payload);
  switch (ev.type) {
    case WIN_EV_KEY: wlib_key_input(window, (u8)x); return;
    case WIN_EV_PRESS: wlib_pointer_press(window, x, y, flags); return;
    case WIN_EV_RELEASE: wlib_pointer_release(window, x, y); return;
    case WIN_EV_MOVE: wlib_pointer_move(window, x, y, flags); return;
    case WIN_EV_CLOSE: close_event(window); return;
    case WIN_EV_RESIZE: resize(window, x, y); return;
    case WIN_EV_READER: wlib_a11y_action(window, x); return;
    case WIN_EV_WHEEL_V: wlib_wheel_a(window, x, y, flags); return;
    case WIN_EV_WHEEL_H: wlib_wheel_b(window, x, y, flags); return;
    default: return;
  }
}

// Events of every open window, at most 64 per window; true when any came.
bool drain() {
  bool busy = false;
  for (u64 w = 0; w < wlib_window_count(); ++w) {
    if (wlib_window_handle(w) == 0) continue;
    for (u64 n = 0; n < WLIB_EVENTS_PER_WINDOW; ++n) {
      u64 handle = wlib_window_handle(w);  // a close event clears it
      WinEvent ev{};
      if (handle == 0 || !sys_window_next_event(handle, &ev)) break;
      busy = true;
      dispatch(w, ev);
    }
    wlib_key_flush_escape(w);
  }
  return busy;
}

void settle_menu() {
  const WlibResult* r = wlib_result();
  if (g_loop.menu >= WLIB_WINDOWS || r->widget == 0 || r->window != g_loop.menu) return;
  g_loop.menu_result = r->value;
  u64 owner = r->widget - 1;
  wlib_menu_close();
  if (g_loop.menu_result == WLIB_MENU_CANCELLED) {
    wlib_result_clear();
    return;
  }
  wlib_result_set(owner, WR_MENU, g_loop.menu_result, r->window);
}

void settle_dialog() {
  WlibDialog& d = g_loop.dialog;
  const WlibResult* r = wlib_result();
  if (d.window >= WLIB_WINDOWS || r->widget == 0) return;
  u64 widget = r->widget - 1;
  if (d.button_count > 0) {
    for (u64 i = 0; i < d.button_count && i < WLIB_DIALOG_BUTTONS; ++i)
      if (d.buttons[i] == widget) {
        d.choice = i;
        d.state = DIALOG_ACCEPTED;
        wlib_result_clear();
        return;
      }
    return;
  }
  if (widget == d.default_button || (widget == d.field && r->code == WR_ENTER)) {
    d.state = DIALOG_ACCEPTED;
    wlib_result_clear();
  } else if (widget == d.cancel_button) {
    d.state = DIALOG_CANCELLED;
    wlib_result_clear();
  }
}

// Waits for input or the due work, without a time limit when nothing is
// due; false when the server cannot wait.
bool wait_for_input(u64 wake_at) {
  u64 ms = WIN_WAIT_FOREVER;
  if (wake_at != NO_WAKE) {
    u64 now = wlib_clock_ms();
    if (wake_at <= now) return true;  // due now: the next pass comes at once
    ms = wake_at - now;
  }
  if (!sys_failed(sys_window_wait(ms))) return true;
  g_loop.wait_refused = true;
  return false;
}

// The end of a pass. A pass that took events or painted hands its work to
// the layers above and comes back at once. Otherwise, where the server offers
// the wait, the pass waits for input (a watched file's change included) or
// the earliest work that is due (what the layers above asked for, the theme
// watcher's next work, the next step of a running animation), however long
// that is; without the wait it yields or sleeps by the idle count.
void idle_back_off(bool busy, bool painted, bool animating) {
  u64 wake_at = g_loop.wake_at;
  g_loop.wake_at = NO_WAKE;
  if (busy || painted || animating) g_loop.idle = 0;
  else ++g_loop.idle;
  if (busy || painted) return;
  if (g_loop.idle_sleep && !g_loop.wait_refused) {
    if (animating) {
      u64 next = wlib_clock_ms() + WLIB_ANIM_STEP_MS;
      if (next < wake_at) wake_at = next;
    }
    if (wait_for_input(wake_at)) return;
  }
  if (animating) return;
  if (!g_loop.idle_sleep || g_loop.idle <= WLIB_IDLE_YIELD_PASSES) sys_call(SYS_SCHED_YIELD);
  else sleep_ms(g_loop.idle > WLIB_IDLE_SHORT_PASSES ? WLIB_IDLE_LONG_MS : WLIB_IDLE_SHORT_MS);
}

}  // namespace

u64 wlib_event_step() {
  wlib_result_clear();
  bool busy = drain();
  settle_menu();
  settle_dialog();
  wlib_theme_watch();
  u64 running = wlib_anim_advance();
  wlib_caret_tick();
  u64 painted = wlib_paint_all();
  // A frame the element layer presented since the last step (its canvas is
  // painted and presented between steps) counts as painting for the export.
  bool drawn = painted != 0 || wlib_paint_frames() != g_loop.frames_seen;
  g_loop.frames_seen = wlib_paint_frames();
  wlib_a11y_tick(drawn || busy);
  idle_back_off(busy, painted != 0, running != 0);
  const WlibResult* r = wlib_result();
  return r->widget ? r->widget - 1 : WLIB_NO_WIDGET;
}

void wlib_idle_sleep_enable() { g_loop.idle_sleep = true; }

void wlib_wake_within(u64 ms) {
  u64 at = wlib_clock_ms() + ms;
  if (at < g_loop.wake_at) g_loop.wake_at = at;
}

u64 wlib_idle_count() { return g_loop.idle; }
u64 wlib_theme_change_count() { return g_loop.theme_changes; }

namespace {

// The idle wait ends by the time the re-check has work (theme.conf changed
// and its poll due, the day/night flip), and not before the watcher may run.
void theme_wake(u64 now) {
  u64 due = theme_conf_due_tick();
  if (g_loop.theme_flip < due) due = g_loop.theme_flip;
  if (due == THEME_NO_DUE) return;
  u64 allowed = g_loop.theme_tick + WLIB_THEME_WATCH_TICKS;
  if (due < allowed) due = allowed;
  wlib_wake_within(due > now ? (due - now) * WLIB_TICK_MS : 0);
}

}  // namespace

void wlib_theme_watch() {
  u64 now = wlib_ticks();
  if (!g_loop.theme_watched || now - g_loop.theme_tick >= WLIB_THEME_WATCH_TICKS) {
    g_loop.theme_watched = true;
    g_loop.theme_tick = now;
    if (theme_recheck()) {
      ++g_loop.theme_changes;
      for (u64 w = 0; w < wlib_window_count(); ++w)
        if (wlib_window_open_slot(w)) wlib_damage_reset(w);
    }
    g_loop.theme_flip = theme_flip_due_tick();
  }
  theme_wake(now);
}

void wlib_menu_attach(u64 window) {
  g_loop.menu = wlib_win_get(window, WF_TYPE) == WIN_MENU && wlib_window_open_slot(window) ? window : WLIB_NO_WINDOW;
}
u64 wlib_menu_window() { return wlib_window_open_slot(g_loop.menu) ? g_loop.menu : WLIB_NO_WINDOW; }
u64 wlib_menu_result() { return g_loop.menu_result; }

void wlib_menu_close() {
  if (g_loop.menu >= WLIB_WINDOWS) return;
  u64 window = g_loop.menu;
  g_loop.menu = WLIB_NO_WINDOW;
  wlib_window_destroy(window);
  if (window + 1 == wlib_window_count()) wlib_window_count_set(window);
}

void wlib_dialog_attach(const WlibDialog* dialog) {
  g_loop.dialog = *dialog;
  g_loop.dialog.state = DIALOG_OPEN;
  g_loop.dialog.choice = 0;
  if (g_loop.dialog.button_count > WLIB_DIALOG_BUTTONS) g_loop.dialog.button_count = WLIB_DIALOG_BUTTONS;
  if (wlib_win_get(dialog->window, WF_TYPE) != WIN_DIALOG || !wlib_window_open_slot(dialog->window))
    g_loop.dialog.window = WLIB_NO_WINDOW;
}
u64 wlib_dialog_window() {
  return wlib_window_open_slot(g_loop.dialog.window) ? g_loop.dialog.window : WLIB_NO_WINDOW;
}
const WlibDialog* wlib_dialog() { return &g_loop.dialog; }
void wlib_dialog_detach() { g_loop.dialog.window = WLIB_NO_WINDOW; }

void wlib_event_loop_reset_for_tests() { g_loop = fresh_state(); }
