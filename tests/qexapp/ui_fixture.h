// A fresh root with the default fonts, a headless window server on the
// virtual clock and the element layer never started; helpers that start it
// with a build callback and drive it through the server's injected events.
#pragma once
#include <string>

#include "host/host.h"
#include "host/window_server.h"
#include "lib/base/sys_abi.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/popup_menu.h"
#include "lib/qexapp/ui_paint.h"
#include "lib/qexapp/ui_step.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/wlib/a11y_export.h"
#include "lib/wlib/bridge.h"
#include "lib/wlib/event_loop.h"
#include "lib/wlib/keyboard.h"
#include "lib/wlib/pointer.h"
#include "tests/support/temp_root.h"
#include "tests/wlib/wlib_fixture.h"

struct UiRoot {
  TempRoot root;

  explicit UiRoot(const std::string& conf = "") {
    root.populate_default();
    root.host_conf("wm=headless\ndisplay_width=1024\ndisplay_height=768\ndisplay_scale=1\nclock=virtual\n" + conf);
    host_wm_reset();
    reset_all();
  }
  ~UiRoot() {
    host_wm_reset();
    reset_all();
  }
  UiRoot(const UiRoot&) = delete;
  UiRoot& operator=(const UiRoot&) = delete;

  static void reset_all() {
    WlibRoot::wlib_core_reset();
    wlib_event_loop_reset_for_tests();
    wlib_pointer_reset_for_tests();
    wlib_keyboard_reset_for_tests();
    wlib_a11y_reset_for_tests();
    ui_reset_for_tests();
    tooltip_reset_for_tests();
  }

  // Opens a w x h window (double-buffered) and paints the first frame.
  bool start(UiBuildFn build, u64 w = 480, u64 h = 320) {
    wlib_double_buffer_set(true);
    if (!ui_start(0, 0, w, h, "test", build)) return false;
    return ui_step() == 0;
  }

  static u64 handle() { return ui_window_handle(); }

  static void press(i64 x, i64 y, u64 flags = 1) { host_wm_inject_pointer(handle(), WIN_EV_PRESS, x, y, flags); }
  static void release(i64 x, i64 y) { host_wm_inject_pointer(handle(), WIN_EV_RELEASE, x, y, 0); }
  static void move(i64 x, i64 y, u64 flags = 0) { host_wm_inject_pointer(handle(), WIN_EV_MOVE, x, y, flags); }
  static void click(i64 x, i64 y) {
    press(x, y);
    release(x, y);
  }
  static void key(const char* name) {
    char bytes[16];
    size_t n = host_wm_key_bytes(name, bytes, sizeof bytes);
    host_wm_inject_bytes(handle(), bytes, n);
  }
  static void wheel(i64 notches, i64 x, i64 y, bool horizontal = false) {
    host_wm_inject_wheel(handle(), horizontal, notches, x, y);
  }

  // Centre of a node in canvas pixels.
  static i64 cx(i64 node) { return element_x(node) + element_width(node) / 2; }
  static i64 cy(i64 node) { return element_y(node) + element_height(node) / 2; }

  // The server's image of the window, 0x00RRGGBB.
  static u32 pixel(i64 x, i64 y) {
    uint32_t p = 0;
    host_wm_pixel(handle(), (uint64_t)x, (uint64_t)y, &p);
    return p;
  }
  void save_png(const std::string& name) const {
    host_wm_write_png(handle(), (std::string(IVRA_BINARY_DIR) + "/" + name + ".png").c_str());
  }
};

// Fills a rectangle in a colour 0xRRGGBB as the server will show it.
inline void ui_test_fill(i64 x, i64 y, i64 w, i64 h, u32 rgb) {
  draw_fill_rect(paint_ctx_draw(ui_paint_context()), 0xFF000000u | qexb_swap_rb(rgb), (double)x, (double)y,
                 (double)w, (double)h);
}
