// Sliders and dropdowns driven by the pointer through the real program: a
// slider's change reaches its page once, a dropdown's menu opens on the
// current choice, and every page's sliders show their values.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/pages/mouse_page.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/popup_menu.h"
#include "lib/qexapp/ui_parts.h"
#include "lib/qexapp/ui_state.h"
#include "tests/support/page_rig.h"

namespace {

// The set requests of a key the service received.
std::vector<std::string> sets_of(const RigService& service, const std::string& key) {
  std::vector<std::string> out;
  for (const std::string& r : service.requests())
    if (r.rfind("call settings.set\nkey=" + key + "\n", 0) == 0) out.push_back(r);
  return out;
}

}  // namespace

// A click on a slider sends one request, however long the button is held;
// a drag sends one per position it passes, each with its own value.
PAGE_TEST(SliderPath, OneRequestPerChange) {
  PageRig rig;
  rig.open(PAGE_MOUSE);
  i64 node = element_find(ID_MOUSE_SPEED);
  ASSERT_GE(node, 0);
  i64 y = element_y(node) + element_height(node) / 2;
  rig.press_at(rig_slider_x(node, 250), y);
  rig.advance_ms(200);  // held while the page stores and the tree is built again
  rig.release_at(rig_slider_x(node, 250), y);
  std::vector<std::string> sets = sets_of(rig.service, "mouse.speed");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0], "call settings.set\nkey=mouse.speed\nvalue=" + std::to_string(mouse.speed) + "\n");
  EXPECT_NEAR((double)mouse.speed, 10 + 0.25 * 390, 2);

  node = element_find(ID_MOUSE_SPEED);
  rig.press_at(rig_slider_x(node, 200), y);
  for (u64 permille : {400u, 600u, 800u}) rig.drag_to(rig_slider_x(element_find(ID_MOUSE_SPEED), permille), y);
  rig.release_at(rig_slider_x(element_find(ID_MOUSE_SPEED), 800), y);
  sets = sets_of(rig.service, "mouse.speed");
  ASSERT_EQ(sets.size(), 5u);
  EXPECT_EQ(std::set<std::string>(sets.begin() + 1, sets.end()).size(), 4u);
  EXPECT_EQ(sets.back(), "call settings.set\nkey=mouse.speed\nvalue=" + std::to_string(mouse.speed) + "\n");
  EXPECT_NEAR((double)mouse.speed, 10 + 0.8 * 390, 2);
  // A click that leaves the slider where it stands sends nothing.
  node = element_find(ID_MOUSE_SPEED);
  rig.press_at(rig_slider_x(node, 800), y);
  rig.release_at(rig_slider_x(node, 800), y);
  EXPECT_EQ(sets_of(rig.service, "mouse.speed").size(), 5u);
}

// An open dropdown marks its current choice, not its first item: the
// transparency "Subtle" and a region chosen before. Enter keeps it.
PAGE_TEST(DropdownMenu, MarksTheCurrentChoice) {
  PageRig rig;
  rig.open(PAGE_APPEARANCE);
  ASSERT_EQ(dropdowns.selected[ID_TRANSPARENCY], 1u);  // subtle, the default root's
  ASSERT_TRUE(rig.click(ID_TRANSPARENCY));
  ASSERT_TRUE(popup_menu_is_open());
  EXPECT_EQ(ui_state()->popup.highlight, 1);
  // The marked row is painted in the selection colour, the others alike.
  auto row_pixel = [](uint64_t row) { return rig_menu_row_y(row) - POPUP_ROW / 2 + 3; };
  i64 x = ui_state()->popup.x + POPUP_INSET + 7;
  EXPECT_NE(rig.pixel(x, row_pixel(1)), rig.pixel(x, row_pixel(0)));
  EXPECT_EQ(rig.pixel(x, row_pixel(0)), rig.pixel(x, row_pixel(2)));
  rig.png("dropdown-current-choice");
  rig.key("Enter");
  EXPECT_FALSE(popup_menu_is_open());
  EXPECT_EQ(dropdowns.selected[ID_TRANSPARENCY], 1u);

  rig.open(PAGE_TIME);
  ASSERT_TRUE(rig.choose(ID_TIME_REGION, 1));  // Western and central Europe
  ASSERT_TRUE(rig.click(ID_TIME_REGION));
  ASSERT_TRUE(popup_menu_is_open());
  EXPECT_EQ(ui_state()->popup.highlight, 1);
  rig.key("Esc");
}

// Every page's sliders show their values: the labels of pages left behind
// do not take the slots of the next page's.
PAGE_TEST(SliderLabels, EveryPageShowsItsSlidersValues) {
  PageRig rig;
  rig.open(PAGE_APPEARANCE);
  rig.open(PAGE_MOUSE);
  rig.open(PAGE_POWER);
  for (i32 id : {ID_SCREEN_OFF_BATTERY, ID_SCREEN_OFF_MAINS, ID_STANDBY_BATTERY, ID_STANDBY_MAINS}) {
    SCOPED_TRACE(id);
    i64 index = -1;
    for (u64 i = 0; i < slider_label_count(); i++)
      if (ui_state()->slider_labels[i].id == id) index = (i64)i;
    ASSERT_GE(index, 0);
    i64 x, y, w, h;
    ASSERT_TRUE(slider_label_box((u64)index, &x, &y, &w, &h));
    EXPECT_NE(std::string(slider_label_text((u64)index)), "");
    // The number is drawn: the box holds more than the card's colour.
    std::set<uint32_t> colours;
    for (i64 py = y; py < y + h; py++)
      for (i64 px = x; px < x + w; px++) colours.insert(rig.pixel(px, py));
    EXPECT_GT(colours.size(), 2u);
  }
}
