// The dropdown, slider and text-field glue driven through the element layer
// in a real (headless) window: a dropdown opens its menu under itself, a
// chosen item reaches the dropdown's selection and its action, and sliders
// map their per-mille positions into the settings' ranges.
#include <gtest/gtest.h>

#include "kernel/user/settings/dispatch.h"
#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/pages/appearance/taskbar_settings.h"
#include "kernel/user/settings/pages/appearance/taskbar_settings.h"
#include "kernel/user/settings/pages/time_page.h"
#include "kernel/user/settings/element_ids.h"
#include "lib/base/msg.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/text_entry.h"
#include "tests/qexapp/ui_fixture.h"
#include "tests/support/page_rig.h"

namespace {

const char EDGES[] = "Bottom\nTop\nLeft\nRight";
const char REGIONS[] = "U\nE\nG\nA";

// A page with the taskbar edge dropdown (wide), the region dropdown (narrow),
// the taskbar size field and a slider.
void build_page() {
  i64 col = column_create(ui_content_parent());
  i64 edge = dropdown_create(row_create(col), dropdown_caption(ID_TASKBAR_EDGE, EDGES), ID_TASKBAR_EDGE);
  element_set_size(edge, 240, 30);
  i64 region = dropdown_create(row_create(col), dropdown_caption(ID_TIME_REGION, REGIONS), ID_TIME_REGION);
  element_set_size(region, 100, 30);
  text_field_create(col, ID_TASKBAR_SIZE, 0, taskbar_size_text);
  slider_create(col, ID_MOUSE_ACCEL, 200, 0);
}

i64 choose_row(u64 row) {
  UiRoot::click(rig_menu_row_x(), rig_menu_row_y(row));
  return ui_step();
}

class DropdownPath : public ::testing::Test {
 protected:
  UiRoot r;
  void SetUp() override {
    msg_init();
    dropdowns = DropdownState{};
    taskbar = TaskbarSettings{0, 28, 104, 0, 1, 0};
    taskbar_size_field_refresh();
    ASSERT_TRUE(r.start(build_page, 600, 400));
  }
};

}  // namespace

TEST_F(DropdownPath, MenuOpensUnderTheDropdownAndTheChoiceActs) {
  i64 node = element_find(ID_TASKBAR_EDGE);
  ASSERT_GE(node, 0);
  EXPECT_EQ(element_width(node), 240);
  dispatch(ID_TASKBAR_EDGE);
  ASSERT_TRUE(popup_menu_is_open());
  const PopupMenu& m = ui_state()->popup;
  EXPECT_EQ(m.x, element_x(node));
  EXPECT_EQ(m.y, element_y(node) + element_height(node) + 2);
  EXPECT_EQ(dropdowns.open_id, (u64)ID_TASKBAR_EDGE);
  ui_step();

  // The left edge: the size field shows the width in the same pass.
  EXPECT_EQ(choose_row(2), UI_STEP_POPUP_CHOICE);
  dispatch(UI_STEP_POPUP_CHOICE);
  EXPECT_EQ(dropdowns.selected[ID_TASKBAR_EDGE], 2u);
  EXPECT_EQ(taskbar.edge, 2u);
  EXPECT_STREQ(taskbar_size_text, "104");
  EXPECT_STREQ(text_field_text(ID_TASKBAR_SIZE), "104");
  ui_step();
  EXPECT_STREQ(dropdowns.captions[ID_TASKBAR_EDGE], "Left");
}

TEST_F(DropdownPath, NarrowDropdownGetsAWideMenuAndARegionResetsTheZone) {
  dropdowns.selected[ID_TIME_ZONE] = 5;
  dispatch(ID_TIME_REGION);
  ASSERT_TRUE(popup_menu_is_open());
  EXPECT_EQ(ui_state()->popup.width, (i64)DROPDOWN_MENU_MIN_W);
  ui_step();
  EXPECT_EQ(choose_row(3), UI_STEP_POPUP_CHOICE);
  dispatch(UI_STEP_POPUP_CHOICE);
  EXPECT_EQ(dropdowns.selected[ID_TIME_REGION], 3u);
  EXPECT_EQ(dropdowns.selected[ID_TIME_ZONE], 0u);
}

TEST_F(DropdownPath, NoElementNoMenu) {
  dropdowns.open_id = ID_TASKBAR_EDGE;
  dispatch(ID_TRANSPARENCY);  // no such element on this page
  EXPECT_FALSE(popup_menu_is_open());
  EXPECT_EQ(dropdowns.open_id, (u64)ID_TASKBAR_EDGE);
  // A choice that arrives for an id that is no dropdown only runs the bracket.
  dropdowns.open_id = ID_ACCENT_FIELD;
  dispatch(UI_STEP_POPUP_CHOICE);
  EXPECT_EQ(dropdowns.selected[ID_ACCENT_FIELD], 0u);
}

// Where the page rig presses a slider to reach a per mille.
TEST_F(DropdownPath, TheRigsSliderPressReachesThePosition) {
  i64 node = element_find(ID_MOUSE_ACCEL);
  ASSERT_GE(node, 0);
  for (u64 permille : {0u, 1u, 333u, 500u, 999u, 1000u}) {
    i64 before = control_value(ID_MOUSE_ACCEL);
    UiRoot::click(rig_slider_x(node, permille), element_y(node) + element_height(node) / 2);
    i64 reported = ui_step();
    i64 got = control_value(ID_MOUSE_ACCEL);
    // A slider is reported when its value changed, not for a click that
    // leaves it where it was.
    EXPECT_EQ(reported, got != before ? ID_MOUSE_ACCEL : 0) << permille;
    // The nearest position from above: one pixel of the track is 1000 / travel.
    i64 pixel = 1000 / (element_width(node) - element_height(node)) + 1;
    EXPECT_GE(got, (i64)permille) << permille;
    EXPECT_LE(got, (i64)permille + pixel) << permille;
  }
}

TEST_F(DropdownPath, SlidersMapThroughTheValueTable) {
  slider_value_set(ID_MOUSE_ACCEL, 0, 5, 7);
  EXPECT_EQ(control_value(ID_MOUSE_ACCEL), 1000);
  EXPECT_EQ(slider_value_get(ID_MOUSE_ACCEL, 0, 5), 5u);
  control_value_set(ID_MOUSE_ACCEL, 500);
  EXPECT_EQ(slider_value_get(ID_MOUSE_ACCEL, 0, 5), 3u);
}

TEST_F(DropdownPath, RegistryCarriesTheSizeField) {
  field_registry = TextFieldRegistry{};
  field_registry_init();
  text_field_set_text(ID_TASKBAR_SIZE, "12345678901234567890");
  field_registry_pull();
  EXPECT_STREQ(taskbar_size_text, "1234567");  // 7 bytes and the NUL
}
