// The loop driven through a real X11 window under Xvfb: a click and typed
// keys from the X tools reach the window library's widgets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "lib/wlib/painter.h"
#include "tests/support/xvfb.h"
#include "tests/wlib/input_fixture.h"

namespace {

// Steps the loop until the condition holds, at most XVFB_WAIT_MS of real time.
bool step_until(const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(XVFB_WAIT_MS);
  while (std::chrono::steady_clock::now() < end) {
    wlib_event_step();
    // The condition is checked after every single step, so a result that a later step replaces is
    // still seen.
    if (done()) return true;
    usleep(2000);
  }
  return false;
}

}  // namespace

TEST(WlibX11, ClickAndKeysReachTheWidgets) {
  Xvfb x;
  if (x.display.empty()) GTEST_SKIP() << "Xvfb cannot start here: " << x.why;
  // DISPLAY must be set before the window fixture starts the x11 server connection.
  setenv("DISPLAY", x.display.c_str(), 1);
  {
    InputWindow w("wm=x11\ndisplay_width=640\ndisplay_height=480\ndisplay_scale=1\n");
    ASSERT_NE(w.win, WLIB_NO_WINDOW);
    std::string id = std::to_string(host_wm_x11_window(w.handle));
    ASSERT_NE(id, "0");
    u64 button = InputWindow::add(WK_BUTTON, "ok", 10, 10, 80, 30);
    // Static, so the buffer outlives the widget that edits it in place.
    static char text[16];
    memset(text, 0, sizeof text);
    u64 field = InputWindow::add(WK_FIELD, text, 10, 60, 150, 24);
    wd_set(field, WD_AUX_D, sizeof text);
    wlib_event_step();
    ASSERT_EQ(run_tool({"xdotool", "windowfocus", "--sync", id}), 0);

    // The point 30,20 lies inside the button, which spans 10 to 90 across and 10 to 40 down.
    ASSERT_EQ(run_tool({"xdotool", "mousemove", "--sync", "--window", id, "30", "20", "click", "1"}), 0);
    bool clicked = false;
    EXPECT_TRUE(step_until([&] {
      // Results name a widget by its index plus one.
      clicked |= wlib_result()->widget == button + 1 && wlib_result()->code == WR_BUTTON;
      return clicked;
    }));

    ASSERT_EQ(run_tool({"xdotool", "mousemove", "--sync", "--window", id, "20", "70", "click", "1"}), 0);
    EXPECT_TRUE(step_until([&] { return wlib_focus_get() == field; }));
    // Left moves the caret between h and i, so x lands there and gives hxi; Return then reports
    // WR_ENTER.
    ASSERT_EQ(run_tool({"xdotool", "key", "h", "i", "Left", "x", "Return"}), 0);
    bool entered = false;
    EXPECT_TRUE(step_until([&] {
      entered |= wlib_result()->widget == field + 1 && wlib_result()->code == WR_ENTER;
      return entered;
    }));
    EXPECT_STREQ(text, "hxi");
    host_wm_reset();
  }
  // The connection closes after the window fixture is gone but while Xvfb still runs, since x
  // lives until the test ends.
  host_wm_x11_disconnect();
  unsetenv("DISPLAY");
}
