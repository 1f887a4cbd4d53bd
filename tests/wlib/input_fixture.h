// A started window library with one window on the host's headless server,
// and small helpers to register widgets and push window events through the
// real loop step.
#pragma once
#include <string>
#include <vector>

#include "lib/base/sys_abi.h"
#include "lib/wlib/event_loop.h"
#include "lib/wlib/keyboard.h"
#include "lib/wlib/pointer.h"
#include "tests/wlib/wlib_fixture.h"

struct InputWindow {
  WlibRoot r;
  u64 win = WLIB_NO_WINDOW;
  u64 handle = 0;

  static constexpr const char* CONF = "display_width=640\ndisplay_height=480\ndisplay_scale=1\nclock=virtual\n";

  // fonts: the default root's fonts are copied in, so text has its widths.
  explicit InputWindow(const std::string& conf = CONF, bool fonts = false) : r(conf) {
    if (fonts) {
      r.root.populate_default();
      r.root.host_conf(conf);
    }
    bool ok = wlib_init(false, false);
    if (!ok) return;
    win = wlib_window_create(0, 0, 320, 200, "main", WIN_NORMAL);
    handle = wlib_window_handle(win);
  }

  // Registers a widget at a fixed place in the current window, focusable
  // unless told otherwise.
  static u64 add(u64 kind, const void* data, u64 x, u64 y, u64 w, u64 h, bool focusable = true) {
    return wlib_widget_register_at(kind, data, x, y, w, h, focusable);
  }

  bool key_bytes(const std::string& bytes) { return host_wm_inject_bytes(handle, bytes.data(), bytes.size()); }
  bool key(const char* name) {
    char buf[32];
    size_t n = host_wm_key_bytes(name, buf, sizeof buf);
    return n > 0 && host_wm_inject_bytes(handle, buf, n);
  }
  bool press(u64 x, u64 y, u64 flags = WIN_PTR_PRIMARY) {
    return host_wm_inject_pointer(handle, WIN_EV_PRESS, x, y, flags);
  }
  bool release(u64 x, u64 y) { return host_wm_inject_pointer(handle, WIN_EV_RELEASE, x, y, 0); }
  bool move(u64 x, u64 y, u64 flags = 0) { return host_wm_inject_pointer(handle, WIN_EV_MOVE, x, y, flags); }
  bool click(u64 x, u64 y) { return press(x, y) && release(x, y); }
  // One loop step; the widget of its result (224 = none).
  static u64 step() { return wlib_event_step(); }
  static const WlibResult& result() { return *wlib_result(); }
};

// Every byte of a sequence through the terminal key decoder; the non-zero
// key codes.
inline std::vector<u64> decode(const std::string& bytes) {
  std::vector<u64> keys;
  for (unsigned char b : bytes)
    if (u64 k = wlib_key_decode(b)) keys.push_back(k);
  return keys;
}

// An escape sequence: ESC and the rest.
inline std::string esc(const std::string& rest) { return "\x1b" + rest; }
