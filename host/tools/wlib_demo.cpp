// The window library's widgets to look at: one window with one widget of
// each kind, live under X11 (DISPLAY set) or headless, where the window's
// image is kept as a PNG under the root's run/wm/ (IVRA_WM_IMAGE=1).
//
//   IVRA_ROOT=build/root build/run/host/wlib_demo [png=FILE]
//
// png=FILE paints the window once, writes its image to FILE (a Linux path)
// and ends; otherwise the demo runs until its window is closed. wmctl drives
// it like the settings program.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "host/display/display.h"
#include "host/host.h"
#include "host/tools/gallery/gallery.h"
#include "host/window_server.h"
#include "lib/base/runtime.h"
#include "lib/wlib/event_loop.h"
#include "lib/wlib/window.h"

namespace {

const char* g_png = nullptr;
Gallery g_gallery;

}  // namespace

// The demo's entry, once the runtime stands.
i64 program_main() {
  if (!wlib_init(false, false)) {
    fprintf(stderr, "wlib_demo: the window library cannot start (display size unusable)\n");
    return 1;
  }
  if (!gallery_open(&g_gallery, 40, 40)) {
    fprintf(stderr, "wlib_demo: no window\n");
    return 1;
  }
  wlib_idle_sleep_enable();
  if (g_png) {
    wlib_event_step();
    bool ok = host_wm_write_png(wlib_window_handle(g_gallery.window), g_png);
    if (!ok) fprintf(stderr, "wlib_demo: cannot write %s\n", g_png);
    return ok ? 0 : 1;
  }
  while (wlib_running()) gallery_answer(&g_gallery, wlib_event_step());
  return 0;
}

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (!strncmp(argv[i], "png=", 4)) g_png = argv[i] + 4;
  host_display_attach();
  if (!host_init_from_env()) {
    fprintf(stderr, "wlib_demo: IVRA_ROOT must name the root folder to run in\n");
    return 2;
  }
  host_process_register(getpid(), "wlib_demo");
  int stack_marker = 0;
  runtime_init(&stack_marker, 8u << 20);
  return (int)program_main();
}
