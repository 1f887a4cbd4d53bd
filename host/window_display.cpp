// The window server's display back-ends, reached through the table a program
// attaches at start; without one every window is headless and no image is
// written.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/window_internal.h"

namespace {
const HostDisplayOps* g_ops = nullptr;
}  // namespace

void wm_display_set(const HostDisplayOps* ops) { g_ops = ops; }

bool wm_png_write_fd(int fd, const HostWin* w) { return g_ops && g_ops->png_write_fd(fd, w); }

bool wm_png_write_at(int dirfd, const char* name, const HostWin* w) {
  if (!g_ops) return false;
  // The image is written into a file without a name, readable by the owner
  // alone, and named only once whole: a failed or cut-off write (the process
  // ended meanwhile) leaves nothing behind.
  int fd = openat(dirfd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = wm_png_write_fd(fd, w);
  char tmp[256], self[64];
  snprintf(tmp, sizeof tmp, ".%s.new", name);
  snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  unlinkat(dirfd, tmp, 0);
  ok = ok && linkat(AT_FDCWD, self, dirfd, tmp, AT_SYMLINK_FOLLOW) == 0;
  close(fd);
  if (ok && renameat(dirfd, tmp, dirfd, name) == 0) return true;
  if (ok) unlinkat(dirfd, tmp, 0);
  return false;
}

bool host_wm_write_png(uint64_t handle, const char* linux_path) {
  HostWin* w = wm_find(handle);
  if (!w || !g_ops || !linux_path) return false;
  const char* slash = strrchr(linux_path, '/');
  std::string folder = slash ? std::string(linux_path, slash == linux_path ? 1 : (size_t)(slash - linux_path)) : ".";
  int dir = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  bool ok = wm_png_write_at(dir, slash ? slash + 1 : linux_path, w);
  close(dir);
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

void wm_x11_poll(bool readable) {
  if (g_ops) g_ops->x11_poll(readable);
}

void wm_x11_show(HostWin* w) {
  if (g_ops) g_ops->x11_show(w);
}

int wm_x11_wait_fd() { return g_ops ? g_ops->x11_wait_fd() : -1; }

uint64_t host_wm_x11_window(uint64_t handle) { return g_ops ? g_ops->x11_window(handle) : 0; }

bool host_wm_x11_pixel(uint64_t handle, uint64_t x, uint64_t y, uint32_t* out) {
  return g_ops && g_ops->x11_pixel(handle, x, y, out);
}

void host_wm_x11_disconnect() {
  if (g_ops) g_ops->x11_disconnect();
}
