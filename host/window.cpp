// The window server: windows (2100..2116), shared surfaces (2140, 2141), the
// band blit (1800), the pointer shape (1806), the accessibility upload (1910)
// and the style parameters (2115). A window shows its shared surface, read
// in place, once a present covered it whole; otherwise (no surface, a blit,
// a resize) it shows an image of its own that presents and blits copy into.
// Tests, the driving tool, the PNG dumps and the display read what it shows.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "host/host_internal.h"
#include "host/window_internal.h"

namespace {
HostWmStyleSet g_log[HOST_WM_STYLE_LOG_MAX];
unsigned g_log_count = 0;
uint64_t g_value[HOST_WM_STYLE_INDEX_MAX + 1];
bool g_value_set[HOST_WM_STYLE_INDEX_MAX + 1];

HostWin g_win[HOST_WM_WINDOWS];
uint64_t g_next_handle = 1;
HostWmStats g_stats;
uint8_t g_a11y_pending[HOST_WM_A11Y_NODES * A11Y_NODE_BYTES];
unsigned g_a11y_pending_count;
bool g_a11y_open;
uint8_t g_a11y[HOST_WM_A11Y_NODES * A11Y_NODE_BYTES];
unsigned g_a11y_count;
// The name table of the upload under way and of the last committed one.
char g_a11y_names_pending[A11Y_NAME_TABLE_MAX];
size_t g_a11y_names_pending_used;
char g_a11y_names[A11Y_NAME_TABLE_MAX];
size_t g_a11y_names_used;
bool g_reader;  // a reader registered with the accessibility service

int64_t wm_style_set(uint64_t index, uint64_t value) {
  bool accepted = index <= HOST_WM_STYLE_INDEX_MAX &&
                  !(index < 64 && (host_config()->wm_style_refuse >> index) & 1);
  if (g_log_count < HOST_WM_STYLE_LOG_MAX) g_log[g_log_count++] = {index, value, accepted};
  if (!accepted) return -EINVAL;
  g_value[index] = value;
  g_value_set[index] = true;
  return 0;
}

uint64_t hi16(uint64_t packed) { return packed >> 16; }
uint64_t lo16(uint64_t packed) { return packed & 0xFFFF; }

void surface_drop(HostWin* w) {
  if (w->surface) munmap(w->surface, w->surface_bytes);
  if (w->surface_fd >= 0) close(w->surface_fd);
  w->surface = nullptr;
  w->surface_bytes = 0;
  w->surface_fd = -1;
}

// The server's image of a window: zeroed pixel words. A present fills all of
// a new window's image, so its pages are mapped up front in one call rather
// than one fault at a time.
uint32_t* image_new(uint64_t w, uint64_t h) {
  void* at = mmap(nullptr, (size_t)(w * h * 4), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE,
                  -1, 0);
  return at == MAP_FAILED ? nullptr : (uint32_t*)at;
}

// A window with a surface shows the surface from its first whole present on:
// its image is made only when something is to be drawn into it or shown from
// it. False when there is no memory for it.
bool image_ensure(HostWin* w) {
  if (w->image) return true;
  w->image = image_new(w->w, w->h);
  if (w->image) g_stats.images_made++;
  return w->image != nullptr;
}

// The window's pixels into the server's own image, before something is
// drawn into that image (a blit) or the surface goes (a new surface, a
// resize): from then on the window shows the image.
void image_take_over(HostWin* w) {
  if (!w->shows_surface) return;
  w->shows_surface = false;
  if (!image_ensure(w)) return;
  size_t bytes = (size_t)(w->w * w->h * 4);
  memcpy(w->image, w->surface, bytes);
  g_stats.bytes_copied += bytes;
}

// Takes a descriptor of the program's: dups it, sizes it with fstat and maps
// it. False leaves the window as it was.
bool surface_take(HostWin* w, int64_t fd) {
  if (fd < 0 || fd > 0x7FFFFFFF) return false;
  int own = fcntl((int)fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return false;
  struct stat st;
  if (fstat(own, &st) != 0 || st.st_size <= 0) {
    close(own);
    return false;
  }
  void* at = mmap(nullptr, (size_t)st.st_size, PROT_READ, MAP_SHARED, own, 0);
  if (at == MAP_FAILED) {
    close(own);
    return false;
  }
  image_take_over(w);
  surface_drop(w);
  w->surface_serial++;
  w->surface_fd = own;
  w->surface = (uint8_t*)at;
  w->surface_bytes = (uint64_t)st.st_size;
  return true;
}

void image_free(uint32_t* image, uint64_t w, uint64_t h) {
  if (image) munmap(image, (size_t)(w * h * 4));
}

// Whole rows of the surface straight into the image through the server's
// descriptor: the kernel copies from the shared pages, so the server's own
// mapping of a fresh surface is not walked page by page. False when a read
// falls short (the caller then copies through the mapping).
bool read_rows(HostWin* w, uint64_t y, uint64_t ch) {
  uint8_t* dst = (uint8_t*)(w->image + y * w->w);
  size_t left = (size_t)(ch * w->w * 4);
  off_t at = (off_t)(y * w->w * 4);
  while (left > 0) {
    ssize_t n = pread(w->surface_fd, dst, left, at);
    if (n <= 0) return false;
    dst += n;
    left -= (size_t)n;
    at += n;
  }
  return true;
}

void window_close(HostWin* w) {
  wm_x11_close(w->handle);
  surface_drop(w);
  image_free(w->image, w->w, w->h);
  *w = HostWin{};
  w->surface_fd = -1;
}

void log_copy(const char* what, const HostWin* w, uint64_t x, uint64_t y, uint64_t cw, uint64_t ch, int64_t r) {
  if (!host_config()->wm_log) return;
  fprintf(stderr, "host: %s win=%llu x=%llu y=%llu w=%llu h=%llu r=%lld\n", what, (unsigned long long)w->handle,
          (unsigned long long)x, (unsigned long long)y, (unsigned long long)cw, (unsigned long long)ch,
          (long long)r);
}

// Copies rows of pixel words into the window's image, clipped to it; from
// the surface (src at the same place in it) when from_surface is set.
void copy_in(HostWin* w, uint64_t x, uint64_t y, uint64_t cw, uint64_t ch, const uint8_t* src, uint64_t stride_px,
             uint64_t src_rows, bool from_surface = false) {
  if (x >= w->w || y >= w->h || !image_ensure(w)) return;
  if (cw > w->w - x) cw = w->w - x;
  if (ch > w->h - y) ch = w->h - y;
  if (ch > src_rows) ch = src_rows;
  bool whole_rows = from_surface && x == 0 && cw == w->w && stride_px == w->w;
  if (!whole_rows || !read_rows(w, y, ch))
    for (uint64_t r = 0; r < ch; r++) memcpy(w->image + (y + r) * w->w + x, src + r * stride_px * 4, cw * 4);
  g_stats.bytes_copied += cw * ch * 4;
  w->dirty = true;
  wm_x11_damage(w, x, y, cw, ch);
}

int64_t window_create(uint64_t pos, uint64_t size, const char* title, uint64_t fd_plus_one) {
  uint64_t cw = hi16(size), ch = lo16(size);
  if (cw == 0 || ch == 0 || cw > HOST_WM_SIDE_MAX || ch > HOST_WM_SIDE_MAX) return -EINVAL;
  HostWin* w = nullptr;
  for (HostWin& s : g_win)
    if (!s.open) {
      w = &s;
      break;
    }
  if (!w) return -ENOMEM;
  *w = HostWin{};
  w->surface_fd = -1;
  w->w = cw;
  w->h = ch;
  // A window without a surface shows its image from the start.
  if (!fd_plus_one && !image_ensure(w)) return -ENOMEM;
  if (fd_plus_one && !surface_take(w, (int64_t)fd_plus_one - 1)) {
    *w = HostWin{};
    w->surface_fd = -1;
    return -EBADF;
  }
  w->open = true;
  w->handle = g_next_handle++;
  w->x = (int64_t)hi16(pos);
  w->y = (int64_t)lo16(pos);
  if (title) snprintf(w->title, sizeof w->title, "%s", title);
  w->dirty = true;
  wm_x11_open(w);
  wm_control_start();
  return (int64_t)w->handle;
}

int64_t attribute(const HostWin* w, uint64_t sel) {
  if (sel > WIN_ATTR_MAX) return -EINVAL;
  if (w->attr_set[sel]) return w->attr[sel];
  switch (sel) {
    case WIN_ATTR_X: return w->x;
    case WIN_ATTR_Y: return w->y;
    case WIN_ATTR_ACTIVE: {
      int focused = wm_x11_focused(w->handle);
      if (focused >= 0) return focused;
      return w->handle == host_wm_last_handle() ? 1 : 0;
    }
    case WIN_ATTR_OPACITY: return 100;
    case WIN_ATTR_SURFACE_OK: return host_config()->wm_surface_off ? 0 : 1;
    default: return 0;
  }
}

int64_t present(HostWin* w, uint64_t pos, uint64_t size) {
  uint64_t x = hi16(pos), y = lo16(pos), cw = hi16(size), ch = lo16(size);
  int64_t r = 0;
  if (host_config()->wm_present_fail) {
    r = -EIO;
    g_stats.presents_failed++;
  } else if (!w->surface) {
    r = -EINVAL;
    g_stats.presents_failed++;
  } else {
    uint64_t rows = w->surface_bytes / (w->w * 4);
    bool whole = x == 0 && y == 0 && cw >= w->w && ch >= w->h && rows >= w->h;
    if (y < rows && (w->shows_surface || whole)) {
      // Read in place: the window shows the surface; nothing is copied.
      w->shows_surface = true;
      w->dirty = true;
      if (x < w->w && y < w->h) wm_x11_damage(w, x, y, cw < w->w - x ? cw : w->w - x, ch < w->h - y ? ch : w->h - y);
    } else if (y < rows) {
      copy_in(w, x, y, cw, ch, w->surface + (y * w->w + x) * 4, w->w, rows - y, true);
    }
    // A present is put on the display at once, not when the program next
    // looks for input: work it does after the frame does not hold it up.
    wm_x11_show(w);
    w->presents++;
    g_stats.presents++;
  }
  log_copy("present", w, x, y, cw, ch, r);
  return r;
}

int64_t blit(HostWin* w, uint64_t pos, uint64_t size, const uint8_t* pixels, uint64_t stride) {
  uint64_t x = hi16(pos), y = lo16(pos), cw = hi16(size), ch = lo16(size);
  int64_t r = 0;
  if (host_config()->wm_blit_fail) {
    r = -EIO;
  } else if (!pixels || stride < cw) {
    r = -EINVAL;  // rows narrower than the rectangle
  } else {
    image_take_over(w);
    copy_in(w, x, y, cw, ch, pixels, stride, ch);
    w->blits++;
  }
  if (r < 0) g_stats.blits_failed++;
  else g_stats.blits++;
  log_copy("blit", w, x, y, cw, ch, r);
  return r;
}

// One look at every source of input at once (the control socket and its
// clients, the display), waiting up to timeout_ms for one of them: a single
// poll, then only the ready ones are read. True when one was ready.
// A change of a watched file (call 2118) counts as input; other files of
// its folder do not.
bool sources_look(int timeout_ms, int* error) {
  int fds[HOST_WM_WAIT_FDS];
  unsigned control = wm_control_fds(fds, HOST_WM_WAIT_FDS - 2), n = control;
  int display = wm_x11_wait_fd(), files = host_file_watch_fd();
  if (display >= 0) fds[n++] = display;
  if (files >= 0) fds[n++] = files;
  pollfd p[HOST_WM_WAIT_FDS];
  for (unsigned i = 0; i < n; i++) p[i] = pollfd{fds[i], POLLIN, 0};
  int r = n ? poll(p, n, timeout_ms) : 0;
  if (r < 0 && error) *error = errno == EINTR ? 0 : errno;
  if (r <= 0) {
    wm_x11_poll(false);
    return false;
  }
  int ready[HOST_WM_WAIT_FDS];
  unsigned k = 0;
  for (unsigned i = 0; i < control; i++)
    if (p[i].revents) ready[k++] = p[i].fd;
  if (k) wm_control_serve(ready, k);
  bool file_changed = files >= 0 && p[n - 1].revents != 0 && host_file_watch_drain();
  bool shown = display >= 0 && p[control].revents != 0;
  wm_x11_poll(shown);
  return k > 0 || shown || file_changed;
}

int64_t next_event(HostWin* w, void* out) {
  g_stats.polls++;
  // Queued events are handed out without a look at the sources; an empty
  // queue is refilled from them first.
  if (w->count == 0) sources_look(0, nullptr);
  if (!w->open || w->count == 0 || !out) {
    if (w->open) w->empty_polls++;
    wm_control_quiet();
    return 0;
  }
  wm_control_busy();
  memcpy(out, &w->queue[w->head], sizeof(WinEvent));
  w->head = (w->head + 1) % HOST_WM_QUEUE;
  w->count--;
  return 1;
}

bool events_queued() {
  for (const HostWin& w : g_win)
    if (w.open && w.count > 0) return true;
  return false;
}

// Call 2117: sleeps until input may be there for a window of the process
// (an event queued, a request or a new client on the control socket,
// traffic from the display) or the time is up. Before it sleeps it shows
// what was painted and writes the images due. On the virtual clock the time
// passes at once when nothing is there.
int64_t mono_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

int64_t wait_for_input(uint64_t ms) {
  if (host_config()->wm_wait_off) return -ENOSYS;
  wm_x11_poll(false);
  if (events_queued() || wm_control_waiting()) return 1;
  wm_control_sleep();
  bool virtual_clock = host_config()->clock_virtual;
  bool forever = ms == WIN_WAIT_FOREVER && !virtual_clock;
  if (ms > HOST_WM_WAIT_MAX_MS) ms = HOST_WM_WAIT_MAX_MS;
  // Events of a watched folder for other files end no wait: the poll goes
  // on for the time that is left (real time, whatever the program's clock).
  int64_t end = mono_ms() + (int64_t)ms;
  for (;;) {
    int64_t left = end - mono_ms();
    int timeout = virtual_clock ? 0 : forever ? -1 : left > 0 ? (int)left : 0;
    int error = 0;
    if (sources_look(timeout, &error)) return 1;
    if (error) return -error;
    if (timeout == 0 || (!forever && mono_ms() >= end)) break;
  }
  if (virtual_clock) host_clock_advance_ms(ms);
  return 0;
}

int64_t a11y(uint64_t a, uint64_t b) {
  if (a == 0 && b == 1) {
    if (host_config()->a11y_refuse) return -EPERM;
    g_a11y_open = true;
    g_a11y_pending_count = 0;
    g_a11y_names_pending_used = 0;
    return 0;
  }
  if (!g_a11y_open) return -EINVAL;
  if (a == 0 && b == 0) {
    if (host_config()->a11y_commit_fail) {
      g_a11y_open = false;
      return -EIO;
    }
    memcpy(g_a11y, g_a11y_pending, (size_t)g_a11y_pending_count * A11Y_NODE_BYTES);
    g_a11y_count = g_a11y_pending_count;
    memcpy(g_a11y_names, g_a11y_names_pending, g_a11y_names_pending_used);
    g_a11y_names_used = g_a11y_names_pending_used;
    g_a11y_open = false;
    g_stats.a11y_commits++;
    return 0;
  }
  if (b & A11Y_NAMES) {
    // A run of the name table: the whole names the nodes point into.
    size_t bytes = (size_t)(b & ~A11Y_NAMES);
    if (a == 0 || bytes > sizeof g_a11y_names_pending - g_a11y_names_pending_used) return -EINVAL;
    memcpy(g_a11y_names_pending + g_a11y_names_pending_used, (const void*)a, bytes);
    g_a11y_names_pending_used += bytes;
    return 0;
  }
  if (b > A11Y_RUN_MAX || g_a11y_pending_count + b > HOST_WM_A11Y_NODES) return -EINVAL;
  memcpy(g_a11y_pending + (size_t)g_a11y_pending_count * A11Y_NODE_BYTES, (const void*)a, b * A11Y_NODE_BYTES);
  g_a11y_pending_count += (unsigned)b;
  return 0;
}

}  // namespace

HostWin* wm_find(uint64_t handle) {
  HostWin* newest = nullptr;
  for (HostWin& w : g_win) {
    if (!w.open) continue;
    if (handle != 0 && w.handle == handle) return &w;
    if (handle == 0 && (!newest || w.handle > newest->handle)) newest = &w;
  }
  return newest;
}

bool wm_push(HostWin* w, uint64_t type, uint64_t payload) {
  if (!w || w->count >= HOST_WM_QUEUE) return false;
  w->queue[(w->head + w->count) % HOST_WM_QUEUE] = WinEvent{type, payload};
  w->count++;
  return true;
}

const uint32_t* wm_pixels(const HostWin* w) { return w->shows_surface ? (const uint32_t*)w->surface : w->image; }

const uint32_t* wm_pixels_made(HostWin* w) {
  if (w->shows_surface) return (const uint32_t*)w->surface;
  return image_ensure(w) ? w->image : nullptr;
}

bool wm_resize(HostWin* w, uint64_t width, uint64_t height) {
  if (width == 0 || height == 0 || width > HOST_WM_SIDE_MAX || height > HOST_WM_SIDE_MAX) return false;
  uint32_t* image = image_new(width, height);
  if (!image) return false;
  image_take_over(w);
  for (uint64_t r = 0; w->image && r < height && r < w->h; r++)
    memcpy(image + r * width, w->image + r * w->w, (width < w->w ? width : w->w) * 4);
  image_free(w->image, w->w, w->h);
  w->image = image;
  w->w = width;
  w->h = height;
  w->dirty = true;
  return true;
}

// ---------------------------------------------------------------------------
// Reading and injecting.

unsigned host_wm_windows(uint64_t* handles, unsigned cap) {
  unsigned n = 0;
  for (uint64_t h = 1; h < g_next_handle; h++)
    for (const HostWin& w : g_win)
      if (w.open && w.handle == h && n < cap) handles[n++] = h;
  return n;
}

uint64_t host_wm_last_handle() {
  HostWin* w = wm_find(0);
  return w ? w->handle : 0;
}

bool host_wm_window(uint64_t handle, HostWmWindow* out) {
  HostWin* w = wm_find(handle);
  if (!w) return false;
  *out = HostWmWindow{w->handle, w->x, w->y, w->w, w->h, {}, w->surface != nullptr, w->surface_bytes,
                      w->presents, w->blits, w->count, w->empty_polls};
  memcpy(out->title, w->title, sizeof out->title);
  return true;
}

bool host_wm_pixel(uint64_t handle, uint64_t x, uint64_t y, uint32_t* out) {
  HostWin* w = wm_find(handle);
  if (!w || x >= w->w || y >= w->h) return false;
  const uint32_t* pixels = wm_pixels(w);
  *out = pixels ? pixels[y * w->w + x] & PIXEL_RGB : 0;
  return true;
}

void host_wm_attr_set(uint64_t handle, uint64_t selector, int64_t value) {
  HostWin* w = wm_find(handle);
  if (!w || selector > WIN_ATTR_MAX) return;
  w->attr[selector] = value;
  w->attr_set[selector] = true;
}

bool host_wm_property(uint64_t handle, uint64_t which, uint64_t* value, uint64_t* writes) {
  HostWin* w = wm_find(handle);
  if (!w || which > WIN_PROP_MAX) return false;
  *value = w->prop[which];
  *writes = w->prop_writes[which];
  return true;
}

void host_wm_attr_clear(uint64_t handle, uint64_t selector) {
  HostWin* w = wm_find(handle);
  if (w && selector <= WIN_ATTR_MAX) w->attr_set[selector] = false;
}

HostWmStats host_wm_stats() { return g_stats; }

unsigned host_wm_a11y(const uint8_t** nodes) {
  *nodes = g_a11y;
  return g_a11y_count;
}

bool host_wm_a11y_node(unsigned index, HostA11yNode* out) {
  if (index >= g_a11y_count) return false;
  const uint8_t* n = g_a11y + (size_t)index * A11Y_NODE_BYTES;
  uint64_t head, rect;
  memcpy(&head, n, 8);
  memcpy(&rect, n + 8, 8);
  *out = HostA11yNode{};
  out->role = (unsigned)(head & 0xFF);
  out->states = (unsigned)((head >> 8) & 0xFF);
  out->window = (unsigned)((head >> 16) & 0xFF);
  out->widget = (unsigned)(head >> 48);
  out->x = (unsigned)(rect & 0xFFFF);
  out->y = (unsigned)((rect >> 16) & 0xFFFF);
  out->w = (unsigned)((rect >> 32) & 0xFFFF);
  out->h = (unsigned)(rect >> 48);
  memcpy(&out->value, n + 16, 8);
  memcpy(out->name, n + 24, 40);
  memcpy(out->description, n + 64, 32);
  // A name longer than the node's field: the whole of it, from the table.
  size_t at = (size_t)((head >> 32) & 0xFFFF);
  if (at > 0 && at <= g_a11y_names_used && memchr(g_a11y_names + at - 1, 0, g_a11y_names_used - (at - 1)))
    out->long_name = g_a11y_names + at - 1;
  return true;
}

void host_wm_reader_register() { g_reader = true; }

bool host_wm_reader_listens() { return g_reader; }

uint64_t host_wm_a11y_window_of(const HostA11yNode& node) {
  // The node holds the title as the program's window library created it,
  // each tab or line break heard as a blank, and the size of its last export.
  auto title_fits = [&](const HostWin& w) {
    const char* name = node.whole_name();
    size_t i = 0;
    for (; w.title[i] && name[i]; i++) {
      char c = w.title[i] == '\t' || w.title[i] == '\n' || w.title[i] == '\r' ? ' ' : w.title[i];
      if (c != name[i]) return false;
    }
    return w.title[i] == 0 && name[i] == 0;
  };
  uint64_t best = 0;
  int best_score = 0, open = 0;
  bool tie = false;
  for (const HostWin& w : g_win) {
    if (!w.open) continue;
    open++;
    int score = (title_fits(w) ? 2 : 0) + (w.w == node.w && w.h == node.h ? 1 : 0);
    if (score > best_score) {
      best = w.handle;
      best_score = score;
      tie = false;
    } else if (score == best_score && score > 0) {
      tie = true;
    }
  }
  if (best_score > 0 && !tie) return best;
  // One window: it is the one, whatever its title became.
  if (open == 1) return host_wm_last_handle();
  return 0;
}

void host_wm_reset() {
  for (HostWin& w : g_win)
    if (w.open) window_close(&w);
  host_file_watch_reset();
  g_stats = HostWmStats{};
  g_a11y_count = g_a11y_pending_count = 0;
  g_a11y_names_used = g_a11y_names_pending_used = 0;
  g_a11y_open = false;
  g_reader = false;
}

bool host_wm_inject(uint64_t handle, uint64_t type, uint64_t payload) { return wm_push(wm_find(handle), type, payload); }

bool host_wm_inject_bytes(uint64_t handle, const void* bytes, size_t n) {
  HostWin* w = wm_find(handle);
  if (!w || HOST_WM_QUEUE - w->count < n) return false;
  for (size_t i = 0; i < n; i++) wm_push(w, WIN_EV_KEY, win_event_payload(((const uint8_t*)bytes)[i], 0, 0));
  return true;
}

bool host_wm_inject_pointer(uint64_t handle, uint64_t type, uint64_t x, uint64_t y, uint64_t flags) {
  return wm_push(wm_find(handle), type, win_event_payload(x, y, flags));
}

bool host_wm_inject_wheel(uint64_t handle, bool horizontal, int64_t notches, uint64_t x, uint64_t y) {
  return wm_push(wm_find(handle), horizontal ? WIN_EV_WHEEL_H : WIN_EV_WHEEL_V,
                 win_event_payload(x, y, (uint64_t)notches & 0xFFFF));
}

bool host_wm_inject_resize(uint64_t handle, uint64_t w, uint64_t h) {
  // No window is made larger than the display can show.
  const HostConfig* c = host_config();
  if (w > HOST_WM_DISPLAY_SIDE_MAX) w = HOST_WM_DISPLAY_SIDE_MAX;
  if (h > HOST_WM_DISPLAY_SIDE_MAX) h = HOST_WM_DISPLAY_SIDE_MAX;
  if (c->display_width > 0 && w > (uint64_t)c->display_width) w = (uint64_t)c->display_width;
  if (c->display_height > 0 && h > (uint64_t)c->display_height) h = (uint64_t)c->display_height;
  HostWin* win = wm_find(handle);
  if (!win || win->count >= HOST_WM_QUEUE || !wm_resize(win, w, h)) return false;
  wm_x11_resize(win);
  return wm_push(win, WIN_EV_RESIZE, win_event_payload(w, h, 0));
}

bool host_wm_inject_close(uint64_t handle) { return wm_push(wm_find(handle), WIN_EV_CLOSE, 0); }

bool host_wm_inject_reader(uint64_t handle, uint64_t node) {
  return wm_push(wm_find(handle), WIN_EV_READER, win_event_payload(node, 0, 0));
}

// ---------------------------------------------------------------------------
// The style parameters.

unsigned host_wm_style_log(const HostWmStyleSet** calls) {
  *calls = g_log;
  return g_log_count;
}

bool host_wm_style_value(uint64_t index, uint64_t* value) {
  if (index > HOST_WM_STYLE_INDEX_MAX || !g_value_set[index]) return false;
  *value = g_value[index];
  return true;
}

void host_wm_style_clear() {
  g_log_count = 0;
  for (unsigned i = 0; i <= HOST_WM_STYLE_INDEX_MAX; i++) g_value_set[i] = false;
}

// ---------------------------------------------------------------------------
// The calls.

int64_t host_window_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t) {
  switch (nr) {
    case KSYS_WIN_STYLE: return wm_style_set(a, b);
    case KSYS_WIN_CREATE: return window_create(a, b, (const char*)c, e);
    case KSYS_A11Y: return a11y(a, b);
    case KSYS_POINTER:
      g_stats.pointer_shape = a;
      g_stats.pointer_shape_calls++;
      return 0;
    case KSYS_GLYPH: return -ENOSYS;  // no rasteriser of its own: the font manager draws
    case KSYS_KERN: return 0;
    case KSYS_WIN_WAIT: return wait_for_input(a);
    case KSYS_FILE_WATCH: return host_file_watch_call(a, b);
    default: break;
  }
  HostWin* w = a ? wm_find(a) : nullptr;
  if (!w) return -EBADF;
  switch (nr) {
    case KSYS_WIN_EVENT: return next_event(w, (void*)b);
    case KSYS_WIN_ATTR: return attribute(w, b);
    case KSYS_WIN_MOVE:
      w->x = (int64_t)hi16(b);
      w->y = (int64_t)lo16(b);
      wm_x11_move(w);
      return 0;
    case KSYS_WIN_DESTROY: window_close(w); return 0;
    case KSYS_WIN_PROP:
      if (b > WIN_PROP_MAX) return -EINVAL;
      w->prop[b] = c;
      ++w->prop_writes[b];
      return 0;
    case KSYS_WIN_TITLE:
      if (!b) return -EINVAL;
      snprintf(w->title, sizeof w->title, "%.*s", (int)(c > 0 && c <= HOST_WM_TITLE ? c - 1 : HOST_WM_TITLE),
               (const char*)b);
      wm_x11_title(w);
      return 0;
    case KSYS_SURFACE_ATTACH: return surface_take(w, (int64_t)b) ? 0 : -EBADF;
    case KSYS_SURFACE_PRESENT: return present(w, b, c);
    case KSYS_BLIT: return blit(w, b, c, (const uint8_t*)d, e);
    default: return -ENOSYS;
  }
}
