// The display page's data: the step tables, the custom-mode field numbers and
// the texts from the driver's answers.
#include <gtest/gtest.h>

#include <string>

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/pages/display/display_data.h"
#include "lib/base/msg.h"
#include "kernel/user/settings/element_ids.h"
#include "tests/support/page_rig.h"
#include "tests/support/temp_root.h"

namespace {

class DisplayData : public ::testing::Test {
 protected:
  TempRoot root;
  void SetUp() override {
    root.populate_default();
    msg_init();
    dropdowns = DropdownState{};
  }
};

}  // namespace

TEST(Display, NearestStep) {
  const u64 cases[][3] = {{85, DSTEP_BRIGHTNESS, 1}, {115, DSTEP_BRIGHTNESS, 2}, {175, DSTEP_SATURATION, 3},
                          {~0ull - 5, DSTEP_GAMMA, 0}, {220, DSTEP_GAMMA, 5},    {201, 9, 4}};
  for (auto& c : cases) EXPECT_EQ(display_nearest_step(c[0], c[1]), c[2]) << c[0];
  EXPECT_EQ(display_brightness_step(9), 200u);
  EXPECT_EQ(display_gamma_step(0), 45u);
  EXPECT_EQ(display_saturation_step(5), 200u);
  EXPECT_EQ(display_field_number("1234567890123"), 123456789012u);
  EXPECT_EQ(display_field_number("x1"), 0u);
}

TEST_F(DisplayData, DisplayTextsFromTheDriver) {
  root.host_conf("display_vram=16777216\n");
  display_modes_text();
  EXPECT_EQ(display_page.mode_count, 10u);
  EXPECT_EQ(std::string(display_page.modes_text).substr(0, 22), "640 x 480\n800 x 600\n10");
  display_card_text();
  EXPECT_STREQ(display_page.card_line, "Card: 16384 KiB memory, native 1920 x 1080");
  EXPECT_STREQ(display_page.depth_line, "Colour depth: 32 bits");
  EXPECT_EQ(display_countdown_text(), 0u);
  EXPECT_STREQ(display_page.countdown_line, " ");
  display_saved_mode_text();
  EXPECT_STREQ(display_page.saved_mode_line, "No custom mode saved.");
  display_custom_check_text(1366);
  EXPECT_STREQ(display_page.custom_check_line, "The display driver gave no answer.");
  root.host_conf("display_card=0\n");
  display_modes_text();
  EXPECT_EQ(display_page.mode_count, 0u);
  EXPECT_STREQ(display_page.modes_text, "No display adapter");
  display_card_text();
  EXPECT_STREQ(display_page.card_line, "Card: not probed");
  EXPECT_STREQ(display_page.depth_line, "Colour depth unknown");
}

// Start-up takes the driver's state into the page: the custom-mode fields,
// the dropdowns; a machine without an adapter keeps the defaults.
TEST(DisplayPage, StartsFromTheDriversState) {
  struct Case {
    const char* conf;
    const char* width;
    u64 rotation, brightness, gamma;
  } cases[] = {
      {"display_rotation=270\ndisplay_brightness=160\ndisplay_gamma=45\n", "1920", 3, 4, 0},
      {"display_card=0\n", "", 0, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conf);
    page_rig_isolated([&c] {
      PageRig rig(c.conf);
      rig.open(PAGE_DISPLAY);
      EXPECT_EQ(rig.text(ID_CUSTOM_WIDTH), c.width);
      EXPECT_EQ(dropdowns.selected[ID_DISPLAY_ROTATION], c.rotation);
      EXPECT_EQ(dropdowns.selected[ID_DISPLAY_BRIGHTNESS], c.brightness);
      EXPECT_EQ(dropdowns.selected[ID_DISPLAY_GAMMA], c.gamma);
    });
  }
}
