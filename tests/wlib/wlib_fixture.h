// A fresh root with a display of the given size, the host's window server
// emptied and the window library's band set up.
#pragma once
#include <string>

#include "host/host.h"
#include "host/window_server.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/glyph_cache.h"
#include "tests/support/temp_root.h"

struct WlibRoot {
  TempRoot root;
  explicit WlibRoot(const std::string& conf = "display_width=320\ndisplay_height=200\ndisplay_scale=1\n") {
    root.host_conf("wm=headless\n" + conf);
    host_wm_reset();
    fb_reset_for_tests();
    wlib_glyph_reset_for_tests();
  }
  ~WlibRoot() {
    host_wm_reset();
    fb_reset_for_tests();
    wlib_glyph_reset_for_tests();
  }
};
