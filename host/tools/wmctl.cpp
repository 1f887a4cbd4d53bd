// wmctl: drives the windows of a running program from outside, through the
// window server's control socket in the program's root.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <signal.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/tools/wmctl/a11y_view.h"
#include "host/window_server.h"
#include "lib/base/sys_abi.h"

namespace {

// Turns one command line into requests to a running program's window server and prints what comes
// back. main reads the options, sets the root, then waits in find_program for a socket that
// accepts a connection; after that each command becomes one or more text requests sent through
// ask, which waits for the answer and ends the tool on an error. Commands that work by name first
// fetch the accessibility tree, choose a node and then address that node's window. The open run
// directory in g_dir is shared by the socket search, the connections and the image copy, so the
// root must be set before the search starts.
const char USAGE[] =
    "usage: wmctl [options] COMMAND [ARGS]\n"
    "Drives a window of a program running in an ivra root (IVRA_ROOT or --root).\n"
    "\n"
    "options:\n"
    "  --root DIR      the root folder (default: $IVRA_ROOT)\n"
    "  --pid PID       the program (default: the only one running in the root)\n"
    "  --window H      the window handle (default: the newest window)\n"
    "  --timeout SEC   how long to wait for the program to appear and for each\n"
    "                  answer (default 10)\n"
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
    "  advance MS                 moves the program's clock on by MS milliseconds; only\n"
    "                             a clock held still (clock=held in host.conf) moves\n"
    "\n"
    "by name, through the accessibility tree (the tool asks for it as a screen\n"
    "reader would, and waits until the program is idle and has exported it):\n"
    "  tree [--json]              every node, indented by depth: id, role, [states],\n"
    "                             x,y wxh in window pixels, value, \"name\"\n"
    "                             (--raw: the window server's node lines, texts in hex)\n"
    "  find TEXT [--role R]       the nodes whose name contains TEXT (any case),\n"
    "                             else those whose description does (a drop-down\n"
    "                             or a field named by its value, a slider);\n"
    "                             exit status 1 when there is none\n"
    "  click --name TEXT [--role R]   clicks the middle of the first such node\n"
    "  reader --name TEXT [--role R]  fires its default action\n"
    "  roles: window label button checkbox textfield password list table tab\n"
    "  menubar dropdown separator scrollbar menu dialog slider. A password\n"
    "  field shows no value and no name.\n"
    "\n"
    "example: wmctl click 120 40 && wmctl key Ctrl+F && wmctl type wifi && wmctl wait-idle\n"
    "         wmctl click --name network --role button && wmctl tree\n";

// Applies separately to the search for the program and to each answer, so a command that sends
// several requests may run longer than this in total.
int g_timeout_ms = 10000;
// Stays -1 until look_for_program manages to open the run directory, then stays open for the rest
// of the run, because connect_to and copy_out resolve names against it.
int g_dir = -1;

// Does not return, so callers need no cleanup or fallback value after it; process exit closes the
// sockets and descriptors.
[[noreturn]] void fail(const char* what) {
  fprintf(stderr, "wmctl: %s\n", what);
  exit(1);
}

// Returns a connected socket that the caller must close, or -1 when nothing accepts on that name.
int connect_to(const char* name) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // A Unix socket path must fit the small sun_path array. Going through the descriptor, as in
  // /proc/self/fd/3/812.sock, keeps it short however deep the root folder lies.
  snprintf(addr.sun_path, sizeof addr.sun_path, "/proc/self/fd/%d/%s", g_dir, name);
  // A SEQPACKET socket keeps message boundaries, which is why ask can treat one send as a whole
  // request and one recv as a whole answer, with no length or end marker.
  int s = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  if (connect(s, (sockaddr*)&addr, sizeof addr) != 0) {
    close(s);
    return -1;
  }
  return s;
}

// True when the process is gone: ended, or ended and not yet collected by
// its parent.
bool process_gone(long pid) {
  // A --pid that is not a number becomes 0 through atol. kill would take 0 or a negative value as
  // a process group, so such values count as not gone and the search runs on to its timeout.
  if (pid <= 0) return false;
  // Signal 0 delivers nothing and just tests for existence. Another error, such as EPERM, means
  // the process exists but may not be signalled.
  if (kill((pid_t)pid, 0) != 0) return errno == ESRCH;
  // kill also succeeds on a zombie, so the state has to be read from /proc.
  char path[64], stat[512];
  snprintf(path, sizeof path, "/proc/%ld/stat", pid);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t n = read(fd, stat, sizeof stat - 1);
  close(fd);
  if (n <= 0) return false;
  stat[n] = 0;
  // The name may itself hold spaces and parentheses, so the last one is sought: in "12 (a) b) Z 1"
  // the state is the Z.
  const char* paren = strrchr(stat, ')');  // the state follows the name
  return paren && paren[1] == ' ' && (paren[2] == 'Z' || paren[2] == 'X');
}

// The socket of the program by pid, or of the only one that answers; -1
// while there is none. Several that answer without a pid is an error.
int look_for_program(const char* pid) {
  // Tried again on every look while it fails, since the directory may appear after the tool has
  // started.
  if (g_dir < 0) g_dir = host_open_in_root(HOST_WM_RUN_DIR, O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
  if (g_dir < 0) return -1;
  if (pid) return connect_to((std::string(pid) + ".sock").c_str());
  // g_dir is an O_PATH descriptor, which cannot be listed, so a readable one is opened for the
  // same directory. After fdopendir succeeds it belongs to d, and closedir closes it.
  int list = openat(g_dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = list >= 0 ? fdopendir(list) : nullptr;
  if (!d) {
    if (list >= 0) close(list);
    return -1;
  }
  int found = -1, count = 0;
  while (dirent* e = readdir(d)) {
    size_t n = strlen(e->d_name);
    // Six characters is the least that leaves one before ".sock".
    if (n < 6 || strcmp(e->d_name + n - 5, ".sock")) continue;
    int s = connect_to(e->d_name);
    if (s < 0) continue;  // left by a program that ended
    count++;
    // One connection at most is kept; the count, not the socket, decides below whether the choice
    // was ambiguous.
    if (found >= 0) close(found);
    found = s;
  }
  closedir(d);
  if (count > 1) fail("several programs run in this root; name one with --pid");
  return found;
}

long now_ms() {
  timespec t;
  // The monotonic clock keeps the deadline right when the system time is changed during the wait.
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// The program's socket, waited for up to the timeout: a program started just
// before the tool may not have opened its window yet.
int find_program(const char* pid) {
  constexpr long LOOK_EVERY_MS = 20;
  long end = now_ms() + g_timeout_ms;
  for (;;) {
    // The look comes before the checks for an ended program and for the deadline, so even a
    // timeout of 0 gets one attempt.
    int s = look_for_program(pid);
    if (s >= 0) return s;
    if (pid && process_gone(atol(pid))) fail("the program has ended (its window closed?)");
    if (now_ms() >= end) break;
    usleep(LOOK_EVERY_MS * 1000);
  }
  if (pid) fail("no program with that pid has a window in this root");
  fail("no program runs in this root");
}

// Must hold the largest answer whole, because the part of a packet that does not fit the recv
// buffer is dropped.
constexpr size_t ANSWER_MAX = 256 * 1024;  // a whole accessibility tree fits

// Sends one request and returns the answer without its "ok" and the separator after it. An answer
// that does not start with "ok" ends the tool with status 1, so callers need not check for errors.
std::string ask(int s, const std::string& request) {
  // Without MSG_NOSIGNAL, writing to a program that has gone would kill the tool by SIGPIPE before
  // it could print its message.
  if (send(s, request.data(), request.size(), MSG_NOSIGNAL) < 0) fail("the program ended");
  pollfd p{s, POLLIN, 0};
  int r = poll(&p, 1, g_timeout_ms);
  if (r == 0) fail("no answer in time (is the program busy or stopped?)");
  // Static to keep 256 KiB off the stack; the extra byte is for the terminator that the string
  // functions below rely on.
  static char buf[ANSWER_MAX + 1];
  ssize_t n = recv(s, buf, ANSWER_MAX, 0);
  if (n <= 0) fail("the program ended before it answered");
  buf[n] = 0;
  if (strncmp(buf, "ok", 2)) {
    // The server's own words, on one line.
    for (ssize_t k = 0; k < n; k++)
      if (buf[k] == '\n') buf[k] = ' ';
    fprintf(stderr, "wmctl: %s\n", !strncmp(buf, "error ", 6) ? buf + 6 : buf);
    exit(1);
  }
  // "ok\nabc" has n = 6 and gives the 3 characters from offset 3; a bare "ok" gives an empty
  // string.
  return std::string(buf + (n > 2 ? 3 : 2), (size_t)(n > 2 ? n - 3 : 0));
}

// Two lower-case digits a byte, so spaces, line feeds and control bytes can travel inside a
// space-separated request: a line feed becomes "0a".
std::string hex(const char* bytes, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; i++) {
    out += digits[(unsigned char)bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// Folds the words from argv index "from" onward into base. "right" replaces the primary button
// with the secondary one, while "shift" and "ctrl" add to what is there; with no words left, base
// comes back unchanged.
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

// Copies an image out of the run directory to dest, then removes the source whether or not the
// copy worked. A short write, or an error on closing dest, counts as failure.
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

// The options of the commands that work by name: --json, --name, --role.
struct ByName {
  bool json = false;
  bool raw = false;
  // Kept apart from name so that an empty --name still counts as given.
  bool has_name = false;
  std::string name;
  // 0 matches any role.
  unsigned role = 0;
  std::vector<std::string> rest;  // the other arguments
};

ByName by_name_args(int n, char** args) {
  ByName b;
  // args[0] is the command itself.
  for (int k = 1; k < n; k++) {
    std::string a = args[k];
    if (a == "--json") {
      b.json = true;
    } else if (a == "--raw") {
      b.raw = true;
    } else if (a == "--name" || a == "--role") {
      if (k + 1 >= n) fail("--name and --role need a value (see --help)");
      // Taking the value here moves k past it, so a value that starts with "--" is not read as an
      // option.
      std::string v = args[++k];
      if (a == "--name") {
        b.has_name = true;
        b.name = v;
      } else if (!a11y_view_role_parse(v, &b.role)) {
        fail("unknown role (see --help)");
      }
    } else {
      b.rest.push_back(a);
    }
  }
  return b;
}

// Hands back the parsed nodes, and the unparsed answer through raw for --raw. Even then the answer
// must parse first.
std::vector<A11yViewNode> fetch_tree(int s, const std::string& window, std::string* raw) {
  std::vector<A11yViewNode> nodes;
  *raw = ask(s, "tree " + window);
  if (!a11y_view_parse(*raw, &nodes)) fail("the program sent a tree that cannot be read");
  return nodes;
}

// The first node whose name holds the text; says how many matched when
// several did.
const A11yViewNode& pick(const std::vector<A11yViewNode>& nodes, const ByName& b) {
  // The result points into nodes, so the caller's vector must stay alive and unchanged while the
  // node is in use.
  std::vector<const A11yViewNode*> hits = a11y_view_find(nodes, b.name, b.role);
  std::string role = b.role ? " (role " + a11y_view_role_name(b.role) + ")" : "";
  if (hits.empty()) fail(("no node's name contains \"" + b.name + "\"" + role).c_str());
  // Goes to stderr, so that stdout carries just the chosen node's line.
  if (hits.size() > 1)
    fprintf(stderr, "wmctl: %zu nodes' names contain \"%s\"%s; the first in tree order is used\n", hits.size(),
            b.name.c_str(), role.c_str());
  return *hits[0];
}

}  // namespace

int main(int argc, char** argv) {
  const char* root = getenv("IVRA_ROOT");
  const char* pid = nullptr;
  std::string win = "0";
  int i = 1;
  // Stops at the first word without "--", the command. Options after it, such as --json, are left
  // for by_name_args.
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
    // Status 2 marks a missing command; fail uses 1.
    return 2;
  }
  if (!root || !host_set_root(root)) fail("name the root with --root or IVRA_ROOT");
  int s = find_program(pid);
  const char* cmd = argv[i];
  // Counts the command word too, so need(3) means a command with two arguments, and arg(1) is the
  // first of them.
  int n = argc - i;
  auto arg = [&](int k) { return std::string(k < n ? argv[i + k] : ""); };
  auto need = [&](int k) {
    if (n < k) fail("missing arguments (see --help)");
  };
  // Spaces on both sides let it sit between a verb and its arguments: type hi with the default
  // window sends "keys 0 6869".
  std::string w = " " + win + " ";
  bool named = false;
  // click and reader have two forms; --name anywhere among the arguments selects the one that goes
  // through the tree.
  if (!strcmp(cmd, "click") || !strcmp(cmd, "reader"))
    for (int k = 1; k < n; k++) named = named || !strcmp(argv[i + k], "--name");
  if (!strcmp(cmd, "tree") || !strcmp(cmd, "find") || named) {
    ByName b = by_name_args(n, argv + i);
    bool find = !strcmp(cmd, "find");
    if (find) {
      if (b.rest.size() != 1 || b.has_name) fail("find takes one TEXT (see --help)");
      // Stored as the name, so that find and pick search with the same fields.
      b.name = b.rest[0];
    } else if (!b.rest.empty() || (named && !b.has_name) || (!named && (b.has_name || b.role))) {
      fail("unexpected arguments (see --help)");
    }
    std::string raw;
    std::vector<A11yViewNode> nodes = fetch_tree(s, win, &raw);
    if (!strcmp(cmd, "tree")) {
      fputs((b.raw ? raw : b.json ? a11y_view_json(nodes) : a11y_view_text(nodes)).c_str(), stdout);
    } else if (find) {
      std::vector<const A11yViewNode*> hits = a11y_view_find(nodes, b.name, b.role);
      if (hits.empty()) pick(nodes, b);  // says there is none
      if (b.json) {
        // The copies keep the depth they had in the whole tree.
        std::vector<A11yViewNode> found;
        for (const A11yViewNode* h : hits) found.push_back(*h);
        fputs(a11y_view_json(found).c_str(), stdout);
      } else {
        for (const A11yViewNode* h : hits) printf("%s\n", a11y_view_line(*h).c_str());
      }
    } else {
      const A11yViewNode& node = pick(nodes, b);
      // The node's own handle is preferred over the --window value, so the action goes to the
      // window the node was found in. Base 0 lets that value be decimal or hex: "0x10" is sent as
      // 16.
      std::string at = " " + std::to_string(node.handle ? node.handle : strtoull(win.c_str(), nullptr, 0)) + " ";
      if (!strcmp(cmd, "reader")) {
        ask(s, "reader" + at + std::to_string(node.id));
      } else {
        unsigned x, y;
        if (!a11y_view_click_point(nodes, node, &x, &y)) fail("the node is not inside its window (scrolled out of view?)");
        std::string p = std::to_string(x) + " " + std::to_string(y) + " ";
        // The pointer is moved to the spot before the press, and each ask waits for its answer,
        // which keeps the three in order. A node at 100,20 of size 40x10 that lies inside its
        // window is clicked at 120 25.
        ask(s, "pointer" + at + std::to_string(WIN_EV_MOVE) + " " + p + "0");
        ask(s, "pointer" + at + std::to_string(WIN_EV_PRESS) + " " + p + std::to_string(WIN_PTR_PRIMARY));
        ask(s, "pointer" + at + std::to_string(WIN_EV_RELEASE) + " " + p + "0");
      }
      printf("%s\n", a11y_view_line(node).c_str());
    }
  } else if (!strcmp(cmd, "list")) {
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
      // The keys are gathered and sent as one request, so an unknown name later in the list stops
      // the tool before any key is sent.
      bytes.append(b, len);
    }
    ask(s, "keys" + w + hex(bytes.data(), bytes.size()));
  } else if (!strcmp(cmd, "click") || !strcmp(cmd, "press")) {
    need(3);
    // The words after X and Y are read before anything is sent, so a misspelt one leaves no button
    // pressed.
    uint64_t f = flags_of(argc, argv, i + 3, WIN_PTR_PRIMARY);
    std::string at = arg(1) + " " + arg(2) + " ";
    ask(s, "pointer" + w + std::to_string(WIN_EV_PRESS) + " " + at + std::to_string(f));
    if (!strcmp(cmd, "click")) ask(s, "pointer" + w + std::to_string(WIN_EV_RELEASE) + " " + at + "0");
  } else if (!strcmp(cmd, "release")) {
    need(3);
    ask(s, "pointer" + w + std::to_string(WIN_EV_RELEASE) + " " + arg(1) + " " + arg(2) + " 0");
  } else if (!strcmp(cmd, "move")) {
    need(3);
    // Starts with no button, unlike press; "drag" adds the primary one.
    uint64_t f = flags_of(argc, argv, i + 3, 0);
    ask(s, "pointer" + w + std::to_string(WIN_EV_MOVE) + " " + arg(1) + " " + arg(2) + " " + std::to_string(f));
  } else if (!strcmp(cmd, "wheel")) {
    need(2);
    std::string dir = arg(1);
    long notches = n > 2 ? atol(argv[i + 2]) : 1;
    bool horizontal = dir == "left" || dir == "right";
    // Up and left are positive, so "wheel down 3" sends -3 on the vertical axis.
    if (dir == "down" || dir == "right") notches = -notches;
    else if (dir != "up" && dir != "left") fail("wheel takes up, down, left or right");
    // X and Y follow the count, so they are read when all five words are there; otherwise the
    // position sent is 0 0.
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
    // The answer is a file name, which copy_out opens relative to the run directory; its line end
    // has to come off first.
    std::string shot = ask(s, "png" + w);
    while (!shot.empty() && (shot.back() == '\n' || shot.back() == ' ')) shot.pop_back();
    if (!copy_out(shot.c_str(), argv[i + 1])) fail("cannot write the image");
  } else if (!strcmp(cmd, "wait-idle")) {
    // Names no window, since it concerns the program as a whole. A program still busy when the
    // timeout runs out makes ask fail.
    ask(s, "idle");
  } else if (!strcmp(cmd, "advance")) {
    need(2);
    ask(s, "advance " + arg(1));
  } else {
    fail("unknown command (see --help)");
  }
  close(s);
  return 0;
}
