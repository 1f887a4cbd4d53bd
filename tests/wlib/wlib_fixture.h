// A fresh root with a display of the given size, the host's window server
// emptied and the window library's band set up.
#pragma once
#include <string>

#include "host/host.h"
#include "host/window_server.h"
#include "lib/wlib/a11y_export.h"
#include "lib/wlib/event_loop.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/keyboard.h"
#include "lib/wlib/pointer.h"
#include "lib/wlib/anim.h"
#include "lib/wlib/bridge.h"
#include "lib/wlib/field.h"
#include "lib/wlib/popups.h"
#include "lib/wlib/tabs.h"
#include "lib/wlib/glyph_cache.h"
#include "lib/wlib/repaint.h"
#include "lib/base/sys_flags.h"
#include "lib/wlib/widgets.h"
#include "lib/wlib/window.h"
#include "tests/support/temp_root.h"

struct WlibRoot {
  TempRoot root;
  explicit WlibRoot(const std::string& conf = "display_width=320\ndisplay_height=200\ndisplay_scale=1\n") {
    root.host_conf("wm=headless\n" + conf);
    host_wm_reset();
    wlib_core_reset();
  }
  ~WlibRoot() {
    host_wm_reset();
    fb_reset_for_tests();
    wlib_core_reset();
  }
  // Every table of the window library back to its start.
  static void wlib_core_reset() {
    fb_reset_for_tests();
    wlib_glyph_reset_for_tests();
    display_scale_reset_for_tests();
    wlib_window_reset_for_tests();
    wlib_widgets_reset_for_tests();
    wlib_anim_reset_for_tests();
    wlib_repaint_reset_for_tests();
    qexb_reset_for_tests();
    wlib_keyboard_reset_for_tests();
    wlib_pointer_reset_for_tests();
    wlib_event_loop_reset_for_tests();
    wlib_a11y_reset_for_tests();
    wlib_popups_reset_for_tests();
    wlib_tabs_reset_for_tests();
    wlib_field_reset_for_tests();
  }
};
