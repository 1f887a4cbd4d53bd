// Keyboard input at its edges: the modifiers every xterm-style parameter
// names, digit runs too long for any key, spaces in a paste, the menu's
// highlight and its repaint, a list that shrank under its selection and a
// tab bar of more than sixteen labels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/wlib/painter.h"
#include "lib/wlib/tabs.h"
#include "tests/wlib/input_fixture.h"

// The parameter after ";" is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl,
// as xterm sends it: Alt+Shift (4) and Ctrl+Alt+Shift (8) report Shift, and
// only parameters with the Ctrl bit report Ctrl.
TEST(WlibKeyEdges, ModifiersOfEveryParameter) {
  for (u64 m = 1; m <= 8; m++) {
    SCOPED_TRACE("modifier " + std::to_string(m));
    wlib_keyboard_reset_for_tests();
    EXPECT_EQ(decode(esc("[1;" + std::to_string(m) + "C")), std::vector<u64>{WKEY_RIGHT});
    EXPECT_EQ(wlib_key_modifier(), m);
    EXPECT_EQ(wlib_key_shift(), ((m - 1) & 1) != 0);
    EXPECT_EQ(wlib_key_ctrl(), ((m - 1) & 4) != 0);
  }
}

// Digits past any number of the tables never wrap around into a key: 2^64
// plus a known code stays nothing, in either number of a sequence.
TEST(WlibKeyEdges, LongDigitRunsNeverBecomeAKey) {
  const std::string wraps_to_3 = "18446744073709551619", wraps_to_2 = "18446744073709551618",
                    wraps_to_11 = "18446744073709551627";
  struct Case {
    std::string bytes;
    std::vector<u64> keys;
  };
  const Case cases[] = {
      {esc("[" + wraps_to_3 + "~"), {}},
      {esc("[" + wraps_to_11 + "~"), {}},
      {esc("[" + wraps_to_3 + ";5~"), {}},
      {esc("[000000000000000000000003~"), {WKEY_DELETE}},  // leading zeros are the number 3
      {esc("[3;" + wraps_to_2 + "~"), {WKEY_DELETE}},     // not Shift+Delete
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("ESC" + c.bytes.substr(1));
    wlib_keyboard_reset_for_tests();
    EXPECT_EQ(decode(c.bytes), c.keys);
    EXPECT_FALSE(wlib_key_shift());
    EXPECT_EQ(wlib_key_decode('z'), (u64)'z');
  }
}

// A paste keeps its spaces, single and repeated.
TEST(WlibKeyEdges, PasteKeepsSpaces) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  static char text[32];
  memset(text, 0, sizeof text);
  u64 f = InputWindow::add(WK_FIELD, text, 0, 0, 100, 24);
  wd_set(f, WD_AUX_D, sizeof text);
  wlib_clipboard_put(" a b  c ", 8);
  wlib_field_edit(f, WKEY_PASTE);
  EXPECT_STREQ(text, " a b  c ");
  EXPECT_EQ(wd_get(f, WD_AUX_B), 8u);
}

// Up on the first item keeps it highlighted, and Enter then chooses it; a
// move of the highlight repaints the whole menu.
TEST(WlibKeyEdges, MenuHighlightOnTheFirstItem) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  u64 owner = InputWindow::add(WK_BUTTON, "menu", 0, 0, 40, 20);
  u64 menu = wlib_window_create(10, 10, 80, 60, nullptr, WIN_MENU);
  ASSERT_NE(menu, WLIB_NO_WINDOW);
  wlib_win_set(menu, WF_MENU_COUNT, 3);
  wlib_win_set(menu, WF_OWNER, owner);
  wlib_menu_attach(menu);

  struct Step {
    u64 key;
    u64 hot;
    bool repainted;
  };
  const Step steps[] = {{WKEY_DOWN, 1, true}, {WKEY_UP, 1, false}, {WKEY_DOWN, 2, true}, {WKEY_UP, 1, true},
                        {WKEY_UP, 1, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key == WKEY_UP ? "Up" : "Down");
    wlib_win_set(menu, WF_DAMAGE_COUNT, 0);
    wlib_key_route(w.win, s.key);
    EXPECT_EQ(wlib_win_get(menu, WF_MENU_HOT), s.hot);
    ASSERT_EQ(wlib_win_get(menu, WF_DAMAGE_COUNT), s.repainted ? 1u : 0u);
    if (s.repainted) {
      u64 rect[4];
      ASSERT_TRUE(wlib_damage_rect(menu, 0, rect));
      EXPECT_EQ(rect[2], wlib_window_width(menu));
      EXPECT_EQ(rect[3], wlib_window_height(menu));
    }
  }
  ASSERT_TRUE(w.key("Enter"));
  EXPECT_EQ(w.step(), owner);
  EXPECT_EQ(w.result().code, (u64)WR_MENU);
  EXPECT_EQ(w.result().value, 0u);
}

// The list lost rows under its selection: Up selects the last row there is,
// never one that is gone.
TEST(WlibKeyEdges, UpAfterTheListShrank) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  static const char* const long_rows = "r0\nr1\nr2\nr3\nr4\nr5\nr6\nr7\nr8\nr9\n";
  static const char* const short_rows = "a\nb\nc\n";
  u64 list = InputWindow::add(WK_LIST, long_rows, 0, 0, 200, 4 + 10 * wlib_row_height());
  wd_set(list, WD_AUX_A, 10);
  wd_set(list, WD_VALUE, 9);
  wlib_focus_set(list);
  wd_set(list, WD_DATA, (u64)short_rows);
  wd_set(list, WD_AUX_A, 3);
  ASSERT_TRUE(w.key("Up"));
  w.step();
  EXPECT_EQ(wd_get(list, WD_VALUE), 2u);
  ASSERT_TRUE(w.key("Up"));
  w.step();
  EXPECT_EQ(wd_get(list, WD_VALUE), 1u);
}

// Right stops at the sixteenth tab even when more labels follow, and at the
// last label of a shorter bar.
TEST(WlibKeyEdges, RightStopsAtTheLastOfSixteenTabs) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  static std::string many;
  many.clear();
  for (int i = 0; i < 20; i++) many += "t" + std::to_string(i) + "\n";
  struct Case {
    const char* labels;
    u64 start, last;
  };
  const Case cases[] = {{many.c_str(), 13, WLIB_TABS_MAX - 1}, {"a\nb\nc\nd", 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    u64 tabs = InputWindow::add(WK_TABS, c.labels, 0, 0, 600, 24);
    wd_set(tabs, WD_VALUE, c.start);
    wlib_focus_set(tabs);
    for (u64 want = c.start + 1; want <= c.last; want++) {
      ASSERT_TRUE(w.key("Right"));
      EXPECT_EQ(w.step(), tabs);
      EXPECT_EQ(wd_get(tabs, WD_VALUE), want);
    }
    ASSERT_TRUE(w.key("Right"));
    EXPECT_EQ(w.step(), WLIB_NO_WIDGET);
    EXPECT_EQ(wd_get(tabs, WD_VALUE), c.last);
  }
}
