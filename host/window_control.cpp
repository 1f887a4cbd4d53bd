// The window server's control socket: <root>/run/wm/<pid>.sock, a Unix
// seqpacket socket through which the driving tool (or a test in another
// process) injects events, asks for images and waits until the program is
// idle. It listens from the creation of the program's first window on. It is
// served whenever the program finds its event queue empty, and
// its descriptors wake the program's wait for input, so a request is
// answered within one pass of the program's loop.
//
// Requests are one line of text; answers begin "ok" or "error".
//   list                       open windows: "handle w h title" per line
//   event H TYPE PAYLOAD       a raw 16-byte event
//   keys H HEX                 one key event per byte
//   pointer H TYPE X Y FLAGS   press (2), release (3), move (4)
//   wheel H v|h NOTCHES X Y
//   resize H W HEIGHT
//   close H
//   reader H NODE
//   png H                      writes an image into the run folder: "ok NAME"
//   idle                       answered once the program found its queues
//                              empty twice with no event between
//   advance MS                 moves a held clock (clock=held) on by MS
//                              milliseconds
//   tree H                     the accessibility tree, as a screen reader
//                              sees it: "ok" then one node a line (below);
//                              H 0 gives the nodes of every window
// H 0 is the newest window.
//
// A tree request registers a screen reader for the process (the program
// exports its tree only while one listens) and is answered once the program
// is idle and has passed through a full export period since the request, so
// the tree is the one of what the window shows now. A node line:
//   HANDLE ID ROLE STATES WINDOW X Y W H VALUE NAME DESCRIPTION
// with the texts in hex ("-" when empty); a protected node's value, name and
// description are never sent.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "host/ports_internal.h"
#include "host/window_internal.h"

namespace {

constexpr unsigned CLIENTS_MAX = 8;
constexpr unsigned REQUEST_MAX = 8192;
constexpr unsigned QUIET_POLLS = 2;
// Passes of the program's loop a tree request waits at least: the window
// library hashes its tree again every 16th pass, so after 17 every change
// has been exported.
constexpr uint64_t TREE_PASSES = 17;
// Passes after which a program that never committed a tree since the reader
// registered is taken not to export one: it asks for the reader every 4th
// pass and sends a new reader the whole tree within 16 more.
constexpr uint64_t TREE_GIVE_UP = 64;
constexpr size_t TREE_ANSWER_MAX = 256 * 1024;

struct Client {
  int fd;
  bool waits_idle;
  bool waits_tree;
  uint64_t tree_window;   // 0: every window
  uint64_t pass_window;   // the window whose empty polls count the passes
  uint64_t passes_start;  // its empty polls when the request came
};

char g_root[4096];  // the root the socket was made in
int g_dir = -1;     // <root>/run/wm
int g_listen = -1;
Client g_clients[CLIENTS_MAX];
unsigned g_quiet = 0;  // empty polls since the last event
unsigned g_shots = 0;
bool g_images = false;
uint64_t g_tree_baseline = 0;  // commits before the reader registered

void reply(int fd, const char* text) { send(fd, text, strlen(text), MSG_NOSIGNAL | MSG_DONTWAIT); }

// (Re)makes the socket when the root changed (tests run in fresh roots).
void start_socket() {
  const char* root = host_root();
  if (!root || !strcmp(root, g_root)) return;
  snprintf(g_root, sizeof g_root, "%s", root);
  for (Client& c : g_clients) {
    if (c.fd >= 0) close(c.fd);
    c = Client{-1, false, false, 0, 0, 0};
  }
  if (g_listen >= 0) close(g_listen);
  if (g_dir >= 0) close(g_dir);
  g_listen = g_dir = -1;
  g_dir = host_run_dir("wm");
  if (g_dir < 0) {
    g_dir = -1;
    return;
  }
  // The folder of the window images and the control socket is the owner's
  // alone: an image may show what was just typed.
  char self[64];
  snprintf(self, sizeof self, "/proc/self/fd/%d", g_dir);
  chmod(self, 0700);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Reached through the folder's descriptor: the root's own path may be too
  // long for a socket address.
  char name[64];
  snprintf(name, sizeof name, "%d.sock", (int)getpid());
  unlinkat(g_dir, name, 0);
  snprintf(addr.sun_path, sizeof addr.sun_path, "/proc/self/fd/%d/%s", g_dir, name);
  int s = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) return;
  // Only the owner may drive the program.
  if (bind(s, (sockaddr*)&addr, sizeof addr) != 0 || fchmodat(g_dir, name, 0600, 0) != 0 ||
      listen(s, (int)CLIENTS_MAX) != 0) {
    close(s);
    return;
  }
  g_listen = s;
  const char* env = getenv("IVRA_WM_IMAGE");
  g_images = host_config()->wm_image || (env && !strcmp(env, "1"));
}

HostWin* window_of(const char* arg) { return wm_find(strtoull(arg, nullptr, 0)); }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void answer_list(int fd) {
  char out[4096];
  size_t n = (size_t)snprintf(out, sizeof out, "ok\n");
  uint64_t handles[HOST_WM_WINDOWS];
  unsigned count = host_wm_windows(handles, HOST_WM_WINDOWS);
  for (unsigned i = 0; i < count && n < sizeof out; i++) {
    HostWmWindow w;
    if (!host_wm_window(handles[i], &w)) continue;
    n += (size_t)snprintf(out + n, sizeof out - n, "%" PRIu64 " %" PRIu64 " %" PRIu64 " %s\n", w.handle, w.w, w.h,
                          w.title);
  }
  reply(fd, out);
}

// Registers the reader and defers the answer (serve_tree).
bool ask_tree(Client& c, HostWin* w, bool every_window) {
  if (!host_wm_reader_listens()) {
    // A program that already had a reader keeps its trees; one that gets
    // its first sends the whole tree once it sees the reader.
    g_tree_baseline = host_config()->screen_reader == 1 ? 0 : host_wm_stats().a11y_commits;
    host_wm_reader_register();
  }
  c.waits_tree = true;
  c.tree_window = every_window ? 0 : w->handle;
  c.pass_window = w->handle;
  c.passes_start = w->empty_polls;
  g_quiet = 0;
  return false;
}

void answer_tree(Client& c) {
  static char out[TREE_ANSWER_MAX];
  size_t n = wm_a11y_answer(c.tree_window, out, sizeof out);
  if (n == 0 || send(c.fd, out, n, MSG_NOSIGNAL | MSG_DONTWAIT) < 0) reply(c.fd, "error the tree is too large to send");
}

// Answers the tree requests that are due; called after each empty poll.
void serve_tree() {
  for (Client& c : g_clients) {
    if (c.fd < 0 || !c.waits_tree) continue;
    const HostWin* w = wm_find(c.pass_window);
    if (!w) {
      reply(c.fd, "error the window closed");
    } else {
      uint64_t passes = w->empty_polls - c.passes_start;
      bool exported = host_wm_stats().a11y_commits > g_tree_baseline;
      if (!exported && passes >= TREE_GIVE_UP) {
        reply(c.fd, "error the program exported no accessibility tree");
      } else if (exported && passes >= TREE_PASSES && g_quiet >= QUIET_POLLS) {
        answer_tree(c);
      } else {
        continue;
      }
    }
    c.waits_tree = false;
  }
}

// One request; false when the answer is deferred (idle, tree).
bool handle(Client& c, char* line) {
  char* argv[8] = {};
  int argc = 0;
  for (char* save = nullptr, *t = strtok_r(line, " \n", &save); t && argc < 8; t = strtok_r(nullptr, " \n", &save))
    argv[argc++] = t;
  if (argc == 0) return reply(c.fd, "error empty request"), true;
  const char* cmd = argv[0];
  if (!strcmp(cmd, "list")) return answer_list(c.fd), true;
  if (!strcmp(cmd, "idle")) {
    c.waits_idle = true;
    g_quiet = 0;
    return false;
  }
  if (!strcmp(cmd, "advance")) {
    // Only a held clock is the tool's to move: real time passes anyway, and
    // virtual time is the program's own sleeps.
    char* end = nullptr;
    uint64_t ms = argc == 2 ? strtoull(argv[1], &end, 10) : 0;
    if (argc != 2 || end == argv[1] || *end || argv[1][0] == '-') return reply(c.fd, "error advance takes milliseconds"), true;
    if (!host_config()->clock_held) return reply(c.fd, "error the clock is not held (clock=held)"), true;
    host_clock_advance_ms(ms);
    g_quiet = 0;  // the program has the time that passed to look at
    return reply(c.fd, "ok"), true;
  }
  HostWin* w = argc > 1 ? window_of(argv[1]) : nullptr;
  if (!w) return reply(c.fd, "error no such window"), true;
  auto num = [&](int i) { return i < argc ? strtoull(argv[i], nullptr, 0) : 0; };
  bool ok = false;
  if (!strcmp(cmd, "event") && argc == 4) {
    ok = wm_push(w, num(2), num(3));
  } else if (!strcmp(cmd, "keys") && argc == 3) {
    size_t len = strlen(argv[2]);
    ok = len % 2 == 0 && HOST_WM_QUEUE - w->count >= len / 2;
    for (size_t i = 0; ok && i < len; i += 2) {
      int hi = hex_value(argv[2][i]), lo = hex_value(argv[2][i + 1]);
      ok = hi >= 0 && lo >= 0;
    }
    for (size_t i = 0; ok && i < len; i += 2)
      wm_push(w, WIN_EV_KEY, win_event_payload((uint64_t)(hex_value(argv[2][i]) * 16 + hex_value(argv[2][i + 1])), 0, 0));
  } else if (!strcmp(cmd, "pointer") && argc == 6) {
    uint64_t type = num(2);
    ok = (type == WIN_EV_PRESS || type == WIN_EV_RELEASE || type == WIN_EV_MOVE) &&
         wm_push(w, type, win_event_payload(num(3), num(4), num(5)));
  } else if (!strcmp(cmd, "wheel") && argc == 6) {
    int64_t notches = strtoll(argv[3], nullptr, 0);
    ok = host_wm_inject_wheel(w->handle, argv[2][0] == 'h', notches, num(4), num(5));
  } else if (!strcmp(cmd, "resize") && argc == 4) {
    ok = host_wm_inject_resize(w->handle, num(2), num(3));
  } else if (!strcmp(cmd, "close") && argc == 2) {
    ok = host_wm_inject_close(w->handle);
  } else if (!strcmp(cmd, "reader") && argc == 3) {
    ok = host_wm_inject_reader(w->handle, num(2));
  } else if (!strcmp(cmd, "tree") && argc == 2) {
    return ask_tree(c, w, num(1) == 0);
  } else if (!strcmp(cmd, "png") && argc == 2) {
    char name[64], out[96];
    snprintf(name, sizeof name, "shot-%d-%u.png", (int)getpid(), g_shots++);
    if (g_dir >= 0 && wm_png_write_at(g_dir, name, w)) {
      snprintf(out, sizeof out, "ok %s", name);
      return reply(c.fd, out), true;
    }
    return reply(c.fd, "error cannot write the image"), true;
  } else {
    return reply(c.fd, "error unknown request"), true;
  }
  if (ok) g_quiet = 0;
  reply(c.fd, ok ? "ok" : "error refused");
  return true;
}

void drop(Client& c) {
  close(c.fd);
  c = Client{-1, false, false, 0, 0, 0};
}

// Writes the image of every window changed since its last one.
void keep_images() {
  static bool told = false;
  if (!g_images || g_dir < 0) return;
  uint64_t handles[HOST_WM_WINDOWS];
  unsigned n = host_wm_windows(handles, HOST_WM_WINDOWS);
  for (unsigned i = 0; i < n; i++) {
    HostWin* w = wm_find(handles[i]);
    if (!w->dirty || host_wm_x11_window(w->handle)) continue;
    char name[64];
    snprintf(name, sizeof name, "window-%" PRIu64 ".png", w->handle);
    if (!wm_png_write_at(g_dir, name, w)) continue;
    w->dirty = false;
    if (!told) {
      fprintf(stderr, "host: window images are kept in %s%s/window-<n>.png\n", host_root(), HOST_WM_RUN_DIR);
      told = true;
    }
  }
}

// One request of a client whose socket is ready; a closed or failed socket
// drops the client.
void serve_client(Client& c) {
  char req[REQUEST_MAX + 1];
  ssize_t n = recv(c.fd, req, REQUEST_MAX, MSG_DONTWAIT);
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
    drop(c);
    return;
  }
  if (n < 0) return;
  req[n] = 0;
  handle(c, req);
}

}  // namespace

void wm_control_start() { start_socket(); }

unsigned wm_control_fds(int* fds, unsigned cap) {
  start_socket();
  unsigned n = 0;
  if (g_listen < 0) return 0;
  if (n < cap) fds[n++] = g_listen;
  for (const Client& c : g_clients)
    if (c.fd >= 0 && !c.waits_idle && !c.waits_tree && n < cap) fds[n++] = c.fd;
  return n;
}

void wm_control_serve(const int* ready, unsigned n) {
  auto is_ready = [&](int fd) {
    for (unsigned i = 0; i < n; i++)
      if (ready[i] == fd) return true;
    return false;
  };
  if (g_listen < 0) return;
  if (is_ready(g_listen)) {
    for (;;) {
      int fd = accept4(g_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) break;
      Client* slot = nullptr;
      for (Client& c : g_clients)
        if (c.fd < 0) slot = &c;
      if (!slot) {
        reply(fd, "error busy");
        close(fd);
        continue;
      }
      // A new client's first request may already be there.
      *slot = Client{fd, false, false, 0, 0, 0};
      serve_client(*slot);
    }
  }
  for (Client& c : g_clients)
    if (c.fd >= 0 && !c.waits_idle && !c.waits_tree && is_ready(c.fd)) serve_client(c);
}

void wm_control_quiet() {
  // The images are written when the program goes to sleep (the wait for
  // input) and before an idle request is answered, not at every empty poll
  // of a busy program (the first frame's included).
  bool idle_asked = false;
  for (const Client& c : g_clients) idle_asked = idle_asked || (c.fd >= 0 && c.waits_idle);
  if (idle_asked || host_config()->wm_wait_off) keep_images();
  ++g_quiet;
  serve_tree();
  if (g_quiet < QUIET_POLLS) return;
  for (Client& c : g_clients) {
    if (c.fd >= 0 && c.waits_idle) {
      reply(c.fd, "ok idle");
      c.waits_idle = false;
    }
  }
}

void wm_control_busy() { g_quiet = 0; }

bool wm_control_waiting() {
  for (const Client& c : g_clients)
    if (c.fd >= 0 && (c.waits_idle || c.waits_tree)) return true;
  return false;
}

void wm_control_sleep() { keep_images(); }
