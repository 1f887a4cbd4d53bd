// An X server of its own for tests that show real windows: Xvfb on a display
// it picks itself, stopped on destruction; and the X tools run to drive it.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

constexpr int XVFB_WAIT_MS = 10000;

struct Xvfb {
  pid_t pid = -1;
  std::string display;  // ":N", empty when it did not start
  std::string why;      // why not

  Xvfb();
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
};

// Runs a program from PATH and waits for it, at most XVFB_WAIT_MS; its exit
// status, -1 when it could not run or took too long.
int run_tool(std::vector<std::string> args);
