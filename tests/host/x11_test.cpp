// The window server on a real X display: Xvfb, driven with xdotool.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/window_server.h"
#include "lib/base/sys.h"
#include "lib/wlib/platform.h"
#include "lib/wlib/shm.h"
#include "tests/support/screen_reader.h"
#include "tests/support/temp_root.h"
#include "tests/support/xvfb.h"

namespace {

// A window of w x h on the X display whose pixels live in a shared surface.
struct XWindow {
  u32* surface = nullptr;
  i64 h = -1;
};

XWindow x_window(u64 w, u64 h, const char* title) {
  XWindow win;
  win.surface = (u32*)shm_buffer_create(w * h * 4);
  if (!win.surface) return win;
  i64 fd = shm_last_fd();
  win.h = sys_window_create(0, 0, w, h, title, fd);
  shm_close_fd(fd);
  return win;
}

// An X server of the test's own, named by DISPLAY while the test runs; the
// window server is left as it was found (windows gone, display let go).
class HostX11 : public ::testing::Test {
 protected:
  Xvfb x;
  void SetUp() override {
    if (x.display.empty()) GTEST_SKIP() << "Xvfb cannot start here: " << x.why;
    setenv("DISPLAY", x.display.c_str(), 1);
  }
  void TearDown() override {
    host_wm_reset();
    host_wm_x11_disconnect();
    unsetenv("DISPLAY");
  }
  // A window on the display, from a window server started afresh on a root
  // that shows windows there.
  XWindow open_window(TempRoot& root, u64 w, u64 h, const char* title) {
    root.host_conf("wm=x11\ndisplay_width=640\ndisplay_height=480");
    host_wm_reset();
    return x_window(w, h, title);
  }
};

}  // namespace

TEST_F(HostX11, KeyAndClickFromTheXTools) {
  TempRoot root;
  XWindow win = open_window(root, 200, 100, "xvfb window");
  ASSERT_NE(win.surface, nullptr);
  ASSERT_GT(win.h, 0);
  u32* surface = win.surface;
  i64 h = win.h;
  std::string id = std::to_string(host_wm_x11_window((u64)h));
  ASSERT_NE(id, "0");
  for (int i = 0; i < 200 * 100; i++) surface[i] = 0x336699;
  ASSERT_EQ(sys_window_present((u64)h, 0, 0, 200, 100), 0);
  WinEvent ev;
  sys_window_next_event((u64)h, &ev);  // shows the image
  ASSERT_EQ(run_tool({"xdotool", "windowfocus", "--sync", id}), 0);
  ASSERT_EQ(run_tool({"xdotool", "key", "a", "Up"}), 0);
  ASSERT_EQ(run_tool({"xdotool", "mousemove", "--sync", "--window", id, "10", "20", "click", "1"}), 0);

  std::vector<WinEvent> got;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(XVFB_WAIT_MS);
  bool released = false;
  while (!released && std::chrono::steady_clock::now() < end) {
    while (sys_window_next_event((u64)h, &ev)) {
      if (ev.type == WIN_EV_MOVE) continue;
      got.push_back(ev);
      released |= ev.type == WIN_EV_RELEASE;
    }
    usleep(2000);
  }
  std::vector<WinEvent> want = {
      {WIN_EV_KEY, win_event_payload('a', 0, 0)},  {WIN_EV_KEY, win_event_payload(27, 0, 0)},
      {WIN_EV_KEY, win_event_payload('[', 0, 0)},  {WIN_EV_KEY, win_event_payload('A', 0, 0)},
      {WIN_EV_PRESS, win_event_payload(10, 20, WIN_PTR_PRIMARY)},
      {WIN_EV_RELEASE, win_event_payload(10, 20, 0)},
  };
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) {
    EXPECT_EQ(got[i].type, want[i].type) << i;
    EXPECT_EQ(got[i].payload, want[i].payload) << i;
  }
  EXPECT_EQ(sys_window_attribute((u64)h, WIN_ATTR_ACTIVE), 1);

  // What the display shows is the presented image.
  u32 shown = 0;
  ASSERT_TRUE(host_wm_x11_pixel((u64)h, 50, 50, &shown));
  EXPECT_EQ(shown, 0x336699u);
}

// The display shows what the window shows: its surface put straight from the
// program's memory (the display maps it), or, without shared memory, copies
// of it. A partial present reaches the display as that rectangle.
TEST_F(HostX11, SurfaceShownByTheDisplay) {
  struct Case {
    const char* name;
    bool no_shm;
  } cases[] = {{"shared memory", false}, {"no shared memory", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.no_shm) setenv("IVRA_NO_SHM", "1", 1);
    TempRoot root;
    XWindow win = open_window(root, 120, 80, "surface");
    ASSERT_NE(win.surface, nullptr);
    ASSERT_GT(win.h, 0);
    u32* surface = win.surface;
    i64 h = win.h;
    for (int i = 0; i < 120 * 80; i++) surface[i] = 0x01336699;  // the keep-opaque mark is not shown
    ASSERT_EQ(sys_window_present((u64)h, 0, 0, 120, 80), 0);
    u64 copied = host_wm_stats().bytes_copied;
    for (u64 y = 10; y < 20; y++)
      for (u64 xx = 30; xx < 50; xx++) surface[y * 120 + xx] = 0xCC2211;
    ASSERT_EQ(sys_window_present((u64)h, 30, 10, 20, 10), 0);
    WinEvent ev;
    sys_window_next_event((u64)h, &ev);  // shows the damage
    EXPECT_EQ(host_wm_stats().bytes_copied, copied) << "the server copies nothing";
    EXPECT_EQ(host_wm_stats().images_made, 0u) << "nor makes an image of its own";
    u32 shown = 0;
    ASSERT_TRUE(host_wm_x11_pixel((u64)h, 35, 15, &shown));
    EXPECT_EQ(shown, 0xCC2211u);
    ASSERT_TRUE(host_wm_x11_pixel((u64)h, 60, 40, &shown));
    EXPECT_EQ(shown, 0x336699u);
    // Two rectangles apart are put apart: a pixel between them that changed
    // without a present is not shown. (The display's own events, an expose
    // that puts the window whole, are taken and shown first, and the display
    // has read the surface for them: a put from shared memory reads it when
    // the display gets to it.)
    sys_window_next_event((u64)h, &ev);
    sys_window_next_event((u64)h, &ev);
    ASSERT_TRUE(host_wm_x11_pixel((u64)h, 60, 40, &shown));
    for (u64 y = 60; y < 70; y++)
      for (u64 xx = 90; xx < 110; xx++) surface[y * 120 + xx] = 0x11AA22;
    surface[40 * 120 + 60] = 0x445566;
    ASSERT_EQ(sys_window_present((u64)h, 30, 10, 20, 10), 0);
    ASSERT_EQ(sys_window_present((u64)h, 90, 60, 20, 10), 0);
    // Shown at once, before the program looks for input again.
    ASSERT_TRUE(host_wm_x11_pixel((u64)h, 95, 65, &shown));
    EXPECT_EQ(shown, 0x11AA22u);
    ASSERT_TRUE(host_wm_x11_pixel((u64)h, 35, 15, &shown));
    EXPECT_EQ(shown, 0xCC2211u);
    ASSERT_TRUE(host_wm_x11_pixel((u64)h, 60, 40, &shown));
    EXPECT_EQ(shown, 0x336699u) << "what lies between the rectangles was put";
    host_wm_reset();
    host_wm_x11_disconnect();
    unsetenv("IVRA_NO_SHM");
  }
}

// A window with a surface goes on the display with its first present, never
// before: it is not seen without its picture.
TEST_F(HostX11, SurfaceWindowMappedWithItsFirstPresent) {
  TempRoot root;
  XWindow win = open_window(root, 90, 60, "mapped late");
  ASSERT_NE(win.surface, nullptr);
  ASSERT_GT(win.h, 0);
  i64 h = win.h;
  WinEvent ev;
  sys_window_next_event((u64)h, &ev);
  EXPECT_NE(run_tool({"xdotool", "search", "--onlyvisible", "--name", "mapped late"}), 0) << "on the display already";
  for (int i = 0; i < 90 * 60; i++) win.surface[i] = 0x336699;
  ASSERT_EQ(sys_window_present((u64)h, 0, 0, 90, 60), 0);
  bool visible = false;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(XVFB_WAIT_MS);
  while (!visible && std::chrono::steady_clock::now() < end) {
    visible = run_tool({"xdotool", "search", "--onlyvisible", "--name", "mapped late"}) == 0;
    if (!visible) usleep(2000);
  }
  EXPECT_TRUE(visible);
  u32 shown = 0;
  ASSERT_TRUE(host_wm_x11_pixel((u64)h, 40, 30, &shown));
  EXPECT_EQ(shown, 0x336699u);
  host_wm_reset();
  host_wm_x11_disconnect();
}

// A window destroyed on the display from outside (a window manager's or the
// X tools' destroy, not a polite WM_DELETE_WINDOW) reaches the program as a
// close, and the server leaves the display alone from then on: later
// presents and the program's own destroy send nothing for the window that
// is gone.
TEST_F(HostX11, WindowDestroyedOnTheDisplayIsAClose) {
  TempRoot root;
  XWindow win = open_window(root, 160, 90, "to be destroyed");
  ASSERT_NE(win.surface, nullptr);
  ASSERT_GT(win.h, 0);
  i64 h = win.h;
  std::string id = std::to_string(host_wm_x11_window((u64)h));
  ASSERT_NE(id, "0");
  ASSERT_EQ(sys_window_present((u64)h, 0, 0, 160, 90), 0);
  WinEvent ev;
  sys_window_next_event((u64)h, &ev);  // shows the image
  ASSERT_EQ(run_tool({"xdotool", "windowclose", id}), 0);

  bool closed = false;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(XVFB_WAIT_MS);
  while (!closed && std::chrono::steady_clock::now() < end) {
    while (!closed && sys_window_next_event((u64)h, &ev)) closed = ev.type == WIN_EV_CLOSE;
    if (!closed) usleep(2000);
  }
  EXPECT_TRUE(closed) << "no close event after the window was destroyed";
  EXPECT_EQ(host_wm_x11_window((u64)h), 0u) << "the window is no longer on the display";
  u32 shown = 0;
  EXPECT_FALSE(host_wm_x11_pixel((u64)h, 10, 10, &shown));
  // The program may still paint before it handles the close.
  EXPECT_EQ(sys_window_present((u64)h, 0, 0, 160, 90), 0);
  sys_window_next_event((u64)h, &ev);
  sys_window_destroy((u64)h);
}

// The real program on the display: it opens the display while it starts and
// shows its window there, drawn; a close from the control tool ends it.
TEST_F(HostX11, TheProgramShowsItsWindowOnTheDisplay) {
  TempRoot root;
  root.populate_default();
  root.host_conf("wm=x11");
  std::string program = settings_binary(), env_root = "IVRA_ROOT=" + root.path, env_display = "DISPLAY=" + x.display;
  char* argv[] = {program.data(), nullptr};
  char* envp[] = {env_root.data(), env_display.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp), 0);
  EXPECT_EQ(wmctl_run(root.path, pid, {"--timeout", "20", "wait-idle"}).status, 0);
  EXPECT_EQ(run_tool({"xdotool", "search", "--name", "Settings"}), 0) << "no window of the program on the display";
  EXPECT_EQ(wmctl_run(root.path, pid, {"close"}).status, 0);
  int status = -1;
  for (int i = 0; i < 2000 && waitpid(pid, &status, WNOHANG) == 0; i++) usleep(10000);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
