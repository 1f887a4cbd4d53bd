// The navigation's search field in the real program on the virtual clock: a
// long search costs nothing while it stays the same, Esc brings back the row
// a search hid and puts the focus on it, the caret and the end of a long
// search stay in view, and the narrow list view traces no page cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/host.h"
#include "host/window_server.h"
#include "kernel/user/settings/main_loop.h"
#include "kernel/user/settings/search.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/ui_state.h"
#include "tests/support/caret_scan.h"
#include "tests/support/page_rig.h"

namespace {

// "net " again and again: every word finds the network page, so a long
// search still has hits.
std::string net_words(size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += "net ";
  return s.substr(0, bytes);
}

// Passes of the main loop that painted a frame while the virtual clock ran on
// for the given time (bounded: a loop that never sleeps counts every pass).
struct Quiet {
  u64 passes = 0, painted = 0, rebuilt = 0;
};
Quiet run_for_ms(u64 ms) {
  Quiet q;
  u64 until = host_clock_ms() + ms;
  u64 rebuilds = ui_state()->rebuild_count;
  while (host_clock_ms() < until && q.passes < 2000) {
    u64 frames = ui_state()->frames_painted;
    EXPECT_TRUE(main_loop_pass());
    q.passes++;
    if (ui_state()->frames_painted != frames) q.painted++;
  }
  q.rebuilt = ui_state()->rebuild_count - rebuilds;
  return q;
}

// The field's caret and text as the window shows them.
FieldScan scan_field(const PageRig& rig, i32 id) {
  i64 node = element_find(id);
  if (node < 0) return FieldScan{};
  return caret_scan([&rig](int64_t x, int64_t y) { return rig.pixel(x, y); }, element_x(node), element_y(node),
                    element_width(node), element_height(node));
}

// Types the text into the field in pieces the window server's queue holds.
void type_long(PageRig& rig, i32 id, const std::string& text) {
  ASSERT_TRUE(rig.type(id, text.substr(0, 32)));
  for (size_t at = 32; at < text.size(); at += 32) {
    host_wm_inject_bytes(ui_window_handle(), text.data() + at, std::min<size_t>(32, text.size() - at));
    rig.settle();
  }
}

// A rig whose caret does not blink (the UI-trace marker), so that a frame
// comes only from a change.
void start_steady(PageRig& rig) {
  rig.root.write("/etc/uitrace", "");
  ASSERT_TRUE(rig.start());
}

}  // namespace

// A search longer than the watcher keeps once made every pass rebuild, paint
// and trace. The field now takes no more than the navigation filters by, and
// an unchanged search lets the loop sleep.
TEST(SearchField, LongSearchCostsNothingWhileUnchanged) {
  for (size_t typed : {size_t(44), size_t(255)}) {
    SCOPED_TRACE(typed);
    page_rig_isolated([typed] {
      PageRig rig;
      start_steady(rig);
      rig.key("Ctrl+F");
      ASSERT_EQ(element_focused_id(), ID_SEARCH);
      type_long(rig, ID_SEARCH, net_words(typed));
      std::string kept = net_words(LAST_SEARCH_KEEP);
      EXPECT_EQ(rig.text(ID_SEARCH), kept);
      EXPECT_EQ(std::string(search_text), kept);
      EXPECT_TRUE(rig.shown(ID_NAV_FIRST + PAGE_NETWORK));
      EXPECT_FALSE(rig.shown(ID_NAV_FIRST + PAGE_MOUSE));
      size_t out = rig.output().size();
      Quiet q = run_for_ms(5000);
      EXPECT_EQ(q.painted, 0u) << "of " << q.passes << " passes";
      EXPECT_EQ(q.rebuilt, 0u);
      EXPECT_LT(q.passes, 2000u) << "the loop never slept";
      EXPECT_EQ(rig.output().size(), out) << rig.output().substr(out, 400);
      // One more letter is refused; a change inside the kept text still counts.
      rig.key("x");
      EXPECT_EQ(rig.text(ID_SEARCH), kept);
      rig.key("Backspace");
      EXPECT_EQ(std::string(search_text), kept.substr(0, kept.size() - 1));
    });
  }
}

// Esc with a search that hides the current page's row clears the search and
// puts the focus on that row, so Down walks on from it.
PAGE_TEST(SearchField, EscFocusesTheRowTheSearchHid) {
  PageRig rig;
  ASSERT_TRUE(rig.start({"debug"}));
  ASSERT_TRUE(rig.click(ID_NAV_FIRST + PAGE_POWER));
  rig.key("Ctrl+F");
  ASSERT_TRUE(rig.type(ID_SEARCH, "mouse"));
  ASSERT_FALSE(rig.shown(ID_NAV_FIRST + PAGE_POWER));
  ASSERT_EQ(rig.page(), PAGE_POWER);
  rig.key("Esc");
  EXPECT_EQ(rig.text(ID_SEARCH), "");
  EXPECT_TRUE(rig.shown(ID_NAV_FIRST + PAGE_POWER));
  EXPECT_EQ(element_focused_id(), ID_NAV_FIRST + PAGE_POWER);
  // The system category runs 10, 11, 15, 16, 18: the apps page follows.
  rig.key("Down");
  EXPECT_EQ(rig.page(), PAGE_APPS);
  EXPECT_EQ(element_focused_id(), ID_NAV_FIRST + PAGE_APPS);
}

// A search wider than the field shows its end with the caret after it; Home
// and End move the view with the caret, and deleting brings the text back to
// the field's left edge.
PAGE_TEST(SearchField, CaretAndTheEndOfALongSearchStayInView) {
  PageRig rig;
  start_steady(rig);
  rig.key("Ctrl+F");
  type_long(rig, ID_SEARCH, net_words(LAST_SEARCH_KEEP));
  i64 node = element_find(ID_SEARCH);
  ASSERT_GE(node, 0);
  i64 x0 = element_x(node), w = element_width(node);
  rig.png("settings-search-long-end");
  FieldScan end = scan_field(rig, ID_SEARCH);
  EXPECT_EQ(end.carets, 1) << "caret at " << end.caret;
  EXPECT_GT(end.caret, x0 + w / 2);
  EXPECT_LT(end.caret, x0 + w);
  EXPECT_GT(end.ink_right, end.caret - 12) << "the last letters stand just left of the caret";
  EXPECT_LT(end.ink_right, end.caret);

  rig.key("Home");
  rig.png("settings-search-long-home");
  FieldScan home = scan_field(rig, ID_SEARCH);
  EXPECT_EQ(home.carets, 1);
  EXPECT_LT(home.caret, x0 + 20);
  EXPECT_GT(home.ink_right, x0 + w - 30) << "the text runs on to the right edge";

  rig.key("End");
  EXPECT_EQ(scan_field(rig, ID_SEARCH).caret, end.caret);

  for (int i = 0; i < 38; i++) rig.key("Backspace");
  ASSERT_EQ(rig.text(ID_SEARCH), "net n");
  rig.png("settings-search-short");
  FieldScan shorter = scan_field(rig, ID_SEARCH);
  EXPECT_EQ(shorter.carets, 1);
  EXPECT_LT(shorter.ink_left, x0 + 20) << "the text starts at the left edge again";
  EXPECT_GT(shorter.caret, shorter.ink_right);
  EXPECT_LT(shorter.caret, shorter.ink_right + 12);
}

// The narrow window's list view shows no page: after a page was shown and
// left, by the back button or by Esc, its cards are no longer traced.
PAGE_TEST(NarrowView, ListViewTracesNoCards) {
  PageRig rig("display_width=640\ndisplay_height=320\n");
  ASSERT_TRUE(rig.start({"debug"}));
  ASSERT_NE(rig.output().find("settings: ready w=600 h=300\n"), std::string::npos) << rig.output();
  for (const char* leave : {"back", "Esc"}) {
    SCOPED_TRACE(leave);
    ASSERT_TRUE(rig.click(ID_NAV_FIRST + PAGE_MOUSE));
    ASSERT_NE(rig.output().find("settings: rect name=kartel "), std::string::npos);
    size_t mark = rig.output().size();
    if (std::string(leave) == "back") {
      ASSERT_TRUE(rig.click(ID_BACK));
    } else {
      rig.key("Esc");
    }
    std::string seen = rig.output().substr(mark);
    EXPECT_NE(seen.find("settings: layout nav=1 detail=0 "), std::string::npos) << seen;
    EXPECT_EQ(seen.find("name=kartel "), std::string::npos) << seen;
    EXPECT_EQ(seen.find("name=karter "), std::string::npos) << seen;
  }
}
