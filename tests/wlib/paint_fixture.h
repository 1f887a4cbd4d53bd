// A started window library with the default root's fonts, a chosen look
// (light or dark, a shape) and one window on the host's headless server;
// widgets are painted with the real repaint and read back from the server.
#pragma once
#include <string>
#include <vector>

#include "host/window_server.h"
#include "lib/theme/roles.h"
#include "tests/wlib/wlib_fixture.h"

struct PaintWindow {
  WlibRoot r;
  u64 win = WLIB_NO_WINDOW;
  u64 handle = 0;

  // display_w sets the band's height: 1 MiB / (4 x width) rows.
  // shape: the lines of a shape file of its own (named "own" and chosen).
  explicit PaintWindow(const std::string& mode = "light", u64 display_w = 1024, u64 w = 320, u64 h = 200,
                       const std::string& theme_extra = "", const std::string& shape = "")
      : r(conf(display_w)) {
    r.root.populate_default();
    r.root.host_conf(conf(display_w));
    if (!shape.empty()) r.root.write("/etc/shapes/own", shape);
    std::string theme = r.root.read("/etc/theme.conf");
    r.root.write("/etc/theme.conf",
                 theme + "mode=" + mode + "\n" + theme_extra + (shape.empty() ? "" : "shape=own\n"));
    if (!wlib_init(false, false)) return;
    win = wlib_window_create(0, 0, w, h, "paint", WIN_NORMAL);
    handle = wlib_window_handle(win);
  }

  static std::string conf(u64 display_w) {
    return "display_width=" + std::to_string(display_w) + "\ndisplay_height=900\ndisplay_scale=1\nclock=virtual\n";
  }

  // Registers a widget at a fixed place in the current window, not
  // focusable unless told otherwise.
  static u64 add(u64 kind, const void* data, u64 x, u64 y, u64 w, u64 h, bool focusable = false) {
    return wlib_widget_register_at(kind, data, x, y, w, h, focusable);
  }

  void paint() const { wlib_repaint_all(); }
  u32 px(u64 x, u64 y) const {
    u32 v = 0xDEADBEEF;
    host_wm_pixel(handle, x, y, &v);
    return v;
  }
  // Pixels of a rectangle that differ from a colour.
  u64 count_not(u64 x, u64 y, u64 w, u64 h, u32 colour) const {
    u64 n = 0;
    for (u64 j = y; j < y + h; ++j)
      for (u64 i = x; i < x + w; ++i) n += px(i, j) != colour;
    return n;
  }
  std::vector<u32> all() const {
    std::vector<u32> out;
    HostWmWindow hw{};
    host_wm_window(handle, &hw);
    for (u64 y = 0; y < hw.h; ++y)
      for (u64 x = 0; x < hw.w; ++x) out.push_back(px(x, y));
    return out;
  }
  void png(const std::string& name) const { host_wm_write_png(handle, ("/tmp/" + name + ".png").c_str()); }
};

inline u32 role_px(u64 role) { return (u32)theme_role_colour(role); }
