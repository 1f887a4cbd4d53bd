// The settings program started inside the calling process on a fresh
// default root, with a headless 1920 x 1080 display at scale 1, its first
// frame painted. For tests and benchmarks that drive the element layer
// directly (ui_step) and read its buffers. Header only: the programs that
// use it link the program's modules themselves.
#pragma once
#include "host/host.h"
#include "kernel/user/settings/settings.h"
#include "lib/base/args.h"
#include "lib/qexapp/ui_step.h"
#include "tests/support/temp_root.h"

// Starts the program on the root the host points at, headless, and paints
// its first frame; false when it did not start.
inline bool settings_start_headless() {
  host_config()->wm_mode = HOST_WM_HEADLESS;
  host_config()->display_width = 1920;
  host_config()->display_height = 1080;
  host_config()->display_scale = 1;
  static const char* program = "settings";
  static ArgVector args = {1, {program}};
  i64 code = 0;
  bool ok = settings_start((u64)&args, &code);
  ui_step();
  return ok;
}

struct SettingsInProcess {
  TempRoot root;
  bool ok = false;
  SettingsInProcess() {
    root.populate_default();
    ok = settings_start_headless();
  }
};

// One program per process: it lives to the end, window and all.
inline SettingsInProcess& settings_in_process() {
  static SettingsInProcess* app = new SettingsInProcess();
  return *app;
}
