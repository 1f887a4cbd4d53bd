// The window server's tree request, with a bare program in this process: it
// polls its windows and uploads a tree of its own making each pass, and the
// driving tool runs beside it. The request registers a reader; nodes carry
// the handle of their window; protected text never leaves the server, even
// when the program uploads some; a window that closes ends the wait.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/window_server.h"
#include "lib/base/sys_flags.h"
#include "lib/wlib/a11y_export.h"
#include "lib/wlib/platform.h"
#include "tests/support/screen_reader.h"
#include "tests/support/temp_root.h"

namespace {

A11yNode node(u64 role, u64 states, u64 window, u64 id, u64 x, u64 y, u64 w, u64 h, const char* name,
              u64 value = 0, const char* description = nullptr) {
  A11yNode n;
  a11y_node_clear(&n);
  n.head = a11y_head(role, states, window, id ? window : 0, id);
  n.rect = a11y_rect(x, y, w, h);
  n.value = value;
  a11y_text_fill(n.name, WLIB_A11Y_NAME, name);
  a11y_text_fill(n.description, WLIB_A11Y_DESCRIPTION, description);
  return n;
}

struct BareProgram {
  TempRoot root;
  u64 main_window = 0, side_window = 0;
  std::vector<A11yNode> tree;
  bool close_side_when_asked = false;
  unsigned main_events = 0, side_events = 0;

  BareProgram() {
    root.host_conf("wm=headless\nclock=virtual\n");
    host_wm_reset();
    main_window = (u64)sys_window_create(0, 0, 400, 300, "Konten", -1);
    side_window = (u64)sys_window_create(500, 0, 120, 80, "Menue", -1);
    tree = {
        node(A11Y_WINDOW, A11Y_ENABLED, 0, 0, 0, 0, 400, 300, "Konten"),
        node(A11Y_MENU, A11Y_ENABLED, 1, 0, 0, 0, 120, 80, "Menue"),
        node(A11Y_LABEL, A11Y_ENABLED, 0, 0x8001, 10, 10, 100, 20, "Anmelden"),
        // A program that forgets to protect its secrets' values: the server
        // does, and keeps only the name of the label.
        node(A11Y_PROTECTED, A11Y_ENABLED | A11Y_FOCUSABLE, 0, 0x8002, 10, 40, 200, 24, "PIN", 77, "hunter2"),
        node(A11Y_TEXT, A11Y_ENABLED | A11Y_PROTECTED_TEXT, 0, 0x8003, 10, 70, 200, 24, "", 5, "hunter3"),
        node(A11Y_BUTTON, A11Y_ENABLED, 1, 4, 0, 0, 120, 20, "Schliessen"),
    };
    pass();
  }
  ~BareProgram() { host_wm_reset(); }

  // One pass of the program's loop: each open window polled until empty, the
  // tree uploaded when a reader listens.
  void pass() {
    if (close_side_when_asked && side_window && host_wm_reader_listens()) {
      sys_window_destroy(side_window);
      side_window = 0;
    }
    WinEvent ev;
    while (sys_window_next_event(main_window, &ev)) main_events++;
    while (side_window && sys_window_next_event(side_window, &ev)) side_events++;
    if (sys_flag_query(SYS_FLAG_SCREEN_READER) != 1) return;
    sys_a11y_begin();
    sys_a11y_chunk(tree.data(), tree.size());
    sys_a11y_commit();
  }

  ToolResult tool(const std::vector<std::string>& args) {
    return wmctl_run(root.path, getpid(), args, [this] { pass(); });
  }
};

}  // namespace

TEST(WindowTree, RequestRegistersAReaderAndTheServerKeepsSecrets) {
  BareProgram p;
  EXPECT_NE(sys_flag_query(SYS_FLAG_SCREEN_READER), 1);
  ToolResult raw = p.tool({"tree", "--raw"});
  ASSERT_EQ(raw.status, 0) << raw.err;
  EXPECT_EQ(sys_flag_query(SYS_FLAG_SCREEN_READER), 1);
  std::string m = std::to_string(p.main_window) + " ", s = std::to_string(p.side_window) + " ";
  // Handle, id, role, states, window, x, y, w, h, value, name and description in hex.
  EXPECT_EQ(raw.out, m + "0 1 1 0 0 0 400 300 0 4b6f6e74656e -\n" +
                         s + "0 14 1 1 0 0 120 80 0 4d656e7565 -\n" +
                         m + "32769 2 1 0 10 10 100 20 0 416e6d656c64656e -\n" +
                         m + "32770 6 3 0 10 40 200 24 0 50494e -\n" +
                         m + "32771 5 65 0 10 70 200 24 0 - -\n" +
                         s + "4 3 1 1 0 0 120 20 0 5363686c69657373656e -\n");
  // One window's nodes.
  ToolResult side = p.tool({"--window", std::to_string(p.side_window), "tree"});
  ASSERT_EQ(side.status, 0) << side.err;
  EXPECT_EQ(side.out, "0 menu [] 0,0 120x80 value=0 \"Menue\" handle=" + std::to_string(p.side_window) +
                          "\n  4 button [] 0,0 120x20 value=0 \"Schliessen\"\n");
  // A click by name goes to the node's own window.
  p.pass();
  p.main_events = p.side_events = 0;
  ToolResult click = p.tool({"click", "--name", "schliessen"});
  ASSERT_EQ(click.status, 0) << click.err;
  p.pass();
  EXPECT_EQ(p.side_events, 3u);  // move, press, release
  EXPECT_EQ(p.main_events, 0u);
}

TEST(WindowTree, AWindowThatClosesEndsTheWait) {
  BareProgram p;
  p.close_side_when_asked = true;
  ToolResult r = p.tool({"--window", std::to_string(p.side_window), "tree"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "wmctl: the window closed\n");
}
