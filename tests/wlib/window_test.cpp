// Start-up, marker files, the window table and the caret.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "lib/wlib/painter.h"
#include "lib/wlib/text.h"
#include "tests/wlib/wlib_fixture.h"

namespace {

// The tests run the library on a headless window server and compare its own getters with what the
// server holds. Each builds a fresh WlibRoot first, which writes the host configuration and clears
// the library's tables, and marker files are written before the start-up or query that should
// notice them. Most then call wlib_init and open windows by slot number, the index that the other
// window calls take. Where printed lines matter, standard output is captured around the call, as
// this helper does for start-up, handing back the text and passing success through the pointer.
std::string init_output(bool* ok) {
  testing::internal::CaptureStdout();
  *ok = wlib_init(false, false);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(WlibStart, DisplaySizes) {
  struct Case {
    const char* conf;
    bool ok;
  };
  // The width limit is inclusive: 8192 starts and 8193 is refused. A zero in either dimension is
  // refused as well.
  const Case cases[] = {
      {"display_width=320\ndisplay_height=200\n", true},
      {"display_width=8192\ndisplay_height=100\n", true},
      {"display_width=8193\ndisplay_height=100\n", false},
      {"display_width=0\ndisplay_height=200\n", false},
      {"display_width=320\ndisplay_height=0\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conf);
    // Built inside the loop, so every case starts from empty tables and its own configuration, and
    // the destructor clears them again before the next one.
    WlibRoot r(c.conf);
    EXPECT_EQ(wlib_init(false, false), c.ok);
  }
}

TEST(WlibStart, TraceFontLineAndCaretBlink) {
  struct Case {
    bool uitrace, uiblink, blink, font_line;
  };
  // Blinking is off in just one combination, uitrace without uiblink. With uiblink alone nothing
  // changes, because the caret blinks by default.
  const Case cases[] = {
      {false, false, true, false},
      {false, true, true, false},
      {true, false, false, true},
      {true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.uitrace) + std::to_string(c.uiblink));
    WlibRoot r;
    // The marker files are empty: being there is what switches them on.
    if (c.uitrace) r.root.write("/etc/uitrace", "");
    if (c.uiblink) r.root.write("/etc/uiblink", "");
    bool ok;
    std::string out = init_output(&ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(wlib_caret_blink_enabled(), c.blink);
    EXPECT_EQ(wlib_trace_on(), c.uitrace);
    EXPECT_TRUE(wlib_caret_visible());
    if (c.font_line) {
      u64 px = wlib_font_px();
      // The height is the pixel size plus a quarter in integer division, so 18 px would give 18 +
      // 4 = 22.
      std::string want = "wlib: font ui px=" + std::to_string(px) + " asc=" + std::to_string(wlib_font_ascent(0, px)) +
                         " h=" + std::to_string(px + px / 4) + "\n";
      EXPECT_NE(out.find(want), std::string::npos) << out;
    }
    EXPECT_EQ(out.find("wlib:") != std::string::npos, c.font_line) << out;
  }
}

TEST(WlibStart, MarkerFilesAskedOnce) {
  WlibRoot r;
  r.root.write("/etc/fulldamage", "");
  // The first query fixes each answer, so paintlog is asked while its file is still missing and
  // fulldamage while its file is there.
  EXPECT_FALSE(wlib_paintlog_enabled());
  EXPECT_TRUE(wlib_fulldamage_enabled());
  EXPECT_FALSE(wlib_paintdirect_enabled());
  // The answers are kept: later changes to the files are not seen.
  r.root.write("/etc/paintlog", "");
  r.root.remove("/etc/fulldamage");
  EXPECT_FALSE(wlib_paintlog_enabled());
  EXPECT_TRUE(wlib_fulldamage_enabled());
}

TEST(WlibWindows, OpenScalesAndFitsTheDisplay) {
  WlibRoot r("display_width=1920\ndisplay_height=1080\ndisplay_scale=2\n");
  ASSERT_TRUE(wlib_init(false, false));
  // Scale 2 turns the request into 2000 by 1400 at 200,200. That exceeds 1920 by 1080, so the size
  // is cut to the display and the position drops to 0,0.
  u64 w = wlib_window_open(100, 100, 1000, 700, "Einstellungen");
  ASSERT_EQ(w, 0u);
  EXPECT_EQ(wlib_window_width(w), 1920u);
  EXPECT_EQ(wlib_window_height(w), 1080u);
  EXPECT_EQ(wlib_win_get(w, WF_X), 0u);
  EXPECT_EQ(wlib_win_get(w, WF_Y), 0u);
  HostWmWindow info;
  ASSERT_TRUE(host_wm_window(wlib_window_handle(w), &info));
  EXPECT_EQ(info.w, 1920u);
  EXPECT_EQ(info.h, 1080u);
  // A window that would stick out is moved back to end at the edge.
  u64 v = wlib_window_open(900, 500, 100, 50, "t");
  // Scaled, the window is 200 by 100 at 1800,1000 and would end at 2000,1100. It moves back to
  // 1720,980 with its size kept.
  EXPECT_EQ(wlib_win_get(v, WF_X), 1920u - 200);
  EXPECT_EQ(wlib_win_get(v, WF_Y), 1080u - 100);
}

TEST(WlibWindows, SixSlotsNeverReused) {
  WlibRoot r;
  ASSERT_TRUE(wlib_init(false, false));
  for (u64 i = 0; i < WLIB_WINDOWS; ++i) EXPECT_EQ(wlib_window_create(0, 0, 40, 20, "w", WIN_NORMAL), i);
  wlib_window_destroy(2);
  EXPECT_EQ(wlib_window_handle(2), 0u);
  // Closing slot 2 clears its handle but does not free the slot, so with all slots handed out once
  // a further create fails.
  EXPECT_EQ(wlib_window_create(0, 0, 40, 20, "w", WIN_NORMAL), WLIB_NO_WINDOW);
  // Queries on closed and out-of-range slots answer 0 or false.
  EXPECT_EQ(wlib_window_client_x(2), 0u);
  EXPECT_FALSE(wlib_window_active(2));
  EXPECT_FALSE(wlib_window_surface_ok(7));
  EXPECT_EQ(wlib_win_get(6, WF_HANDLE), 0u);
  // Slot 0 is still open, so here it is the field index that is out of range.
  EXPECT_EQ(wlib_win_get(0, WIN_FIELDS), 0u);
  wlib_win_set(9, WF_W, 5);  // ignored
  EXPECT_FALSE(wlib_window_prop6_set(2, 1, 2));
  EXPECT_TRUE(wlib_window_prop6_set(0, 1, 2));
}

TEST(WlibWindows, DestroyHidesItsWidgets) {
  WlibRoot r;
  ASSERT_TRUE(wlib_init(false, false));
  u64 a = wlib_window_create(0, 0, 40, 20, "a", WIN_NORMAL);
  // Registering names no window: the widget goes to the window created last. Each widget must
  // therefore be registered before the next window is created.
  u64 wa = wlib_widget_register(WK_BUTTON, 0, 10, 10, true);
  u64 b = wlib_window_create(0, 0, 40, 20, "b", WIN_NORMAL);
  u64 wb = wlib_widget_register(WK_BUTTON, 0, 10, 10, true);
  wlib_window_destroy(a);
  EXPECT_TRUE(wd_get(wa, WD_FLAGS) & WDF_HIDDEN);
  EXPECT_FALSE(wd_get(wb, WD_FLAGS) & WDF_HIDDEN);
  // The count covers slots handed out, not windows still open, so it stays at 2 after the close.
  EXPECT_EQ(wlib_window_count(), 2u);
  EXPECT_NE(wlib_window_handle(b), 0u);
}

TEST(WlibWindows, SharedSurfaceOnlyFrom32By16) {
  struct Case {
    u64 w, h;
    bool request, surface;
  };
  // The limits hold for each side, not for the area: 31 by 100 has far more pixels than 32 by 16
  // and still gets no surface. Without a request even a large window gets none.
  const Case cases[] = {
      {32, 16, true, true}, {31, 100, true, false}, {100, 15, true, false}, {100, 100, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    WlibRoot r;
    ASSERT_TRUE(wlib_init(false, false));
    // The request is a standing setting read when a window is created, so it has to come first.
    wlib_surface_request(c.request);
    u64 w = wlib_window_create(0, 0, c.w, c.h, "s", WIN_NORMAL);
    ASSERT_EQ(w, 0u);
    EXPECT_EQ(wlib_window_surface(w) != 0, c.surface);
    // A surface takes 4 bytes per pixel, so 32 by 16 needs 2048 bytes.
    EXPECT_EQ(wlib_win_get(w, WF_SURFACE_BYTES), c.surface ? c.w * c.h * 4 : 0);
    HostWmWindow info;
    ASSERT_TRUE(host_wm_window(wlib_window_handle(w), &info));
    EXPECT_EQ(info.has_surface, c.surface);
  }
}

TEST(WlibWindows, SurfaceResize) {
  WlibRoot r;
  ASSERT_TRUE(wlib_init(false, false));
  wlib_surface_request(true);
  u64 w = wlib_window_create(0, 0, 64, 32, "s", WIN_NORMAL);
  u32* s = (u32*)wlib_window_surface_resize(w, 128, 64);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(wlib_win_get(w, WF_SURFACE_BYTES), 128u * 64 * 4);
  // Index 8191 is the last pixel of the new size, and the old 64 by 32 surface held only 2048.
  s[128 * 64 - 1] = 0x123456;  // the whole new mapping is usable
  wlib_surface_request(false);
  u64 plain = wlib_window_create(0, 0, 64, 32, "p", WIN_NORMAL);
  EXPECT_EQ(wlib_window_surface_resize(plain, 10, 10), 0u);
}

TEST(WlibWindows, PositionsAndClientOffsets) {
  WlibRoot r;
  ASSERT_TRUE(wlib_init(false, false));
  u64 w = wlib_window_create(100, 50, 40, 20, "p", WIN_NORMAL);
  u64 h = wlib_window_handle(w);
  host_wm_attr_set(h, WIN_ATTR_CLIENT_DX, 4);
  host_wm_attr_set(h, WIN_ATTR_CLIENT_DY, 30);
  // The client origin is the window position plus the server's offset: 100 + 4 and 50 + 30.
  EXPECT_EQ(wlib_window_client_x(w), 104u);
  EXPECT_EQ(wlib_window_client_y(w), 80u);
  EXPECT_EQ(wlib_window_inner_y(w), 80u);
  // A failed query falls back to the offsets 2 and 22 in every variant.
  host_wm_attr_set(h, WIN_ATTR_CLIENT_DX, -22);
  host_wm_attr_set(h, WIN_ATTR_CLIENT_DY, -22);
  EXPECT_EQ(wlib_window_inner_x(w), 102u);
  EXPECT_EQ(wlib_window_inner_y(w), 72u);
  EXPECT_EQ(wlib_window_client_x(w), 102u);
  EXPECT_EQ(wlib_window_client_y(w), 72u);
  // The server moved the window: the refresh picks it up.
  host_wm_attr_set(h, WIN_ATTR_X, 300);
  host_wm_attr_set(h, WIN_ATTR_Y, 200);
  EXPECT_EQ(wlib_window_x(w), 300u);
  EXPECT_EQ(wlib_window_y(w), 200u);
}

// The title copy the accessibility export names a window by: the whole
// created title (up to 255 bytes, ending on a whole character); the server's
// title may change apart from it, and it is given anew on its own.
TEST(WlibWindows, TitleCopyKeepsTheWholeTitle) {
  WlibRoot r;
  ASSERT_TRUE(wlib_init(false, false));
  std::string title(50, 'x');
  // The single y exposes a copy whose characters were shifted, which fifty equal letters would
  // hide.
  title[38] = 'y';
  u64 w = wlib_window_create(0, 0, 40, 20, title.c_str(), WIN_NORMAL);
  EXPECT_EQ(std::string(wlib_window_title_store(w)), title);
  // The last character takes two bytes in UTF-8, which makes 256 in all. A plain cut at 255 would
  // keep half of it, so the whole character goes and 254 bytes remain.
  std::string longer = std::string(254, 'a') + "\xc3\xa4";
  wlib_window_title_store_set(w, longer.c_str());
  EXPECT_EQ(std::string(wlib_window_title_store(w)), std::string(254, 'a')) << "cut before the character";
  wlib_window_title_store_set(w, title.c_str());
  wlib_window_title_set(w, "other");
  EXPECT_EQ(std::string(wlib_window_title_store(w)), title);
  HostWmWindow info;
  ASSERT_TRUE(host_wm_window(wlib_window_handle(w), &info));
  EXPECT_STREQ(info.title, "other");
}

TEST(WlibCaret, BlinksInTextFieldsEvery500Ms) {
  // With the virtual clock, time moves only through host_clock_advance_ms, so 499 ms and then 1 ms
  // more test the exact limit.
  WlibRoot r("display_width=320\ndisplay_height=200\nclock=virtual\n");
  r.root.write("/etc/uitrace", "");
  // Tracing alone would turn blinking off, so this second marker is needed to get both the
  // blinking and its trace line.
  r.root.write("/etc/uiblink", "");
  testing::internal::CaptureStdout();
  ASSERT_TRUE(wlib_init(false, false));
  u64 w = wlib_window_create(0, 0, 100, 50, "c", WIN_NORMAL);
  u64 field = wlib_widget_register(WK_FIELD, 0, 50, 20, true);
  // The field gets the focus by being registered, and the tick goes by the focused widget.
  ASSERT_EQ(wlib_focus_get(), field);
  testing::internal::GetCapturedStdout();
  host_clock_advance_ms(499);
  wlib_caret_tick();
  EXPECT_TRUE(wlib_caret_visible());
  host_clock_advance_ms(1);
  testing::internal::CaptureStdout();
  wlib_caret_tick();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(wlib_caret_visible());
  EXPECT_EQ(out, "wlib: caret vis=0 n=1 pid=" + std::to_string(getpid()) + "\n");
  // The server asks for a steady caret: it shows and stays.
  host_wm_attr_set(wlib_window_handle(w), WIN_ATTR_STEADY_CARET, 1);
  host_clock_advance_ms(500);
  wlib_caret_tick();
  EXPECT_TRUE(wlib_caret_visible());
  // Bringing the caret back for the steady setting is not counted as a toggle.
  EXPECT_EQ(wlib_caret_toggles(), 1u);
  // A button never blinks.
  host_wm_attr_clear(wlib_window_handle(w), WIN_ATTR_STEADY_CARET);
  // Changing the kind in place leaves the focus where it is, so the kind is all that differs.
  wd_set(field, WD_KIND, WK_BUTTON);
  host_clock_advance_ms(500);
  wlib_caret_tick();
  EXPECT_EQ(wlib_caret_toggles(), 1u);
}
