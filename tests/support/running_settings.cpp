/*
 * Spawns the settings program as a child whose standard output goes to a file under the root, then
 * drives it by running the control tool as a separate process, addressed by root and pid. Results
 * come back as trace lines in that file, as the accessibility tree, or as a PNG decoded into
 * pixels_. The waits poll those sources, or the child's exit, against a steady-clock deadline. A
 * status_ of -1 means the exit has not been collected yet; wait_exit fills it in, and the
 * destructor relies on it to decide whether a child is left to kill.
 */
#include "tests/support/running_settings.h"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/bus_service.h"

extern char** environ;

namespace {

std::string tool_path() { return std::string(IVRA_BINARY_DIR) + "/host/wmctl"; }

// The pointers refer into v's own strings, so v must outlive the result and stay unchanged until
// the spawn call returns. The closing null is the end mark posix_spawn needs for argv and envp.
std::vector<char*> c_strings(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (auto& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Copies this process's environment without IVRA_ROOT and DISPLAY, then adds the given root, so an
// inherited root cannot compete with it and the child sees no display.
std::vector<std::string> environment(const std::string& root) {
  std::vector<std::string> envs;
  for (char** e = environ; *e; e++) {
    std::string s(*e);
    if (s.rfind("IVRA_ROOT=", 0) != 0 && s.rfind("DISPLAY=", 0) != 0) envs.push_back(s);
  }
  envs.push_back("IVRA_ROOT=" + root);
  return envs;
}

// The leading space keeps a key from matching the tail of a longer one: "w" does not match "
// row=5". The + 2 skips that space and the "=", and stol stops at the first character after the
// number. A missing key gives -1.
long field_of(const std::string& line, const std::string& key) {
  size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return -1;
  return std::stol(line.substr(at + key.size() + 2));
}

// An empty line gives -1 for every field, so Rect::found() is false when no trace line matched.
Rect rect_of_line(const std::string& line) {
  Rect r;
  r.x = field_of(line, "x");
  r.y = field_of(line, "y");
  r.w = field_of(line, "w");
  r.h = field_of(line, "h");
  return r;
}

// Searching for the newline plus the prefix accepts the prefix at the start of a line and not in
// the middle of one.
std::string last_line_with(const std::string& out, const std::string& prefix) {
  size_t at = out.rfind("\n" + prefix);
  if (at != std::string::npos) {
    at += 1;
  } else if (out.rfind(prefix, 0) == 0) {
    // The text's first line has no newline before it. This also covers output cut at a mark, where
    // the wanted line may come first.
    at = 0;
  } else {
    return "";
  }
  size_t end = out.find('\n', at);
  return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

long trace_field(const std::string& out, const std::string& prefix, const std::string& key) {
  std::string line = last_line_with(out, prefix);
  return line.empty() ? -1 : field_of(line, key);
}

std::string RunningSettings::installed_in_root(const TempRoot& root) {
  install_program(root, "/bin/settings", settings_binary());
  return root.host_path("/bin/settings");
}

RunningSettings::RunningSettings(const TempRoot& root, const std::vector<std::string>& args, bool wait,
                                 const std::string& program)
    : root_(root) {
  // Counts across all instances in this process, so programs sharing a root write to separate
  // output files.
  static int serial = 0;
  out_path_ = root.host_path("/host/settings-" + std::to_string(++serial) + ".out");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> argstore{program.empty() ? settings_binary() : program};
  argstore.insert(argstore.end(), args.begin(), args.end());
  std::vector<char*> argv = c_strings(argstore);
  std::vector<std::string> envs = environment(root.path);
  std::vector<char*> envp = c_strings(envs);
  // posix_spawn returns an error number and may leave the pid unspecified, so a failure is
  // recorded as -1, which wait_first_frame and the destructor test for.
  if (posix_spawn(&pid_, argstore[0].c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&fa);
  if (pid_ >= 0 && wait) wait_first_frame();
}

bool RunningSettings::wait_first_frame() {
  if (pid_ < 0) return false;
  // The first frame is painted when the program asks for its first events:
  // the tool answers once it is idle.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    // The cheap text search comes first, so the tool is not spawned until the trace line has
    // appeared.
    if (out().find("settings: elemente n=") != std::string::npos && tool({"--timeout", "5", "wait-idle"})) {
      started_ = true;
      return true;
    }
    // A zero wait checks once without sleeping, so a program that exits early ends the loop
    // instead of using up the 20 seconds.
    if (wait_exit(0) != -1) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

RunningSettings::~RunningSettings() {
  // Once wait_exit has collected the child its pid may be reused, so the signal goes out only
  // while status_ is still -1. The waitpid afterwards keeps a zombie from being left behind.
  if (pid_ > 0 && status_ == -1) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool RunningSettings::tool(const std::vector<std::string>& args) {
  std::vector<std::string> argstore{tool_path(), "--root", root_.path, "--pid", std::to_string(pid_)};
  argstore.insert(argstore.end(), args.begin(), args.end());
  std::vector<char*> argv = c_strings(argstore);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawn(&pid, argstore[0].c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  int status = -1;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ToolResult RunningSettings::run_tool(const std::vector<std::string>& args) const {
  return wmctl_run(root_.path, pid_, args);
}

A11yTree RunningSettings::tree() const { return a11y_tree_of(run_tool({"tree", "--raw"})); }

namespace {
std::vector<std::string> by_name(const char* cmd, const std::string& text, const std::string& role) {
  std::vector<std::string> args{cmd, "--name", text};
  if (!role.empty()) args.insert(args.end(), {"--role", role});
  return args;
}
}  // namespace

bool RunningSettings::click_name(const std::string& text, const std::string& role) {
  return run_tool(by_name("click", text, role)).status == 0;
}

bool RunningSettings::reader_name(const std::string& text, const std::string& role) {
  return run_tool(by_name("reader", text, role)).status == 0;
}

// Looks at least once, even with seconds at 0, because the deadline is tested after the attempt.
bool RunningSettings::wait_name(const std::string& text, const std::string& role, int seconds) const {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  do {
    if (tree().find(text, role)) return true;
    if (status_ != -1) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

// The search starts at offset since, so text that begins before the mark does not count.
bool RunningSettings::wait_out(const std::string& text, size_t since, int seconds) const {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  do {
    std::string o = out();
    if (o.size() > since && o.find(text, since) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

std::string RunningSettings::out() const {
  std::ifstream f(out_path_);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The space after the name ends it, so asking for "ok" does not pick up a line for "ok2".
Rect RunningSettings::rect(const std::string& name, size_t since) const {
  return rect_of_line(last_line_with(out().substr(since), "settings: rect name=" + name + " "));
}

Rect RunningSettings::tab(int page, size_t since) const {
  return rect_of_line(last_line_with(out().substr(since), "wlib: tab i=" + std::to_string(page) + " "));
}

bool RunningSettings::snapshot(const std::string& path) {
  if (!tool({"png", path})) return false;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so a damaged file ends in cleanup and false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  png_set_strip_alpha(png);
  png_set_expand(png);
  // Must follow the transformations above: it applies them to info, and the row size read below
  // depends on that.
  png_read_update_info(png, info);
  png_w_ = png_get_image_width(png, info);
  png_h_ = png_get_image_height(png, info);
  std::vector<uint8_t> row(png_get_rowbytes(png, info));
  pixels_.assign(png_w_ * png_h_, 0);
  for (long y = 0; y < png_h_; y++) {
    png_read_row(png, row.data(), nullptr);
    for (long x = 0; x < png_w_; x++) {
      // Packs three bytes per pixel with red highest: 0x12, 0x34, 0x56 become 0x123456.
      pixels_[y * png_w_ + x] = (uint32_t)row[3 * x] << 16 | (uint32_t)row[3 * x + 1] << 8 | row[3 * x + 2];
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(f);
  return true;
}

uint32_t RunningSettings::pixel(long x, long y) const {
  // Stored pixels have a zero top byte, so this value cannot be mistaken for a colour. Before the
  // first snapshot the size is 0 x 0 and every point lands here.
  if (x < 0 || y < 0 || x >= png_w_ || y >= png_h_) return 0xFFFFFFFF;
  return pixels_[y * png_w_ + x];
}

// Returns the exit code, or 128 plus the signal number (SIGKILL, 9, gives 137), or -1 if the child
// is still running at the deadline. The first result is kept, since a child can be collected just
// once.
int RunningSettings::wait_exit(int seconds) {
  if (status_ != -1) return status_;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  do {
    int st;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      return status_;
    }
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (std::chrono::steady_clock::now() < end);
  return -1;
}

// The tool's own result is ignored; the exit status decides. After a -1 the child is still there
// for the destructor to kill.
int RunningSettings::close_and_wait() {
  tool({"close"});
  return wait_exit(15);
}
