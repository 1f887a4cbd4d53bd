// wmctl: drives the windows of a running program from outside, through the
// window server's control socket in the program's root.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host.h"
#include "host/window_server.h"
#include "lib/base/sys_abi.h"

namespace {

const char USAGE[] =
    "usage: wmctl [options] COMMAND [ARGS]\n"
    "Drives a window of a program running in an ivra root (IVRA_ROOT or --root).\n"
    "\n"
    "options:\n"
    "  --root DIR      the root folder (default: $IVRA_ROOT)\n"
    "  --pid PID       the program (default: the only one running in the root)\n"
    "  --window H      the window handle (default: the newest window)\n"
    "  --timeout SEC   how long to wait for an answer (default 10)\n"
    "\n"
    "commands:\n"
    "  list                       the open windows: handle, width, height, title\n"
    "  type TEXT                  types the text (its UTF-8 bytes)\n"
    "  key NAME...                named keys: Enter Esc Tab Backspace Delete Space Up Down\n"
    "                             Left Right Home End PageUp PageDown F1..F12 or one\n"
    "                             character, with Ctrl+ Shift+ Alt+ (Ctrl+F, Shift+Tab)\n"
    "  click X Y [right] [shift] [ctrl]\n"
    "                             a press and a release at X Y\n"
    "  press X Y [right] [shift] [ctrl]   release X Y\n"
    "  move X Y [drag]            moves the pointer (with the button held: drag)\n"
    "  wheel up|down|left|right [N] [X Y]\n"
    "  resize W H                 the window takes the size; the program is told\n"
    "  close                      asks the program to close the window\n"
    "  reader NODE                a screen-reader action on an accessibility node\n"
    "  event TYPE PAYLOAD         a raw 16-byte window event\n"
    "  png FILE                   saves the window's image as a PNG\n"
    "  wait-idle                  returns once the program has handled every event\n"
    "\n"
    "example: wmctl click 120 40 && wmctl key Ctrl+F && wmctl type wifi && wmctl wait-idle\n";

int g_timeout_ms = 10000;
int g_dir = -1;

[[noreturn]] void fail(const char* what) {
  fprintf(stderr, "wmctl: %s\n", what);
  exit(1);
}

int connect_to(const char* name) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  snprintf(addr.sun_path, sizeof addr.sun_path, "/proc/self/fd/%d/%s", g_dir, name);
  int s = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  if (connect(s, (sockaddr*)&addr, sizeof addr) != 0) {
    close(s);
    return -1;
  }
  return s;
}

// The socket of the program: by pid, or the only one that answers.
int find_program(const char* pid) {
  if (pid) {
    std::string name = std::string(pid) + ".sock";
    int s = connect_to(name.c_str());
    if (s < 0) fail("no program with that pid runs in this root");
    return s;
  }
  int list = openat(g_dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = list >= 0 ? fdopendir(list) : nullptr;
  if (!d) fail("no program runs in this root");
  int found = -1, count = 0;
  while (dirent* e = readdir(d)) {
    size_t n = strlen(e->d_name);
    if (n < 6 || strcmp(e->d_name + n - 5, ".sock")) continue;
    int s = connect_to(e->d_name);
    if (s < 0) continue;  // left by a program that ended
    count++;
    if (found >= 0) close(found);
    found = s;
  }
  closedir(d);
  if (count == 0) fail("no program runs in this root");
  if (count > 1) fail("several programs run in this root; name one with --pid");
  return found;
}

std::string ask(int s, const std::string& request) {
  if (send(s, request.data(), request.size(), MSG_NOSIGNAL) < 0) fail("the program went away");
  pollfd p{s, POLLIN, 0};
  int r = poll(&p, 1, g_timeout_ms);
  if (r == 0) fail("no answer in time (is the program busy or stopped?)");
  char buf[8192];
  ssize_t n = recv(s, buf, sizeof buf - 1, 0);
  if (n <= 0) fail("the program went away");
  buf[n] = 0;
  if (strncmp(buf, "ok", 2)) {
    fprintf(stderr, "wmctl: %s\n", buf);
    exit(1);
  }
  return std::string(buf + (n > 2 ? 3 : 2));
}

std::string hex(const char* bytes, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; i++) {
    out += digits[(unsigned char)bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

uint64_t flags_of(int argc, char** argv, int from, uint64_t base) {
  for (int i = from; i < argc; i++) {
    if (!strcmp(argv[i], "right")) base = (base & ~(uint64_t)WIN_PTR_PRIMARY) | WIN_PTR_SECONDARY;
    else if (!strcmp(argv[i], "shift")) base |= WIN_PTR_SHIFT;
    else if (!strcmp(argv[i], "ctrl")) base |= WIN_PTR_CTRL;
    else if (!strcmp(argv[i], "drag")) base |= WIN_PTR_PRIMARY;
    else fail("unknown pointer option (right, shift, ctrl, drag)");
  }
  return base;
}

bool copy_out(const char* shot, const char* dest) {
  int in = openat(g_dir, shot, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  int out = open(dest, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = in >= 0 && out >= 0;
  char buf[65536];
  ssize_t n;
  while (ok && (n = read(in, buf, sizeof buf)) > 0) ok = write(out, buf, (size_t)n) == n;
  if (in >= 0) close(in);
  if (out >= 0 && close(out) != 0) ok = false;
  unlinkat(g_dir, shot, 0);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const char* root = getenv("IVRA_ROOT");
  const char* pid = nullptr;
  std::string win = "0";
  int i = 1;
  for (; i < argc && !strncmp(argv[i], "--", 2); i++) {
    if (!strcmp(argv[i], "--help")) {
      fputs(USAGE, stdout);
      return 0;
    }
    if (i + 1 >= argc) fail("an option needs a value (see --help)");
    if (!strcmp(argv[i], "--root")) root = argv[++i];
    else if (!strcmp(argv[i], "--pid")) pid = argv[++i];
    else if (!strcmp(argv[i], "--window")) win = argv[++i];
    else if (!strcmp(argv[i], "--timeout")) g_timeout_ms = atoi(argv[++i]) * 1000;
    else fail("unknown option (see --help)");
  }
  if (i >= argc) {
    fputs(USAGE, stderr);
    return 2;
  }
  if (!root || !host_set_root(root)) fail("name the root with --root or IVRA_ROOT");
  g_dir = host_open_in_root(HOST_WM_RUN_DIR, O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
  if (g_dir < 0) fail("no program runs in this root");
  int s = find_program(pid);
  const char* cmd = argv[i];
  int n = argc - i;
  auto arg = [&](int k) { return std::string(k < n ? argv[i + k] : ""); };
  auto need = [&](int k) {
    if (n < k) fail("missing arguments (see --help)");
  };
  std::string w = " " + win + " ";
  if (!strcmp(cmd, "list")) {
    fputs(ask(s, "list").c_str(), stdout);
  } else if (!strcmp(cmd, "type")) {
    need(2);
    std::string text = arg(1);
    ask(s, "keys" + w + hex(text.data(), text.size()));
  } else if (!strcmp(cmd, "key")) {
    need(2);
    std::string bytes;
    for (int k = 1; k < n; k++) {
      char b[32];
      size_t len = host_wm_key_bytes(argv[i + k], b, sizeof b);
      if (len == 0) fail("unknown key name (see --help)");
      bytes.append(b, len);
    }
    ask(s, "keys" + w + hex(bytes.data(), bytes.size()));
  } else if (!strcmp(cmd, "click") || !strcmp(cmd, "press")) {
    need(3);
    uint64_t f = flags_of(argc, argv, i + 3, WIN_PTR_PRIMARY);
    std::string at = arg(1) + " " + arg(2) + " ";
    ask(s, "pointer" + w + std::to_string(WIN_EV_PRESS) + " " + at + std::to_string(f));
    if (!strcmp(cmd, "click")) ask(s, "pointer" + w + std::to_string(WIN_EV_RELEASE) + " " + at + "0");
  } else if (!strcmp(cmd, "release")) {
    need(3);
    ask(s, "pointer" + w + std::to_string(WIN_EV_RELEASE) + " " + arg(1) + " " + arg(2) + " 0");
  } else if (!strcmp(cmd, "move")) {
    need(3);
    uint64_t f = flags_of(argc, argv, i + 3, 0);
    ask(s, "pointer" + w + std::to_string(WIN_EV_MOVE) + " " + arg(1) + " " + arg(2) + " " + std::to_string(f));
  } else if (!strcmp(cmd, "wheel")) {
    need(2);
    std::string dir = arg(1);
    long notches = n > 2 ? atol(argv[i + 2]) : 1;
    bool horizontal = dir == "left" || dir == "right";
    if (dir == "down" || dir == "right") notches = -notches;
    else if (dir != "up" && dir != "left") fail("wheel takes up, down, left or right");
    std::string x = n > 4 ? arg(3) : "0", y = n > 4 ? arg(4) : "0";
    ask(s, "wheel" + w + (horizontal ? "h " : "v ") + std::to_string(notches) + " " + x + " " + y);
  } else if (!strcmp(cmd, "resize")) {
    need(3);
    ask(s, "resize" + w + arg(1) + " " + arg(2));
  } else if (!strcmp(cmd, "close")) {
    ask(s, "close" + w);
  } else if (!strcmp(cmd, "reader")) {
    need(2);
    ask(s, "reader" + w + arg(1));
  } else if (!strcmp(cmd, "event")) {
    need(3);
    ask(s, "event" + w + arg(1) + " " + arg(2));
  } else if (!strcmp(cmd, "png")) {
    need(2);
    std::string shot = ask(s, "png" + w);
    while (!shot.empty() && (shot.back() == '\n' || shot.back() == ' ')) shot.pop_back();
    if (!copy_out(shot.c_str(), argv[i + 1])) fail("cannot write the image");
  } else if (!strcmp(cmd, "wait-idle")) {
    ask(s, "idle");
  } else {
    fail("unknown command (see --help)");
  }
  close(s);
  return 0;
}
