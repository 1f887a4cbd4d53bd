// The editor widget: keys through the library's key routing, presses and
// drags through its pointer handling, painting at chosen pixels of the
// window, and the widget's own rules (its slot, its link, its metrics).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "lib/qex/scene/editor/editor_syntax.h"
#include "lib/theme/roles.h"
#include "lib/wlib/editor.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/repaint.h"
#include "tests/wlib/input_fixture.h"

namespace {

// Drives the editor widget in a host window through injected input and direct calls, then checks
// text, caret, scroll fields and painted pixels. Most tests build an EditorWindow, which resets
// the editor state, binds a new widget to slot 0 and loads the text; its helpers then read and
// write that slot. The slots are global, so the state is reset before and after each fixture.
// Injected keys and presses are checked only after step(), and directly written fields only after
// wlib_repaint_all() where pixels matter.
constexpr u64 X = 10, Y = 10, W = 300, H = 150;

// w is declared first, so the window exists when the constructor body adds the widget, and it
// outlives the reset in the destructor.
struct EditorWindow {
  InputWindow w{InputWindow::CONF, true};
  u64 ed = WLIB_NO_WIDGET;
  // Taken once, after loading. A later language change can alter the gutter (bare text has none),
  // and cell_x would then aim at the wrong column.
  WlibEditorMetrics k{};

  explicit EditorWindow(const std::string& text, u64 x = X, u64 y = Y, u64 width = W, u64 height = H) {
    wlib_editor_reset_for_tests();
    ed = InputWindow::add(WK_EDITOR, nullptr, x, y, width, height);
    // WD_VALUE names the slot the widget edits. The link below is the other direction: the widget
    // whose box the slot scrolls to follow its caret.
    wd_set(ed, WD_VALUE, 0);
    wlib_editor_link_set(0, ed);
    wlib_editor_load(0, (const u8*)text.data(), text.size());
    k = wlib_editor_metrics(0);
  }
  ~EditorWindow() { wlib_editor_reset_for_tests(); }

  std::string text() const {
    // Sized from the reported length, then cut to the count the write returns.
    std::string s(wlib_editor_text_size(0), '\0');
    s.resize(wlib_editor_text_write(0, (u8*)s.data(), s.size()));
    return s;
  }
  u64 field(u64 f) const { return wlib_editor_get(0, f); }
  // Lines and columns count from 0. Moving the anchor along with the caret leaves nothing
  // selected.
  void caret(u64 line, u64 col) {
    wlib_editor_set(0, EDITOR_CARET_LINE, line);
    wlib_editor_set(0, EDITOR_CARET_COLUMN, col);
    wlib_editor_set(0, EDITOR_ANCHOR_LINE, line);
    wlib_editor_set(0, EDITOR_ANCHOR_COLUMN, col);
  }
  // Window point of the middle of a text cell.
  u64 cell_x(u64 column, u64 x = X) const { return x + k.gutter + 2 + column * k.cell_width + k.cell_width / 2; }
  // With a line height of 22, row 1 of the default box is at 10 + 2 + 22 + 11 = 45.
  u64 row_y(u64 row, u64 y = Y) const { return y + 2 + row * k.line_height + k.line_height / 2; }
  u32 pixel(u64 x, u64 y) const {
    u32 px = 0;
    EXPECT_TRUE(host_wm_pixel(w.handle, x, y, &px));
    return px & PIXEL_RGB;
  }
  // The smallest channel distance to the colour within the box.
  u32 nearest(u64 x, u64 y, u64 bw, u64 bh, u64 colour) const {
    // 255 is the largest possible distance, so an empty box matches nothing.
    u32 best = 255;
    for (u64 j = y; j < y + bh; ++j)
      for (u64 i = x; i < x + bw; ++i) {
        // A pixel's distance is its worst channel: 0x102030 against 0x112530 differs by 1, 5 and
        // 0, which gives 5.
        u32 p = pixel(i, j), d = 0;
        for (u32 s = 0; s < 24; s += 8) {
          i32 a = (i32)((p >> s) & 0xFF) - (i32)((colour >> s) & 0xFF);
          d = std::max(d, (u32)(a < 0 ? -a : a));
        }
        // One close pixel is enough, so glyphs can be found without knowing their shape or exact
        // blend.
        best = std::min(best, d);
      }
    return best;
  }
};

u32 role(u64 r) { return (u32)theme_role_colour(r); }

TEST(WlibEditor, MetricsAndAccessors) {
  EditorWindow e("a\nb");
  EXPECT_EQ(e.k.font_size, 16u);
  EXPECT_EQ(e.k.line_height, 22u);
  EXPECT_GT(e.k.cell_width, 0u);
  // Even a text of two lines gets a gutter of three cells.
  EXPECT_EQ(e.k.gutter, 3 * e.k.cell_width + 10);
  EXPECT_EQ(e.k.bar_width, wlib_scrollbar_width());
  EXPECT_EQ(wlib_editor_get(0, EDITOR_LINE_COUNT), 2u);
  wlib_editor_set(0, EDITOR_VISIBLE_ROWS, 7);
  EXPECT_EQ(wlib_editor_get(0, EDITOR_VISIBLE_ROWS), 0u) << "the widget has no field 15";
  // Slot 2 does not exist: its fields read as 0 and its model is null.
  EXPECT_EQ(wlib_editor_get(2, EDITOR_LINE_COUNT), 0u);
  EXPECT_EQ(wlib_editor_model(2), nullptr);
  wlib_editor_set(0, EDITOR_LANGUAGE, EDITOR_LANG_BARE);
  EXPECT_EQ(wlib_editor_metrics(0).gutter, 0u);
  EXPECT_EQ(wlib_editor_box_rows(0, 3), 1u);
  // The margins take 4 pixels; the other 87 hold three rows of 22, and the 21 left over do not
  // count. The height of 3 above still yields one row.
  EXPECT_EQ(wlib_editor_box_rows(0, 4 + 3 * 22 + 21), 3u);
}

TEST(WlibEditor, KeysArriveThroughTheKeyRouting) {
  EditorWindow e("x");
  wlib_focus_set(e.ed);
  e.caret(0, 1);
  ASSERT_TRUE(e.w.key_bytes("ab"));
  ASSERT_TRUE(e.w.key("Enter"));
  ASSERT_TRUE(e.w.key_bytes("c"));
  // Left goes to the start of the second line, where Backspace joins it to "xab"; the caret lands
  // at the join, column 3.
  ASSERT_TRUE(e.w.key("Left") && e.w.key("Backspace"));
  e.w.step();
  EXPECT_EQ(e.text(), "xabc");
  EXPECT_EQ(e.field(EDITOR_CARET_COLUMN), 3u);
  ASSERT_TRUE(e.w.key("Tab"));
  e.w.step();
  EXPECT_EQ(e.text(), "xabc") << "Tab moves the focus instead";
  // From column 3 a full four spaces go in, not just the one up to the next multiple of four.
  EXPECT_EQ(wlib_editor_key(e.ed, EDITOR_KEY_TAB), 0u);
  EXPECT_EQ(e.text(), "xab    c") << "only a direct call inserts the tab width";
}

TEST(WlibEditor, WhichKeysRepaintTheWidget) {
  EditorWindow e("fits\non the screen");
  wlib_focus_set(e.ed);
  // Paints what the focus change caused, so that the first case does not count it.
  e.w.step();
  struct Case {
    const char* key;
    bool repaints;
  };
  const Case cases[] = {
      {"Ctrl+Down", true},  // nothing to scroll, still repainted
      {"Ctrl+Up", true},
      {"Right", true},
      {"Ctrl+A", true},
      {"Ctrl+C", false},
      {"Ctrl+B", false},  // no such key
  };
  // The cases share one widget, so the caret and selection carry over from one to the next.
  for (const Case& c : cases) {
    u64 frames = wlib_paint_frames();
    ASSERT_TRUE(e.w.key(c.key)) << c.key;
    e.w.step();
    EXPECT_EQ(wlib_paint_frames() > frames, c.repaints) << c.key;
  }
  EXPECT_EQ(e.field(EDITOR_TOP_LINE), 0u);
  wlib_editor_set(0, EDITOR_READ_ONLY, 1);
  u64 frames = wlib_paint_frames();
  ASSERT_TRUE(e.w.key_bytes("z"));
  e.w.step();
  EXPECT_EQ(wlib_paint_frames(), frames) << "a key that read-only refuses";
  EXPECT_EQ(e.text(), "fits\non the screen");
}

TEST(WlibEditor, PressesAndDragsSelect) {
  EditorWindow e("abcdef\nghijkl");
  ASSERT_TRUE(e.w.press(e.cell_x(1) - e.k.cell_width / 2, e.row_y(0)) && e.w.release(0, 0));
  e.w.step();
  EXPECT_EQ(wlib_focus_get(), e.ed);
  EXPECT_EQ(e.field(EDITOR_CARET_COLUMN), 1u);
  EXPECT_EQ(e.field(EDITOR_ANCHOR_COLUMN), 1u);
  // Shift held: from the old anchor to the pointer.
  ASSERT_TRUE(e.w.press(e.cell_x(4) - e.k.cell_width / 2, e.row_y(1), WIN_PTR_PRIMARY | WIN_PTR_SHIFT));
  ASSERT_TRUE(e.w.release(0, 0));
  e.w.step();
  EXPECT_EQ(e.field(EDITOR_CARET_LINE), 1u);
  EXPECT_EQ(e.field(EDITOR_CARET_COLUMN), 4u);
  EXPECT_EQ(e.field(EDITOR_ANCHOR_LINE), 0u);
  EXPECT_EQ(e.field(EDITOR_ANCHOR_COLUMN), 1u);
  // A drag right of the last character ends at the line end.
  ASSERT_TRUE(e.w.press(e.cell_x(2) - e.k.cell_width / 2, e.row_y(0)));
  ASSERT_TRUE(e.w.move(X + W - 40, e.row_y(1), WIN_PTR_PRIMARY));
  e.w.step();
  // Without Shift the press sets a new anchor, replacing the one at column 1.
  EXPECT_EQ(e.field(EDITOR_ANCHOR_COLUMN), 2u);
  EXPECT_EQ(e.field(EDITOR_ANCHOR_LINE), 0u);
  EXPECT_EQ(e.field(EDITOR_CARET_LINE), 1u);
  EXPECT_EQ(e.field(EDITOR_CARET_COLUMN), 6u);
}

TEST(WlibEditor, AWidgetOfNoSlotPaintsNothingAndTakesNoInput) {
  EditorWindow e("abc");
  // Slot 0 keeps its text and its link to this widget, so the helpers still show whether any input
  // got through.
  wd_set(e.ed, WD_VALUE, 2);
  e.caret(0, 3);
  wlib_repaint_all();
  EXPECT_EQ(e.pixel(X + 50, Y + 50), (u32)wlib_window_background(e.w.win));
  wlib_focus_set(e.ed);
  ASSERT_TRUE(e.w.key_bytes("z") && e.w.press(e.cell_x(0), e.row_y(0)));
  e.w.step();
  EXPECT_EQ(e.text(), "abc");
  EXPECT_EQ(e.field(EDITOR_CARET_COLUMN), 3u);
}

TEST(WlibEditor, PaintsAtChosenPixels) {
  EditorWindow e("fn main\n  let x = 1\nend");
  wlib_editor_set(0, EDITOR_LANGUAGE, EDITOR_LANG_SYSTEM);
  wlib_focus_set(e.ed);
  e.caret(1, 5);
  wlib_repaint_all();
  if (const char* dir = std::getenv("IVRA_WRITE_PNG")) {
    EXPECT_TRUE(host_wm_write_png(e.w.handle, (std::string(dir) + "/wlib_editor.png").c_str()));
  }
  // tx is the left edge of column 0, two pixels right of the gutter.
  const u64 gw = e.k.gutter, cell = e.k.cell_width, lh = e.k.line_height, tx = X + gw + 2;
  EXPECT_EQ(e.pixel(X + 5, Y + H - 20), role(ROLE_HEADER_BG)) << "gutter";
  EXPECT_EQ(e.pixel(X + gw, Y + H / 2), role(ROLE_BORDER)) << "separator";
  EXPECT_EQ(e.pixel(tx + 20 * cell, Y + 2 + 2 * lh + 3), role(ROLE_INPUT_BG)) << "box";
  u32 band = (u32)editor_mix(role(ROLE_INPUT_BG), role(ROLE_SELECT_BG), 1);
  EXPECT_EQ(e.pixel(tx + 20 * cell, Y + 2 + lh + 3), band) << "the caret line";
  // The caret stands on the left edge of column 5, the blank after "let", so no glyph covers it.
  EXPECT_EQ(e.pixel(tx + 5 * cell, Y + 2 + lh + 3), role(ROLE_ACCENT)) << "caret";
  EXPECT_LT(e.nearest(tx, Y + 2, 2 * cell, lh, role(ROLE_ACCENT)), 60u) << "the keyword fn";
  // Numbers start at 1 and end 6 pixels before the separator, so row 1 shows its 2 in the cell
  // before that gap.
  EXPECT_LT(e.nearest(X + gw - 6 - cell, Y + 2 + lh, cell, lh, role(ROLE_WINDOW_TEXT)), 60u) << "line number 2";
  // A selection over the line end shows it as one cell.
  wlib_editor_set(0, EDITOR_ANCHOR_LINE, 0);
  // "fn main" has 7 columns: 3 to 6 are selected, 7 stands for the line end and 8 stays plain.
  wlib_editor_set(0, EDITOR_ANCHOR_COLUMN, 3);
  wlib_repaint_all();
  EXPECT_EQ(e.pixel(tx + 3 * cell + 1, Y + 3), role(ROLE_SELECT_BG));
  EXPECT_EQ(e.pixel(tx + 7 * cell + cell / 2, Y + 3), role(ROLE_SELECT_BG)) << "the line end";
  EXPECT_EQ(e.pixel(tx + 8 * cell + cell / 2, Y + 3), role(ROLE_INPUT_BG));
  wlib_editor_set(0, EDITOR_CARET_LINE, 2);
  wlib_editor_set(0, EDITOR_CARET_COLUMN, 1);
  wlib_repaint_all();
  EXPECT_EQ(e.pixel(tx + 11 * cell + cell / 2, Y + 2 + lh + 3), role(ROLE_SELECT_BG)) << "a line inside the selection";
  EXPECT_EQ(e.pixel(tx + 12 * cell + cell / 2, Y + 2 + lh + 3), role(ROLE_INPUT_BG));
}

TEST(WlibEditor, LineNumbersStayWhenTheTextClipIsNarrow) {
  EditorWindow e("one\ntwo", X, Y, W, 80);
  // Less than a cell between gutter and bar: a text clip of three pixels.
  u64 width = e.k.gutter + e.k.bar_width + 5;
  // Set afterwards, because the width depends on metrics that are known only once the widget
  // exists.
  wd_set(e.ed, WD_W, width);
  wlib_editor_set(0, EDITOR_LANGUAGE, EDITOR_LANG_SYSTEM);
  wlib_repaint_all();
  EXPECT_LT(e.nearest(X, Y + 2, e.k.gutter, e.k.line_height, role(ROLE_WINDOW_TEXT)), 60u);
  EXPECT_EQ(wlib_editor_box_columns(0, width), 0u);
  // No visible column: the left column goes one past the caret.
  e.caret(0, 0);
  wlib_focus_set(e.ed);
  wlib_editor_key(e.ed, EDITOR_KEY_END);
  // The left column is caret + 1 - visible columns: 3 + 1 - 0 = 4.
  EXPECT_EQ(e.field(EDITOR_LEFT_COLUMN), 4u);
}

TEST(WlibEditor, HorizontalThumbOfTenColumnsInAThousand) {
  EditorWindow e("");
  // This paints straight into the frame buffer, so the band, clip and background are set by hand
  // first.
  fb_set_band_top(0);
  fb_set_clip(0, 0, 320, 200);
  fb_fill_rect(0, 0, 320, 200, 0);
  // In proportion, 10 of 1000 columns would give a thumb of 1 pixel on a track of 100; about 12
  // are expected, so it has a least length.
  wlib_editor_hbar_paint(10, 50, 100, 0, 10, 1000);
  u64 thumb = theme_role_colour(ROLE_SCROLL_THUMB), track = theme_role_colour(ROLE_SCROLL_TRACK);
  u64 y = 50 + 2 + wlib_thumb_width() / 2, n = 0;
  for (u64 x = 0; x < 320; ++x) n += (fb_get(x, y) & PIXEL_RGB) == thumb;
  EXPECT_NEAR((double)n, 12.0, 2.0);
  EXPECT_EQ(fb_get(105, 50) & PIXEL_RGB, track);
  // Cleared again, or the first thumb would still be counted.
  fb_fill_rect(0, 0, 320, 200, 0);
  wlib_editor_hbar_paint(10, 50, 100, 0, 10, 10);
  n = 0;
  for (u64 x = 0; x < 320; ++x) n += (fb_get(x, y) & PIXEL_RGB) == thumb;
  EXPECT_EQ(n, 0u) << "everything visible: the track alone";
}

TEST(WlibEditor, ScrollBarsOfALongText) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "row " + std::to_string(i) + "\n";
  text += std::string(50, 'w');
  EditorWindow e(text);
  wlib_focus_set(e.ed);
  wlib_editor_key(e.ed, EDITOR_KEY_END);
  wlib_editor_key(e.ed, EDITOR_KEY_SELECT_ALL);  // the caret to the end of the long last line
  wlib_editor_key(e.ed, EDITOR_KEY_RIGHT);
  wlib_repaint_all();
  if (const char* dir = std::getenv("IVRA_WRITE_PNG")) {
    EXPECT_TRUE(host_wm_write_png(e.w.handle, (std::string(dir) + "/wlib_editor_bars.png").c_str()));
  }
  const u64 sb = e.k.bar_width, rows = wlib_editor_box_rows(0, H);
  // The last of the 41 lines, index 40, sits on the bottom row.
  EXPECT_EQ(e.field(EDITOR_TOP_LINE), 41 - rows);
  u32 thumb = role(ROLE_SCROLL_THUMB);
  // The vertical thumb at the track's end, the horizontal one at its end too.
  EXPECT_EQ(e.pixel(X + W - sb - 1 + 2 + wlib_thumb_width() / 2, Y + H - sb - 8), thumb);
  EXPECT_EQ(e.pixel(X + W - sb - 10, Y + H - sb - 1 + 2 + wlib_thumb_width() / 2), thumb);
  // The horizontal track starts after the gutter, and with the thumb at the far end its start is
  // bare.
  EXPECT_EQ(e.pixel(X + e.k.gutter + 5, Y + H - sb + 1), role(ROLE_SCROLL_TRACK));
}

TEST(WlibEditor, BarsWithoutRoomAreLeftOut) {
  std::string many;
  // Too many lines and too wide for every box below, so both bars would be wanted if they had
  // room.
  for (int i = 0; i < 40; ++i) many += std::string(60, 'x') + "\n";
  struct Box {
    u64 w, h;
  };
  for (Box b : {Box{200, 10}, Box{200, 3}, Box{10, 100}, Box{1, 1}}) {
    EditorWindow e(many, X, Y, b.w, b.h);
    wlib_repaint_all();
    u32 thumb = role(ROLE_SCROLL_THUMB);
    // The scan runs from the window's corner to just past the box, so a thumb spilling outside it
    // is caught too.
    for (u64 y = 0; y < Y + b.h + 2; ++y)
      for (u64 x = 0; x < X + b.w + 2; ++x)
        ASSERT_NE(e.pixel(x, y), thumb) << b.w << "x" << b.h << " at " << x << "," << y;
  }
}

TEST(WlibEditor, TheCaretIsFollowedOnlyWithALinkedWidget) {
  EditorWindow e(std::string(200, 'q') + "\nb");
  wlib_focus_set(e.ed);
  // Keys still reach slot 0 through the widget's WD_VALUE; only the scrolling needs the link.
  wlib_editor_link_set(0, 100);  // no such widget
  wlib_editor_key(e.ed, EDITOR_KEY_END);
  EXPECT_EQ(e.field(EDITOR_CARET_COLUMN), 200u);
  EXPECT_EQ(e.field(EDITOR_LEFT_COLUMN), 0u);
  wlib_editor_link_set(0, e.ed);
  wlib_editor_key(e.ed, EDITOR_KEY_LEFT);
  // The caret, now at 199, takes the last visible column.
  EXPECT_EQ(e.field(EDITOR_LEFT_COLUMN), 199 + 1 - wlib_editor_box_columns(0, W));
}

TEST(WlibEditor, TwoWidgetsOfOneSlotEditOneText) {
  EditorWindow e("shared");
  // This second widget shares the slot by WD_VALUE alone; the link stays with the first.
  u64 other = InputWindow::add(WK_EDITOR, nullptr, X, Y + H + 5, W, 30);
  wd_set(other, WD_VALUE, 0);
  e.caret(0, 6);
  wlib_editor_key(other, '!');
  EXPECT_EQ(e.text(), "shared!");
  // The caret belongs to the slot, so this key lands after the '!' typed through the other widget.
  wlib_editor_key(e.ed, '?');
  EXPECT_EQ(e.text(), "shared!?");
}

TEST(WlibEditor, TheLineLimitIsReported) {
  std::string text;
  // A newline goes before each line but the first, so the text has exactly EDITOR_MAX_LINES lines.
  for (u64 i = 0; i < EDITOR_MAX_LINES; ++i) text += (i ? "\n" : "") + std::to_string(i);
  EditorWindow e(text);
  wlib_focus_set(e.ed);
  wlib_editor_key(e.ed, EDITOR_KEY_END);
  EXPECT_EQ(wlib_editor_key(e.ed, EDITOR_KEY_ENTER), (u64)EDITOR_LINE_LIMIT);
  EXPECT_EQ(e.field(EDITOR_LINE_COUNT), EDITOR_MAX_LINES);
  // A plain character adds no line, so it is still accepted at the limit.
  EXPECT_EQ(wlib_editor_key(e.ed, 'a'), 0u);
}

}  // namespace
