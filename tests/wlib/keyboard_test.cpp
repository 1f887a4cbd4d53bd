// Keyboard input: the terminal key decoder, key routing to dialogs, menus,
// focus cycling, the canvas ring and every widget kind, and field editing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/base/clip.h"
#include "lib/wlib/field.h"
#include "lib/wlib/painter.h"
#include "tests/wlib/input_fixture.h"

// Checks keyboard handling at three depths. Some tests pass raw bytes straight to the decoder,
// some inject key bytes into the host window and let one loop step decode and route them, and the
// field tests hand key codes directly to wlib_field_edit. Injection has to come before the step,
// and a single step works through every key injected so far, so outcomes are read from the step's
// return value, the result record or the widget's own words afterwards. Focus, clipboard, decoder
// state and the attached menu or dialog are shared by the whole library, which is why rows reset
// or close what they used.
TEST(WlibKeyDecode, SequenceTable) {
  struct Case {
    std::string bytes;
    std::vector<u64> keys;
    // The number after the semicolon, or 0 when the sequence carries none. It is expected even
    // when no key comes out, as in the row with 99;3.
    u64 modifier;
  };
  // Shift+Delete (3;2) has a key code of its own, while Ctrl+Delete (3;5) stays WKEY_DELETE and
  // shows Ctrl only through the modifier 5.
  const Case cases[] = {
      {"a", {'a'}, 0},
      {"\x01", {1}, 0},
      {"\n", {WKEY_ENTER}, 0},
      {"\r", {WKEY_ENTER}, 0},
      {"\t", {WKEY_TAB}, 0},
      {"\x7f", {127}, 0},
      {"\x0e", {WKEY_UP}, 0},
      {esc("[A"), {WKEY_UP}, 0},
      {esc("[B"), {WKEY_DOWN}, 0},
      {esc("[C"), {WKEY_RIGHT}, 0},
      {esc("[D"), {WKEY_LEFT}, 0},
      {esc("[H"), {WKEY_HOME}, 0},
      {esc("[F"), {WKEY_END}, 0},
      {esc("[Z"), {WKEY_BACK_TAB}, 0},
      {esc("[1~"), {WKEY_HOME}, 0},
      {esc("[4~"), {WKEY_END}, 0},
      {esc("[5~"), {WKEY_PAGE_UP}, 0},
      {esc("[6~"), {WKEY_PAGE_DOWN}, 0},
      {esc("[3~"), {WKEY_DELETE}, 0},
      {esc("[3;2~"), {WKEY_SHIFT_DELETE}, 2},
      {esc("[3;5~"), {WKEY_DELETE}, 5},
      {esc("[11~"), {272}, 0},
      {esc("[15~"), {276}, 0},
      {esc("[17~"), {277}, 0},
      {esc("[21~"), {281}, 0},
      {esc("[20;3~"), {WKEY_ALT_VT20}, 3},
      {esc("[21;3~"), {WKEY_ALT_VT21}, 3},
      {esc("[22;3~"), {WKEY_ALT_VT22}, 3},
      {esc("[80;3~"), {WKEY_ALT_VT80}, 3},
      {esc("[27;3~"), {WKEY_ALT_VT27}, 3},
      {esc("[30;5~"), {WKEY_CTRL_VT30}, 5},
      {esc("[31;5~"), {WKEY_CTRL_VT31}, 5},
      {esc("[1;5C"), {WKEY_RIGHT}, 5},
      {esc("[1;2A"), {WKEY_UP}, 2},
      {esc("[16~"), {}, 0},      // no key: a gap in the function keys
      {esc("[99;3~"), {}, 3},    // no key
      {esc("[Q"), {}, 0},        // unknown final letter
      {esc("x"), {WKEY_ESC}, 0},  // the byte after a lone ESC is dropped
      {esc(esc("[A")), {WKEY_ESC, WKEY_UP}, 0},
      {esc("[99999999999999999999~"), {}, 0},  // a runaway number names no key
  };
  for (const Case& c : cases) {
    // Every row longer than one byte starts with ESC, so its first byte is replaced by the letters
    // ESC to keep the failure message readable.
    SCOPED_TRACE(c.bytes.size() > 1 ? "ESC" + c.bytes.substr(1) : c.bytes);
    // The modifier outlives the key it came with, so each row starts from a cleared decoder and
    // cannot inherit one from the row before.
    wlib_keyboard_reset_for_tests();
    EXPECT_EQ(decode(c.bytes), c.keys);
    EXPECT_EQ(wlib_key_modifier(), c.modifier);
    // A decoder still waiting inside a sequence would swallow this letter. The check comes after
    // the modifier check because decoding another key may change the modifier.
    EXPECT_EQ(wlib_key_decode('z'), (u64)'z') << "the decoder is back in its plain state";
  }
}

// The modifier belongs to the last completed key, so the Shift and Ctrl queries have to be made
// before more bytes complete another one.
TEST(WlibKeyDecode, ModifierKeptUntilTheNextKey) {
  wlib_keyboard_reset_for_tests();
  EXPECT_EQ(decode(esc("[1;5C")), std::vector<u64>{WKEY_RIGHT});
  EXPECT_TRUE(wlib_key_ctrl());
  EXPECT_FALSE(wlib_key_shift());
  // A Delete without a parameter clears the Ctrl left by the Right before it.
  EXPECT_EQ(decode(esc("[3~")), std::vector<u64>{WKEY_DELETE});
  EXPECT_FALSE(wlib_key_ctrl());
  decode(esc("[1;2D"));
  EXPECT_TRUE(wlib_key_shift());
  decode(esc("["));  // half a sequence leaves the modifier alone
  EXPECT_TRUE(wlib_key_shift());
  // Completes the ESC [ fed by the previous call, since the decoder keeps its place between calls.
  // The result is a Down without a parameter, which clears Shift.
  decode("B");
  EXPECT_FALSE(wlib_key_shift());
}

// An ESC byte may be the Esc key or the start of a longer sequence, and only what follows can
// tell. When the batch ends right after it, the step has to settle it as the key, or it would stay
// pending.
TEST(WlibKeyRoute, LoneEscAtTheEndOfABatchReachesTheCanvas) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  static u32 pixels[16 * 16];
  u64 canvas = wlib_canvas_create(pixels, 16, 16);
  // The canvas takes the focus on creation, as nothing else in the window holds it, so the keys
  // below reach it without a call to wlib_focus_set.
  ASSERT_EQ(wlib_focus_get(), canvas);
  ASSERT_TRUE(w.key_bytes("q\x1b"));
  w.step();
  CanvasEvent ev;
  ASSERT_TRUE(wlib_canvas_queue_take(canvas, &ev));
  EXPECT_EQ(ev.type, (u64)CANVAS_KEY);
  EXPECT_EQ(ev.a, (u64)'q');
  ASSERT_TRUE(wlib_canvas_queue_take(canvas, &ev));
  EXPECT_EQ(ev.a, (u64)WKEY_ESC);
  // Exactly two events were queued, in typing order: the letter, then Esc.
  EXPECT_FALSE(wlib_canvas_queue_take(canvas, &ev));
  // An ESC that starts a sequence within the batch is not flushed.
  ASSERT_TRUE(w.key("Down"));
  w.step();
  ASSERT_TRUE(wlib_canvas_queue_take(canvas, &ev));
  EXPECT_EQ(ev.a, (u64)WKEY_DOWN);
  // An ESC wrongly flushed from the Down sequence would show up as an additional event.
  EXPECT_EQ(wlib_canvas_queue_count(canvas), 0u);
}

TEST(WlibKeyRoute, FocusCyclesOverUsableWidgetsOfTheWindow) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  u64 a = InputWindow::add(WK_BUTTON, "a", 0, 0, 40, 20);
  u64 label = InputWindow::add(WK_LABEL, "l", 0, 30, 40, 20, false);
  u64 b = InputWindow::add(WK_BUTTON, "b", 0, 60, 40, 20);
  u64 off = InputWindow::add(WK_BUTTON, "off", 0, 90, 40, 20);
  // The flag is added to those already set, so the button stays registered as focusable and is
  // skipped only because it is disabled.
  wd_set(off, WD_FLAGS, wd_get(off, WD_FLAGS) | WDF_DISABLED);
  u64 c = InputWindow::add(WK_CHECKBOX, "c", 0, 120, 40, 20);
  u64 other = wlib_window_create(0, 0, 100, 100, "other", WIN_NORMAL);
  u64 elsewhere = InputWindow::add(WK_BUTTON, "x", 0, 0, 40, 20);
  // Creating a window makes it the current one, so this button belongs to the second window and
  // must stay out of the first window's cycle.
  ASSERT_EQ(wd_get(elsewhere, WD_WINDOW), other);
  (void)label;
  ASSERT_EQ(wlib_focus_get(), a);
  struct Step {
    const char* key;
    u64 focus;
  };
  // The cycle is a, b, c in order of registration and wraps at both ends: Tab on c returns to a,
  // and Shift+Tab on a goes to c. The label, the disabled button and the other window's button are
  // passed over.
  const Step steps[] = {{"Tab", b}, {"Tab", c}, {"Tab", a}, {"Shift+Tab", c}, {"Shift+Tab", b}, {"Shift+Tab", a}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    ASSERT_TRUE(w.key(s.key));
    w.step();
    EXPECT_EQ(wlib_focus_get(), s.focus);
  }
}

TEST(WlibKeyRoute, CanvasTakesTabOnlyWithItsSwitch) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  static u32 pixels[16 * 16];
  u64 canvas = wlib_canvas_create(pixels, 16, 16);
  u64 button = InputWindow::add(WK_BUTTON, "b", 0, 40, 40, 20);
  ASSERT_TRUE(w.key("Tab"));
  w.step();
  // With the switch off, Tab moves the focus away even though the canvas queues other keys.
  EXPECT_EQ(wlib_focus_get(), button);
  wlib_focus_set(canvas);
  wlib_canvas_tab_keys_set(true);
  // All three keys are injected before one step, so the queue read below must hold them in this
  // order.
  ASSERT_TRUE(w.key("Tab") && w.key("Shift+Tab") && w.key("x"));
  w.step();
  EXPECT_EQ(wlib_focus_get(), canvas);
  CanvasEvent ev;
  std::vector<u64> keys;
  while (wlib_canvas_queue_take(canvas, &ev)) keys.push_back(ev.a);
  EXPECT_EQ(keys, (std::vector<u64>{WKEY_TAB, WKEY_BACK_TAB, 'x'}));
}

TEST(WlibKeyRoute, EachWidgetKind) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  struct Case {
    const char* name;
    u64 kind;
    const char* key;
    u64 code, value;  // code 0: no result
    // A checkbox flips from 0 to 1 and reports the new value, while a dropdown reports
    // WLIB_CHOICE_VALUE and leaves its own value at 0.
    u64 stored;       // the widget's value afterwards
  };
  const Case cases[] = {
      {"button enter", WK_BUTTON, "Enter", WR_BUTTON, 0, 0},
      {"button space", WK_BUTTON, "Space", WR_BUTTON, 0, 0},
      {"button other", WK_BUTTON, "a", 0, 0, 0},
      {"checkbox space", WK_CHECKBOX, "Space", WR_CHECKBOX, 1, 1},
      {"checkbox enter", WK_CHECKBOX, "Enter", WR_CHECKBOX, 1, 1},
      {"dropdown", WK_DROPDOWN, "Enter", WR_CHOICE, WLIB_CHOICE_VALUE, 0},
      {"tile", WK_TILE, "Space", WR_TILE, 0, 0},
      {"label", WK_LABEL, "Enter", 0, 0, 0},
      {"field enter", WK_FIELD, "Enter", WR_ENTER, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Widgets of earlier rows stay registered at the same place, so only the focus set next
    // decides which one gets the key.
    u64 id = InputWindow::add(c.kind, "x", 0, 0, 40, 20);
    wlib_focus_set(id);
    ASSERT_TRUE(w.key(c.key));
    u64 got = w.step();
    if (c.code) {
      EXPECT_EQ(got, id);
      EXPECT_EQ(w.result().code, c.code);
      EXPECT_EQ(w.result().value, c.value);
      EXPECT_EQ(w.result().window, w.win);
    } else {
      EXPECT_EQ(got, WLIB_NO_WIDGET);
    }
    EXPECT_EQ(wd_get(id, WD_VALUE), c.stored);
  }
}

TEST(WlibKeyRoute, KeysOfAFocusInAnotherWindowAreDropped) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  u64 other = wlib_window_create(0, 0, 100, 100, "other", WIN_NORMAL);
  u64 b = InputWindow::add(WK_BUTTON, "b", 0, 0, 40, 20);
  ASSERT_EQ(wd_get(b, WD_WINDOW), other);
  // The first window has no widgets, so the button registered in the second one took the focus.
  ASSERT_EQ(wlib_focus_get(), b);
  ASSERT_TRUE(w.key("Enter"));  // to the first window
  EXPECT_EQ(w.step(), WLIB_NO_WIDGET);
}

TEST(WlibKeyRoute, ListsAndTables) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  std::string rows;
  for (int i = 0; i < 100; i++) rows += "row " + std::to_string(i) + "\n";
  // Tall enough for ten rows plus 4 pixels, which fixes the page size and the first visible rows
  // expected below.
  u64 list = InputWindow::add(WK_LIST, rows.c_str(), 0, 0, 200, 4 + 10 * wlib_row_height());
  // The row count is stored separately from the text, and it sets the limit for the selection.
  wd_set(list, WD_AUX_A, 100);
  wlib_focus_set(list);
  struct Step {
    const char* key;
    // The selected row, held in WD_VALUE, and the first visible row, held in WD_AUX_B, both
    // counted from 0.
    u64 row, first;
  };
  // With 100 rows and ten in view, End selects 99 and shows 90 to 99. PageUp goes to 99 - 10 = 89,
  // which becomes the top row. PageDown from 0 selects 10 and scrolls just far enough to show it
  // last, so the first row is 10 - 9 = 1.
  const Step steps[] = {
      {"Down", 1, 0},     {"Up", 0, 0},        {"Up", 0, 0},       {"End", 99, 90},    {"Down", 99, 90},
      {"PageUp", 89, 89}, {"Home", 0, 0},      {"PageDown", 10, 1}, {"PageUp", 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    ASSERT_TRUE(w.key(s.key));
    EXPECT_EQ(w.step(), WLIB_NO_WIDGET) << "moving the selection reports nothing";
    EXPECT_EQ(wd_get(list, WD_VALUE), s.row);
    EXPECT_EQ(wd_get(list, WD_AUX_B), s.first);
  }
  // A page further would be row 105, so the selection is held at 99.
  wd_set(list, WD_VALUE, 95);
  ASSERT_TRUE(w.key("PageDown"));
  w.step();
  EXPECT_EQ(wd_get(list, WD_VALUE), 99u);
  ASSERT_TRUE(w.key("Enter"));
  EXPECT_EQ(w.step(), list);
  EXPECT_EQ(w.result().code, (u64)WR_ROW);
  EXPECT_EQ(w.result().value, 99u);

  // A table counts its header line; an empty one ignores keys.
  u64 table = InputWindow::add(WK_TABLE, "head\nr0\nr1\n", 0, 0, 200, 100);
  // Three lines are a header and two rows, so End selects row 1, the second row counted from 0.
  wd_set(table, WD_AUX_A, 3);
  wlib_focus_set(table);
  ASSERT_TRUE(w.key("End"));
  w.step();
  EXPECT_EQ(wd_get(table, WD_VALUE), 1u);
  // A count of 1 leaves only the header. The value is put back to 0 so that a move by Down would
  // be visible.
  wd_set(table, WD_AUX_A, 1);
  wd_set(table, WD_VALUE, 0);
  ASSERT_TRUE(w.key("Down"));
  w.step();
  EXPECT_EQ(wd_get(table, WD_VALUE), 0u);
}

TEST(WlibKeyRoute, TabsMoveWithinTheTabsThatExist) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  u64 tabs = InputWindow::add(WK_TABS, "a\nb\nc", 0, 0, 200, 24);
  wlib_focus_set(tabs);
  struct Step {
    const char* key;
    u64 result;  // 224 = none
    u64 tab;
  };
  // A key reports the tabs widget only when the tab really changes. Left on tab 0 and Right on tab
  // 2 neither wrap nor report, and Up is no tab key.
  const Step steps[] = {{"Left", WLIB_NO_WIDGET, 0}, {"Right", tabs, 1}, {"Right", tabs, 2},
                        {"Right", WLIB_NO_WIDGET, 2}, {"Left", tabs, 1}, {"Up", WLIB_NO_WIDGET, 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    ASSERT_TRUE(w.key(s.key));
    EXPECT_EQ(w.step(), s.result);
    EXPECT_EQ(wd_get(tabs, WD_VALUE), s.tab);
    if (s.result != WLIB_NO_WIDGET) { EXPECT_EQ(w.result().value, s.tab); }
  }
}

TEST(WlibKeyRoute, SliderKeysStayWithinItsOwnRange) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  struct Case {
    // Signed values travel through the widget's unsigned words by casts both ways, so a minimum of
    // -50 comes back as -50.
    i64 lo, hi, step, start;
    const char* key;
    i64 value;
    bool reported;
  };
  // Steps are clamped to the range: 95 + 10 gives 100, 22 - 5 gives 20 and -40 - 25 gives -50. A
  // clamped step still reports if the value changed, whereas Up at 100 changes nothing and reports
  // nothing.
  const Case cases[] = {
      {0, 100, 10, 95, "Right", 100, true},
      {0, 100, 10, 95, "Left", 85, true},
      {0, 100, 10, 100, "Up", 100, false},
      {0, 255, 10, 120, "End", 255, true},   // not 100: the slider's own maximum
      {0, 255, 10, 250, "Right", 255, true},
      {20, 80, 5, 22, "Down", 20, true},      // not 17: the slider's own minimum
      {20, 80, 5, 50, "Home", 20, true},
      {-50, 50, 25, -40, "Left", -50, true},
      {0, 100, 10, 50, "a", 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi) + " " + c.key);
    u64 s = InputWindow::add(WK_SLIDER, "", 0, 0, 200, 24);
    wd_set(s, WD_RANGE_MIN, (u64)c.lo);
    wd_set(s, WD_RANGE_MAX, (u64)c.hi);
    wd_set(s, WD_AUX_A, (u64)c.step);
    wd_set(s, WD_VALUE, (u64)c.start);
    wlib_focus_set(s);
    ASSERT_TRUE(w.key(c.key));
    EXPECT_EQ(w.step(), c.reported ? s : WLIB_NO_WIDGET);
    EXPECT_EQ((i64)wd_get(s, WD_VALUE), c.value);
    if (c.reported) { EXPECT_EQ((i64)w.result().value, c.value); }
  }
}

TEST(WlibKeyRoute, MenuHighlightChooseAndCancel) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  u64 owner = InputWindow::add(WK_BUTTON, "menu", 0, 0, 40, 20);
  struct Case {
    std::vector<const char*> keys;
    u64 result;  // 224 = none
    u64 value;
    u64 hot;  // highlight before the step closes it
  };
  // The highlight counts from 1, with 0 for none, while the reported value counts from 0: two
  // Downs reach item 2 and Enter reports 1. Four Downs stop at item 3, and Up returns to item 2,
  // so the value is 1 again.
  const Case cases[] = {
      {{"Down", "Down", "Enter"}, owner, 1, 2},
      {{"Down", "Down", "Down", "Down", "Up", "Enter"}, owner, 1, 2},  // stops at the last of three
      {{"Up", "Enter"}, WLIB_NO_WIDGET, 0, 0},                        // nothing highlighted
      {{"Down", "Esc"}, WLIB_NO_WIDGET, 0, 0},
  };
  for (const Case& c : cases) {
    u64 menu = wlib_window_create(10, 10, 80, 80, nullptr, WIN_MENU);
    ASSERT_NE(menu, WLIB_NO_WINDOW);
    wlib_win_set(menu, WF_MENU_COUNT, 3);
    wlib_win_set(menu, WF_OWNER, owner);
    wlib_menu_attach(menu);
    ASSERT_EQ(wlib_menu_window(), menu);
    // Keys come to the application's window and are routed to the menu.
    for (const char* k : c.keys) ASSERT_TRUE(w.key(k));
    EXPECT_EQ(w.step(), c.result);
    if (c.result != WLIB_NO_WIDGET) {
      EXPECT_EQ(w.result().code, (u64)WR_MENU);
      EXPECT_EQ(w.result().value, c.value);
      EXPECT_EQ(wlib_menu_window(), WLIB_NO_WINDOW) << "the step closed the menu";
      // Only the main window is left, so the next row can create its menu afresh.
      EXPECT_EQ(wlib_window_count(), 1u) << "the menu's slot is free again";
    } else if (c.keys.back() == std::string("Esc")) {
      // A cancel names no widget in the step's result; it is seen through wlib_menu_result
      // instead.
      EXPECT_EQ(wlib_menu_result(), WLIB_MENU_CANCELLED);
      EXPECT_EQ(wlib_menu_window(), WLIB_NO_WINDOW);
    } else {
      EXPECT_EQ(wlib_menu_window(), menu) << "the menu stays open";
      // Enter without a highlight left the menu open, so it is closed here before the next row
      // attaches another.
      wlib_menu_close();
    }
  }
}

TEST(WlibKeyRoute, DialogSettledByKeys) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  struct Case {
    const char* keys;
    u64 state;
    const char* text;
  };
  // Carriage return accepts, an ESC that ends the batch cancels, and byte 127 deletes back in the
  // field without settling the dialog.
  const Case cases[] = {
      {"ab\r", DIALOG_ACCEPTED, "ab"},
      {"x\x1b", DIALOG_CANCELLED, "x"},
      {"abc\x7f", DIALOG_OPEN, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    u64 dlg = wlib_window_create(20, 20, 200, 100, "dlg", WIN_DIALOG);
    ASSERT_NE(dlg, WLIB_NO_WINDOW);
    static char text[16];
    memset(text, 0, sizeof text);
    u64 field = InputWindow::add(WK_FIELD, text, 4, 4, 120, 24);
    // A field's capacity starts at 0, and such a field refuses typing, so it has to be set before
    // the keys arrive.
    wd_set(field, WD_AUX_D, sizeof text);
    u64 ok = InputWindow::add(WK_BUTTON, "ok", 4, 40, 40, 24);
    u64 cancel = InputWindow::add(WK_BUTTON, "cancel", 60, 40, 40, 24);
    WlibDialog d{};
    d.window = dlg;
    d.default_button = ok;
    d.cancel_button = cancel;
    d.field = field;
    wlib_dialog_attach(&d);
    // The bytes go to the main window's handle, yet the attached dialog is what receives them.
    ASSERT_TRUE(w.key_bytes(c.keys));
    EXPECT_EQ(w.step(), WLIB_NO_WIDGET) << "a settled dialog reports no widget";
    EXPECT_EQ(wlib_dialog()->state, c.state);
    EXPECT_STREQ(text, c.text);
    // The dialog record lives for one pass of the loop, so it is detached before its window goes
    // and before the next row attaches its own.
    wlib_dialog_detach();
    wlib_window_destroy(dlg);
  }
}

TEST(WlibKeyRoute, DialogButtonListChooses) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  u64 dlg = wlib_window_create(20, 20, 200, 100, "dlg", WIN_DIALOG);
  u64 yes = InputWindow::add(WK_BUTTON, "yes", 4, 40, 40, 24);
  u64 no = InputWindow::add(WK_BUTTON, "no", 60, 40, 40, 24);
  WlibDialog d{};
  d.window = dlg;
  d.default_button = no;
  d.buttons[0] = yes;
  d.buttons[1] = no;
  d.button_count = 2;
  wlib_dialog_attach(&d);
  ASSERT_TRUE(w.key("Enter"));
  w.step();
  EXPECT_EQ(wlib_dialog()->state, (u64)DIALOG_ACCEPTED);
  // The choice is an index into the button list: the default button sits in buttons[1], so Enter
  // gives 1.
  EXPECT_EQ(wlib_dialog()->choice, 1u);
}

TEST(WlibFieldEdit, KeysOnASingleLineField) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  struct Case {
    const char* name;
    const char* start;
    // Byte offsets into the text. The selection lies between them in either order, and equal
    // offsets mean no selection.
    u64 caret, anchor;
    std::vector<u64> keys;
    const char* text;
    u64 caret_after;
    // Capacity in bytes including the ending zero, so a capacity of 4 is full with "abc".
    u64 cap = 16;
  };
  // In "hello", caret 1 and anchor 4 select "ell", so typing E leaves "hEo" with the caret at 2.
  // Backspace at offset 3 behind a two-byte character removes both bytes and lands on 1.
  const Case cases[] = {
      {"insert", "ac", 1, 1, {'b'}, "abc", 2},
      {"replace selection", "hello", 1, 4, {'E'}, "hEo", 2},
      {"backspace", "abc", 3, 3, {8}, "ab", 2},
      {"delete back 127", "abc", 1, 1, {127}, "bc", 0},
      {"delete forward", "abc", 0, 0, {WKEY_DELETE}, "bc", 0},
      {"backspace over a character of two bytes", "a\xc3\xa9", 3, 3, {8}, "a", 1},
      {"cursor keys", "abc", 1, 1, {WKEY_RIGHT, WKEY_RIGHT, WKEY_LEFT, WKEY_HOME, WKEY_END}, "abc", 3},
      {"left collapses a selection to its start", "abc", 3, 1, {WKEY_LEFT}, "abc", 1},
      {"bytes of one character arrive one at a time", "", 0, 0, {0xc3, 0xa9}, "\xc3\xa9", 2},
      {"full field refuses", "abc", 3, 3, {'d'}, "abc", 3, 4},
      {"select all then type", "abc", 1, 1, {1, 'z'}, "z", 1},
      {"control bytes do nothing", "abc", 1, 1, {2, 0x1f, WKEY_PAGE_UP}, "abc", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    static char text[32];
    memset(text, 0, sizeof text);
    strcpy(text, c.start);
    u64 f = InputWindow::add(WK_FIELD, text, 0, 0, 100, 24);
    wd_set(f, WD_AUX_D, c.cap);
    wd_set(f, WD_AUX_B, c.caret);
    wd_set(f, WD_AUX_C, c.anchor);
    // Keys go straight to the field editor, so neither focus nor a loop step takes part.
    for (u64 k : c.keys) wlib_field_edit(f, k);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(wd_get(f, WD_AUX_B), c.caret_after);
  }
}

TEST(WlibFieldEdit, ClipboardCopyCutPaste) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  static char text[32] = "hello world";
  u64 f = InputWindow::add(WK_FIELD, text, 0, 0, 100, 24);
  wd_set(f, WD_AUX_D, sizeof text);
  // Caret 5 and anchor 0 select the first five bytes, "hello".
  wd_set(f, WD_AUX_B, 5);
  wd_set(f, WD_AUX_C, 0);
  wlib_field_edit(f, WKEY_CUT);
  EXPECT_STREQ(text, " world");
  char got[64] = {};
  EXPECT_EQ(wlib_clipboard_get(got, sizeof got), 5u);
  EXPECT_STREQ(got, "hello");
  // The cut left the caret at the start, so End is needed for the paste to land behind " world".
  wlib_field_edit(f, WKEY_END);
  wlib_field_edit(f, WKEY_PASTE);
  EXPECT_STREQ(text, " worldhello");

  // A paste drops control bytes: "a", tab, "b" inserts "ab".
  wlib_clipboard_put("a\tb", 3);
  wlib_field_edit(f, WKEY_HOME);
  wlib_field_edit(f, WKEY_PASTE);
  EXPECT_STREQ(text, "ab worldhello");

  // A secret field refuses copy and cut.
  static char secret[16] = "pin1234";
  u64 s = InputWindow::add(WK_FIELD, secret, 0, 30, 100, 24);
  wd_set(s, WD_FLAGS, wd_get(s, WD_FLAGS) | WDF_SECRET | WDF_MASKED);
  wd_set(s, WD_AUX_D, sizeof secret);
  wlib_field_edit(s, WKEY_SELECT_ALL);
  wlib_field_edit(s, WKEY_COPY);
  wlib_field_edit(s, WKEY_CUT);
  EXPECT_STREQ(secret, "pin1234");
  // The buffer still holds the longer "hello" from the earlier read, whose tail could otherwise
  // follow the three bytes read next.
  memset(got, 0, sizeof got);
  wlib_clipboard_get(got, sizeof got);
  // The clipboard still has its tab: the paste filtered what went into the field, and the refused
  // copy and cut stored nothing.
  EXPECT_STREQ(got, "a\tb");
}

TEST(WlibFieldEdit, NoBufferNoDamage) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  u64 f = InputWindow::add(WK_FIELD, nullptr, 0, 0, 100, 24);
  // Cleared after the field is registered, so that damage counted from here on comes from the
  // calls below.
  wlib_win_set(w.win, WF_DAMAGE_COUNT, 0);
  wlib_field_edit(f, 'a');
  EXPECT_EQ(wlib_win_get(w.win, WF_DAMAGE_COUNT), 0u);
  static char text[8] = "abc";
  u64 g = InputWindow::add(WK_FIELD, text, 0, 30, 100, 24);  // capacity 0
  wlib_field_edit(g, 'a');
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(wlib_win_get(w.win, WF_DAMAGE_COUNT), 0u);
}

// A masked field never hands its text to the clipboard, a cut deletes only
// what the clipboard took, and a paste inserts whole characters only.
TEST(WlibFieldEdit, ClipboardKeepsSecretsAndWholeCharacters) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  struct Case {
    const char* name;
    const char* text;
    u64 flags;
    bool clipboard_off;
    std::string clip;  // what the clipboard holds before the key
    u64 key;
    std::string want_text;
    std::string want_clip;
  };
  // These are 128 bytes, so a read of 127 gets the 126 letters and half of the last character. The
  // paste inserts only the letters, and the clipboard keeps all 128 bytes.
  const std::string long_clip = std::string(126, 'a') + "\xC3\xA9";  // the read of 127 bytes cuts the é
  const Case cases[] = {
      {"masked without the eye: no copy", "pin", WDF_MASKED, false, "old", WKEY_COPY, "pin", "old"},
      {"masked without the eye: no cut", "pin", WDF_MASKED, false, "old", WKEY_CUT, "pin", "old"},
      {"clipboard off: a cut deletes nothing", "keep", 0, true, "", WKEY_CUT, "keep", ""},
      {"a character cut at the end of the clipboard is left out", "", 0, false, "x\xC3", WKEY_PASTE, "x", "x\xC3"},
      {"malformed bytes are left out", "", 0, false, "\xFFy\x80z", WKEY_PASTE, "yz", "\xFFy\x80z"},
      {"a real replacement character is pasted", "", 0, false, "\xEF\xBF\xBD!", WKEY_PASTE, "\xEF\xBF\xBD!",
       "\xEF\xBF\xBD!"},
      {"multi-byte characters are pasted whole", "", 0, false, "\xC3\xA4\xE2\x82\xAC", WKEY_PASTE,
       "\xC3\xA4\xE2\x82\xAC", "\xC3\xA4\xE2\x82\xAC"},
      {"a read of 127 bytes ends inside a character", "", 0, false, long_clip, WKEY_PASTE,
       long_clip.substr(0, 126), long_clip},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    static char text[256];
    snprintf(text, sizeof text, "%s", c.text);
    u64 f = InputWindow::add(WK_FIELD, text, 0, 0, 100, 24);
    wd_set(f, WD_FLAGS, wd_get(f, WD_FLAGS) | c.flags);
    wd_set(f, WD_AUX_D, sizeof text);
    // An empty clip leaves the clipboard as the previous row left it, which is why such a row also
    // skips the check of its content.
    if (!c.clip.empty()) wlib_clipboard_put(c.clip.data(), c.clip.size());
    // Switched off only after the clipboard is filled, and on again before it is read back, so the
    // setting covers just the two edit calls.
    clip_set_disabled(c.clipboard_off);
    // Copy and cut need a selection to act on; without one, the refusals expected here would prove
    // nothing.
    wlib_field_edit(f, WKEY_SELECT_ALL);
    wlib_field_edit(f, c.key);
    clip_set_disabled(false);
    EXPECT_EQ(std::string(text), c.want_text);
    if (!c.want_clip.empty()) {
      char got[256] = {};
      u64 n = wlib_clipboard_get(got, sizeof got);
      // Built from the returned length, so the comparison covers exactly the bytes the clipboard
      // handed back, malformed ones included.
      EXPECT_EQ(std::string(got, n), c.want_clip);
    }
  }
}
