// Pieces of the window server shared by its files.
#pragma once
#include <cstddef>
#include <cstdint>

#include "host/window_server.h"
#include "lib/base/sys_abi.h"

struct HostWin {
  bool open;
  uint64_t handle;
  int64_t x, y;
  uint64_t w, h;
  char title[HOST_WM_TITLE];
  uint32_t* image;  // w * h words, the server's own pixels of the window; made when first needed
  int surface_fd;   // the server's own descriptor, -1 without a surface
  uint8_t* surface;
  uint64_t surface_bytes;
  uint64_t surface_serial;  // counts the surfaces attached, so a new one is told from the last
  // The window shows its surface, read in place (rows of w words): a present
  // covered it whole, and neither a blit, a resize nor a new surface came
  // since. Otherwise it shows the image, which presents copy into.
  bool shows_surface;
  WinEvent queue[HOST_WM_QUEUE];
  unsigned head, count;
  int64_t attr[WIN_ATTR_MAX + 1];
  bool attr_set[WIN_ATTR_MAX + 1];
  uint64_t prop[WIN_PROP_MAX + 1];
  uint64_t prop_writes[WIN_PROP_MAX + 1];
  uint64_t presents, blits;
  uint64_t empty_polls;  // calls 2103 that found the queue empty
  bool dirty;       // changed since its PNG was last written
};

HostWin* wm_find(uint64_t handle);  // 0: the newest open window
// The words the window shows, w a row: its surface or its image; null while
// the image is not made (all zero words).
const uint32_t* wm_pixels(const HostWin* w);
// The same, the image made (zeroed) if need be; null when there is no memory.
const uint32_t* wm_pixels_made(HostWin* w);
bool wm_push(HostWin* w, uint64_t type, uint64_t payload);
bool wm_resize(HostWin* w, uint64_t width, uint64_t height);

// The control socket. Its descriptors (the listening socket and every client
// whose request is not deferred) are watched with the display's in one poll,
// when a call 2103 finds the queue empty and in the wait (call 2117); the
// ready ones are served (wm_control_serve). Then the call reports whether it
// found the queue empty (quiet) or delivered (busy).
// The socket is bound and listening once the program's first window exists,
// before the program can tell anyone it runs: a driver that sees the window
// (or the program's word that it started) finds the socket there.
void wm_control_start();
unsigned wm_control_fds(int* fds, unsigned cap);
void wm_control_serve(const int* ready, unsigned n);
void wm_control_quiet();
void wm_control_busy();
// The answer to a tree request of the control socket: "ok" and a line per
// node of the last upload (of one window, or of every window for handle 0);
// 0 when it does not fit.
size_t wm_a11y_answer(uint64_t handle, char* out, size_t cap);
// True when a deferred request (idle, tree) wants the next poll at once.
bool wm_control_waiting();
// The program goes to sleep: the images due are written.
void wm_control_sleep();
// The PNG of a window into an open folder, owner-only, written into an
// unnamed file that is named when whole.
bool wm_png_write_at(int dirfd, const char* name, const HostWin* w);
bool wm_png_write_fd(int fd, const HostWin* w);

// The X11 display, when windows are shown on one.
// wm_x11_open is false when the server stays headless.
bool wm_x11_open(HostWin* w);
void wm_x11_close(uint64_t handle);
void wm_x11_title(const HostWin* w);
void wm_x11_move(const HostWin* w);
void wm_x11_resize(const HostWin* w);  // after a resize asked from outside
void wm_x11_damage(const HostWin* w, uint64_t x, uint64_t y, uint64_t cw, uint64_t ch);
int wm_x11_focused(uint64_t handle);  // -1 when the window is not on a display
// Shows damage and reads the X events already queued, and those on the
// connection when it is ready (a poll found it readable).
void wm_x11_poll(bool readable);
// Puts what a window's presents damaged on the display now.
void wm_x11_show(HostWin* w);
int wm_x11_wait_fd();                   // the display connection, -1 without one

// The display back-ends: the X11 display and PNG images live in their own
// library (host/display), so the host core links without X11 and libpng. A
// program that shows windows attaches them at start (host_display_attach);
// without them the server is headless and writes no images.
struct HostDisplayOps {
  bool (*png_write_fd)(int fd, const HostWin* w);
  bool (*x11_open)(HostWin* w);
  void (*x11_close)(uint64_t handle);
  void (*x11_title)(const HostWin* w);
  void (*x11_move)(const HostWin* w);
  void (*x11_resize)(const HostWin* w);
  void (*x11_damage)(const HostWin* w, uint64_t x, uint64_t y, uint64_t cw, uint64_t ch);
  int (*x11_focused)(uint64_t handle);
  void (*x11_poll)(bool readable);
  uint64_t (*x11_window)(uint64_t handle);
  bool (*x11_pixel)(uint64_t handle, uint64_t x, uint64_t y, uint32_t* out);
  void (*x11_disconnect)();
  int (*x11_wait_fd)();
  void (*x11_show)(HostWin* w);
};
void wm_display_set(const HostDisplayOps* ops);
