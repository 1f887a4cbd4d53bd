// The shell's pure rules: window size, responsive layout, navigation order,
// search, catalogue splitting, dropdown captions and slider mapping.
#include <gtest/gtest.h>

#include <string>

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/search.h"
#include "kernel/user/settings/pages/appearance/appearance_data.h"
#include "kernel/user/settings/trace_lines.h"
#include "lib/base/msg.h"
#include "lib/base/text.h"
#include "lib/base/utf8.h"
#include "tests/settings/navigation_fixture.h"
#include "tests/support/temp_root.h"

// Calls the shell's helper functions directly and compares their results with fixed numbers, often
// on both sides of a threshold. Several helpers keep their state in globals such as
// content_width_limit, dropdowns and line_buf, so a test sets what it depends on before it checks.
// The page tests run in the Navigation fixture, where search() narrows the visible pages and
// page_step() then walks only those. The slider and trace tests sweep whole ranges, because
// rounding and cutting go wrong at single values.
TEST(WindowSize, FromTheDisplay) {
  struct Case {
    // dw and dh are display pixels and are divided by scale first, with scale 0 counting as 1:
    // 1600x960 at 2 is 800x480. In these cases the width is 40 less than the display, at most
    // 1000. The height steps to 700 or 600 once the display is that high; below that it is 50
    // less, but at least 300, so 480 gives 430 and 330 gives 300.
    u64 dw, dh, scale, w, h;
  } cases[] = {
      {1920, 1080, 1, 1000, 700}, {1024, 768, 1, 984, 700}, {1280, 650, 1, 1000, 600}, {800, 600, 1, 760, 600},
      {800, 480, 1, 760, 430},    {640, 320, 1, 600, 300},  {1000, 620, 1, 960, 600},  {800, 330, 1, 760, 300},
      {2560, 1440, 2, 1000, 700}, {3840, 2160, 2, 1000, 700}, {1600, 960, 2, 760, 430}, {1040, 700, 1, 1000, 700},
      {1039, 699, 1, 999, 600},   {1920, 1080, 0, 1000, 700},
  };
  for (const Case& c : cases) {
    WindowSize s = settings_window_size(c.dw, c.dh, c.scale);
    EXPECT_EQ(s.w, c.w) << c.dw << "x" << c.dh << " scale " << c.scale;
    EXPECT_EQ(s.h, c.h) << c.dw << "x" << c.dh << " scale " << c.scale;
  }
}

TEST(Layout, Breakpoints) {
  EXPECT_TRUE(layout_is_narrow_at(639));
  EXPECT_FALSE(layout_is_narrow_at(640));
  EXPECT_TRUE(layout_scrolls_at(1000, 499));
  EXPECT_FALSE(layout_scrolls_at(1000, 500));
  EXPECT_TRUE(layout_scrolls_at(639, 900));
  EXPECT_TRUE(layout_is_short_at(639));
  EXPECT_FALSE(layout_is_short_at(640));
  // Each pair sits on one side of a step: 132 below 700, 190 up to 899, 232 from 900.
  const u64 widths[][2] = {{699, 132}, {700, 190}, {899, 190}, {900, 232}};
  for (auto& w : widths) EXPECT_EQ(nav_column_width_at(w[0], false), w[1]) << w[0];
  // In the narrow layout the navigation takes the window's width less 16 instead of a column.
  EXPECT_EQ(nav_column_width_at(600, true), 584u);
  EXPECT_EQ(scroll_area_height_at(700, 112), 588u);
  // 171 - 112 leaves 59, which counts as no scroll area at all; 60 is the smallest height handed
  // out.
  EXPECT_EQ(scroll_area_height_at(171, 112), 0u);
  EXPECT_EQ(scroll_area_height_at(172, 112), 60u);
}

// The first argument is the preferred row height and caps the result; 18 is the least. In between,
// the window height less 266 is shared among the 19 rows.
TEST(Layout, NavigationRowHeight) {
  EXPECT_EQ(nav_row_height_at(25, true, 700, 8, 19), 22u);  // (700 - 160 - 106) / 19
  EXPECT_EQ(nav_row_height_at(25, true, 500, 8, 19), 18u);  // the floor
  // With no rows the preferred height comes back, so the row count must not be used as a divisor
  // unchecked.
  EXPECT_EQ(nav_row_height_at(25, true, 700, 0, 0), 25u);
  // 734 / 19 = 38, still above 32 after the 2 for spacing, so the cap decides.
  EXPECT_EQ(nav_row_height_at(32, false, 1000, 8, 19), 32u);
  EXPECT_EQ(nav_row_height_at(32, false, 900, 8, 19), 31u);  // 634 / 19 = 33, 2 apart
  EXPECT_EQ(nav_row_height_at(25, true, 608, 8, 19), 18u);   // exactly the rows' need
  EXPECT_EQ(nav_row_height_at(25, true, 640, 8, 19), 19u);   // 374 / 19
}

TEST(Layout, CardsAndWidthRules) {
  // The content is 586 wide. Less a gap of 8, it splits into equal halves of 289, and the limit
  // leaves 20 of a card for its padding.
  CardWidths two800 = page_card_widths(800 - (190 + 24), true, false, 800);
  EXPECT_EQ(two800.left, (586u - 8) / 2);
  EXPECT_EQ(two800.right, 578u - 289);
  EXPECT_EQ(two800.limit, 289u - 20);
  CardWidths two1000 = page_card_widths(1000 - (232 + 24), true, false, 1000);
  // At 1000 the split is uneven: 744 - 8 = 736, of which the left card gets 9/20, rounded down to
  // 331, and the right one the remaining 405. A limit of 0 means unlimited.
  EXPECT_EQ(two1000.left, 736u * 9 / 20);
  EXPECT_EQ(two1000.right, 736u - 331);
  EXPECT_EQ(two1000.limit, 0u);
  CardWidths one1000 = page_card_widths(744, false, false, 1000);
  EXPECT_EQ(one1000.left, 744u);
  EXPECT_EQ(one1000.limit, 0u);
  CardWidths one800 = page_card_widths(586, false, false, 800);
  EXPECT_EQ(one800.limit, 566u);
  // Two cards are asked for, but the narrow flag wins and each gets the full width.
  CardWidths narrow = page_card_widths(592, true, true, 600);
  EXPECT_EQ(narrow.left, 592u);
  EXPECT_EQ(narrow.right, 592u);
  EXPECT_EQ(narrow.limit, 572u);

  // This global feeds the clamp, fit, share and slider functions below; 0 switches the limit off.
  content_width_limit = 0;
  EXPECT_EQ(layout_clamp_width(300), 300u);
  EXPECT_EQ(layout_fit_width(100, 3, 4), 100u);
  EXPECT_EQ(slider_label_width(), 150u);
  EXPECT_EQ(slider_width(), 160u);
  content_width_limit = 200;
  EXPECT_EQ(layout_clamp_width(300), 200u);
  EXPECT_EQ(layout_clamp_width(120), 120u);
  EXPECT_EQ(layout_fit_width(100, 3, 4), 64u);  // (200 - 8) / 3
  EXPECT_EQ(layout_fit_width(50, 3, 4), 50u);
  EXPECT_EQ(layout_fit_width(100, 3, 100), 16u);  // the gaps take it all
  // The second and third arguments are both set aside from the limit: 200 - 50 - 40 = 110, so 100
  // fits and 150 is cut to 110. With 80 and 70 only 50 would be left, and the floor of 60 applies.
  EXPECT_EQ(layout_share_width(100, 50, 40), 100u);
  EXPECT_EQ(layout_share_width(150, 50, 40), 110u);
  EXPECT_EQ(layout_share_width(150, 80, 70), 60u);
  EXPECT_EQ(slider_label_width(), 80u);
  EXPECT_EQ(slider_width(), 114u);
  // Put back to unlimited, since the global outlives this test.
  content_width_limit = 0;
}

TEST(Texts, SplitIntoSlots) {
  char slots[3][8];
  // A slot of 8 bytes holds 7 and the terminator, so the second line is cut. A slot without a line
  // becomes an empty string.
  lines_split_fixed("one\ntwo words long\n", &slots[0][0], 8, 3);
  EXPECT_STREQ(slots[0], "one");
  EXPECT_STREQ(slots[1], "two wor");
  EXPECT_STREQ(slots[2], "");
  // A cut never ends inside a character: "aaaaaä" is 7 bytes, "aaaaaaä" 8.
  lines_split_fixed("aaaaa\xC3\xA4\naaaaaa\xC3\xA4", &slots[0][0], 8, 3);
  EXPECT_STREQ(slots[0], "aaaaa\xC3\xA4");
  EXPECT_STREQ(slots[1], "aaaaaa");
  char hex[8];
  colour_hex6(hex, 0x2F6FDE);
  EXPECT_STREQ(hex, "2f6fde");
  // Only the low 24 bits are written; the top byte 0xFF is dropped.
  colour_hex6(hex, 0xFF0E9AA7);
  EXPECT_STREQ(hex, "0e9aa7");
  EXPECT_EQ(accent_swatch_colour(7), 0x7C4DDBu);
  EXPECT_EQ(accent_swatch_colour(40), 0x7C4DDBu);
  // The last character fills bytes 2 to 4. A limit of 4 would split it, so the cut moves back to
  // 2.
  EXPECT_EQ(utf8_fit("ab\xE2\x9C\x93", 5, 4), 2u);
  EXPECT_EQ(utf8_fit("ab\xE2\x9C\x93", 5, 5), 5u);
}

namespace {

// The default root's English catalogue, loaded into a fresh root.
using Navigation = NavigationData;

}  // namespace

TEST_F(Navigation, CatalogueNamesEveryPage) {
  for (u64 p = 0; p < PAGE_BUILTIN_COUNT; p++) {
    EXPECT_NE(page_title(p)[0], 0) << p;
    EXPECT_EQ(std::string(page_title(p)).find("settings."), std::string::npos) << p;
  }
  for (u64 c = 0; c < CATEGORY_COUNT; c++) EXPECT_NE(category_name(c)[0], 0) << c;
  EXPECT_STREQ(page_table.swatch_hex[2], "2e9e5b");
  EXPECT_EQ(visible_count, 19u);
  EXPECT_EQ(visible_category_count(), 8u);
}

TEST_F(Navigation, StepsInCategoryOrder) {
  // System 10 11 15 16 18, display 1, network 3 5, accounts 4 8 9, personal 0 7,
  // time 2 6, update 14, about 12 13 17.
  const u64 order[] = {10, 11, 15, 16, 18, 1, 3, 5, 4, 8, 9, 0, 7, 2, 6, 14, 12, 13, 17};
  // From outside the list, a step forward enters at the first page and a step back at the last.
  EXPECT_EQ(page_step(PAGE_STEP_OUTSIDE, true), order[0]);
  EXPECT_EQ(page_step(PAGE_STEP_OUTSIDE, false), order[18]);
  for (u64 i = 0; i + 1 < 19; i++) {
    EXPECT_EQ(page_step(order[i], true), order[i + 1]);
    EXPECT_EQ(page_step(order[i + 1], false), order[i]);
  }
  // The ends hold: stepping past them stays put and does not wrap round.
  EXPECT_EQ(page_step(order[18], true), order[18]);
  EXPECT_EQ(page_step(order[0], false), order[0]);
}

TEST_F(Navigation, SearchByWords) {
  search("net");
  std::string net = visible();
  EXPECT_EQ(net, "3 5 ");  // Network and Net view (their category is Network too)
  search("  NeT   ");
  EXPECT_EQ(visible(), net);
  // Every word has to match, so page 3, found by "net" alone, drops out.
  search("net view");
  EXPECT_EQ(visible(), "5 ");
  search("battery");
  EXPECT_EQ(visible(), "16 ");
  search("system");  // the category name
  EXPECT_EQ(visible(), "10 11 15 16 18 ");
  search("qqq");
  EXPECT_EQ(visible_count, 0u);
  // With no page visible there is nowhere to step, and the current page is returned.
  EXPECT_EQ(page_step(3, true), 3u);
  search("");
  EXPECT_EQ(visible_count, 19u);
}

TEST(Search, ContainsNoCase) {
  EXPECT_TRUE(text_contains_nocase("Network", "WORK", 4));
  EXPECT_TRUE(text_contains_nocase("abc", "", 0));
  EXPECT_FALSE(text_contains_nocase("ab", "abc", 3));
  EXPECT_FALSE(text_contains_nocase("\xC3\x84rger", "\xC3\xA4", 2));  // only A..Z fold
  EXPECT_TRUE(text_contains_nocase("xyz", "Z", 1));
}

TEST(Dropdowns, CaptionsAndMenus) {
  dropdowns = DropdownState{};
  const char* abc = "A\nB\nC";
  dropdowns.selected[ID_LIFT] = 2;
  EXPECT_STREQ(dropdown_caption(ID_LIFT, abc), "C");
  // Asking for a caption also stores the pointer to the choices; this compares addresses, not
  // text.
  EXPECT_EQ(dropdowns.choices[ID_LIFT], abc);
  dropdowns.selected[ID_LIFT] = 5;
  EXPECT_STREQ(dropdown_caption(ID_LIFT, abc), "");
  // The trailing newline opens a fourth, empty choice, so index 3 gives an empty caption.
  dropdowns.selected[ID_LIFT] = 3;
  EXPECT_STREQ(dropdown_caption(ID_LIFT, "A\nB\nC\n"), "");
  std::string longer(37, 'x');
  longer += "\xC3\xA4yz";  // the 38-byte cut would fall inside the two-byte character
  EXPECT_EQ(std::string(dropdown_caption(ID_TRANSPARENCY, longer.c_str())), std::string(37, 'x'));
  // The one dropdown id above 110 shares the caption slot of id 8, which is
  // no dropdown.
  EXPECT_EQ(dropdown_caption(ID_TRANSPARENCY, longer.c_str()), dropdowns.captions[ID_APPLY_LOOK]);

  EXPECT_EQ(dropdown_menu_items(abc), 3u);
  // Items end in a zero byte and an empty item closes the list. The explicit length of 7 is needed
  // because a plain string would stop at the first zero.
  EXPECT_EQ(std::string(dropdowns.menu_items, 7), std::string("A\0B\0C\0\0", 7));
  EXPECT_EQ(dropdown_menu_items(""), 1u);
  EXPECT_EQ(dropdown_menu_items("A\n"), 2u);
  std::string big(600, 'y');
  // One overlong item still counts as an item, cut to the buffer's text size.
  EXPECT_EQ(dropdown_menu_items(big.c_str()), 1u);
  EXPECT_EQ(std::string(dropdowns.menu_items).size(), DROPDOWN_MENU_TEXT);

  for (i32 id : {ID_THEME_MODE, ID_SHAPE, ID_TASKBAR_EDGE, ID_TASKBAR_ALIGN, ID_TRANSPARENCY, ID_DISPLAY_SATURATION,
                 ID_TIME_REGION, ID_TIME_ZONE, ID_ACCOUNT_PROVIDER, ID_PROFILE_MAINS})
    EXPECT_TRUE(dropdown_ids_contain((u64)id)) << id;
  for (i32 id : {0, ID_SCHEME_LIST, ID_ACCENT_FIELD, ID_RADIUS_SLIDER, ID_SEARCH, ID_NAV_FIRST, ID_PAGE_HEADER})
    EXPECT_FALSE(dropdown_ids_contain((u64)id)) << id;
  for (i32 id : {ID_RADIUS_SLIDER, ID_BLUR_SLIDER, ID_MOUSE_SPEED, ID_MOUSE_ACCEL, ID_STANDBY_MAINS})
    EXPECT_TRUE(slider_ids_contain((u64)id)) << id;
  EXPECT_FALSE(slider_ids_contain(ID_PRESET_USE));
}

TEST(Sliders, RangeMapping) {
  // 2.5 rounds up to 3.
  EXPECT_EQ(slider_value_of_permille(500, 0, 5), 3u);
  EXPECT_EQ(slider_permille_of(ID_MOUSE_ACCEL, 0, 5, 7), 1000u);
  // 90 * 1000 / 390 = 230.7 is cut to 230. The way back gives 10 + 89.7, which rounds to 100.
  EXPECT_EQ(slider_permille_of(ID_MOUSE_SPEED, 10, 400, 100), 230u);
  EXPECT_EQ(slider_value_of_permille(230, 10, 400), 100u);
  EXPECT_EQ(slider_permille_of(ID_MOUSE_SPEED, 10, 400, 3), 0u);
  const u64 ranges[][2] = {{0, 24}, {0, 100}, {0, 16}, {10, 400}, {0, 5}, {0, 60}, {0, 240}};
  for (auto& r : ranges) {
    // Runs 3 past the maximum to cover clamping. The round trip holds because cutting to a
    // permille loses less than 0.4 of a value even in the widest range, 390, and rounding restores
    // that.
    for (u64 v = 0; v <= r[1] + 3; v++) {
      u64 clamped = v < r[0] ? r[0] : v > r[1] ? r[1] : v;
      EXPECT_EQ(slider_value_of_permille(slider_permille_of(0, r[0], r[1], v), r[0], r[1]), clamped)
          << r[0] << ".." << r[1] << " value " << v;
    }
  }
}

TEST(TraceLines, BufferAndNames) {
  // The buffer takes 158 characters of text; the returned position is where the next append
  // starts, and a full buffer leaves it unchanged.
  u64 p = line_buf_append(0, std::string(200, 'a').c_str());
  EXPECT_EQ(p, 158u);
  EXPECT_EQ(line_buf_append(p, "b"), 158u);
  EXPECT_EQ(line_buf_append_decimal(0, 0), 1u);
  EXPECT_EQ(line_buf[0], '0');
  // 20 * 150 / 200 = 15, less 2, gives 13. A title that already fits keeps its full length.
  EXPECT_EQ(nav_title_fit(20, 200, 150), 13u);
  EXPECT_EQ(nav_title_fit(20, 100, 150), 20u);
  EXPECT_EQ(nav_title_fit(20, 0, 10), 20u);
  char name[4];
  trace_id_name(name, 1);
  EXPECT_STREQ(name, "wab");
  trace_id_name(name, 199);
  EXPECT_STREQ(name, "whr");
  EXPECT_FALSE(trace_rect_at("x", 1ull << 40, 0, 1, 1, 0, 0));
}

// A rect's pairs after text of every length: the whole line where it fits,
// else cut where the buffer ends, as pieces appended one by one are.
TEST(TraceLines, RectPairsCutWhereTheBufferEnds) {
  // ax and ay are the rect's position plus the offsets passed last: 1000000 + 12345 and 5 + 678.
  // The text is 42 long, so it fits whole up to a lead of 116.
  const std::string pairs = " x=12345 y=678 w=90 h=12 ax=1012345 ay=683";
  for (u64 lead = 0; lead <= 158; lead++) {
    u64 p = line_buf_append(0, std::string(lead, 'a').c_str());
    ASSERT_EQ(p, lead);
    std::string want = (std::string(lead, 'a') + pairs).substr(0, 158);
    u64 end = line_buf_append_rect(p, 12345, 678, 90, 12, 1000000, 5);
    // Stops here on a wrong length, before the next line reads that many bytes from line_buf.
    ASSERT_EQ(end, want.size()) << lead;
    EXPECT_EQ(std::string(line_buf, end), want) << lead;
  }
}

TEST(StartSelections, MotionLevels) {
  // Columns are value, lower threshold, upper threshold and level. Zero is level 0, and a
  // threshold belongs to the level above it: 39 gives 1, 40 gives 2, 50 gives 3.
  const u64 cases[][4] = {{0, 40, 50, 0}, {1, 40, 50, 1}, {39, 40, 50, 1}, {40, 40, 50, 2},
                          {49, 40, 50, 2}, {50, 40, 50, 3}, {900, 6, 12, 3}};
  for (auto& c : cases) EXPECT_EQ(motion_level_of_value(c[0], c[1], c[2]), c[3]) << c[0];
}
