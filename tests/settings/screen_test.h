// What the end-to-end tests of the shell share: a fresh default root with the
// headless window server, a path for the PNGs they save, and the distance
// between two pixels.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/temp_root.h"

class ScreenTest : public ::testing::Test {
 protected:
  TempRoot root;
  void SetUp() override {
    root.populate_default();
    root.host_conf("wm=headless\n");
    // The default look follows the clock (dark from 19:00 to 07:00); the
    // tests look at the light one, so the evening starts with the morning
    // and the window stays light at any hour.
    std::string theme = root.read("/etc/theme.conf");
    size_t at = theme.find("dark_start=19:00");
    if (at != std::string::npos) root.write("/etc/theme.conf", theme.replace(at, 16, "dark_start=07:00"));
  }
  // build/tests/settings-<name>.png
  static std::string png_path(const std::string& name) {
    return std::string(IVRA_BINARY_DIR) + "/tests/settings-" + name + ".png";
  }
};

// Channel distance between two colours 0xRRGGBB.
inline int colour_distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s = 0; s < 24; s += 8) d += std::abs((int)((a >> s) & 255) - (int)((b >> s) & 255));
  return d;
}
