// The code editor's view: layout, painting at chosen pixels, the pointer and
// the scroll bar. Metrics are fixed by the test's services: 22-pixel lines
// (16 + 4 + 2), 10-pixel cells, a 12-pixel bar and a 40-pixel gutter.
// IVRA_WRITE_PNG=dir writes the painted frames there.
#include <string>

#include "lib/base/sys_flags.h"
#include "lib/qex/text/font/font_manager.h"
#include "tests/qex/scene/editor_fixture.h"
#include "tests/qex/scene/paint_fixture.h"

using namespace editor_test;

namespace {

// Signed, because the tests also compute points left of and above a box. GW is the gutter for
// three digits; a fourth digit makes it one cell wider.
constexpr i64 LH = 22, CW = 10, SB = 12, GW = 40;

// The services take plain functions without an argument, so these reach the running test's fixture
// through this pointer. It is null between tests, and the two functions must not be called then.
PaintFixture* g_fixture = nullptr;
PaintContext* fixture_pc() { return &g_fixture->pc; }
UiTheme* fixture_theme() { return &g_fixture->theme; }

class EditorView : public EditorTest {
 protected:
  PaintFixture fx;
  void SetUp() override {
    root.populate_default();
    // The pixel constants above hold only at scale 1.
    root.host_conf("display_scale=1");
    display_scale_reset_for_tests();
    // A failed ASSERT here ends the set-up, and the test body is then skipped.
    ASSERT_TRUE(font_manager_init());
    ASSERT_TRUE(fx.init(400, 300));
    g_fixture = &fx;
    services.paint_context = fixture_pc;
    services.theme = fixture_theme;
    EditorTest::SetUp();
  }
  void TearDown() override {
    // The base is torn down first, while the services can still reach the fixture; only then is
    // the pointer cleared.
    EditorTest::TearDown();
    g_fixture = nullptr;
  }
  u32 entry(u32 i) const { return fx.palette(i); }
  // Lays out and paints editor 0 into the box.
  void paint(i64 x, i64 y, i64 w, i64 h, bool focused = true) {
    // Clearing to white keeps pixels of an earlier frame from satisfying a check on this one.
    fx.clear(0xFFFFFF);
    // Layout comes first because it sets the visible rows and columns for this size, which the
    // tests read back afterwards.
    editor_layout(0, w, h);
    editor_paint(0, x, y, w, h, focused, true);
  }
  // The smallest channel distance to the colour within the cell box.
  u32 nearest(i64 x, i64 y, i64 w, i64 h, u32 colour) const {
    // Starts at the largest distance a channel can have, so an empty box reads as "no such ink".
    // Glyph edges are blended with the background, which is why callers test for a distance below
    // a limit and not for equality.
    u32 best = 255;
    for (i64 j = y; j < y + h; ++j)
      for (i64 i = x; i < x + w; ++i) best = std::min(best, colour_distance(fx.at((u64)i, (u64)j), colour));
    return best;
  }
};

std::string lines_text(u64 n, const std::string& each = "line") {
  std::string s;
  // No LF follows the last line, so n is exactly the editor's line count.
  for (u64 i = 0; i < n; ++i) s += (i ? "\n" : "") + each;
  return s;
}

TEST_F(EditorView, LayoutRowsAndColumns) {
  struct Case {
    u64 language;
    i64 w, h;
    u64 rows, cols;
  };
  // Both counts are rounded down and held at 1 or more: 61 - 40 - 12 - 4 leaves 5 pixels, less
  // than a cell, and still gives one column. Language 255 has no gutter, so (400 - 12 - 4) / 10
  // gives 38 columns.
  const Case cases[] = {
      {1, 400, 300, 13, 34},  // (300 - 4) / 22, (400 - 40 - 12 - 4) / 10
      {255, 400, 300, 13, 38},
      {1, 400, 4, 1, 34},     // no room for a row still shows one
      {1, 56, 100, 4, 1},     // gutter + bar + 4 is the whole width
      {1, 61, 100, 4, 1},     // less than one cell left
  };
  load_marked(0, "|");
  for (const Case& c : cases) {
    editor_set(0, EDITOR_LANGUAGE, c.language);
    editor_layout(0, c.w, c.h);
    EXPECT_EQ(editor_get(0, EDITOR_VISIBLE_ROWS), c.rows) << c.w << "x" << c.h;
    EXPECT_EQ(editor_get(0, EDITOR_VISIBLE_COLUMNS), c.cols) << c.w << "x" << c.h;
  }
  std::string t = lines_text(999);
  editor_load(0, (const u8*)t.data(), t.size());
  EXPECT_EQ(editor_metrics(0).gutter, 40u);
  t = lines_text(1000);
  editor_load(0, (const u8*)t.data(), t.size());
  EXPECT_EQ(editor_metrics(0).gutter, 50u);
}

TEST_F(EditorView, PaintsBoxGutterCaretLineTextAndCaret) {
  load_marked(0, "fn main() {\n    let| x = 1; // one\n}");
  editor_set(0, EDITOR_LANGUAGE, EDITOR_LANG_SYSTEM);
  const i64 x = 20, y = 10, w = 300, h = 120;
  paint(x, y, w, h);
  fx.save("editor_view_plain");
  // The text starts 2 pixels inside the gutter's edge and 2 below the box's top. Every probe below
  // is counted in cells and lines from this point.
  const i64 tx = x + GW + 2, ty = y + 2;
  const u64 cols = editor_get(0, EDITOR_VISIBLE_COLUMNS);
  // The three lines end 68 pixels down, so at 100 no line number can cover the gutter's own
  // colour.
  EXPECT_EQ(fx.at(x + 5, y + 100), entry(UI_PANEL_BG)) << "gutter";
  EXPECT_EQ(fx.at(x + GW, y + 100), entry(UI_DIVIDER)) << "separator";
  EXPECT_EQ(fx.at(x + w / 2, y), entry(UI_BORDER)) << "border";
  EXPECT_EQ(fx.at(tx + 20 * CW, ty + 2 * LH + 5), entry(UI_INPUT_BG)) << "after the last line's text";
  // The band is one eighth of the selection colour mixed into the background.
  u32 band = (u32)editor_mix(fx.palette(UI_INPUT_BG), fx.palette(UI_SELECT_BG), 1);
  // Probed near the right edge of the last visible column, so the band has to span the whole text
  // area and not just the text.
  EXPECT_EQ(fx.at(tx + (i64)cols * CW - 2, ty + LH + 3), band) << "the caret line's band";
  EXPECT_EQ(fx.at(tx + 7 * CW + 5, ty + LH + 3), band);
  // The caret is at column 7 and two pixels wide, so this pixel and the next one carry its colour.
  EXPECT_EQ(fx.at(tx + 7 * CW, ty + LH + 10), entry(UI_ACCENT)) << "the caret after let";
  EXPECT_EQ(fx.at(tx + 7 * CW + 1, ty + LH + 10), entry(UI_ACCENT));
  // Ink in token colours: the keyword fn, the number 1, the comment.
  EXPECT_LT(nearest(tx, ty, 2 * CW, LH, entry(UI_ACCENT)), 60u) << "fn";
  EXPECT_LT(nearest(tx + 12 * CW, ty + LH, CW, LH, (u32)editor_token_colour(EDITOR_TOKEN_NUMBER, fx.theme.palette)),
            60u)
      << "1";
  EXPECT_LT(nearest(tx + 15 * CW, ty + LH, 6 * CW, LH, entry(UI_TEXT_MUTED)), 60u) << "comment";
  // Line numbers right-aligned before the separator, the caret line's darker.
  EXPECT_LT(nearest(x + GW - 6 - CW, ty + LH, CW, LH, entry(UI_TEXT)), 60u) << "2 on the caret line";
  // The box ends where the digit's cell begins, 16 pixels before the separator; a number aligned
  // to the left would leave ink in it.
  EXPECT_GT(nearest(x + 2, ty, GW - 6 - CW - 2, LH, entry(UI_TEXT)), 100u) << "nothing left of a one-digit number";

  paint(x, y, w, h, false);
  // The same pixel that held the caret now shows the band, which stays without the focus.
  EXPECT_EQ(fx.at(tx + 7 * CW, ty + LH + 10), band) << "no caret without the focus";
}

TEST_F(EditorView, SelectionShowsTheLineEndAsACell) {
  // In the marked text ^ is the anchor and | the caret, so the selection runs from column 3 over
  // the line end to column 0 of the next line.
  load_marked(0, "ab ^cd\n|ef");
  editor_set(0, EDITOR_LANGUAGE, EDITOR_LANG_SYSTEM);
  fx.theme.palette[UI_SELECT_TEXT] = 0xC00000;  // apart from the plain text colour
  const i64 x = 0, y = 0, w = 300, h = 100;
  paint(x, y, w, h);
  fx.save("editor_view_selection");
  const i64 tx = x + GW + 2, ty = y + 2;
  EXPECT_EQ(fx.at(tx + 2 * CW + 5, ty + 3), entry(UI_INPUT_BG)) << "before the selection";
  EXPECT_EQ(fx.at(tx + 3 * CW + 1, ty + 3), entry(UI_SELECT_BG));
  // "ab cd" fills cells 0 to 4; cell 5 stands for the selected line end, and cell 6 is background
  // again.
  EXPECT_EQ(fx.at(tx + 5 * CW + 5, ty + 3), entry(UI_SELECT_BG)) << "the line end as one cell";
  EXPECT_EQ(fx.at(tx + 6 * CW + 5, ty + 3), entry(UI_INPUT_BG));
  EXPECT_EQ(fx.at(tx + 5, ty + LH + 1), entry(UI_INPUT_BG)) << "nothing on the end line before column 0";
  EXPECT_LT(nearest(tx + 3 * CW, ty, 2 * CW, LH, entry(UI_SELECT_TEXT)), 60u) << "selected text";
  EXPECT_GT(nearest(tx, ty, 2 * CW, LH, entry(UI_SELECT_TEXT)), 60u) << "text before it";
}

TEST_F(EditorView, ScrollBarsFollowTheView) {
  std::string t = lines_text(100);
  t += "\n" + std::string(80, 'w');  // line 100, wider than the view
  editor_load(0, (const u8*)t.data(), t.size());
  const i64 x = 10, y = 10, w = 300, h = 200;
  paint(x, y, w, h);
  fx.save("editor_view_bars_top");
  const i64 rows = (i64)editor_get(0, EDITOR_VISIBLE_ROWS), n = 101;
  // The track is 200 - 2 - 12 = 186 pixels. With 8 of 101 lines in view the thumb would be 14
  // pixels, so the minimum of 16 applies.
  const i64 k1 = h - 2 - SB, thumb = std::max<i64>(k1 * rows / n, 16);
  // The bar lies one pixel inside the box's right border.
  const i64 bar_x = x + w - SB - 1;
  EXPECT_EQ(fx.at(bar_x + 1, y + h - SB - 5), entry(UI_WINDOW_BG)) << "track";
  EXPECT_EQ(fx.at(bar_x + 6, y + 1 + thumb / 2), entry(UI_TEXT_MUTED)) << "thumb at the top";
  EXPECT_EQ(fx.at(bar_x + 6, y + 1 + thumb + 3), entry(UI_WINDOW_BG));
  // The 80-character line exists but is out of view, so the horizontal bar goes by the lines on
  // show and not by the longest one in the text.
  EXPECT_NE(fx.at(x + GW + 20, y + h - SB + 3), entry(UI_TEXT_MUTED)) << "no horizontal bar: short lines";

  press_all(0, with_ctrl(EDITOR_KEY_END));
  paint(x, y, w, h);
  fx.save("editor_view_bars_end");
  EXPECT_EQ(editor_get(0, EDITOR_TOP_LINE), (u64)(n - rows));
  EXPECT_EQ(fx.at(bar_x + 6, y + 1 + k1 - thumb / 2), entry(UI_TEXT_MUTED)) << "thumb at the bottom";
  const i64 k2 = w - GW - 2 - SB, cols = (i64)editor_get(0, EDITOR_VISIBLE_COLUMNS);
  // 246 pixels of track, 24 of 80 columns in view: the thumb is 73 pixels long.
  const i64 hthumb = k2 * cols / 80;
  // The caret after the long line's end puts the left column one past what
  // the bar can show; the thumb still ends at the track's end.
  EXPECT_EQ(fx.at(x + GW + 1 + k2 - hthumb / 2, y + h - SB + 3), entry(UI_TEXT_MUTED)) << "horizontal thumb at the end";
  EXPECT_NE(fx.at(x + GW + 1 + k2 + 1, y + h - SB + 3), entry(UI_TEXT_MUTED)) << "and not past it";
  EXPECT_EQ(fx.at(x + GW + 3, y + h - SB + 3), entry(UI_WINDOW_BG)) << "horizontal track";
}

TEST_F(EditorView, ALineWiderThanTheViewShowsWholeCharactersOnly) {
  std::string wide(60, 'W');
  // The caret sits on the empty second line, so the wide line is painted without the caret line's
  // band and its background can be compared exactly.
  load_marked(0, wide + "\n|");
  const i64 x = 0, y = 0, w = 200, h = 80;
  paint(x, y, w, h);
  fx.save("editor_view_wide");
  // (200 - 40 - 12 - 4) / 10 gives 14 columns, which end at pixel 182. The bar starts at 187, and
  // the five pixels between must stay empty: a fifteenth character cut in half would show there.
  const i64 tx = x + GW + 2, cols = (i64)editor_get(0, EDITOR_VISIBLE_COLUMNS);
  EXPECT_LT(nearest(tx + (cols - 1) * CW, y + 2, CW, LH, entry(UI_TEXT)), 60u) << "the last visible cell has ink";
  for (i64 px = tx + cols * CW; px < x + w - SB - 1; ++px)
    for (i64 py = y + 2; py < y + 2 + LH; ++py) ASSERT_EQ(fx.at(px, py), entry(UI_INPUT_BG)) << px << "," << py;
  EXPECT_EQ(fx.at(x + GW + 10, y + h - SB + 2), entry(UI_TEXT_MUTED)) << "the horizontal thumb";
}

TEST_F(EditorView, BarsWithoutRoomAreLeftOut) {
  std::string t = lines_text(50, std::string(50, 'x'));
  editor_load(0, (const u8*)t.data(), t.size());
  struct Box {
    i64 w, h;
    bool vertical, horizontal;
  };
  // The text overflows both ways in every box, so a missing bar can only come from the size. At 52
  // pixels wide, 40 of gutter and 12 of bar leave nothing for a horizontal track.
  const Box boxes[] = {
      {200, 10, false, false},  // no track, and lower than a bar
      {200, 14, false, true},   // a track of 0; just high enough for the other bar
      {52, 100, true, false},   // no room between gutter and bar
      {13, 100, false, false},  // narrower than a bar
      {20, 6, false, false},
      {0, 0, false, false},
  };
  // The offset keeps the probes on the canvas even for the empty box: a width of 0 gives x = 50 -
  // 12 + 3 = 41.
  const i64 x = 50, y = 50;
  for (const Box& b : boxes) {
    paint(x, y, b.w, b.h);
    EXPECT_EQ(fx.at(x + b.w - SB + 3, y + 3) == entry(UI_TEXT_MUTED), b.vertical) << b.w << "x" << b.h;
    EXPECT_EQ(fx.at(x + GW + 3, y + b.h - SB + 3) == entry(UI_TEXT_MUTED), b.horizontal) << b.w << "x" << b.h;
    // Painting and pressing must agree: a bar that is not drawn must not swallow a press.
    EXPECT_EQ(editor_bar_click(0, x, y, b.w, b.h, x + b.w - 2, y + 5), b.vertical) << b.w << "x" << b.h;
  }
}

// ---------------------------------------------------------------------------
// The pointer

TEST_F(EditorView, ClicksLandOnTheNearerCellEdge) {
  load_marked(0, "abcdef\nxy\n|");
  const i64 x = 30, y = 20, tx = x + GW + 2, ty = y + 2;
  editor_layout(0, 300, 200);
  struct Case {
    i64 px, py;
    const char* marked;
  };
  // A click goes to the nearer edge between two cells: 16 pixels into the text is nearer to 20
  // than to 10 and lands on column 2, while 14 lands on column 1. Points outside the text are held
  // to the nearest line and column.
  const Case cases[] = {
      {tx + 1 * CW + CW / 2 + 1, ty + 5, "ab|cdef\nxy\n"},  // right of the middle of b's cell: after it
      {tx + 1 * CW + CW / 2 - 1, ty + 5, "a|bcdef\nxy\n"},  // left of it: before it
      {tx + 2 * CW + CW / 2 - 1, ty + 5, "ab|cdef\nxy\n"},
      {tx + 1 * CW + CW / 2 + 1, ty + LH + 2, "abcdef\nxy|\n"},
      {tx + 30 * CW, ty + LH + 2, "abcdef\nxy|\n"},  // right of a short line: its end
      {x, ty + 5, "|abcdef\nxy\n"},                  // left of the text: column 0
      {tx + CW, y - 40, "a|bcdef\nxy\n"},            // above the box: the top line
      {tx + CW, y + 500, "abcdef\nxy\n|"},           // below the last line: the last line
  };
  for (const Case& c : cases) {
    editor_click(0, x, y, c.px, c.py, false);
    EXPECT_EQ(marked_of(0), c.marked) << c.px << "," << c.py;
    // A click forgets the wanted column, so the next Up or Down starts from where the click
    // landed.
    EXPECT_EQ(editor_get(0, EDITOR_PREFERRED_COLUMN), EDITOR_NO_COLUMN);
  }
}

TEST_F(EditorView, WithoutAGutterTheTextStartsTwoPixelsIn) {
  load_marked(0, "abc|");
  editor_set(0, EDITOR_LANGUAGE, EDITOR_LANG_BARE);
  editor_layout(0, 300, 100);
  // The point is 14 pixels into text that starts at pixel 2, so it falls on the edge after "a".
  // Were a gutter still reckoned in, it would give column 0.
  editor_click(0, 0, 0, 2 + CW + 4, 10, false);
  EXPECT_EQ(marked_of(0), "a|bc");
  paint(0, 0, 300, 100);
  EXPECT_EQ(fx.at(3, 50), entry(UI_INPUT_BG)) << "no gutter";
}

TEST_F(EditorView, DragAndShiftClickSelectFromTheAnchor) {
  load_marked(0, "abcdef\nghijkl");
  editor_layout(0, 300, 200);
  const i64 tx = GW + 2, ty = 2;
  // A plain click puts caret and anchor on the same spot; the drags that follow move only the
  // caret.
  editor_click(0, 0, 0, tx + 1 * CW, ty + 3, false);
  editor_drag(0, 0, 0, tx + 3 * CW, ty + LH + 3);
  EXPECT_EQ(marked_of(0), "a^bcdef\nghi|jkl");
  // The point lies right of the box as well, and the drag still works.
  editor_drag(0, 0, 0, tx + 300, ty + 3);
  EXPECT_EQ(marked_of(0), "a^bcdef|\nghijkl") << "a drag right of the text goes to the line end";
  // The anchor is still the one from the first click at column 1, after two drags.
  editor_click(0, 0, 0, tx + 5 * CW, ty + LH + 3, true);
  EXPECT_EQ(marked_of(0), "a^bcdef\nghijk|l") << "shift keeps the anchor";
  editor_click(0, 0, 0, tx + 2 * CW, ty + 3, false);
  EXPECT_EQ(marked_of(0), "ab|cdef\nghijkl");
}

TEST_F(EditorView, BarPressScrollsOnlyInTheStripAndOnlyWithABar) {
  std::string t = lines_text(5);
  editor_load(0, (const u8*)t.data(), t.size());
  const i64 x = 0, y = 0, w = 300, h = 200;
  editor_layout(0, w, h);
  EXPECT_FALSE(editor_bar_click(0, x, y, w, h, x + w - 3, 50)) << "the lines all fit";
  t = lines_text(100);
  editor_load(0, (const u8*)t.data(), t.size());
  // Loading changes the number of lines, so the layout is made again before the bar is pressed.
  editor_layout(0, w, h);
  const u64 rows = editor_get(0, EDITOR_VISIBLE_ROWS);
  const i64 k1 = h - 2 - SB;
  // The strip reaches from w - SB - 1 to w - 1. These two probes lie one pixel outside it on
  // either side, and the presses below use its first and last pixel.
  EXPECT_FALSE(editor_bar_click(0, x, y, w, h, x + w - SB - 2, 50)) << "left of the strip";
  EXPECT_FALSE(editor_bar_click(0, x, y, w, h, x + w, 50)) << "right of the box";
  EXPECT_TRUE(editor_bar_click(0, x, y, w, h, x + w - SB - 1, y + 1 + k1 / 2));
  // The press is 93 pixels down a track of 186, and 92 top lines are possible, so the view goes to
  // 93 * 92 / 186 = 46.
  EXPECT_EQ(editor_get(0, EDITOR_TOP_LINE), (u64)(k1 / 2) * (100 - rows) / (u64)k1);
  // A press far below the track counts as its end, and one above the box as its start.
  EXPECT_TRUE(editor_bar_click(0, x, y, w, h, x + w - 1, y + 1000));
  EXPECT_EQ(editor_get(0, EDITOR_TOP_LINE), 100 - rows) << "the end of the track";
  EXPECT_TRUE(editor_bar_click(0, x, y, w, h, x + w - 1, y - 5));
  EXPECT_EQ(editor_get(0, EDITOR_TOP_LINE), 0u);
  EXPECT_EQ(editor_get(0, EDITOR_CARET_LINE), 0u) << "the caret stays";
}

TEST_F(EditorView, CtrlUpAndDownScrollWithoutTheCaret) {
  std::string t = lines_text(30);
  editor_load(0, (const u8*)t.data(), t.size());
  editor_layout(0, 300, 100);  // 4 rows
  ASSERT_EQ(editor_get(0, EDITOR_VISIBLE_ROWS), 4u);
  press_all(0, with_ctrl(EDITOR_KEY_DOWN) + with_ctrl(EDITOR_KEY_DOWN));
  EXPECT_EQ(editor_get(0, EDITOR_TOP_LINE), 2u);
  EXPECT_EQ(editor_get(0, EDITOR_CARET_LINE), 0u);
  // One press more than there are lines to go back; at the top the third has no effect.
  press_all(0, with_ctrl(EDITOR_KEY_UP) + with_ctrl(EDITOR_KEY_UP) + with_ctrl(EDITOR_KEY_UP));
  EXPECT_EQ(editor_get(0, EDITOR_TOP_LINE), 0u);
  press_all(0, key(EDITOR_KEY_PAGE_DOWN, 3));
  EXPECT_EQ(editor_get(0, EDITOR_CARET_LINE), 12u) << "pages of the visible rows";
  EXPECT_EQ(editor_get(0, EDITOR_TOP_LINE), 9u) << "the caret stays in view";
  press_all(0, with_ctrl(EDITOR_KEY_END));
  for (int i = 0; i < 3; ++i) press(0, Key{EDITOR_KEY_DOWN, false, true});
  EXPECT_EQ(editor_get(0, EDITOR_TOP_LINE), 26u) << "no scrolling past the last page";
}

}  // namespace
