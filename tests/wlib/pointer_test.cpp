// Pointer input: hit testing across windows, press, release, move, drag,
// hover and wheel, the canvas ring, row geometry of lists and tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/wlib/editor.h"
#include "lib/wlib/field.h"
#include "lib/wlib/menus.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/picture.h"
#include "lib/wlib/popups.h"
#include "lib/wlib/tabs.h"
#include "lib/theme/roles.h"
#include "lib/wlib/text.h"
#include "tests/wlib/input_fixture.h"

namespace {

// Empties the canvas ring in order, so events queued later can be checked without the earlier
// ones.
std::vector<CanvasEvent> drain(u64 canvas) {
  std::vector<CanvasEvent> out;
  CanvasEvent ev;
  while (wlib_canvas_queue_take(canvas, &ev)) out.push_back(ev);
  return out;
}

// Matches the layout of a canvas event's position: x in the upper half, y in the lower 16 bits. A
// y of 65536 or more would spill into x.
u64 packed(u64 x, u64 y) { return x << 16 | y; }

// A 100x100 canvas at (x, y) in the current window.
u64 canvas_at(u64 x, u64 y) {
  // Static, so the buffer is still there after this function returns. Canvases made here share it,
  // which is harmless to tests that look only at events.
  static u32 pixels[100 * 100];
  u64 canvas = wlib_canvas_create(pixels, 100, 100);
  wd_set(canvas, WD_X, x);
  wd_set(canvas, WD_Y, y);
  wd_set(canvas, WD_W, 100);
  wd_set(canvas, WD_H, 100);
  return canvas;
}

// A list of `rows` rows, all visible, with a multi-selection bitmap.
u64 multi_list(u64 w, u64 rows, u64* bits) {
  // The extra 4 leaves two pixels above and two below the rows, so exactly `rows` of them fit and
  // no scrolling gets in the way.
  u64 list = InputWindow::add(WK_LIST, "", 0, 0, w, 4 + rows * wlib_row_height());
  wd_set(list, WD_AUX_A, rows);
  // The widget keeps the address of the caller's bitmap, one bit per row, so the array must
  // outlive the list and hold at least `rows` bits. Callers pass static arrays.
  wd_set(list, WD_SEL_BITS, (u64)bits);
  wd_set(list, WD_SEL_CAP, rows);
  return list;
}

}  // namespace

TEST(WlibPointer, HitTestingAcrossWindowsAndKinds) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  // Card and divider are registered before the buttons and cover the same points, yet must not
  // take the hit; (2, 2) lies on both and finds nothing.
  u64 card = InputWindow::add(WK_CARD, nullptr, 0, 0, 100, 100, false);
  u64 divider = InputWindow::add(WK_DIVIDER, nullptr, 0, 0, 100, 4, false);
  u64 under = InputWindow::add(WK_BUTTON, "b", 10, 10, 40, 20);
  u64 over = InputWindow::add(WK_BUTTON, "c", 10, 10, 40, 20);  // registered later: loses
  u64 off = InputWindow::add(WK_BUTTON, "d", 60, 10, 20, 20);
  wd_set(off, WD_FLAGS, wd_get(off, WD_FLAGS) | WDF_DISABLED);
  // The new window becomes the current one, so the next button belongs to it. It has the same
  // rectangle as `under`, and only the window passed to the hit test tells them apart.
  u64 other = wlib_window_create(0, 0, 100, 100, "other", WIN_NORMAL);
  u64 elsewhere = InputWindow::add(WK_BUTTON, "e", 10, 10, 40, 20);
  (void)card, (void)divider, (void)over;
  struct Case {
    u64 window, x, y, hit;
  };
  // The right and bottom edges are exclusive. The button at 10, 40 wide and 20 high, is hit at
  // (49, 29) but not at x = 50 or y = 30. (65, 15) falls on the disabled button and finds nothing.
  const Case cases[] = {
      {w.win, 10, 10, under},  {w.win, 49, 29, under},          {w.win, 50, 10, WLIB_NO_WIDGET},
      {w.win, 10, 30, WLIB_NO_WIDGET}, {w.win, 2, 2, WLIB_NO_WIDGET}, {w.win, 65, 15, WLIB_NO_WIDGET},
      {other, 10, 10, elsewhere}, {other, 70, 70, WLIB_NO_WIDGET},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(wlib_hit_test(c.window, c.x, c.y), c.hit);
  }
  // A destroyed window hides its widgets.
  wlib_window_destroy(other);
  EXPECT_EQ(wlib_hit_test(other, 10, 10), WLIB_NO_WIDGET);
}

TEST(WlibPointer, HitTestingOffReachesNothing) {
  WlibRoot r("display_width=640\ndisplay_height=480\ndisplay_scale=1\n");
  ASSERT_TRUE(wlib_init(true, false));
  u64 win = wlib_window_create(0, 0, 320, 200, "main", WIN_NORMAL);
  static u32 pixels[64 * 64];
  u64 canvas = wlib_canvas_create(pixels, 64, 64);
  wd_set(canvas, WD_W, 64);
  wd_set(canvas, WD_H, 64);
  // The press goes straight to the handler, without the event queue, so an empty canvas ring can
  // only come from the handler finding no widget.
  wlib_pointer_press(win, 5, 5, PTR_PRIMARY);
  EXPECT_EQ(wlib_hit_test(win, 5, 5), WLIB_NO_WIDGET);
  EXPECT_EQ(wlib_canvas_queue_count(canvas), 0u);
}

// A press on the canvas that has the focus (the element layer's whole
// window) queues the press and damages nothing: the window is not repainted
// and presented whole for it.
TEST(WlibPointer, PressOnTheFocusedCanvasDamagesNothing) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  u64 canvas = canvas_at(0, 0);
  wlib_focus_set(canvas);
  // Cleared after the focus is set, because a change of focus damages the window itself and would
  // be counted against the press.
  wlib_win_set(w.win, WF_DAMAGE_COUNT, 0);
  wlib_pointer_press(w.win, 5, 5, PTR_PRIMARY);
  EXPECT_EQ(wlib_focus_get(), canvas);
  EXPECT_EQ(wlib_win_get(w.win, WF_DAMAGE_COUNT), 0u);
  EXPECT_EQ(wlib_canvas_queue_count(canvas), 1u);
}

TEST(WlibPointer, CanvasEventsRelativeToTheCanvas) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  u64 canvas = canvas_at(20, 30);
  // The canvas starts at (20, 30), so window point (25, 35) becomes (5, 5).
  ASSERT_TRUE(w.press(25, 35, PTR_PRIMARY | PTR_RANGE));
  ASSERT_TRUE(w.move(26, 36, PTR_PRIMARY));
  ASSERT_TRUE(w.move(27, 37, PTR_PRIMARY));  // replaces the move before it
  // The release still goes to the canvas that took the press. x = 5 lies left of it and is held at
  // 0, while y becomes 200 - 30 = 170, past the canvas height of 100 and not cut.
  ASSERT_TRUE(w.release(5, 200));             // left of and below the canvas
  ASSERT_TRUE(host_wm_inject_wheel(w.handle, false, 1, 30, 40));
  // The sideways wheel arrives as a separate event type, and its step of -1 is stored in 16 bits
  // as 0xFFFF.
  ASSERT_TRUE(host_wm_inject_wheel(w.handle, true, -1, 31, 41));
  ASSERT_TRUE(host_wm_inject_wheel(w.handle, false, 1, 300, 190));  // outside: nothing
  // This move is kept because a press follows it; only moves that directly follow one another are
  // merged. Of the two after the press, the later remains, at (31 - 20, 41 - 30) = (11, 11).
  ASSERT_TRUE(w.move(28, 38));
  ASSERT_TRUE(w.press(30, 40));
  ASSERT_TRUE(w.move(29, 39));
  ASSERT_TRUE(w.move(31, 41));
  w.step();
  std::vector<CanvasEvent> got = drain(canvas);
  struct Want {
    u64 type, a, b;
  };
  const Want want[] = {
      {CANVAS_PRESS, packed(5, 5), PTR_PRIMARY | PTR_RANGE},
      {CANVAS_MOVE, packed(7, 7), PTR_PRIMARY},
      {CANVAS_RELEASE, packed(0, 170), 0},
      {CANVAS_WHEEL_A, packed(10, 10), 1},
      {CANVAS_WHEEL_B, packed(11, 11), 0xFFFF},
      {CANVAS_MOVE, packed(8, 8), 0},
      {CANVAS_PRESS, packed(10, 10), PTR_PRIMARY},
      {CANVAS_MOVE, packed(11, 11), 0},
  };
  // Checked as an assertion because the loop indexes `want` by the number of events received.
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < got.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].widget, canvas);
    EXPECT_EQ(got[i].type, want[i].type);
    EXPECT_EQ(got[i].a, want[i].a);
    EXPECT_EQ(got[i].b, want[i].b);
  }
  EXPECT_EQ(wlib_focus_get(), canvas);
}

TEST(WlibPointer, ButtonReportsOnReleaseOverIt) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  // Registered first, so it holds the focus at the start; otherwise the press could not be seen to
  // move the focus to the button.
  u64 first = InputWindow::add(WK_CHECKBOX, "x", 0, 100, 40, 20);
  u64 b = InputWindow::add(WK_BUTTON, "ok", 10, 10, 60, 24);
  ASSERT_EQ(wlib_focus_get(), first);
  ASSERT_TRUE(w.press(20, 20));
  EXPECT_EQ(w.step(), WLIB_NO_WIDGET) << "a press alone reports nothing";
  EXPECT_TRUE(wd_get(b, WD_FLAGS) & WDF_PRESSED);
  EXPECT_EQ(wlib_focus_get(), b);
  // Press and release points differ, but both lie on the button, which is what counts for the
  // report.
  ASSERT_TRUE(w.release(30, 20));
  EXPECT_EQ(w.step(), b);
  EXPECT_EQ(w.result().code, (u64)WR_BUTTON);
  EXPECT_FALSE(wd_get(b, WD_FLAGS) & WDF_PRESSED);
  // Released outside: the pressed look goes, nothing is reported.
  ASSERT_TRUE(w.press(20, 20) && w.release(200, 150));
  EXPECT_EQ(w.step(), WLIB_NO_WIDGET);
  EXPECT_FALSE(wd_get(b, WD_FLAGS) & WDF_PRESSED);
  // No press may be left pending after a release elsewhere, or a later release could still be
  // taken for the button's.
  EXPECT_EQ(wlib_pressed_word(), 0u);
}

TEST(WlibPointer, SimpleKindsOnPress) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  struct Case {
    const char* name;
    u64 kind;
    u64 code, value, stored;
  };
  // A checkbox starts at 0, so one click stores and reports 1. The dropdown reports
  // WLIB_CHOICE_VALUE but leaves its stored value alone.
  const Case cases[] = {
      {"checkbox", WK_CHECKBOX, WR_CHECKBOX, 1, 1},
      {"dropdown", WK_DROPDOWN, WR_CHOICE, WLIB_CHOICE_VALUE, 0},
      {"tile", WK_TILE, WR_TILE, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    u64 id = InputWindow::add(c.kind, "x", 100, 100, 40, 20);
    ASSERT_TRUE(w.press(110, 110) && w.release(110, 110));
    EXPECT_EQ(w.step(), id);
    EXPECT_EQ(w.result().code, c.code);
    EXPECT_EQ(w.result().value, c.value);
    EXPECT_EQ(wd_get(id, WD_VALUE), c.stored);
    wd_set(id, WD_FLAGS, wd_get(id, WD_FLAGS) | WDF_HIDDEN);  // out of the next case's way
  }
}

TEST(WlibPointer, MenuBarItemsByTextWidth) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  const char* items = "File\nEdit\nView";
  u64 bar = InputWindow::add(WK_MENUBAR, items, 0, 0, 300, 24);
  u64 px = wlib_font_px();
  // An item is as wide as its text plus the padding, and the items follow one another without gaps
  // from x = 4. The test measures with the same font call so that it holds for any font size.
  u64 file_w = wlib_text_width(0, px, "File", 4) + WLIB_MENUBAR_ITEM_PAD;
  u64 edit_w = wlib_text_width(0, px, "Edit", 4) + WLIB_MENUBAR_ITEM_PAD;
  u64 view_w = wlib_text_width(0, px, "View", 4) + WLIB_MENUBAR_ITEM_PAD;
  struct Case {
    u64 x;
    u64 item;  // 224 = none
  };
  // Each boundary is tried on both sides. If "File" came to 40 pixels, it would cover 4 to 43, and
  // x = 44 would open "Edit". x = 2 lies before the first item, and the fifth case is the first
  // pixel after "View".
  const Case cases[] = {{4, 0}, {4 + file_w - 1, 0}, {4 + file_w, 1}, {4 + file_w + edit_w + 1, 2},
                        {4 + file_w + edit_w + view_w, WLIB_NO_WIDGET}, {2, WLIB_NO_WIDGET}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // The bar stores the open item plus one, with 0 for none, so this starts each case with
    // nothing open.
    wd_set(bar, WD_VALUE, 0);
    ASSERT_TRUE(w.press(c.x, 10) && w.release(c.x, 10));
    if (c.item == WLIB_NO_WIDGET) {
      EXPECT_EQ(w.step(), WLIB_NO_WIDGET);
      continue;
    }
    EXPECT_EQ(w.step(), bar);
    EXPECT_EQ(w.result().code, (u64)WR_MENU);
    EXPECT_EQ(w.result().value, WLIB_CHOICE_VALUE + c.item);
    EXPECT_EQ(wd_get(bar, WD_VALUE), c.item + 1);
  }
}

TEST(WlibPointer, ListRowsDoublePressAndSecondary) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  u64 rh = wlib_row_height();
  ASSERT_GT(rh, 0u);
  u64 list = InputWindow::add(WK_LIST, "a\nb\nc\nd", 0, 0, 200, 4 + 4 * rh);
  wd_set(list, WD_AUX_A, 4);
  // Rows start two pixels below the top edge, so row 2 begins at 2 + 2 * rh; one more pixel is
  // safely inside it.
  u64 row2_y = 2 + 2 * rh + 1;
  ASSERT_EQ(wlib_row_at_y(list, row2_y), 2u);
  EXPECT_EQ(wlib_row_at_y(list, 1), WLIB_NO_ROW);
  // The first pixel after the fourth row belongs to the bottom margin and to no row.
  EXPECT_EQ(wlib_row_at_y(list, 2 + 4 * rh), WLIB_NO_ROW);

  ASSERT_TRUE(w.press(10, row2_y) && w.release(10, row2_y));
  EXPECT_EQ(w.step(), WLIB_NO_WIDGET);
  EXPECT_EQ(wd_get(list, WD_VALUE), 2u);
  // Clock ticks are 10 ms, and the second press must come less than 100 ticks after the first. The
  // virtual clock makes both sides of that limit exact.
  host_clock_advance_ms(990);  // 99 ticks: a double press
  ASSERT_TRUE(w.press(10, row2_y));
  EXPECT_EQ(w.step(), list);
  EXPECT_EQ(w.result().code, (u64)WR_ROW);
  EXPECT_EQ(w.result().value, 2u);
  // The pair before it was used up by its report, so this press starts a new one and does not make
  // a second double press.
  ASSERT_TRUE(w.press(10, row2_y));
  EXPECT_EQ(w.step(), WLIB_NO_WIDGET) << "the double press was forgotten";
  host_clock_advance_ms(1000);  // 100 ticks: too late
  ASSERT_TRUE(w.press(10, row2_y));
  EXPECT_EQ(w.step(), WLIB_NO_WIDGET);

  // The secondary button selects and reports code 11.
  ASSERT_TRUE(w.press(10, 2 + rh, PTR_SECONDARY));
  EXPECT_EQ(w.step(), list);
  EXPECT_EQ(w.result().code, (u64)WR_ROW_SECONDARY);
  EXPECT_EQ(w.result().value, 1u);
  EXPECT_EQ(wd_get(list, WD_VALUE), 1u);

  // A single-press list reports at once.
  wd_set(list, WD_FLAGS, wd_get(list, WD_FLAGS) | WDF_SINGLE_PRESS);
  // Only the flag has changed: the same first press on a row that merely selected above now
  // reports row 3 without a second one.
  ASSERT_TRUE(w.press(10, 2 + 3 * rh));
  EXPECT_EQ(w.step(), list);
  EXPECT_EQ(w.result().code, (u64)WR_ROW);
  EXPECT_EQ(w.result().value, 3u);
}

TEST(WlibPointer, ScrollStripAndTableHeader) {
  InputWindow w("display_width=640\ndisplay_height=480\ndisplay_scale=1\nclock=virtual\n");
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  u64 rh = wlib_row_height();
  u64 h = 4 + 10 * rh;
  u64 list = InputWindow::add(WK_LIST, "", 0, 0, 200, h);
  wd_set(list, WD_AUX_A, 100);
  ASSERT_EQ(wlib_list_visible_rows(list), 10u);
  // x = 195 falls in the scroll strip at the right of the 200-pixel list. Halfway down, 100 rows *
  // (h / 2) / h puts row 50 at the top.
  ASSERT_TRUE(w.press(195, h / 2));
  w.step();
  EXPECT_EQ(wd_get(list, WD_AUX_B), 100 * (h / 2) / h);
  // The bottom of the strip would ask for a row near 99, but the first row is held at 100 - 10 =
  // 90 so that the last page stays full.
  ASSERT_TRUE(w.press(195, h - 1));
  w.step();
  EXPECT_EQ(wd_get(list, WD_AUX_B), 90u);
  wd_set(list, WD_FLAGS, wd_get(list, WD_FLAGS) | WDF_HIDDEN);

  // The table is given only the address of these widths, so they are static and stay valid while
  // the widget exists.
  static const u64 widths[] = {50, 70, 30};
  u64 table = InputWindow::add(WK_TABLE, "A\tB\tC\nr0\nr1", 0, 0, 200, 100);
  // The row count includes the header line, so 3 means the header and two data rows.
  wd_set(table, WD_AUX_A, 3);
  wd_set(table, WD_AUX_C, 3);
  wd_set(table, WD_AUX_D, (u64)widths);
  struct Case {
    u64 x;
    u64 column;  // 224 = none
  };
  // Columns start two pixels in: 50 wide covers 2 to 51, 70 wide covers 52 to 121, and 30 wide
  // covers 122 to 151. A press at 152 is past the last column and reports nothing.
  const Case cases[] = {{2, 0}, {51, 0}, {52, 1}, {121, 1}, {122, 2}, {151, 2}, {152, WLIB_NO_WIDGET}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    ASSERT_TRUE(w.press(c.x, 3));
    u64 got = w.step();
    if (c.column == WLIB_NO_WIDGET) {
      EXPECT_EQ(got, WLIB_NO_WIDGET);
    } else {
      EXPECT_EQ(got, table);
      EXPECT_EQ(w.result().code, (u64)WR_HEADER);
      EXPECT_EQ(w.result().value, c.column);
    }
  }
  // Rows of a table start below the header.
  EXPECT_EQ(wlib_row_at_y(table, rh + 5), 0u);
  // The header takes rh + 5 pixels, so the pixel before that is no row. The two data rows end at
  // rh + 5 + 2 * rh, which is already outside.
  EXPECT_EQ(wlib_row_at_y(table, rh + 4), WLIB_NO_ROW);
  EXPECT_EQ(wlib_row_at_y(table, rh + 5 + 2 * rh), WLIB_NO_ROW);
}

TEST(WlibPointer, MultiSelectionPressAndDrag) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  u64 rh = wlib_row_height();
  static u64 bits[2];
  u64 list = multi_list(200, 20, bits);
  auto y_of = [&](u64 row) { return 2 + row * rh + 1; };
  ASSERT_TRUE(w.press(10, y_of(3)) && w.release(10, y_of(3)));
  w.step();
  // A plain press replaces the selection with its own row and sets the anchor the range press
  // below counts from.
  EXPECT_EQ(bits[0], 1u << 3);
  ASSERT_TRUE(w.press(10, y_of(6), PTR_PRIMARY | PTR_RANGE) && w.release(10, y_of(6)));
  w.step();
  EXPECT_EQ(bits[0], 0x78u);  // rows 3..6
  ASSERT_TRUE(w.press(10, y_of(4), PTR_PRIMARY | PTR_TOGGLE) && w.release(10, y_of(4)));
  w.step();
  // Toggling clears bit 4 of 0x78, leaving 0x68, and moves the anchor to row 4 although that row
  // is no longer selected.
  EXPECT_EQ(bits[0], 0x68u);
  EXPECT_EQ(wd_get(list, WD_SEL_ANCHOR), 4u);
  // Dragging with the button held selects from the anchor.
  ASSERT_TRUE(w.press(10, y_of(8)));
  // The plain press on row 8 dropped the old selection and set the anchor there. Moving to row 10
  // selects bits 8 to 10, which is 0x700, and the current row follows the pointer.
  ASSERT_TRUE(w.move(10, y_of(10), PTR_PRIMARY));
  w.step();
  EXPECT_EQ(bits[0], 0x700u);  // rows 8..10
  EXPECT_EQ(wd_get(list, WD_VALUE), 10u);
  ASSERT_TRUE(w.release(10, y_of(10)));
  w.step();
}

// The drag label is a popup window of the server's own: it opens at the
// pointer when a row drag starts, follows the pointer and closes on release.
TEST(WlibPointer, RowDragAndDropInDragMode) {
  InputWindow w("display_width=640\ndisplay_height=480\ndisplay_scale=1\nclock=virtual\ndrag=1\n", true);
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  // From here a press and move on a row drags that row, where the same gesture would otherwise
  // select a range.
  wlib_drag_mode_set(true);
  u64 rh = wlib_row_height();
  static u64 bits[1];
  u64 list = multi_list(150, 5, bits);
  wd_set(list, WD_DATA, (u64) "zero\none\ttwo columns\ntwo\nthree\nfour");
  u64 tile = InputWindow::add(WK_TILE, "t", 200, 0, 60, 60);
  auto y_of = [&](u64 row) { return 2 + row * rh + 1; };
  ASSERT_TRUE(w.press(10, y_of(1)));
  ASSERT_TRUE(w.move(10, y_of(3), PTR_PRIMARY));
  EXPECT_EQ(w.step(), list);
  EXPECT_EQ(w.result().code, (u64)WR_DRAG_START);
  // The row reported is the one pressed, not row 3, where the pointer was when the drag began.
  EXPECT_EQ(w.result().value, 1u);
  // The call gives the window slot plus one, so that 0 can mean there is no label.
  ASSERT_NE(wlib_drag_label_window(), 0u);
  u64 slot = wlib_drag_label_window() - 1;
  u64 label = wlib_window_handle(slot);
  HostWmWindow hw;
  ASSERT_TRUE(host_wm_window(label, &hw));
  // The label sits 14 pixels right of and below the pointer, both when it opens and when it
  // follows a move.
  EXPECT_EQ(hw.x, 10 + 14);
  EXPECT_EQ(hw.y, (i64)y_of(3) + 14);
  // Only the row's first cell is shown: "one\ttwo columns" is cut at the tab, and the window is
  // sized for "one".
  EXPECT_EQ(hw.w, wlib_drag_label_width("one"));
  EXPECT_STREQ(wlib_row_drag_text(list, 1), "one");
  // The label shows its frame in accent over the menu background, and dark text.
  u32 px = 0;
  ASSERT_TRUE(host_wm_pixel(label, 0, 0, &px));
  EXPECT_EQ(px, theme_role_colour(ROLE_ACCENT));
  // Two pixels in from the right and top edges lies inside the frame but clear of the text, so the
  // background shows there.
  ASSERT_TRUE(host_wm_pixel(label, hw.w - 3, 2, &px));
  EXPECT_EQ(px, theme_role_colour(ROLE_MENU_BG));
  EXPECT_EQ(wlib_current_window(), w.win) << "widgets registered next still go to the main window";

  ASSERT_TRUE(w.move(210, 20, PTR_PRIMARY));
  w.step();
  // The target is stored as widget id plus one, with 0 for none, as the check after the drop
  // confirms.
  EXPECT_EQ(wlib_drop_target(), tile + 1);
  ASSERT_TRUE(host_wm_window(label, &hw));
  EXPECT_EQ(hw.x, 210 + 14);
  EXPECT_EQ(hw.y, 20 + 14);
  ASSERT_TRUE(w.release(210, 20));
  EXPECT_EQ(w.step(), tile);
  EXPECT_EQ(w.result().code, (u64)WR_DROP);
  // A tile has no rows, so the drop carries WLIB_NO_ROW, and the point of the drop is read from
  // the context press position instead.
  EXPECT_EQ(w.result().value, WLIB_NO_ROW);
  EXPECT_EQ(wlib_context_press_x(), 210u);
  EXPECT_EQ(wlib_context_press_y(), 20u);
  EXPECT_EQ(wlib_drop_target(), 0u);
  EXPECT_EQ(wlib_drag_label_window(), 0u);
  EXPECT_FALSE(host_wm_window(label, &hw)) << "the label's window is gone";
  EXPECT_EQ(wlib_window_count(), slot) << "its slot is handed out again";
}

TEST(WlibPointer, TextFieldCaretSelectionAndEye) {
  InputWindow w(InputWindow::CONF, true);
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  // The field edits this buffer in place, so it must be writable and static. WD_AUX_D tells the
  // field its full size, 32 bytes, and not the length of the text.
  static char text[32] = "abcdef";
  u64 f = InputWindow::add(WK_FIELD, text, 10, 10, 200, 24);
  wd_set(f, WD_AUX_D, sizeof text);
  u64 px = wlib_font_px();
  u64 left = 10 + wlib_text_inset();
  u64 after_c = left + wlib_text_width(0, px, text, 3);
  ASSERT_GT(wlib_text_width(0, px, text, 1), 2u) << "the fonts are there";
  // Inside "d" (its end lies right of the pointer): the caret stops before it.
  ASSERT_TRUE(w.press(after_c + 1, 20));
  w.step();
  // WD_AUX_B is the caret and WD_AUX_C the selection anchor, both byte offsets. A plain press sets
  // them to the same place, so nothing is selected.
  EXPECT_EQ(wd_get(f, WD_AUX_B), 3u);
  EXPECT_EQ(wd_get(f, WD_AUX_C), 3u);
  // The pointer is now at the left edge of the text, so the caret goes to 0 and "abc" is selected
  // back from the anchor at 3.
  ASSERT_TRUE(w.move(left, 20, PTR_PRIMARY));
  w.step();
  EXPECT_EQ(wd_get(f, WD_AUX_B), 0u);
  EXPECT_EQ(wd_get(f, WD_AUX_C), 3u) << "the anchor stays while dragging";
  ASSERT_TRUE(w.release(left, 20) && w.press(190, 20));  // right of the text: its end
  w.step();
  EXPECT_EQ(wd_get(f, WD_AUX_B), 6u);

  // A secret field's eye at its right end toggles the mask.
  static char secret[16] = "pw";
  u64 s = InputWindow::add(WK_FIELD, secret, 10, 60, 200, 24);
  wd_set(s, WD_FLAGS, wd_get(s, WD_FLAGS) | WDF_SECRET | WDF_MASKED);
  wd_set(s, WD_AUX_D, sizeof secret);
  // The eye takes the last 24 pixels of the field. The field spans 10 to 209, so the eye begins at
  // 186: 185 is still text and 186 is the eye.
  EXPECT_FALSE(wlib_field_in_eye(s, 10 + 200 - 24 - 1));
  EXPECT_TRUE(wlib_field_in_eye(s, 10 + 200 - 24));
  ASSERT_TRUE(w.press(205, 70) && w.release(205, 70));
  w.step();
  EXPECT_TRUE(wlib_field_revealed(s));
  ASSERT_TRUE(w.press(205, 70) && w.release(205, 70));
  w.step();
  EXPECT_FALSE(wlib_field_revealed(s));
  // The eye of a field without the secret flag does nothing.
  wlib_field_reveal_set(f, false);
  // A field without the secret flag counts as revealed, and asking to hide it changes nothing.
  EXPECT_TRUE(wlib_field_revealed(f));
}

TEST(WlibPointer, EyeTraceLineLeavesOutTheLength) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  static char secret[16] = "hunter2";
  u64 s = InputWindow::add(WK_FIELD, secret, 0, 0, 100, 24);
  wd_set(s, WD_FLAGS, wd_get(s, WD_FLAGS) | WDF_SECRET | WDF_MASKED);
  // The line is printed only while tracing is on. It is switched off again below so that later
  // tests don't print it.
  wlib_trace_set(true);
  testing::internal::CaptureStdout();
  wlib_field_reveal_set(s, true);
  std::string out = testing::internal::GetCapturedStdout();
  wlib_trace_set(false);
  // Matches the start of the output only, since the process id that follows differs from run to
  // run.
  EXPECT_EQ(out.rfind("wlib: eye id=" + std::to_string(s) + " shown=1 pid=", 0), 0u) << out;
  // The length of a secret must not reach the trace, because it would tell a reader of the log
  // something about the password.
  EXPECT_EQ(out.find("len="), std::string::npos);
}

TEST(WlibPointer, SliderPressDragRelease) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  // The thumb's width is added so that its centre travels exactly 100 pixels. With a range of 0 to
  // 200, each pixel is worth 2: 25 pixels from the start gives 50, and 75 gives 150.
  u64 s = InputWindow::add(WK_SLIDER, "", 0, 0, 100 + wlib_thumb_width(), 24);
  wd_set(s, WD_RANGE_MIN, 0);
  wd_set(s, WD_RANGE_MAX, 200);
  u64 half = wlib_thumb_width() / 2;
  ASSERT_TRUE(w.press(half + 25, 10));
  EXPECT_EQ(w.step(), s);
  EXPECT_EQ(w.result().code, (u64)WR_SLIDER);
  EXPECT_EQ(w.result().value, 50u);
  EXPECT_TRUE(wd_get(s, WD_FLAGS) & WDF_PRESSED);
  ASSERT_TRUE(w.move(half + 75, 10, PTR_PRIMARY));
  EXPECT_EQ(w.step(), s);
  EXPECT_EQ(w.result().value, 150u);
  // Far right of the slider: the drag goes on outside the widget, and the value stops at the
  // maximum.
  ASSERT_TRUE(w.move(500, 10, PTR_PRIMARY));
  w.step();
  EXPECT_EQ(wd_get(s, WD_VALUE), 200u);
  // Sent before the release, so the slider still counts as pressed; only the empty button mask
  // keeps this move from setting the value to 0.
  ASSERT_TRUE(w.move(0, 10, 0));  // no button held: no drag
  w.step();
  EXPECT_EQ(wd_get(s, WD_VALUE), 200u);
  ASSERT_TRUE(w.release(0, 10));
  EXPECT_EQ(w.step(), s);
  // The release reports the value last dragged to and does not take a new one from its own
  // position at x = 0.
  EXPECT_EQ(w.result().value, 200u);
  EXPECT_FALSE(wd_get(s, WD_FLAGS) & WDF_PRESSED);
}

// Tabs, pictures and editors answer the pointer with their own geometry.
TEST(WlibPointer, TabsPictureAndEditor) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  u64 tabs = InputWindow::add(WK_TABS, "a\nb", 0, 0, 150, 24);
  u64 second = wlib_tab_x(tabs, 1) + 2;
  ASSERT_TRUE(w.press(second, 5));
  EXPECT_EQ(w.step(), tabs);
  EXPECT_EQ(w.result().value, 1u);
  ASSERT_TRUE(w.press(second + 1, 5));
  EXPECT_EQ(w.step(), WLIB_NO_WIDGET) << "the tab already chosen";
  ASSERT_TRUE(w.press(wlib_tab_x(tabs, 1) + wlib_tab_width(tabs, 1) + 5, 5));
  EXPECT_EQ(w.step(), WLIB_NO_WIDGET) << "right of the last tab";

  // A 20 x 10 picture at zoom 200, centred in a 100 x 60 widget at (0, 40):
  // shown 40 x 20 from (30, 60). A drag pans it by the pointer's movement.
  static u32 pixels[20 * 10];
  u64 pic = InputWindow::add(WK_PICTURE, nullptr, 0, 40, 100, 60);
  wd_set(pic, WD_RANGE_MIN, (u64)pixels);
  wd_set(pic, WD_RANGE_MAX, 20);
  wd_set(pic, WD_PIC_H, 10);
  wd_set(pic, WD_ZOOM, 200);
  EXPECT_EQ(wlib_picture_left(pic), 30);
  EXPECT_EQ(wlib_picture_top(pic), 60);
  // The press lies outside the shown picture but inside the widget, which is enough to pan. The
  // movement is (5 - 10, 57 - 50) = (-5, 7), kept as signed numbers in unsigned fields.
  ASSERT_TRUE(w.press(10, 50) && w.move(5, 57, PTR_PRIMARY) && w.release(5, 57));
  EXPECT_EQ(w.step(), pic);
  EXPECT_EQ(w.result().code, (u64)WR_PICTURE);
  EXPECT_EQ((i64)wd_get(pic, WD_PAN_X), -5);
  EXPECT_EQ((i64)wd_get(pic, WD_PAN_Y), 7);
  // Put back to centred, because the pick coordinates below count on the picture starting at (30,
  // 60).
  wd_set(pic, WD_PAN_X, 0);
  wd_set(pic, WD_PAN_Y, 0);
  // In pick mode the corners are the picture's columns and rows.
  wd_set(pic, WD_PICK_MODE, 1);
  // At zoom 200 two screen pixels make one picture pixel, rounded down: offsets (7, 3) and (21,
  // 15) become column 3, row 1 and column 10, row 7.
  ASSERT_TRUE(w.press(30 + 7, 60 + 3) && w.move(30 + 21, 60 + 15, PTR_PRIMARY));
  w.step();
  u64 pick[4];
  wlib_pick_rect(pick);
  EXPECT_TRUE(wlib_pick_active());
  EXPECT_EQ(std::vector<u64>(pick, pick + 4), (std::vector<u64>{3, 1, 10, 7}));
  EXPECT_EQ(wd_get(pic, WD_PAN_X), 0u) << "picking does not pan";
  ASSERT_TRUE(w.release(51, 75));
  w.step();

  // The editor: a press puts the caret at the pointer, a drag selects.
  static const char text[] = "first line\nsecond line\n";
  // Editor slots are global state outside the window fixture, so they are reset before use and
  // again at the end of the test.
  wlib_editor_reset_for_tests();
  wlib_editor_load(0, (const u8*)text, sizeof text - 1);
  u64 editor = InputWindow::add(WK_EDITOR, nullptr, 0, 110, 200, 80);
  // An editor widget's value is the number of its slot, here slot 0, which the text was loaded
  // into.
  wd_set(editor, WD_VALUE, 0);
  wlib_editor_link_set(0, editor);
  WlibEditorMetrics m = wlib_editor_metrics(0);
  u64 tx = m.gutter + 2;
  u64 row1 = 110 + 2 + m.line_height + 1;
  ASSERT_TRUE(w.press(tx + 3 * m.cell_width + 1, row1) && w.move(tx + 6 * m.cell_width + 1, row1, PTR_PRIMARY) &&
              w.release(tx + 6 * m.cell_width + 1, row1));
  w.step();
  EXPECT_EQ(wlib_focus_get(), editor);
  EXPECT_EQ(wlib_editor_get(0, EDITOR_CARET_LINE), 1u);
  EXPECT_EQ(wlib_editor_get(0, EDITOR_CARET_COLUMN), 6u);
  EXPECT_EQ(wlib_editor_get(0, EDITOR_ANCHOR_COLUMN), 3u);
  wd_set(editor, WD_VALUE, 2);  // only editor slots 0 and 1 take the pointer
  ASSERT_TRUE(w.press(tx + 1, row1));
  w.step();
  // The press near column 0 would have moved the caret there; it stays at 6 because slot 2 is not
  // served.
  EXPECT_EQ(wlib_editor_get(0, EDITOR_CARET_COLUMN), 6u);
  wlib_editor_reset_for_tests();
}

TEST(WlibPointer, HoverFlagsAndPointerShape) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  u64 b = InputWindow::add(WK_BUTTON, "b", 0, 0, 50, 20);
  u64 list = InputWindow::add(WK_LIST, "", 0, 30, 50, 50);
  static char text[8] = "x";
  u64 f = InputWindow::add(WK_FIELD, text, 0, 90, 100, 24);
  // The secret flag gives the field an eye at its right end, so x = 95 of 100 shows the hand where
  // x = 10 shows the text pointer.
  wd_set(f, WD_FLAGS, wd_get(f, WD_FLAGS) | WDF_SECRET);
  struct Case {
    u64 x, y;
    u64 hovered;  // 224 = none
    u64 shape;
  };
  const Case cases[] = {{10, 10, b, POINTER_ARROW},       {10, 40, list, POINTER_HAND},
                        {10, 100, f, POINTER_TEXT},      {95, 100, f, POINTER_HAND},
                        {200, 150, WLIB_NO_WIDGET, POINTER_ARROW}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    ASSERT_TRUE(w.move(c.x, c.y));
    w.step();
    // All three widgets are checked after each move, so a hover flag left behind on the previous
    // one is caught.
    for (u64 id : {b, list, f}) EXPECT_EQ((wd_get(id, WD_FLAGS) & WDF_HOVERED) != 0, id == c.hovered) << id;
    EXPECT_EQ(host_wm_stats().pointer_shape, c.shape);
  }
}
