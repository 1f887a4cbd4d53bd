// The loop step: batches per window, close and resize events, the theme
// watcher's pace and the idle back-off on the host's virtual clock.
#include <gtest/gtest.h>

#include <string>

#include "host/host.h"
#include "host/window_server.h"
#include "lib/base/sys.h"
#include "lib/theme/shape.h"
#include "lib/theme/palette.h"
#include "lib/theme/theme_load.h"
#include "lib/wlib/anim.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/platform.h"
#include "tests/wlib/input_fixture.h"

namespace {

u64 queued(u64 handle) {
  HostWmWindow info{};
  host_wm_window(handle, &info);
  return info.queued;
}

// Steps that find nothing to do until the window's first paint is behind.
void settle() {
  for (int i = 0; i < 3; i++) wlib_event_step();
}

}  // namespace

TEST(WlibLoop, AtMostSixtyFourEventsPerWindowAndStep) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  for (int i = 0; i < 100; i++) ASSERT_TRUE(w.move(1 + i % 50, 1));
  w.step();
  EXPECT_EQ(queued(w.handle), 36u);
  w.step();
  EXPECT_EQ(queued(w.handle), 0u);
}

TEST(WlibLoop, CloseEvents) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  u64 popup = wlib_window_create(10, 10, 50, 50, nullptr, WIN_POPUP);
  u64 popup_handle = wlib_window_handle(popup);
  ASSERT_TRUE(host_wm_inject_close(popup_handle));
  w.step();
  EXPECT_EQ(wlib_window_handle(popup), 0u);
  EXPECT_TRUE(wlib_running()) << "a popup's close only clears its handle";

  u64 menu = wlib_window_create(10, 10, 50, 50, nullptr, WIN_MENU);
  wlib_menu_attach(menu);
  ASSERT_TRUE(host_wm_inject_close(wlib_window_handle(menu)));
  EXPECT_EQ(w.step(), WLIB_NO_WIDGET);
  EXPECT_EQ(wlib_menu_result(), WLIB_MENU_CANCELLED);
  EXPECT_EQ(wlib_menu_window(), WLIB_NO_WINDOW);
  EXPECT_TRUE(wlib_running());

  u64 dlg = wlib_window_create(10, 10, 50, 50, nullptr, WIN_DIALOG);
  WlibDialog d{};
  d.window = dlg;
  d.default_button = d.cancel_button = d.field = WLIB_NO_WIDGET;
  wlib_dialog_attach(&d);
  ASSERT_TRUE(host_wm_inject_close(wlib_window_handle(dlg)));
  w.step();
  EXPECT_EQ(wlib_dialog()->state, (u64)DIALOG_CANCELLED);
  EXPECT_TRUE(wlib_running());

  ASSERT_TRUE(host_wm_inject_close(w.handle));
  w.step();
  EXPECT_FALSE(wlib_running());
  EXPECT_EQ(wlib_window_handle(w.win), 0u);
}

TEST(WlibLoop, ResizeEvents) {
  struct Case {
    const char* conf;
    u64 w, h;          // the event's size
    u64 want_w, want_h;
    bool handled;
  };
  const Case cases[] = {
      {"display_width=1920\ndisplay_height=1080\n", 800, 600, 800, 600, true},
      {"display_width=640\ndisplay_height=480\n", 800, 600, 640, 480, true},   // cut to the display
      {"display_width=320\ndisplay_height=9000\n", 300, 8500, 300, 8192, true},  // and to 8192
      {"display_width=640\ndisplay_height=480\n", 0, 100, 320, 200, false},     // a side of 0 is ignored
      {"display_width=640\ndisplay_height=480\n", 100, 0, 320, 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    InputWindow w(std::string(c.conf) + "display_scale=1\nclock=virtual\n");
    ASSERT_NE(w.win, WLIB_NO_WINDOW);
    u64 column = wlib_column_open(w.win, 0, 0, 0, 0, 0, 0);
    u64 b = wlib_widget_register(WK_BUTTON, (u64) "b", 0, 0, true);
    (void)column;
    settle();
    u64 before = wlib_resize_count();
    ASSERT_TRUE(host_wm_inject(w.handle, WIN_EV_RESIZE, win_event_payload(c.w, c.h, 0)));
    w.step();
    EXPECT_EQ(wlib_window_width(w.win), c.want_w);
    EXPECT_EQ(wlib_window_height(w.win), c.want_h);
    EXPECT_EQ(wlib_resize_count(), before + (c.handled ? 1 : 0));
    if (c.handled) { EXPECT_EQ(wd_get(b, WD_W), c.want_w & ~(u64)3) << "laid out again to the new width"; }
  }
}

TEST(WlibLoop, ResizeDamagesTheWholeWindow) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  // A canvas in the far corner shows a change of its pixels only when that
  // corner is painted again.
  static u32 pixels[40 * 15];
  std::fill(std::begin(pixels), std::end(pixels), 0x112233u);
  u64 canvas = InputWindow::add(WK_CANVAS, pixels, 150, 80, 40, 15, false);
  wlib_canvas_set_pixels(canvas, pixels, 40, 15, 40);
  settle();
  std::fill(std::begin(pixels), std::end(pixels), 0x445566u);
  w.step();
  u32 shown = 0;
  ASSERT_TRUE(host_wm_pixel(w.handle, 170, 90, &shown));
  ASSERT_EQ(shown, 0x112233u) << "nothing damaged";
  ASSERT_TRUE(host_wm_inject(w.handle, WIN_EV_RESIZE, win_event_payload(200, 100, 0)));
  w.step();
  ASSERT_TRUE(host_wm_pixel(w.handle, 170, 90, &shown));
  EXPECT_EQ(shown, 0x445566u) << "the resize damaged the window whole";
}

TEST(WlibLoop, ThemeLookedAtAtMostEveryTwentyFiveTicks) {
  InputWindow w(InputWindow::CONF, true);  // with the default root's schemes
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  settle();
  u64 changes = wlib_theme_change_count();
  w.r.root.host_conf("high_contrast=1");
  for (int i = 0; i < 10; i++) w.step();
  host_clock_advance_ms(240);
  w.step();
  EXPECT_EQ(wlib_theme_change_count(), changes) << "not looked at again within 25 ticks";
  host_clock_advance_ms(10);
  u64 blits = host_wm_stats().blits;
  w.step();
  EXPECT_EQ(wlib_theme_change_count(), changes + 1);
  EXPECT_GT(host_wm_stats().blits, blits) << "every open window repainted";
}

// Where the server has no wait for input, idle passes poll: they yield, then
// sleep 8 ms, then 40 ms.
TEST(WlibLoop, IdleBackOffWithoutTheWaitOnTheVirtualClock) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  host_config()->wm_wait_off = true;
  settle();
  // Without the switch idle passes only yield: the virtual clock stands.
  u64 t0 = host_clock_ms();
  for (int i = 0; i < 600; i++) w.step();
  EXPECT_EQ(host_clock_ms(), t0);
  EXPECT_GE(wlib_idle_count(), 600u);

  wlib_idle_sleep_enable();
  ASSERT_TRUE(w.move(5, 5));
  w.step();
  EXPECT_EQ(wlib_idle_count(), 0u) << "an event resets the count";
  struct Phase {
    int passes;
    u64 ms_each;
  };
  const Phase phases[] = {{200, 0}, {300, 8}, {20, 40}};
  for (const Phase& p : phases) {
    SCOPED_TRACE(p.ms_each);
    for (int i = 0; i < p.passes; i++) {
      u64 before = host_clock_ms();
      w.step();
      ASSERT_EQ(host_clock_ms() - before, p.ms_each) << "idle pass " << wlib_idle_count();
    }
  }
  EXPECT_EQ(wlib_idle_count(), 520u);
  ASSERT_TRUE(w.key("a"));
  w.step();
  EXPECT_EQ(wlib_idle_count(), 0u);
  u64 before = host_clock_ms();
  w.step();
  EXPECT_EQ(host_clock_ms(), before) << "yielding again after any event";
}

// With the server's wait, an idle loop sleeps until input or the work that
// is due: the pass that takes input comes back at once, every other one
// waits, and with nothing due it does not wake (on the virtual clock the
// server's longest wait passes).
TEST(WlibLoop, IdleLoopSleepsUntilInputOrDueWork) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  w.r.root.write("/etc/theme.conf", "mode=dark\n");
  theme_load();  // watched: its changes end a wait, no poll does
  wlib_idle_sleep_enable();
  settle();
  ASSERT_TRUE(w.move(5, 5));
  u64 t0 = host_clock_ms();
  w.step();
  EXPECT_EQ(host_clock_ms(), t0) << "the pass that takes input does not wait";
  ASSERT_EQ(wlib_idle_count(), 0u);

  // Nothing due: each idle pass waits as long as the server lets it; the
  // theme watcher runs at each of them and finds nothing.
  u64 polls = host_wm_stats().polls, themes = wlib_theme_change_count();
  for (int i = 0; i < 10; i++) {
    u64 before = host_clock_ms();
    w.step();
    ASSERT_EQ(host_clock_ms() - before, HOST_WM_WAIT_MAX_MS) << "idle pass " << i;
  }
  EXPECT_LE(host_wm_stats().polls - polls, 10u) << "one look at the server per wake";
  EXPECT_EQ(wlib_theme_change_count(), themes);

  struct Due {
    u64 within_ms;
    u64 slept_ms;
  };
  const Due dues[] = {{30, 30}, {0, 0}, {999, 999}, {5000, 5000}, {90000, HOST_WM_WAIT_MAX_MS}};
  for (const Due& d : dues) {
    wlib_wake_within(d.within_ms);
    u64 before = host_clock_ms();
    w.step();
    EXPECT_EQ(host_clock_ms() - before, d.slept_ms) << "due within " << d.within_ms;
  }
  wlib_wake_within(200);
  wlib_wake_within(70);
  u64 before = host_clock_ms();
  w.step();
  EXPECT_EQ(host_clock_ms() - before, 70u) << "the earliest due work counts";
  before = host_clock_ms();
  w.step();
  EXPECT_EQ(host_clock_ms() - before, HOST_WM_WAIT_MAX_MS) << "a pass uses up what was due";

  // Input ends the wait without the time passing; the pass that takes it
  // comes back at once, and the one after it waits again.
  ASSERT_TRUE(w.key("a"));
  before = host_clock_ms();
  EXPECT_EQ(sys_window_wait(500), 1);
  EXPECT_EQ(host_clock_ms(), before);
  w.step();
  EXPECT_EQ(wlib_idle_count(), 0u);
  EXPECT_EQ(host_clock_ms(), before);
  w.step();
  EXPECT_EQ(host_clock_ms() - before, HOST_WM_WAIT_MAX_MS);
}

// theme.conf rewritten by another program while the loop sleeps: the
// file's watch ends the wait at once and the watcher takes the new look,
// with no timer involved; a change that comes right after a comparison waits
// only until its poll is due.
TEST(WlibLoop, ThemeConfWrittenElsewhereEndsTheIdleWait) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  w.r.root.write("/etc/theme.conf", "mode=dark\n");
  theme_load();  // watched from here on
  wlib_idle_sleep_enable();
  settle();
  u64 before = host_clock_ms();
  w.step();
  ASSERT_EQ(host_clock_ms() - before, HOST_WM_WAIT_MAX_MS) << "asleep while nothing changes";

  u64 themes = wlib_theme_change_count();
  w.r.root.write("/etc/theme.conf", "mode=light\n");
  before = host_clock_ms();
  for (int i = 0; i < 3 && wlib_theme_change_count() == themes; i++) w.step();
  EXPECT_EQ(wlib_theme_change_count(), themes + 1);
  EXPECT_FALSE(theme_is_dark());
  EXPECT_EQ(host_clock_ms(), before) << "the change ended the wait";

  w.r.root.write("/etc/theme.conf", "mode=dark\n");
  for (int i = 0; i < 3 && wlib_theme_change_count() == themes + 1; i++) w.step();
  EXPECT_EQ(wlib_theme_change_count(), themes + 2);
  EXPECT_TRUE(theme_is_dark());
  EXPECT_EQ(host_clock_ms() - before, THEME_POLL_TICKS * WLIB_TICK_MS) << "compared at most every 50 ticks";
}

// In automatic mode the idle wait ends when the clock crosses dark_start,
// and the look turns dark then.
TEST(WlibLoop, IdleLoopWakesForTheDayNightFlip) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  w.r.root.write("/etc/theme.conf", "mode=light\n");
  theme_load();
  wlib_idle_sleep_enable();
  settle();
  // The clock at 18:59:30 UTC, whatever virtual time passed before.
  constexpr i64 DAY_START = 1699920000;  // 2023-11-14 00:00:00 UTC
  i64 epoch = DAY_START + 18 * 3600 + 59 * 60 + 30 - (i64)(host_clock_ms() / 1000);
  w.r.root.host_conf("clock_epoch=" + std::to_string(epoch) + "\n");
  i64 secs = sys_call(KSYS_CLOCK, CLOCK_HOUR) * 3600 + sys_call(KSYS_CLOCK, CLOCK_MINUTE) * 60 +
             sys_call(KSYS_CLOCK, CLOCK_SECOND);
  ASSERT_EQ(secs, 18 * 3600 + 59 * 60 + 30);
  u64 to_flip = 30000 - host_clock_ms() % 1000;

  w.r.root.write("/etc/theme.conf", "mode=auto\nlight_start=07:00\ndark_start=19:00\n");
  u64 before = host_clock_ms();
  for (int i = 0; i < 4 && host_clock_ms() == before; i++) w.step();
  // The clock's seconds are whole: the wake comes within a second after.
  EXPECT_GE(host_clock_ms() - before, to_flip) << "asleep until dark_start";
  EXPECT_LT(host_clock_ms() - before, to_flip + 1000) << "asleep until dark_start";
  for (int i = 0; i < 3 && !theme_is_dark(); i++) w.step();
  EXPECT_TRUE(theme_is_dark());
}

// A running animation is work due at the next clock tick: a pass that did
// not paint its step waits a tick for the next one instead of spinning. The
// canvas, which shows its owner's pixels whatever its state, has none.
TEST(WlibLoop, AnimationPassesWaitATickEach) {
  InputWindow w(InputWindow::CONF, true);  // the default root's shape: motion above 0
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  InputWindow::add(WK_BUTTON, "OK", 10, 10, 80, 24);
  static u32 pixels[40 * 20];
  u64 canvas = wlib_canvas_create(pixels, 40, 20);
  wd_set(canvas, WD_X, 200);
  wd_set(canvas, WD_Y, 100);
  wlib_idle_sleep_enable();
  settle();
  ASSERT_TRUE(w.move(30, 20));
  w.step();
  ASSERT_GT(theme_motion_ms(0), 0u);
  ASSERT_EQ(wlib_anim_in_use(), 1u) << "the hover of the button plays out";
  // Each pass either paints the next step or waits a tick for it.
  u64 passes = 0;
  while (wlib_anim_in_use() > 0 && passes < 100) {
    u64 before = host_clock_ms(), blits = host_wm_stats().blits;
    w.step();
    ++passes;
    bool painted = host_wm_stats().blits != blits, waited = host_clock_ms() - before == WLIB_ANIM_STEP_MS;
    if (wlib_anim_in_use() > 0) {
      ASSERT_NE(painted, waited) << "pass " << passes;
    }
  }
  EXPECT_LE(passes, 2 * (theme_motion_ms(0) / WLIB_ANIM_STEP_MS) + 4);
  u64 before = host_clock_ms();
  w.step();
  EXPECT_EQ(host_clock_ms() - before, HOST_WM_WAIT_MAX_MS) << "asleep once it is over";

  ASSERT_TRUE(w.move(210, 110));
  w.step();
  EXPECT_EQ(wlib_anim_in_use(), 1u) << "the button's hover ends";
  for (int i = 0; i < 100 && wlib_anim_in_use() > 0; i++) w.step();
  ASSERT_TRUE(w.move(215, 112));
  u64 blits = host_wm_stats().blits;
  w.step();
  w.step();
  EXPECT_EQ(wlib_anim_in_use(), 0u) << "no animation of the canvas";
  EXPECT_EQ(host_wm_stats().blits, blits) << "nothing repainted";
}
