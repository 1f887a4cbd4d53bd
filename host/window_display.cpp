// The window server's display back-ends, reached through the table a program
// attaches at start; without one every window is headless and no image is
// written.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "host/window_internal.h"

namespace {
const HostDisplayOps* g_ops = nullptr;
}  // namespace

void wm_display_set(const HostDisplayOps* ops) { g_ops = ops; }

bool wm_png_write_fd(int fd, const HostWin* w) { return g_ops && g_ops->png_write_fd(fd, w); }

bool wm_png_write_at(int dirfd, const char* name, const HostWin* w) {
  if (!g_ops) return false;
  char tmp[256];
  snprintf(tmp, sizeof tmp, ".%s.new", name);
  int fd = openat(dirfd, tmp, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = wm_png_write_fd(fd, w);
  close(fd);
  if (ok && renameat(dirfd, tmp, dirfd, name) == 0) return true;
  unlinkat(dirfd, tmp, 0);
  return false;
}

bool host_wm_write_png(uint64_t handle, const char* linux_path) {
  HostWin* w = wm_find(handle);
  if (!w || !g_ops) return false;
  int fd = open(linux_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = wm_png_write_fd(fd, w);
  close(fd);
  return ok;
}

bool wm_x11_open(HostWin* w) { return g_ops && g_ops->x11_open(w); }

void wm_x11_close(uint64_t handle) {
  if (g_ops) g_ops->x11_close(handle);
}

void wm_x11_title(const HostWin* w) {
  if (g_ops) g_ops->x11_title(w);
}

void wm_x11_move(const HostWin* w) {
  if (g_ops) g_ops->x11_move(w);
}

void wm_x11_resize(const HostWin* w) {
  if (g_ops) g_ops->x11_resize(w);
}

void wm_x11_damage(const HostWin* w, uint64_t x, uint64_t y, uint64_t cw, uint64_t ch) {
  if (g_ops) g_ops->x11_damage(w, x, y, cw, ch);
}

int wm_x11_focused(uint64_t handle) { return g_ops ? g_ops->x11_focused(handle) : -1; }

void wm_x11_poll() {
  if (g_ops) g_ops->x11_poll();
}

int wm_x11_wait_fd() { return g_ops ? g_ops->x11_wait_fd() : -1; }

uint64_t host_wm_x11_window(uint64_t handle) { return g_ops ? g_ops->x11_window(handle) : 0; }

bool host_wm_x11_pixel(uint64_t handle, uint64_t x, uint64_t y, uint32_t* out) {
  return g_ops && g_ops->x11_pixel(handle, x, y, out);
}

void host_wm_x11_disconnect() {
  if (g_ops) g_ops->x11_disconnect();
}
