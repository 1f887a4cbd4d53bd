// What the widget kinds compute besides pixels: the tab bar's rows and
// widths, the selection bitmap, row texts and images, label heights, and the
// popup menu and drag label windows in the host's server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/theme/shape.h"
#include "lib/wlib/controls.h"
#include "lib/wlib/event_loop.h"
#include "lib/wlib/lists.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/popups.h"
#include "lib/wlib/tabs.h"
#include "lib/wlib/text.h"
#include "tests/wlib/input_fixture.h"
#include "tests/wlib/paint_fixture.h"

namespace {

u32 g_icon_record[3 + 4] = {0x43495A51, 2, 2, 0xFF112233, 0, 0x03000000, 0x01000000};
u32 g_icon_wide[3] = {0x43495A51, 65, 1};

}  // namespace

// Without fonts every label measures 0, so every tab is 20 wide.
TEST(WlibTabs, RowsSplitAndWidths) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  struct Case {
    const char* labels;
    u64 width;
    u64 rows, split;
    std::vector<u64> widths;  // as drawn
  };
  const Case cases[] = {
      {"a\nb\nc", 100, 1, 2, {20, 20, 20}},
      {"a\nb\nc", 50, 2, 2, {20, 20, 20}},
      {"a\nb\nc\nd", 30, 2, 2, {24, 24, 24, 24}},  // rows of 40 shrink into 30, but not below 24
      {"a\nb", 30, 2, 1, {20, 20}},               // two tabs that do not fit: one a row
      {"a", 5, 1, 1, {24}},                       // a single tab never makes two rows
      {"", 100, 1, 1, {20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.labels) + " in " + std::to_string(c.width));
    u64 t = InputWindow::add(WK_TABS, c.labels, 10, 40, c.width, 28);
    EXPECT_EQ(wlib_tabs_rows(t), c.rows);
    EXPECT_EQ(wlib_tabs_split(t), c.split);
    for (u64 i = 0; i < c.widths.size(); ++i) EXPECT_EQ(wlib_tab_width(t, i), c.widths[i]) << i;
    EXPECT_EQ(wlib_tab_width(t, c.widths.size()), 0u);
    u64 rh = wlib_tabs_row_height(t);
    if (c.rows == 2) {
      EXPECT_EQ(rh, (wlib_line_height(wlib_font_px()) + 4 + 3) / 4 * 4) << "two rows: the line height + 4";
      EXPECT_EQ(wlib_tab_y(t, c.split), 40 + rh);
      EXPECT_EQ(wlib_tab_x(t, c.split), 10u) << "the second row starts at the bar's left";
      EXPECT_EQ(wlib_tabs_height_for(t, c.width), 2 * rh);
    } else {
      EXPECT_EQ(rh, theme_metric(METRIC_CTRL_H));
    }
    EXPECT_EQ(wlib_tab_at(t, 10 + 1, 40 + 1), 0u);
  }
  // A tab strip in a column takes the height its width gives it.
  u64 col = wlib_column_open(w.win, 0, 100, 58, 0, 4, 4);
  u64 strip = wlib_widget_register(WK_TABS, (u64) "a\nb\nc", 0, 0, true);
  wlib_container_close();
  ASSERT_NE(col, WLIB_CONTAINERS);
  EXPECT_EQ(wd_get(strip, WD_W), 48u);
  EXPECT_EQ(wd_get(strip, WD_H), wlib_tabs_height_for(strip, 48));
}

// The measured widths are kept for a bar until its text's address or length,
// its width, the font size or the widget changes; the chosen tab is none of
// these.
TEST(WlibTabs, MeasuredOnlyWhenTheKeyChanges) {
  InputWindow w(InputWindow::CONF, true);
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  static char labels[] = "iiii\nb";
  u64 t = InputWindow::add(WK_TABS, labels, 0, 0, 300, 28);
  u64 narrow = wlib_tab_natural_width(t, 0);
  labels[0] = labels[1] = labels[2] = labels[3] = 'W';
  wd_set(t, WD_VALUE, 1);
  EXPECT_EQ(wlib_tab_natural_width(t, 0), narrow) << "same key: the old widths";
  wd_set(t, WD_W, 301);
  EXPECT_GT(wlib_tab_natural_width(t, 0), narrow) << "a new width: measured again";
}

TEST(WlibLists, SelectionBitmapStaysInItsBytes) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  // 10 rows take 2 bytes; the bytes after them must never change.
  static u8 bits[4];
  u64 list = InputWindow::add(WK_LIST, "", 0, 0, 100, 100);
  wd_set(list, WD_AUX_A, 40);
  wd_set(list, WD_SEL_BITS, (u64)bits);
  wd_set(list, WD_SEL_CAP, 10);
  bits[2] = bits[3] = 0xA5;
  wlib_row_anchor_set(list, 5);
  wlib_row_select_range(list, 2);
  EXPECT_EQ(bits[0], 0x3C) << "rows 2 to 5";
  EXPECT_EQ(bits[1], 0);
  wlib_row_select_range(list, 39);  // past the capacity
  EXPECT_EQ(bits[0], 0xE0);
  EXPECT_EQ(bits[1], 0x03);
  wlib_row_select_set(list, 12, true);
  EXPECT_FALSE(wlib_row_selected(list, 12));
  wlib_row_select_clear(list);
  EXPECT_EQ(bits[0] | bits[1], 0);
  EXPECT_EQ(bits[2], 0xA5);
  EXPECT_EQ(bits[3], 0xA5);
  wlib_row_select_set(list, 3, true);
  EXPECT_TRUE(wlib_row_shown_selected(list, 3));
  wd_set(list, WD_VALUE, 7);
  EXPECT_TRUE(wlib_row_shown_selected(list, 7));
  EXPECT_FALSE(wlib_row_shown_selected(list, 8));
  // Without a bitmap nothing is stored and nothing damaged.
  u64 plain = InputWindow::add(WK_LIST, "", 0, 100, 100, 50);
  wlib_win_set(w.win, WF_DAMAGE_COUNT, 0);
  wlib_row_select_range(plain, 3);
  wlib_row_select_set(plain, 3, true);
  EXPECT_EQ(wlib_win_get(w.win, WF_DAMAGE_COUNT), 0u);
}

TEST(WlibLists, RowTextsIconsAndImages) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  u64 table = InputWindow::add(WK_TABLE, "Name\tSize\nkernel\t12\nfonts\t3", 0, 0, 100, 100);
  EXPECT_STREQ(wlib_row_drag_text(table, 0), "kernel") << "a table's rows follow its header";
  EXPECT_EQ(wlib_row_drag_text(table, 5), nullptr);
  EXPECT_EQ(wlib_row_drag_text(224, 0), nullptr);
  static std::string long_row = std::string(93, 'x') + "\xC3\xA4" + "tail";
  u64 list = InputWindow::add(WK_LIST, long_row.c_str(), 0, 0, 100, 100);
  EXPECT_EQ(std::string(wlib_row_drag_text(list, 0)), std::string(93, 'x')) << "cut before a split character";
  EXPECT_EQ(wlib_drag_label_width(nullptr), 96u);
  EXPECT_EQ(wlib_drag_label_width(""), 48u);
  EXPECT_EQ(wlib_table_column_width(table, 1), 100u) << "no width array";
  static u64 icons[2] = {(u64)(i64)-0x1FF6, 0x1234};
  wd_set(table, WD_AUX_A, 3);
  wd_set(table, WD_ICON_COL, (u64)icons);
  EXPECT_EQ(wlib_row_icon(table, 0), 0xE00Au);
  EXPECT_EQ(wlib_row_icon(table, 1), 0u) << "a positive word is no icon";
  EXPECT_EQ(wlib_row_icon(table, 2), 0u) << "past the rows the table has";
  // A PixelIcon record is known only inside the program's image, whole.
  u32 on_stack[3 + 4] = {0x43495A51, 2, 2, 0, 0, 0, 0};
  EXPECT_TRUE(wlib_is_pixel_icon((u64)g_icon_record));
  EXPECT_FALSE(wlib_is_pixel_icon((u64)on_stack));
  EXPECT_FALSE(wlib_is_pixel_icon((u64)g_icon_wide));
  EXPECT_FALSE(wlib_is_pixel_icon(0xE00A));
  EXPECT_FALSE(wlib_is_pixel_icon(0x2E7D32));
}

TEST(WlibLabels, HeightForAWidth) {
  InputWindow w(InputWindow::CONF, true);
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  u64 px = wlib_font_px();
  u64 line = wlib_line_height(px);
  const char* text = "Two words";
  u64 tw = wlib_text_width(0, px, text, 9);
  u64 l = InputWindow::add(WK_LABEL, text, 0, 0, 100, 20, false);
  EXPECT_EQ(wlib_label_height(l, tw), line);
  EXPECT_EQ(wlib_label_height(l, tw - 1), 2 * line) << "with or without the wrap flag";
  EXPECT_EQ(wlib_label_height(l, 0), line);
  u64 empty = InputWindow::add(WK_LABEL, "", 0, 0, 100, 20, false);
  EXPECT_EQ(wlib_label_height(empty, 1), line);
}

// A popup menu opened for a widget is a window of type 1 in the server; the
// pointer highlights and chooses its items, and the step closes it.
TEST(WlibPopups, MenuOpensHighlightsChoosesAndCloses) {
  for (bool old : {false, true}) {
    SCOPED_TRACE(old ? "aa_old" : "rounded");
    PaintWindow p("light", 1024, 320, 200, old ? "aa_old=1\n" : "");
    u64 owner = PaintWindow::add(WK_BUTTON, "Menu", 0, 0, 60, 24, true);
    u64 menu = wlib_menu_open(owner, "One\nTwo\nThree", 30, 40, 2);
    ASSERT_NE(menu, WLIB_NO_WINDOW);
    EXPECT_EQ(wlib_current_window(), p.win) << "widgets registered next still go to the main window";
    u64 handle = wlib_window_handle(menu);
    HostWmWindow hw;
    ASSERT_TRUE(host_wm_window(handle, &hw));
    EXPECT_EQ(hw.x, 30);
    EXPECT_EQ(hw.y, 40);
    EXPECT_EQ(wlib_menu_window(), menu);
    wlib_event_step();
    u64 ih = wlib_row_height() + 2;
    auto at = [&](u64 x, u64 y) {
      u32 v = 0;
      host_wm_pixel(handle, x, y, &v);
      return v;
    };
    EXPECT_EQ(at(hw.w - 4, 2 + ih + 2), role_px(ROLE_SELECT_BG)) << "item 2 highlighted";
    EXPECT_EQ(at(hw.w - 4, 2 + ih - 3), role_px(ROLE_MENU_BG));
    EXPECT_EQ(hw.w, wlib_text_width(0, wlib_font_px(), "Three", 5) + 16) << "as wide as its widest item";
    EXPECT_EQ(at(0, hw.h / 2), role_px(ROLE_ACCENT)) << "the outline";
    EXPECT_EQ(at(0, 0), role_px(ROLE_ACCENT));
    u64 corner = 0;  // accent pixels inside the outline at the top left corner
    for (u64 y = 1; y < 4; ++y)
      for (u64 x = 1; x < 4; ++x) corner += at(x, y) != role_px(ROLE_MENU_BG);
    if (old) { EXPECT_EQ(corner, 0u) << "square"; }
    else { EXPECT_GT(corner, 0u) << "rounded"; }
    host_wm_write_png(handle, old ? "/tmp/wlib_menu_old.png" : "/tmp/wlib_menu.png");
    // Moving over the third item highlights it; a press chooses it.
    ASSERT_TRUE(host_wm_inject_pointer(handle, WIN_EV_MOVE, 10, 2 + 2 * ih + 3, 0));
    wlib_event_step();
    EXPECT_EQ(wlib_win_get(menu, WF_MENU_HOT), 3u);
    ASSERT_TRUE(host_wm_inject_pointer(handle, WIN_EV_PRESS, 10, 2 + 2 * ih + 3, WIN_PTR_PRIMARY));
    EXPECT_EQ(wlib_event_step(), owner);
    EXPECT_EQ(wlib_result()->code, (u64)WR_MENU);
    EXPECT_EQ(wlib_result()->value, 2u);
    EXPECT_EQ(wlib_menu_window(), WLIB_NO_WINDOW);
    EXPECT_FALSE(host_wm_window(handle, &hw)) << "the menu's window is gone";
    EXPECT_EQ(wlib_window_count(), 1u);
  }
}
