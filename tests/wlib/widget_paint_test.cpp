// Each widget kind painted in its states and edge cases through the real
// repaint, read back from the host's window server at chosen pixels.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/theme/shape.h"
#include "lib/wlib/field.h"
#include "lib/wlib/menus.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/picture.h"
#include "lib/wlib/slider.h"
#include "lib/wlib/tabs.h"
#include "lib/wlib/text.h"
#include "lib/wlib/tile_chart.h"
#include "tests/wlib/paint_fixture.h"

namespace {

// These tests paint widgets and compare the pixels that come back with theme colours. A typical
// test builds a PaintWindow, adds widgets to it, writes their state into the widget table with
// wd_set or flag, calls paint() and then samples pixels through px() or count_not(). State has to
// be set before paint(), because the pixels read afterwards show what that repaint saw. Many
// sample points come from the library's own geometry functions, so they follow the layout instead
// of repeating it. The last test reads the painters' trace output from stdout instead of pixels.
u64 X(u64 w) { return wd_get(w, WD_X); }
u64 Y(u64 w) { return wd_get(w, WD_Y); }
void flag(u64 w, u64 bits) { wd_set(w, WD_FLAGS, wd_get(w, WD_FLAGS) | bits); }

// Each channel within tol of the colour's: the toolkit samples pictures
// bilinearly, so a picture pixel's colour reaches a little into its
// neighbours.
bool close(u32 got, u32 want, u32 tol) {
  // The shifts cover the low 24 bits, so the top byte takes no part: a picture pixel stored as
  // 0xFFFF00FF can be compared with 0xFF00FF.
  for (u32 shift : {0u, 8u, 16u}) {
    // The channels are held signed because either may be the larger; 0x10 minus 0x20 has to give
    // -16 and not wrap to a huge value.
    i64 a = (got >> shift) & 0xFF, b = (want >> shift) & 0xFF;
    if (a - b > (i64)tol || b - a > (i64)tol) return false;
  }
  return true;
}

// A sharp shape: square corners and solid dividers.
const char* const SHARP =
    "radius_window=0\nradius_panel=0\nradius_button=0\nradius_input=0\nborder=1\npad_x=10\npad_y=4\ngap=6\n"
    "row=20\nctrl_h=26\nshadow=0\nshadow_r=0\ndivider=100\nfocus=2\nmotion=0\n";

}  // namespace

// The nine cases are painted together in one window and then read back one by one. Several cases
// set two flags at once, which pins down which state wins.
TEST(WlibWidgetPaint, ButtonFaceByState) {
  struct Case {
    const char* name;
    u64 flags;
    u64 face;
  };
  const Case cases[] = {
      {"normal", 0, ROLE_BUTTON_FACE},
      {"hovered", WDF_HOVERED, ROLE_BUTTON_HOVER},
      {"pressed", WDF_PRESSED, ROLE_BUTTON_PRESSED},
      {"pressed wins over hovered", WDF_PRESSED | WDF_HOVERED, ROLE_BUTTON_PRESSED},
      {"primary", WDF_PRIMARY, ROLE_ACCENT},
      // The toolkit paints a primary button selected, which outranks hover.
      {"primary hovered", WDF_PRIMARY | WDF_HOVERED, ROLE_ACCENT},
      {"primary pressed", WDF_PRIMARY | WDF_PRESSED, ROLE_ACCENT_PRESSED},
  };
  for (const char* mode : {"light", "dark"}) {
    PaintWindow p(mode);
    std::vector<u64> ids;
    for (u64 i = 0; i < std::size(cases); ++i) {
      // The buttons stand in three columns 100 apart and rows 40 apart. Index 4 lands at x = 10 +
      // 1 * 100 = 110 and y = 10 + 1 * 40 = 50, and the size of 90 x 28 keeps neighbours from
      // touching.
      ids.push_back(PaintWindow::add(WK_BUTTON, "Knopf", 10 + (i % 3) * 100, 10 + (i / 3) * 40, 90, 28));
      flag(ids.back(), cases[i].flags);
    }
    p.paint();
    p.png(std::string("wlib_buttons_") + mode);
    for (u64 i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(std::string(mode) + " " + cases[i].name);
      // The probe sits 5 pixels in from the left edge at half the height of 28, inside the border
      // and away from the corners. The match is exact, with no tolerance.
      EXPECT_EQ(p.px(X(ids[i]) + 5, Y(ids[i]) + 14), role_px(cases[i].face));
    }
  }
}

// Where the toolkit cannot paint a button (it reaches in from above the
// band), the button's own look follows: with radius 0 a flat face and a
// bevel, light top and left, dark bottom and right, swapped while pressed.
TEST(WlibWidgetPaint, SquareButtonBevelBelowABandsTop) {
  for (bool pressed : {false, true}) {
    SCOPED_TRACE(pressed ? "pressed" : "normal");
    PaintWindow p("light", 4096, 320, 200, "", SHARP);  // bands of 64 rows
    // Rows 50 to 77 straddle the band boundary at row 64, so the lower 14 rows are painted in a
    // band that starts below the button's top. The probes at rows 70 and 77 lie in that second
    // band.
    u64 b = PaintWindow::add(WK_BUTTON, "", 20, 50, 80, 28);
    if (pressed) flag(b, WDF_PRESSED);
    p.paint();
    u32 light = role_px(ROLE_BUTTON_HOVER), dark = role_px(ROLE_BORDER);
    EXPECT_EQ(p.px(20, 70), pressed ? dark : light) << "left edge in the second band";
    // The button covers columns 20 to 99 and rows 50 to 77, so x 99 and y 77 are its last column
    // and last row. One further would read the window behind it.
    EXPECT_EQ(p.px(99, 70), pressed ? light : dark) << "right edge";
    EXPECT_EQ(p.px(50, 77), pressed ? light : dark) << "bottom edge";
    EXPECT_EQ(p.px(50, 70), role_px(pressed ? ROLE_BUTTON_PRESSED : ROLE_BUTTON_FACE));
  }
}

TEST(WlibWidgetPaint, TextFieldCaretSelectionAndEye) {
  PaintWindow p("light", 1024, 320, 210);
  static char plain[32] = "Hello there";
  static char other[32] = "Hello there";
  static char secret[32] = "abc";
  static char secret_long[64] = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
  static char secret_short[32] = "W";
  u64 a = PaintWindow::add(WK_FIELD, plain, 10, 10, 200, 28, true);
  u64 b = PaintWindow::add(WK_FIELD, other, 10, 50, 200, 28, true);
  u64 s = PaintWindow::add(WK_FIELD, secret, 10, 90, 200, 28, true);
  u64 l = PaintWindow::add(WK_FIELD, secret_long, 10, 130, 200, 28, true);
  u64 m = PaintWindow::add(WK_FIELD, secret_short, 10, 170, 200, 28, true);
  // WD_AUX_D receives the size of the array behind the field: 32 for four of them, then replaced
  // by 64 for secret_long.
  for (u64 f : {a, b, s, l, m}) wd_set(f, WD_AUX_D, 32);
  wd_set(l, WD_AUX_D, 64);
  // An anchor before the caret selects what the caret before the anchor does.
  wd_set(a, WD_AUX_B, 5);
  // WD_AUX_B is the caret and WD_AUX_C the anchor. Field a has its caret at 5 and its anchor at 2,
  // field b the reverse, so both select offsets 2 to 5 of the same text.
  wd_set(a, WD_AUX_C, 2);
  wd_set(b, WD_AUX_B, 2);
  wd_set(b, WD_AUX_C, 5);
  flag(s, WDF_SECRET | WDF_MASKED);
  flag(l, WDF_SECRET);  // shown
  flag(m, WDF_SECRET);
  // Caret and anchor at the same offset mean no selection, so the caret can be looked for by
  // itself.
  wd_set(s, WD_AUX_B, 2);
  wd_set(s, WD_AUX_C, 2);
  // Focus is given to s explicitly before painting, since the checks below expect a caret there
  // and none in a.
  wlib_focus_set(s);
  p.paint();
  p.png("wlib_fields");
  // Field b lies 40 rows below a, so the whole 200 x 28 box is compared pixel by pixel. ASSERT
  // stops at the first difference, which avoids up to 5600 failure messages.
  for (u64 y = 0; y < 28; ++y)
    for (u64 x = 0; x < 200; ++x) ASSERT_EQ(p.px(10 + x, 10 + y), p.px(10 + x, 50 + y)) << x << "," << y;
  EXPECT_EQ(p.px(wlib_field_caret_x(a, 3), 10 + 4), role_px(ROLE_SELECT_BG)) << "selection without focus";
  // The masked caret after the second character sits after the second bullet.
  EXPECT_EQ(wlib_field_shown_offset(s, 2), 6u);
  // A bullet takes three bytes in UTF-8, so character offset 2 becomes shown offset 6. The caret
  // is then expected at the field's x of 10, plus the text inset, plus the measured width of those
  // six bytes.
  EXPECT_EQ(wlib_field_caret_x(s, 2), 10 + wlib_text_inset() + wlib_text_width(0, wlib_font_px(), "\xE2\x80\xA2\xE2\x80\xA2", 6));
  EXPECT_EQ(p.px(wlib_field_caret_x(s, 2), 90 + 14), role_px(ROLE_ACCENT)) << "the focused field's caret";
  EXPECT_NE(p.px(wlib_field_caret_x(a, 5), 10 + 14), role_px(ROLE_ACCENT)) << "no caret without focus";
  // A long shown text stops at the eye box: the box shows only the eye, as
  // over a short text.
  u64 eye = 28;
  // The long text is at y 130 and the short one at y 170, hence the offset of 40. The loop leaves
  // out two rows at top and bottom and the last column, which keeps the frame out of the
  // comparison.
  u64 over = 0;
  for (u64 y = 130 + 2; y < 130 + 26; ++y)
    for (u64 x = 10 + 200 - eye; x < 10 + 200 - 1; ++x) over += p.px(x, y) != p.px(x, y + 40);
  EXPECT_EQ(over, 0u);
  // Shown and masked eyes differ.
  u64 differ = 0;
  // Here the masked field at y 90 is compared with the shown one at y 170, 80 rows apart. More
  // than five differing pixels are required, so a stray pixel does not pass for a different eye.
  for (u64 y = 90 + 2; y < 90 + 26; ++y)
    for (u64 x = 10 + 200 - eye; x < 10 + 200 - 1; ++x) differ += p.px(x, y) != p.px(x, y + 80);
  EXPECT_GT(differ, 5u);
}

// A table of small scenes, each with its own shape text and a function that adds the widgets,
// paints and checks. A new edge case needs one more entry and no change to the loop.
TEST(WlibWidgetPaint, KindEdgeCases) {
  struct Case {
    const char* name;
    std::string shape;
    std::function<void(PaintWindow&)> run;
  };
  // Being static, the array can be used by a lambda with an empty capture list, and its address
  // stays valid while the widget table holds it as a plain number.
  static u32 picture[100 * 50];
  const Case cases[] = {
      {"a scrolled list leaves room below its last row", "",
       [](PaintWindow& p) {
         // The height is five rows of 22 plus 4 for the frame. With ten items and a first shown
         // row of 8, rows 8 and 9 fill the first two places and the other three stay empty.
         u64 list = PaintWindow::add(WK_LIST, "a\nb\nc\nd\ne\nf\ng\nh\ni\nj", 10, 10, 150, 4 + 5 * 22);
         wd_set(list, WD_AUX_A, 10);
         wd_set(list, WD_AUX_B, 8);
         wd_set(list, WD_VALUE, 9);
         p.paint();
         EXPECT_EQ(p.px(100, 10 + 2 + 22 + 5), role_px(ROLE_SELECT_BG)) << "row 9";
         EXPECT_EQ(p.px(100, 10 + 2 + 3 * 22 + 5), role_px(ROLE_INPUT_BG)) << "nothing below it";
       }},
      {"a table of its header alone has no rows and no thumb", "",
       [](PaintWindow& p) {
         u64 t = PaintWindow::add(WK_TABLE, "Name\tSize", 10, 10, 200, 120);
         // The count in WD_AUX_A includes the header line, so 1 means there are no data rows.
         wd_set(t, WD_AUX_A, 1);
         wd_set(t, WD_AUX_C, 2);
         p.paint();
         u64 rh = wlib_row_height();
         // count_not gives the number of pixels in a rectangle that differ from a colour. Zero
         // over the strip below the header means it is bare track from end to end, so no thumb was
         // drawn.
         EXPECT_EQ(p.count_not(10 + 200 - 15, 10 + rh + 5, wlib_scrollbar_width(), 120 - (rh + 4) - 2,
                               role_px(ROLE_SCROLL_TRACK)),
                   0u);
         EXPECT_EQ(p.px(20, 10 + rh + 5 + 3), role_px(ROLE_INPUT_BG));
       }},
      {"the chosen tab of the second row has its accent at its row's top", "",
       [](PaintWindow& p) {
         u64 tabs = PaintWindow::add(WK_TABS, "One\nTwo\nThree", 10, 10, 100, 0);
         // The height depends on how the titles wrap at a width of 100, so the widget is added
         // with height 0 and sized once it exists.
         wd_set(tabs, WD_H, wlib_tabs_height_for(tabs, 100));
         wd_set(tabs, WD_VALUE, 2);
         p.paint();
         // These two ASSERTs secure the premise: if the third tab did not wrap, the pixel checks
         // below would be looking at the wrong row.
         ASSERT_EQ(wlib_tabs_rows(tabs), 2u);
         ASSERT_TRUE(wlib_tab_in_second_row(tabs, 2));
         u64 rh = wlib_tabs_row_height(tabs);
         EXPECT_EQ(p.px(wlib_tab_x(tabs, 2) + 5, 10 + rh), role_px(ROLE_ACCENT));
         EXPECT_EQ(p.px(wlib_tab_x(tabs, 2) + 5, 10 + rh + 1), role_px(ROLE_ACCENT));
         EXPECT_NE(p.px(wlib_tab_x(tabs, 0) + 5, 10), role_px(ROLE_ACCENT));
       }},
      {"a menu bar shows its open item and eight titles at most", "",
       [](PaintWindow& p) {
         u64 bar = PaintWindow::add(WK_MENUBAR, "a\nb\nc\nd\ne\nf\ng\nh\ni\nj", 0, 10, 320, 24);
         // The open item is stored counting from one, with 2 standing for index 1. That is why
         // item 1 is expected highlighted and item 0 plain.
         wd_set(bar, WD_VALUE, 2);
         p.paint();
         EXPECT_EQ(p.px(wlib_menubar_item_x(bar, 1) + 2, 12), role_px(ROLE_SELECT_BG));
         EXPECT_EQ(p.px(wlib_menubar_item_x(bar, 0) + 2, 12), role_px(ROLE_PANEL_BG));
         EXPECT_EQ(wlib_menubar_item_width(bar, 8), 0u);
         // Index 8 is the first title that gets no room, so its x marks where the eighth ends.
         // From there to the window's right edge at 320 the bar must be plain.
         u64 end = wlib_menubar_item_x(bar, 8);
         EXPECT_EQ(p.count_not(end, 10, 320 - end, 24, role_px(ROLE_PANEL_BG)), 0u) << "no ninth title";
       }},
      {"a dropdown without its line shows frame and arrow only", "",
       [](PaintWindow& p) {
         u64 d = PaintWindow::add(WK_DROPDOWN, "one\ntwo", 10, 10, 150, 28);
         // The text has two lines, so a value of 5 points past them and there is no line to show.
         wd_set(d, WD_VALUE, 5);
         p.paint();
         EXPECT_EQ(p.count_not(14, 14, 150 - 30, 20, role_px(ROLE_BUTTON_FACE)), 0u);
         EXPECT_EQ(p.px(10 + 150 - 16 + 4, 10 + 14), role_px(ROLE_WINDOW_TEXT));
       }},
      {"a square card is left out under solid dividers", SHARP,
       [](PaintWindow& p) {
         PaintWindow::add(WK_CARD, nullptr, 10, 10, 100, 60);
         p.paint();
         // The point (60, 40) is the middle of the card's 100 x 60 area, so the window's
         // background there shows that the face was not filled.
         EXPECT_EQ(p.px(60, 40), role_px(ROLE_WINDOW_BG));
       }},
      {"a rounded card is drawn", "",
       [](PaintWindow& p) {
         PaintWindow::add(WK_CARD, nullptr, 10, 10, 100, 60);
         PaintWindow::add(WK_CARD, nullptr, 150, 10, 7, 60);  // too narrow
         p.paint();
         EXPECT_EQ(p.px(60, 40), role_px(ROLE_PANEL_BG));
         EXPECT_EQ(p.px(153, 40), role_px(ROLE_WINDOW_BG));
       }},
      {"a divider under divider metric 0 draws nothing", std::string(SHARP) + "divider=0\n",
       [](PaintWindow& p) {
         // This shape names divider twice, 100 in SHARP and then 0 in the appended line, so the
         // case relies on the later line taking effect.
         PaintWindow::add(WK_DIVIDER, nullptr, 10, 10, 100, 8);
         p.paint();
         EXPECT_EQ(p.count_not(10, 10, 100, 8, role_px(ROLE_WINDOW_BG)), 0u);
       }},
      {"tiles too small for the whole preview", "",
       [](PaintWindow& p) {
         // The widget keeps the palette's address in WD_AUX_A as a number, and the painter reads
         // the colours through it during paint(), so the array has to outlive that call.
         static i64 palette[WLIB_TILE_WORDS] = {0x112233, 0x445566, 0x778899, 0, 0, 0xAABBCC, 0x223344};
         u64 narrow = PaintWindow::add(WK_TILE, nullptr, 10, 10, 39, 60);
         u64 low = PaintWindow::add(WK_TILE, nullptr, 10, 100, 200, 29);
         for (u64 t : {narrow, low}) wd_set(t, WD_AUX_A, (u64)palette);
         p.paint();
         EXPECT_EQ(p.count_not(10, 10, 39, 60, role_px(ROLE_WINDOW_BG)), 0u) << "39 wide: nothing";
         // 29 high: frame, screen and taskbar, but no mini window.
         u64 sx = 10 + 200 - 92 - 8;
         // sx comes to 10 + 200 - 92 - 8 = 110, so both probes are at x 140. This one expects the
         // palette's first word, and the one at y 122 expects its seventh.
         EXPECT_EQ(p.px(sx + 30, 100 + 12), 0x112233u);
         EXPECT_EQ(p.px(sx + 30, 100 + 21 - 1 + 2), 0x223344u) << "the taskbar at the bottom";
       }},
      {"chart values above the maximum stay inside the panel", "",
       [](PaintWindow& p) {
         static u64 bold[2] = {0, 500};
         // Two addresses are chained here: the widget points at the record and the record at the
         // values. Both arrays are static so that they are still there when the chart is painted.
         static u64 record[WLIB_CHART_WORDS] = {2, 1, (u64)bold, 0, 100};
         u64 c = PaintWindow::add(WK_CHART, nullptr, 10, 10, 100, 60);
         wd_set(c, WD_AUX_A, (u64)record);
         p.paint();
         u32 accent = (u32)theme_token_colour(TOKEN_ACCENT);
         // With a maximum of 100, the value 500 is held to it and lands on the same row as 100.
         EXPECT_EQ(wlib_chart_y(c, 500), wlib_chart_y(c, 100));
         EXPECT_EQ(p.px(wlib_chart_x(c, 1), 10 + 1), accent);
         // The clamped line begins one row inside the panel: y 11 has the accent while the panel's
         // top row, y 10, must not.
         EXPECT_NE(p.px(wlib_chart_x(c, 1), 10), accent);
         EXPECT_EQ(p.px(wlib_chart_x(c, 1), 10 + 40), accent) << "one segment spans both values";
       }},
      {"a slider at its minimum and a narrow one", "",
       [](PaintWindow& p) {
         u64 s = PaintWindow::add(WK_SLIDER, "", 10, 10, 200, 28);
         wd_set(s, WD_RANGE_MAX, 100);
         u64 narrow = PaintWindow::add(WK_SLIDER, "Volume", 10, 50, 0, 28);
         // The track's start depends on the label, so the width is worked out after adding. It
         // leaves 42 pixels at the right plus 7 for the track, and the last check of this case
         // expects nothing painted across those 49.
         wd_set(narrow, WD_W, wlib_slider_track_x(narrow) - 10 + 42 + 7);
         p.paint();
         // count_not is used the other way round here: all 158 * 6 = 948 pixels must differ from
         // the accent, so not one of them is filled.
         EXPECT_EQ(p.count_not(10, 10 + 11, 200 - 42, 6, role_px(ROLE_ACCENT)), (200u - 42) * 6) << "no accent fill";
         EXPECT_EQ(p.px(10 + 7, 10 + 14), role_px(ROLE_SCROLL_THUMB)) << "the knob at the track's left";
         EXPECT_EQ(p.count_not(wlib_slider_track_x(narrow), 50, 49, 28, role_px(ROLE_WINDOW_BG)), 0u);
       }},
      {"a picture zoomed, centred and turned", "",
       [](PaintWindow& p) {
         // A pixel's colour encodes its own position, x in red and y in green, so a sampled colour
         // tells which picture pixel was drawn.
         for (u64 y = 0; y < 50; ++y)
           for (u64 x = 0; x < 100; ++x) picture[y * 100 + x] = 0xFF000000u | (u32)(x << 16 | y << 8);
         picture[0] = 0xFFFF00FF;
         u64 a = PaintWindow::add(WK_PICTURE, nullptr, 0, 0, 300, 300);
         // A picture reuses the range words: WD_RANGE_MIN holds the address of the pixels and
         // WD_RANGE_MAX their width.
         wd_set(a, WD_RANGE_MIN, (u64)picture);
         wd_set(a, WD_RANGE_MAX, 100);
         wd_set(a, WD_PIC_H, 50);
         wd_set(a, WD_ZOOM, 200);
         p.paint();
         // At zoom 200 the 100 x 50 picture is shown as 200 x 100. Centred in 300 x 300 that gives
         // a left of (300 - 200) / 2 = 50 and a top of (300 - 100) / 2 = 100.
         EXPECT_EQ(wlib_picture_left(a), 50);
         EXPECT_EQ(wlib_picture_top(a), 100);
         // The magenta corner pixel contrasts sharply with its neighbours, so blending shifts it a
         // lot and the tolerance is wide.
         EXPECT_TRUE(close(p.px(50, 100), 0xFF00FF, 0x50)) << std::hex << p.px(50, 100);
         EXPECT_EQ(p.px(49, 150), role_px(ROLE_INPUT_BG));
         EXPECT_EQ(p.px(200, 99), role_px(ROLE_INPUT_BG));
         // At twice the size this point belongs to picture pixel (60, 20), whose colour is
         // 0x3C1400. Neighbours there differ by one step per channel, so a tolerance of 2 is
         // enough.
         EXPECT_TRUE(close(p.px(50 + 2 * 60 + 1, 100 + 2 * 20 + 1), 0x3C1400, 2));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaintWindow p("light", 1024, 320, 320, "", c.shape);
    ASSERT_NE(p.win, WLIB_NO_WINDOW);
    // An ASSERT that fails inside a case returns from its lambda alone, so the loop still goes on
    // to the remaining cases.
    c.run(p);
  }
}

// Turned pictures: the toolkit draws them where their corner lies in the
// window; moved off the window's left, each pixel is sampled by the
// library. Both put the picture's corners where the turn takes them.
TEST(WlibWidgetPaint, PictureTurnsOnBothPaths) {
  static u32 pixels[4 * 2] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00,
                              0xFF00FFFF, 0xFFFF00FF, 0xFF808080, 0xFF202020};
  // Where the picture's top-left pixel (red) lands, by turn: shown 4 x 2 (or
  // 2 x 4 turned), at zoom 1000 each picture pixel is 10 x 10.
  struct Case {
    u64 turns;
    u64 col, row;  // shown column and row of red
  };
  // The turns are clockwise quarters. One turn makes the picture 2 wide and 4 high and takes red
  // to the top right, column 1 of row 0; two turns take it to the bottom right and three to the
  // bottom left.
  const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 3, 1}, {3, 0, 3}};
  for (bool sampled : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.turns) + (sampled ? " sampled" : " toolkit"));
      PaintWindow p;
      u64 pic = PaintWindow::add(WK_PICTURE, nullptr, 0, 0, 100, 100);
      wd_set(pic, WD_RANGE_MIN, (u64)pixels);
      wd_set(pic, WD_RANGE_MAX, 4);
      wd_set(pic, WD_PIC_H, 2);
      wd_set(pic, WD_ZOOM, 1000);
      wd_set(pic, WD_ROTATION, c.turns);
      // Sampled: pan the picture so its left lies 5 pixels left of the window.
      i64 left = (i64)((100 - wlib_picture_view_w(pic) * 10) / 2);
      // The left edge without panning is (100 - 40) / 2 = 30, or 40 when turned to 2 columns, and
      // a pan of -35 or -45 brings it to -5. The rotation has to be set first, because the shown
      // width depends on it.
      if (sampled) wd_set(pic, WD_PAN_X, (u64)(-left - 5));
      p.paint();
      i64 at = wlib_picture_left(pic);
      u64 top = (u64)wlib_picture_top(pic);
      // Inside the red pixel's square, clear of the frame at the window's edge.
      u64 x = (u64)(at + (i64)c.col * 10 + (sampled ? 7 : 5)), y = top + c.row * 10 + 5;
      // Unpanned, the probe is the middle of red's 10 x 10 square. Panned with red in column 0,
      // the square covers x -5 to 4 and the probe is at -5 + 7 = 2. The library's own sampling
      // must give the exact colour, while the toolkit's blending is allowed 0x30.
      EXPECT_TRUE(close(p.px(x, y), 0xFF0000, sampled ? 0 : 0x30)) << std::hex << p.px(x, y);
      // x 99 lies right of the picture, which ends at 70, or at 60 when turned. The answer is held
      // at column 3 in all four turns, including those that show just 2 columns.
      if (!sampled) { EXPECT_EQ(wlib_picture_col_at(pic, 99), 3u) << "held within the picture's width"; }
    }
  }
}

// The painters' trace lines, as the UI tester reads them.
TEST(WlibWidgetPaint, TraceLines) {
  PaintWindow p("light", 1024, 320, 200);
  // The client area starts at screen (100, 50).
  u64 win = wlib_window_create(100, 50, 300, 120, "traced", WIN_NORMAL);
  host_wm_attr_set(wlib_window_handle(win), 16, 0);
  host_wm_attr_set(wlib_window_handle(win), 17, 0);
  static std::string long_label(400, 'x');
  // The widgets from here on belong to the window just created, as its handle in the expected
  // lines shows, and not to p's own window.
  u64 button = PaintWindow::add(WK_BUTTON, "OK", 10, 20, 60, 28);
  u64 cut = PaintWindow::add(WK_LABEL, "A label too long for its box", 10, 60, 80, 20);
  u64 longest = PaintWindow::add(WK_LABEL, long_label.c_str(), 0, 90, 8000, 20);  // wide enough for it whole
  static char secret[8] = "pw";
  u64 field = PaintWindow::add(WK_FIELD, secret, 100, 20, 120, 28);
  wd_set(field, WD_FLAGS, WDF_SECRET | WDF_MASKED);
  (void)longest;
  // Tracing is switched on after the setup and off again before the checks, so the captured text
  // comes from the two repaints alone.
  wlib_trace_set(true);
  testing::internal::CaptureStdout();
  wlib_repaint_all();
  wlib_repaint_all();  // the eye unchanged: its rectangle is not printed again
  std::string out = testing::internal::GetCapturedStdout();
  wlib_trace_set(false);
  std::vector<std::string> lines;
  // The newline stays on each piece, so a search text ending in a newline also proves that nothing
  // follows it on the line.
  for (size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(out.substr(at, nl - at + 1));
  auto count = [&](const std::string& head) {
    u64 n = 0;
    // rfind with position 0 can match at the start only, which makes this a test for a prefix.
    for (const std::string& l : lines) n += l.rfind(head, 0) == 0;
    return n;
  };
  auto first = [&](const std::string& head) {
    for (const std::string& l : lines)
      if (l.rfind(head, 0) == 0) return l;
    return std::string();
  };
  std::string knopf = first("wlib: knopf x=10 ");
  // ax and ay are screen coordinates: the client area's origin (100, 50) plus the button's (10,
  // 20) gives 110 and 70.
  EXPECT_NE(knopf.find(" ax=110 ay=70\n"), std::string::npos) << knopf;
  // The space after x=10 belongs to the prefix; without it a line with x=100 would match as well.
  std::string label = first("wlib: text win=" + std::to_string(wlib_window_handle(win)) + " kind=1 x=10 ");
  u64 len = std::string("A label too long for its box").size();
  EXPECT_NE(label.find(" nv=" + std::to_string(len) + " "), std::string::npos) << label;
  // nv is the full length, here 28, and nq the number of characters that fitted. The text after t=
  // must be exactly those characters followed by three dots.
  u64 kept = std::stoull(label.substr(label.find(" nq=") + 4));
  EXPECT_LT(kept, len);
  EXPECT_NE(label.find(" t=" + std::string("A label too long for its box").substr(0, kept) + "...\n"), std::string::npos);
  std::string full = first("wlib: text win=" + std::to_string(wlib_window_handle(win)) + " kind=1 x=0 ");
  // The size includes the newline, so 319 characters remain for the whole line and the label of
  // 400 cannot appear in full.
  EXPECT_EQ(full.size(), 320u) << "a long label's line is cut to the buffer";
  // The eye box is the right-hand 28 pixels of the field, so its x is 100 + 120 - 28 = 192. Two
  // repaints with one line show that an unchanged box is not reported again.
  EXPECT_EQ(count("wlib: eyerect x=" + std::to_string(100 + 120 - 28) + " y=20 w=28 shown=0"), 1u);
  EXPECT_EQ(count("wlib: text win=" + std::to_string(wlib_window_handle(win)) + " kind=2 "), 2u) << "the button, twice";
  EXPECT_EQ(count("wlib: text win=" + std::to_string(wlib_window_handle(win)) + " kind=4"), 0u) << "fields print none";
  (void)button;
  (void)cut;
}
