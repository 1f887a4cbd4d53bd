// The window server's images of windows and the sizes it takes from outside:
// images are the owner's alone and never left half-written, and a window is
// never made larger than the display.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "host/window_server.h"
#include "lib/base/sys.h"
#include "lib/wlib/platform.h"
#include "tests/support/temp_root.h"

namespace {

// Each test gets its own temporary root and a headless 320x200 display. The configuration is
// written before the window server is reset, and teardown resets it again so no window carries
// over into the next test.
class WindowImages : public ::testing::Test {
 protected:
  TempRoot root;
  void SetUp() override {
    root.host_conf("wm=headless\ndisplay_width=320\ndisplay_height=200\n");
    host_wm_reset();
  }
  void TearDown() override { host_wm_reset(); }
  // A window of noise, which no PNG packs small.
  i64 noisy_window(u64 w, u64 h) {
    i64 handle = sys_window_create(0, 0, w, h, "images", -1);
    std::vector<uint32_t> px(w * h);
    uint32_t seed = 12345;
    // The seed is fixed and the unsigned arithmetic wraps modulo 2^32, so every run draws the same
    // pixels.
    for (uint32_t& p : px) p = seed = seed * 1103515245u + 12345u;
    // Width and height share one argument, width in the upper bits: 40x30 becomes 40 * 65536 + 30
    // = 2621470. A height of 65536 or more would spill into the width.
    sys_call(KSYS_BLIT, (u64)handle, 0, w << 16 | h, (u64)px.data(), w);
    return handle;
  }
  std::vector<std::string> files_in(const std::string& rel) {
    std::vector<std::string> names;
    DIR* d = opendir(root.host_path(rel).c_str());
    // A directory that cannot be opened yields an empty list, just like one without files.
    for (dirent* e; d && (e = readdir(d));)
      if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.push_back(e->d_name);
    if (d) closedir(d);
    return names;
  }
  mode_t mode_of(const std::string& rel) {
    // Zeroed first, so a failed stat yields mode 0, which matches none of the expected modes.
    struct stat st {};
    stat(root.host_path(rel).c_str(), &st);
    return st.st_mode & 07777;
  }
};

TEST_F(WindowImages, ImagesAreTheOwnersAlone) {
  root.host_conf("wm_image=1\nwm_wait=0\n");
  i64 h = noisy_window(40, 30);
  ASSERT_GT(h, 0);
  WinEvent ev;
  sys_window_next_event((u64)h, &ev);  // a quiet poll keeps the images
  std::string image = std::string(HOST_WM_RUN_DIR) + "/window-" + std::to_string(h) + ".png";
  ASSERT_TRUE(root.exists(image));
  EXPECT_EQ(mode_of(image), 0600u);
  EXPECT_EQ(mode_of(HOST_WM_RUN_DIR), 0700u);
  ASSERT_TRUE(host_wm_write_png((u64)h, root.host_path("/shot.png").c_str()));
  EXPECT_EQ(mode_of("/shot.png"), 0600u);
}

TEST_F(WindowImages, AnImageCutOffLeavesNoFile) {
  // 300 * 200 pixels of 4 bytes are 240,000 bytes of noise, far beyond the 4096 the child may
  // write.
  i64 h = noisy_window(300, 200);
  ASSERT_GT(h, 0);
  root.mkdir("/shots");
  // The limit and the fatal signal stay in the child; the parent keeps its own copy of the window
  // for the second write.
  pid_t child = fork();
  if (child == 0) {
    // The writer is ended part of the way through: files may not grow past 4 KiB.
    signal(SIGXFSZ, SIG_DFL);
    rlimit small{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &small);
    host_wm_write_png((u64)h, root.host_path("/shots/window.png").c_str());
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Proves the write really was cut off; a child that reached _exit(0) would fail here.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  EXPECT_TRUE(files_in("/shots").empty()) << files_in("/shots")[0];
  ASSERT_TRUE(host_wm_write_png((u64)h, root.host_path("/shots/window.png").c_str()));
  EXPECT_EQ(files_in("/shots"), std::vector<std::string>{"window.png"});
}

TEST_F(WindowImages, ASizeAskedFromOutsideIsClampedToTheDisplay) {
  struct Case {
    u64 w, h;          // asked
    // Each side is clamped by itself: 9000x50 becomes 320x50. Every case also differs from the
    // size before it, so each is a real change.
    u64 got_w, got_h;  // taken
  } cases[] = {{16384, 16384, 320, 200}, {200, 100, 200, 100}, {320, 5000, 320, 200}, {9000, 50, 320, 50}};
  i64 h = sys_window_create(0, 0, 100, 80, "resize", -1);
  ASSERT_GT(h, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    ASSERT_TRUE(host_wm_inject_resize((u64)h, c.w, c.h));
    HostWmWindow info;
    ASSERT_TRUE(host_wm_window((u64)h, &info));
    EXPECT_EQ(info.w, c.got_w);
    EXPECT_EQ(info.h, c.got_h);
    WinEvent ev{};
    ASSERT_TRUE(sys_window_next_event((u64)h, &ev));
    EXPECT_EQ(ev.type, WIN_EV_RESIZE);
    EXPECT_EQ(ev.payload, win_event_payload(c.got_w, c.got_h, 0));
  }
}

}  // namespace
