/*
 * Checks shared-memory surfaces and the window system calls by comparing what a caller writes,
 * presents or uploads with what the host_wm functions report from the server's side. Each test
 * builds its own WlibRoot first, since that sets up the configuration the server reads. A surface
 * test creates the buffer, passes its descriptor to sys_window_create, closes that descriptor,
 * then draws through the mapping and presents. Input goes the other way: events are injected at
 * the server and collected by polling the window until its queue is empty.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "lib/base/sys.h"
#include "lib/wlib/platform.h"
#include "lib/wlib/shm.h"
#include "lib/wlib/text.h"
#include "tests/wlib/wlib_fixture.h"

namespace {

// Counts the entries of /proc/self/fd, leaving out "." and "..". The descriptor opendir itself
// holds is counted too, so the number is one too high each time; compare two results and don't
// read one as an exact count.
int open_fds() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
  closedir(d);
  return n;
}

// Allocates four bytes per pixel and hands the descriptor back through fd, or -1 when the buffer
// could not be made. The caller must close the descriptor; shm_last_fd belongs to the latest
// buffer, so it is read before another can be created.
u32* surface_for(u64 w, u64 h, i64* fd) {
  u32* s = (u32*)shm_buffer_create(w * h * 4);
  *fd = s ? shm_last_fd() : -1;
  return s;
}

// Polls until the window has no event left and keeps the order of arrival, so a later call returns
// only events that came in afterwards.
std::vector<WinEvent> drain(u64 handle) {
  std::vector<WinEvent> out;
  WinEvent ev;
  while (sys_window_next_event(handle, &ev)) out.push_back(ev);
  return out;
}

}  // namespace

TEST(WlibSurface, ZeroBytesMakesNoCall) {
  WlibRoot r;
  // Both baselines are taken before the call: an unchanged descriptor count and poll count show
  // that a size of zero returns early.
  u64 polls = host_wm_stats().polls;
  int before = open_fds();
  EXPECT_EQ(shm_buffer_create(0), nullptr);
  EXPECT_EQ(open_fds(), before);
  EXPECT_EQ(host_wm_stats().polls, polls);
}

TEST(WlibSurface, FailuresLeaveNoDescriptorOpen) {
  WlibRoot r;
  int before = open_fds();
  // As a signed 64-bit file length this size is negative, so the failure comes after a descriptor
  // exists but before anything is mapped.
  EXPECT_EQ(shm_buffer_create(1ull << 63), nullptr);  // ftruncate refuses
  EXPECT_EQ(open_fds(), before);
  EXPECT_EQ(shm_buffer_create(1ull << 47), nullptr);  // larger than the address space: mmap refuses
  EXPECT_EQ(open_fds(), before);
}

TEST(WlibWindow, SurfacePresentedAndReadBack) {
  WlibRoot r;
  i64 fd;
  u32* s = surface_for(64, 32, &fd);
  ASSERT_NE(s, nullptr);
  i64 h = sys_window_create(10, 20, 64, 32, "Einstellungen", fd);
  // The mapping outlives its descriptor, so s stays writable after the close, and the window goes
  // on reading the same memory.
  shm_close_fd(fd);
  ASSERT_GT(h, 0);
  EXPECT_TRUE(sys_window_surface_ok((u64)h));
  // Row 5, column 7 of a surface 64 words wide is word 327. The top byte 0x01 is dropped, so the
  // server reports 0x123456.
  s[5 * 64 + 7] = 0x01123456;  // the keep-opaque mark is not shown
  // Word 31 * 64 + 63 = 2047 is the last of the 2048, which catches a present or read that stops
  // short of the far corner.
  s[31 * 64 + 63] = 0x00ABCDEF;
  EXPECT_EQ(sys_window_present((u64)h, 0, 0, 64, 32), 0);
  u32 px = 0;
  ASSERT_TRUE(host_wm_pixel((u64)h, 7, 5, &px));
  EXPECT_EQ(px, 0x123456u);
  ASSERT_TRUE(host_wm_pixel((u64)h, 63, 31, &px));
  EXPECT_EQ(px, 0xABCDEFu);
  HostWmWindow info;
  ASSERT_TRUE(host_wm_window((u64)h, &info));
  EXPECT_STREQ(info.title, "Einstellungen");
  EXPECT_EQ(info.x, 10);
  EXPECT_EQ(info.y, 20);
  EXPECT_EQ(info.surface_bytes, 64u * 32 * 4);
  EXPECT_EQ(sys_window_attribute((u64)h, WIN_ATTR_X), 10);
  sys_window_set_title((u64)h, "Neu");
  ASSERT_TRUE(host_wm_window((u64)h, &info));
  EXPECT_STREQ(info.title, "Neu");
  // Presented whole once, the surface is read in place: nothing is copied,
  // and a present only says which rectangle changed.
  u64 copied = host_wm_stats().bytes_copied;
  s[1] = 0x00FF00;
  EXPECT_EQ(sys_window_present((u64)h, 1, 0, 1, 1), 0);
  ASSERT_TRUE(host_wm_pixel((u64)h, 1, 0, &px));
  EXPECT_EQ(px, 0x00FF00u);
  EXPECT_EQ(host_wm_stats().bytes_copied, copied);
  EXPECT_EQ(host_wm_stats().images_made, 0u) << "a window that shows its surface needs no image of the server's";
}

// Until a present covers the whole window, and again after a blit or a
// resize, the server shows an image of its own that only the presented
// rectangles are copied into; a whole present goes back to the surface.
TEST(WlibWindow, SurfaceShownInPlaceOnceWhollyPresented) {
  WlibRoot r;
  i64 fd;
  u32* s = surface_for(64, 32, &fd);
  ASSERT_NE(s, nullptr);
  i64 h = sys_window_create(0, 0, 64, 32, "w", fd);
  shm_close_fd(fd);
  ASSERT_GT(h, 0);
  // px starts at a value no expectation uses, so a read that fails without writing cannot pass for
  // a black pixel.
  auto shown = [&](u64 x, u64 y) {
    u32 px = 0xDEAD;
    EXPECT_TRUE(host_wm_pixel((u64)h, x, y, &px));
    return px;
  };
  auto copied = [] { return host_wm_stats().bytes_copied; };
  s[0] = 0x111111;
  s[1] = 0x222222;
  u64 c0 = copied();
  // Words 0 and 1 have both been written, but the rectangle covers only (1, 0). Pixel (0, 0) must
  // therefore stay black, and one word of four bytes is copied.
  EXPECT_EQ(sys_window_present((u64)h, 1, 0, 1, 1), 0);
  EXPECT_EQ(shown(0, 0), 0u) << "not presented yet";
  EXPECT_EQ(host_wm_stats().images_made, 1u) << "made for the first rectangle presented";
  EXPECT_EQ(shown(1, 0), 0x222222u);
  EXPECT_EQ(copied() - c0, 4u) << "the one word presented";

  EXPECT_EQ(sys_window_present((u64)h, 0, 0, 64, 32), 0);
  EXPECT_EQ(shown(0, 0), 0x111111u);
  u64 c1 = copied();
  s[2] = 0x333333;
  EXPECT_EQ(sys_window_present((u64)h, 2, 0, 1, 1), 0);
  EXPECT_EQ(shown(2, 0), 0x333333u);
  EXPECT_EQ(copied(), c1) << "read in place";

  // A blit lands in the server's own image, which takes the surface over.
  u32 band[4] = {0x444444, 0x444444, 0x444444, 0x444444};
  // Position and size are packed with the first value in the upper 16 bits: x 10, y 5, then 4
  // wide, 1 high. The last argument is the row length in words. The blit covers columns 10 to 13,
  // so (11, 5) lies inside it.
  ASSERT_EQ(sys_call(KSYS_BLIT, (u64)h, (u64)10 << 16 | 5, (u64)4 << 16 | 1, (u64)band, 4), 0);
  EXPECT_EQ(shown(11, 5), 0x444444u);
  EXPECT_EQ(shown(2, 0), 0x333333u) << "what the surface showed is kept";
  s[3] = 0x555555;
  s[4] = 0x666666;
  // Words 3 and 4 are both new, yet only column 3 is presented; column 4 stays black until the
  // whole present below.
  EXPECT_EQ(sys_window_present((u64)h, 3, 0, 1, 1), 0);
  EXPECT_EQ(shown(3, 0), 0x555555u);
  EXPECT_EQ(shown(4, 0), 0u) << "only the rectangle presented";
  EXPECT_EQ(sys_window_present((u64)h, 0, 0, 64, 32), 0);
  EXPECT_EQ(shown(11, 5), 0u) << "the surface again";
  EXPECT_EQ(shown(4, 0), 0x666666u);

  // A resize keeps what the window showed, in the server's image.
  ASSERT_TRUE(host_wm_inject_resize((u64)h, 80, 40));
  // Written after the resize and never presented, so it must not show: the window now reads the
  // server's image and not the surface. Pixel (70, 35) lies outside the old 64 x 32 area and reads
  // black.
  s[5] = 0x777777;
  EXPECT_EQ(shown(4, 0), 0x666666u);
  EXPECT_EQ(shown(5, 0), 0u);
  EXPECT_EQ(shown(70, 35), 0u);
}

TEST(WlibWindow, FailingPresentAndBandBlitWithoutSurface) {
  // With surfaces switched off and presents made to fail, the band blit is the way left to get
  // pixels into the window.
  WlibRoot r("display_width=320\ndisplay_height=200\nwm_present_fail=1\nwm_surface=0\n");
  ASSERT_TRUE(fb_init(false));
  i64 h = sys_window_create(0, 0, 40, 20, "bands", -1);
  ASSERT_GT(h, 0);
  EXPECT_FALSE(sys_window_surface_ok((u64)h));
  EXPECT_TRUE(sys_failed(sys_window_present((u64)h, 0, 0, 40, 20)));
  EXPECT_EQ(host_wm_stats().presents_failed, 1u);
  // The band's first row now stands for window row 10, so the fill and the blit both use window
  // coordinates starting there.
  fb_set_band_top(10);
  fb_set_clip(0, 0, 40, 100);
  fb_fill_rect(0, 10, 40, 5, 0x204060);
  EXPECT_EQ(wlib_band_blit((u64)h, 0, 10, 40, 5), 0);
  u32 px = 0;
  // (39, 14) is the last pixel of the 40 x 5 rectangle at (0, 10), and (0, 9) is the row just
  // above it.
  ASSERT_TRUE(host_wm_pixel((u64)h, 39, 14, &px));
  EXPECT_EQ(px, 0x204060u);
  ASSERT_TRUE(host_wm_pixel((u64)h, 0, 9, &px));
  EXPECT_EQ(px, 0u);
  EXPECT_EQ(host_wm_stats().blits, 1u);
  // Rows above the band send nothing; a rectangle wider than the band's rows is refused.
  EXPECT_EQ(wlib_band_blit((u64)h, 0, 9, 40, 5), 0);
  // 300 + 40 = 340 runs past the 320 columns of a band row. The call still returns 0, so only the
  // unchanged blit counter shows that nothing was sent.
  EXPECT_EQ(wlib_band_blit((u64)h, 300, 10, 40, 1), 0);
  EXPECT_EQ(host_wm_stats().blits, 1u);
  // The server refuses rows narrower than the rectangle.
  u32 row[4] = {};
  EXPECT_TRUE(sys_failed(sys_call(KSYS_BLIT, (u64)h, 0, wlib_pack(8, 1), (u64)row, 4)));
}

TEST(WlibWindow, InjectedEventsArriveInOrder) {
  WlibRoot r;
  i64 h = sys_window_create(0, 0, 100, 80, "events", -1);
  ASSERT_GT(h, 0);
  char keys[8];
  size_t n = host_wm_key_bytes("Ctrl+Up", keys, sizeof keys);
  ASSERT_EQ(std::string(keys, n), "\x1b[1;5A");
  // Handle 0 names no particular window; the events reach the only one that exists here.
  ASSERT_TRUE(host_wm_inject_bytes(0, "a", 1));
  ASSERT_TRUE(host_wm_inject_pointer(0, WIN_EV_PRESS, 12, 34, WIN_PTR_PRIMARY | WIN_PTR_SHIFT));
  ASSERT_TRUE(host_wm_inject_pointer(0, WIN_EV_RELEASE, 12, 34, 0));
  ASSERT_TRUE(host_wm_inject_wheel(0, false, -3, 5, 6));
  ASSERT_TRUE(host_wm_inject_resize(0, 90, 70));
  ASSERT_TRUE(host_wm_inject_reader(0, 0x8001));
  ASSERT_TRUE(host_wm_inject_close(0));
  std::vector<WinEvent> got = drain((u64)h);
  // Payloads hold two coordinates and a third 16-bit value. Primary plus shift gives 0x09, and the
  // wheel step -3 is stored in 16 bits as 0xFFFD.
  std::vector<WinEvent> want = {
      {WIN_EV_KEY, win_event_payload('a', 0, 0)},
      {WIN_EV_PRESS, win_event_payload(12, 34, 0x09)},
      {WIN_EV_RELEASE, win_event_payload(12, 34, 0)},
      {WIN_EV_WHEEL_V, win_event_payload(5, 6, 0xFFFD)},
      {WIN_EV_RESIZE, win_event_payload(90, 70, 0)},
      {WIN_EV_READER, win_event_payload(0x8001, 0, 0)},
      {WIN_EV_CLOSE, 0},
  };
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) {
    EXPECT_EQ(got[i].type, want[i].type) << i;
    EXPECT_EQ(got[i].payload, want[i].payload) << i;
  }
  HostWmWindow info;
  ASSERT_TRUE(host_wm_window((u64)h, &info));
  EXPECT_EQ(info.w, 90u);
  host_wm_attr_set(0, WIN_ATTR_OPACITY, 40);
  EXPECT_EQ(sys_window_attribute((u64)h, WIN_ATTR_OPACITY), 40);
}

TEST(WlibWindow, AccessibilityUploadIsCaptured) {
  WlibRoot r;
  u8 nodes[40][96] = {};
  // The first byte of each node is its index plus one, so node 39 can be recognised by the value
  // 40 after the upload.
  for (int i = 0; i < 40; i++) nodes[i][0] = (u8)(i + 1);
  // Role 3 sits in the lowest byte, states 5 in the next, window 1 in the third and widget 7 from
  // bit 48. The rectangle packs x, y, width and height as four 16-bit values, which add up to 100.
  const u64 head = 3 | 0x05 << 8 | 1 << 16 | 1 << 24 | 7ull << 48, rect = 10 | 20 << 16 | 30ull << 32 | 40ull << 48;
  memcpy(nodes[1], &head, 8);
  memcpy(nodes[1] + 8, &rect, 8);
  nodes[1][16] = 9;
  memcpy(nodes[1] + 24, "Speichern", 9);
  ASSERT_FALSE(sys_failed(sys_a11y_begin()));
  // The 40 nodes go up in two chunks, 32 and then 8. The second must be appended at index 32,
  // which the check on node 39 shows.
  sys_a11y_chunk(nodes[0], 32);
  sys_a11y_chunk(nodes[32], 8);
  sys_a11y_commit();
  const u8* got;
  ASSERT_EQ(host_wm_a11y(&got), 40u);
  EXPECT_EQ(got[39 * 96], 40);
  HostA11yNode n;
  ASSERT_TRUE(host_wm_a11y_node(1, &n));
  EXPECT_EQ(n.role, 3u);
  EXPECT_EQ(n.states, 5u);
  EXPECT_EQ(n.window, 1u);
  EXPECT_EQ(n.widget, 7u);
  EXPECT_EQ(n.x + n.y + n.w + n.h, 100u);
  EXPECT_EQ(n.value, 9u);
  EXPECT_STREQ(n.name, "Speichern");
  EXPECT_FALSE(host_wm_a11y_node(40, &n));
  // A refused upload leaves the last tree.
  r.root.host_conf("a11y_refuse=1");
  EXPECT_TRUE(sys_failed(sys_a11y_begin()));
  EXPECT_EQ(host_wm_a11y(&got), 40u);
  // A failed commit leaves the last tree too.
  r.root.host_conf("a11y_refuse=0\na11y_commit_fail=1");
  ASSERT_FALSE(sys_failed(sys_a11y_begin()));
  EXPECT_FALSE(sys_failed(sys_a11y_chunk(nodes[0], 3)));
  EXPECT_TRUE(sys_failed(sys_a11y_commit()));
  EXPECT_EQ(host_wm_a11y(&got), 40u);
  EXPECT_TRUE(sys_failed(sys_a11y_chunk(nodes[0], 3))) << "the upload is over";
}

TEST(WlibWindow, PngDecodesToThePixels) {
  WlibRoot r;
  i64 fd;
  u32* s = surface_for(3, 2, &fd);
  i64 h = sys_window_create(0, 0, 3, 2, "png", fd);
  shm_close_fd(fd);
  ASSERT_GT(h, 0);
  // The fourth pixel has a bit set above the 24 colour bits. A PNG in RGB cannot carry it, so the
  // comparison masks it off.
  const u32 px[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0x1FFFFFF, 0x000000, 0x808080};
  memcpy(s, px, sizeof px);
  sys_window_present((u64)h, 0, 0, 3, 2);
  std::string path = r.root.host_path("/shot.png");
  ASSERT_TRUE(host_wm_write_png((u64)h, path.c_str()));
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
  img.format = PNG_FORMAT_RGB;
  std::vector<u8> rgb(PNG_IMAGE_SIZE(img));
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr));
  ASSERT_EQ(img.width, 3u);
  ASSERT_EQ(img.height, 2u);
  for (int i = 0; i < 6; i++) {
    u32 v = (u32)rgb[3 * i] << 16 | (u32)rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
    EXPECT_EQ(v, px[i] & 0xFFFFFF) << i;
  }
}

// The driving tool in another process reaches this process's window through
// the control socket, which is served while the window's events are polled.
TEST(WlibWindow, DrivingToolInjectsFromAnotherProcess) {
  WlibRoot r;
  i64 h = sys_window_create(0, 0, 50, 40, "tool", -1);
  ASSERT_GT(h, 0);
  WinEvent ev;
  // Polling once before the tool starts gives the control socket a first turn at being served.
  sys_window_next_event((u64)h, &ev);
  std::string tool = std::string(IVRA_BINARY_DIR) + "/host/wmctl";
  // Starts the tool with the given command, keeps polling the window while it runs, and returns
  // the events it caused. Exit status 0 is expected from each run.
  auto run_tool = [&](std::vector<std::string> args) {
    std::vector<char*> argv;
    std::string root_arg = r.root.path;
    args.insert(args.begin(), {tool, "--root", root_arg, "--timeout", "10"});
    // argv points into the strings of args, so the fixed arguments are inserted first; changing
    // args after this loop would leave dangling pointers.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    EXPECT_EQ(posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    std::vector<WinEvent> got;
    int status = -1;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < end) {
      while (sys_window_next_event((u64)h, &ev)) got.push_back(ev);
      // The wait must not block: the tool is served only while this process polls, so a blocking
      // wait would leave both sides waiting for each other.
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      usleep(1000);
    }
    // The status is still -1 if the deadline passed first, which fails here. The queue is drained
    // once more afterwards for events that arrived between the last poll and the tool's exit.
    EXPECT_EQ(status, 0);
    while (sys_window_next_event((u64)h, &ev)) got.push_back(ev);
    return got;
  };
  // "é" is two bytes in UTF-8, 0xC3 and 0xA9, and each byte arrives as its own key event, making
  // three with the "h".
  std::vector<WinEvent> typed = run_tool({"type", "hé"});
  ASSERT_EQ(typed.size(), 3u);
  EXPECT_EQ(typed[0].payload, win_event_payload('h', 0, 0));
  EXPECT_EQ(typed[1].payload, win_event_payload(0xC3, 0, 0));
  EXPECT_EQ(typed[2].payload, win_event_payload(0xA9, 0, 0));
  std::vector<WinEvent> click = run_tool({"click", "30", "20", "right"});
  ASSERT_EQ(click.size(), 2u);
  EXPECT_EQ(click[0].type, WIN_EV_PRESS);
  EXPECT_EQ(click[0].payload, win_event_payload(30, 20, WIN_PTR_SECONDARY));
  EXPECT_EQ(click[1].type, WIN_EV_RELEASE);
  std::vector<WinEvent> key = run_tool({"key", "Shift+Tab"});
  // Shift+Tab arrives as the three-byte terminal sequence ESC [ Z, so the last event carries the
  // 'Z'.
  ASSERT_EQ(key.size(), 3u);
  EXPECT_EQ(key[2].payload, win_event_payload('Z', 0, 0));
  EXPECT_TRUE(run_tool({"wait-idle"}).empty());
  std::string png = r.root.host_path("/tool.png");
  run_tool({"png", png});
  EXPECT_TRUE(r.root.exists("/tool.png"));
}
