// The element layer started once for a benchmark program: a default root, a
// headless 1280 x 800 display on the virtual clock, double buffering, and a
// 1000 x 700 window whose page the build callback adds.
#pragma once
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/ui_step.h"
#include "lib/qexapp/ui_tree.h"
#include "tests/support/temp_root.h"

// Starts it on the first call; whether the window came up and its first step
// ran, the same answer on every later call.
inline bool ui_bench_ready(UiBuildFn build) {
  static TempRoot* root = nullptr;
  static bool ok = false;
  if (root) return ok;
  root = new TempRoot();
  root->populate_default();
  root->host_conf("wm=headless\ndisplay_width=1280\ndisplay_height=800\ndisplay_scale=1\nclock=virtual\n");
  wlib_double_buffer_set(true);
  ok = ui_start(0, 0, 1000, 700, "bench", build) && ui_step() == 0;
  return ok;
}
