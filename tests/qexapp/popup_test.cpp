// The popup menu and the tooltips.
#include <gtest/gtest.h>

#include "tests/qexapp/ui_fixture.h"

namespace {

const char ITEMS[] = "Hell\0Dunkel\0System\0Kontrast\0Eigene";
i64 g_button;

void build_one_button() { g_button = button_create(ui_content_parent(), "Modus", 40); }

}  // namespace

TEST(UiPopup, PlacementKeepsThePanelInsideTheCanvas) {
  struct Case {
    u64 scale;
    i64 x, y, width;
    u64 count;
    i64 want_x, want_y, want_height;
  };
  const Case cases[] = {
      {1, 20, 600, 100, 5, 20, 552, 148},   // moved up to end at the bottom edge
      {1, 900, 10, 200, 2, 824, 10, 64},    // moved left to end at the right edge
      {1, 50, 10, 2000, 1, 0, 10, 36},      // wider than the canvas: x = 0
      {2, 20, 100, 100, 3, 20, 100, 184},   // rows and insets scale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    UiRoot r;
    ASSERT_TRUE(r.start(build_one_button, 1024, 700));
    ui_state()->scale = c.scale;
    popup_menu_open(c.x, c.y, c.width, ITEMS, c.count);
    const PopupMenu& m = ui_state()->popup;
    EXPECT_EQ(m.x, c.want_x);
    EXPECT_EQ(m.y, c.want_y);
    EXPECT_EQ(popup_menu_height(), c.want_height);
    EXPECT_EQ(popup_row_height(), 28 * (i64)c.scale);
    ui_state()->scale = 1;
  }
}

TEST(UiPopup, ItemUnderAPoint) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_one_button));
  popup_menu_open(100, 50, 120, ITEMS, 3);  // rows at y 54..82, 82..110, 110..138
  const i64 cases[][3] = {{100, 54, 0}, {219, 81, 0}, {150, 82, 1}, {150, 137, 2}, {150, 138, -1},
                          {150, 53, -1}, {99, 60, -1}, {220, 60, -1}};
  for (const auto& c : cases) EXPECT_EQ(popup_menu_item_at(c[0], c[1]), c[2]) << c[0] << "," << c[1];
}

TEST(UiPopup, ChoicesReturnTheirCodes) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_one_button));

  // Enter without a move chooses the first item.
  popup_menu_open(100, 50, 120, ITEMS, 5);
  UiRoot::key("Enter");
  EXPECT_EQ(ui_step(), UI_STEP_POPUP_CHOICE);
  EXPECT_FALSE(popup_menu_is_open());
  EXPECT_EQ(popup_menu_take_choice(), 1u);
  EXPECT_EQ(popup_menu_take_choice(), 0u);

  // Down past the last item stays there; Up on the first stays there.
  popup_menu_open(100, 50, 120, ITEMS, 3);
  for (int i = 0; i < 4; ++i) UiRoot::key("Down");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(ui_state()->popup.highlight, 2);
  for (int i = 0; i < 4; ++i) UiRoot::key("Up");
  UiRoot::key("Down");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(ui_state()->popup.highlight, 1);
  r.save_png("qexapp_popup");
  UiRoot::key("Enter");
  EXPECT_EQ(ui_step(), UI_STEP_POPUP_CHOICE);
  EXPECT_EQ(popup_menu_take_choice(), 2u);

  // A move highlights, a press on an item chooses it.
  popup_menu_open(100, 50, 120, ITEMS, 3);
  UiRoot::move(150, 120);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(ui_state()->popup.highlight, 2);
  UiRoot::click(150, 90);
  EXPECT_EQ(ui_step(), UI_STEP_POPUP_CHOICE);
  EXPECT_EQ(popup_menu_take_choice(), 2u);

  // Escape closes without a choice.
  popup_menu_open(100, 50, 120, ITEMS, 3);
  UiRoot::key("Esc");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_FALSE(popup_menu_is_open());
  EXPECT_EQ(popup_menu_take_choice(), 0u);
}

TEST(UiPopup, PressOutsideClosesAndReachesNothingElse) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_one_button));
  popup_menu_open(300, 150, 120, ITEMS, 3);
  // The press lands on the button under the menu's outside: it only closes.
  UiRoot::click(UiRoot::cx(g_button), UiRoot::cy(g_button));
  EXPECT_EQ(ui_step(), 0);
  EXPECT_FALSE(popup_menu_is_open());
  EXPECT_EQ(popup_menu_take_choice(), 0u);
  EXPECT_EQ(element_focused_id(), 0);
  // A wheel while open neither scrolls nor reaches the router.
  popup_menu_open(300, 150, 120, ITEMS, 3);
  InputRecord wheel{INPUT_WHEEL_V, 0, 310, 160, 3};
  EXPECT_EQ(ui_step_record(wheel, 0), 0);
  EXPECT_TRUE(popup_menu_is_open());
}

TEST(UiPopup, PanelIsPaintedOverTheScene) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_one_button));
  u32 before = UiRoot::pixel(200, 100);
  popup_menu_open(150, 60, 160, ITEMS, 3);
  EXPECT_EQ(ui_step(), 0);
  r.save_png("qexapp_popup_open");
  // The highlighted first row is filled with the selection colour.
  u32 selection = qexb_swap_rb(uitheme_palette(qexb_theme())[UI_SELECT_BG]) & 0xFFFFFF;
  EXPECT_EQ(UiRoot::pixel(280, 78), selection);
  EXPECT_NE(UiRoot::pixel(200, 100), before);
  UiRoot::key("Esc");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(UiRoot::pixel(200, 100), before);
}

TEST(UiTooltip, ShownAfterTheDelayOnTheVirtualClock) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_one_button));
  ASSERT_TRUE(tooltip_set(40, "Hell oder dunkel"));
  EXPECT_STREQ(tooltip_text(40), "Hell oder dunkel");
  EXPECT_EQ(tooltip_text(41), nullptr);
  i64 x = UiRoot::cx(g_button), y = UiRoot::cy(g_button);
  UiRoot::move(x, y);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_FALSE(tooltip_shown());
  host_clock_advance_ms(449);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_FALSE(tooltip_shown());
  u32 before = UiRoot::pixel(x + 20, y + 30);
  host_clock_advance_ms(1);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_TRUE(tooltip_shown());
  r.save_png("qexapp_tooltip");
  EXPECT_NE(UiRoot::pixel(x + 20, y + 30), before);  // the panel below the pointer
  // A press hides it; the same element must be hovered anew.
  UiRoot::press(x, y);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_FALSE(tooltip_shown());
  EXPECT_EQ(UiRoot::pixel(x + 20, y + 30), before);
  host_clock_advance_ms(1000);
  UiRoot::release(x, y);
  EXPECT_EQ(ui_step(), 40);
  EXPECT_FALSE(tooltip_shown());
}

TEST(UiTooltip, PointerOverAnElementWithoutTextShowsNothing) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_one_button));
  UiRoot::move(UiRoot::cx(g_button), UiRoot::cy(g_button));
  EXPECT_EQ(ui_step(), 0);
  host_clock_advance_ms(5000);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_FALSE(tooltip_shown());
}
