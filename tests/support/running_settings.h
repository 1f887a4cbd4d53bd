// The real settings program running in a root, driven from outside through
// the window server's control tool, as a person at the machine would.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/screen_reader.h"
#include "tests/support/temp_root.h"

struct Rect {
  long x = -1, y = -1, w = 0, h = 0;
  bool found() const { return x >= 0; }
  long cx() const { return x + w / 2; }
  long cy() const { return y + h / 2; }
};

class RunningSettings {
 public:
  // Starts the program on the root (headless) and, unless told not to, waits
  // for its first frame. Several programs may run on one root at once. The
  // program is the build's, or the given program file (the root's own
  // /bin/settings, which the settings service trusts: installed_in_root).
  RunningSettings(const TempRoot& root, const std::vector<std::string>& args, bool wait = true,
                  const std::string& program = "");
  // Installs the build's program as the root's /bin/settings; its path.
  static std::string installed_in_root(const TempRoot& root);
  // Waits until the first frame is painted and the program asks for input.
  bool wait_first_frame();
  ~RunningSettings();
  RunningSettings(const RunningSettings&) = delete;
  RunningSettings& operator=(const RunningSettings&) = delete;

  bool started() const { return started_; }
  // Runs wmctl with the arguments; true when it exited 0.
  bool tool(const std::vector<std::string>& args);
  bool click(long x, long y) { return tool({"click", std::to_string(x), std::to_string(y)}); }
  bool key(const std::string& name) { return tool({"key", name}); }
  bool type(const std::string& text) { return tool({"type", text}); }
  // Twice: the pass after the one that handled the input writes its traces.
  bool idle() { return tool({"wait-idle"}) && tool({"wait-idle"}); }
  // Runs wmctl with the arguments and keeps its output.
  ToolResult run_tool(const std::vector<std::string>& args) const;
  // By name, through the accessibility tree (tests/support/screen_reader.h):
  // the tree as the window shows it now (the tool waits until the program is
  // idle); a click in the middle of the first node whose name contains the
  // text (of the role, when named); its reader action; and a bounded wait
  // until such a node is there.
  A11yTree tree() const;
  bool click_name(const std::string& text, const std::string& role = "");
  bool reader_name(const std::string& text, const std::string& role = "");
  bool wait_name(const std::string& text, const std::string& role = "", int seconds = 10) const;
  // Everything the program wrote to standard output so far.
  std::string out() const;
  // Output written after a mark taken with mark().
  size_t mark() const { return out().size(); }
  std::string out_since(size_t mark) const { return out().substr(mark); }
  // A bounded wait, without a word to the program, until its output after
  // the mark holds the text: what the program does on its own.
  bool wait_out(const std::string& text, size_t since, int seconds = 10) const;
  // The last "settings: rect name=<name> " line (or "wlib: tab i=<i> ") since a mark.
  Rect rect(const std::string& name, size_t since = 0) const;
  Rect tab(int page, size_t since = 0) const;
  // Saves the window as a PNG and reads it back; pixels 0xRRGGBB.
  bool snapshot(const std::string& path);
  uint32_t pixel(long x, long y) const;
  long width() const { return png_w_; }
  long height() const { return png_h_; }
  // Asks the window to close and waits for the exit status (-1 on timeout).
  int close_and_wait();
  int wait_exit(int seconds);

 private:
  const TempRoot& root_;
  pid_t pid_ = -1;
  std::string out_path_;
  bool started_ = false;
  int status_ = -1;
  long png_w_ = 0, png_h_ = 0;
  std::vector<uint32_t> pixels_;
};

// The last value of a key=value field in the last line that begins with the prefix.
long trace_field(const std::string& out, const std::string& prefix, const std::string& key);
