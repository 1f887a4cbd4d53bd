// The display page: the step tables, the custom-mode field numbers and the
// texts from the driver's answers; start-up from the driver's state, apply
// with each answer of the settings service, the keep-or-revert countdown
// over virtual time, and the custom mode.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/pages/display/display_data.h"
#include "lib/base/msg.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/overview_texts.h"
#include "lib/qexapp/table.h"
#include "tests/support/page_data.h"
#include "tests/support/page_rig.h"
#include "tests/support/temp_root.h"

namespace {

using DisplayData = PageData;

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
  EXPECT_STREQ(display_page.card_line, "Card 16384 KiB, screen 1920 x 1080");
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
  EXPECT_STREQ(display_page.modes_text, "No display adapter\n");
  display_card_text();
  EXPECT_STREQ(display_page.card_line, "Card not probed");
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

namespace {

std::string kernel_state(const PageRig& rig) {
  return rig.root.exists("/host/kernel.state") ? rig.root.read("/host/kernel.state") : "";
}

bool state_has(const PageRig& rig, const std::string& line) {
  std::string s = "\n" + kernel_state(rig);
  return s.find("\n" + line + "\n") != std::string::npos;
}

}  // namespace

// Apply: the brightness through the service (to the driver only when there
// is none), the other steps, scale and rotation to the driver, and the
// selected mode switched with the status saying what the driver shows.
TEST(DisplayPage, ApplyForEveryAnswer) {
  struct Case {
    const char* what;
    std::function<void(RigService&)> answer;
    i64 row;  // the selected mode; past the list: none
    const char* brightness_at_driver;  // nullptr: the driver's own stays
    std::string status;
  } cases[] = {
      {"ok", [](RigService&) {}, 0, nullptr, "settings.status.mode_ok 640 x 480"},
      {"refused", [](RigService& s) { s.refuse("call settings.set", "display.brightness"); }, 1, nullptr,
       "settings.status.mode_ok 800 x 600"},
      {"no service", [](RigService& s) { s.absent(); }, 2, "display_brightness=200",
       "settings.status.mode_ok 1024 x 768"},
      // No row marked: the mode on the screen stays, and the status says so.
      {"no mode", [](RigService&) {}, 99, nullptr, "settings.status.mode_kept 1920 x 1080"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page_rig_isolated([&c] {
      PageRig rig;
      rig.open(PAGE_DISPLAY);
      c.answer(rig.service);
      ASSERT_TRUE(rig.choose(ID_DISPLAY_BRIGHTNESS, 5));
      ASSERT_TRUE(rig.choose(ID_DISPLAY_ROTATION, 3));
      ASSERT_TRUE(rig.choose(ID_DISPLAY_SATURATION, 0));
      table_select_row(ID_DISPLAY_MODES, c.row);
      ASSERT_TRUE(rig.click(ID_DISPLAY_APPLY));
      bool asked = false;
      for (const std::string& r : rig.service.requests())
        asked = asked || r == "call settings.set\nkey=display.brightness\nvalue=100\n";
      EXPECT_EQ(asked, std::string(c.what) != "no service");
      if (c.brightness_at_driver) {
        EXPECT_TRUE(state_has(rig, c.brightness_at_driver)) << kernel_state(rig);
      } else {
        EXPECT_EQ(kernel_state(rig).find("display_brightness="), std::string::npos) << kernel_state(rig);
      }
      // Rotation and saturation reach the driver whatever became of the mode.
      EXPECT_TRUE(state_has(rig, "display_rotation=270")) << kernel_state(rig);
      EXPECT_TRUE(state_has(rig, "display_saturation=0")) << kernel_state(rig);
      std::string want = c.status;
      size_t blank = want.find(' ');
      std::string key = want.substr(0, blank);
      want = msg_text(key.c_str()) + (blank == std::string::npos ? "" : want.substr(blank + 1));
      EXPECT_EQ(rig.status(), want);
      EXPECT_EQ(display_countdown_text(), c.row < 3 ? 1u : 0u);
    });
  }
}

// A switched mode runs as a test: the countdown counts down on the page, and
// the driver goes back by itself unless the mode is kept.
PAGE_TEST(DisplayPage, CountdownRevertsUnlessKept) {
  PageRig rig("display_test_ms=15000\n");
  rig.open(PAGE_DISPLAY);
  table_select_row(ID_DISPLAY_MODES, 1);
  ASSERT_TRUE(rig.click(ID_DISPLAY_APPLY));
  std::string first = display_page.countdown_line;
  EXPECT_NE(first.find("15"), std::string::npos) << first;
  rig.advance_ms(1500);
  std::string later = display_page.countdown_line;
  EXPECT_NE(later.find("14"), std::string::npos) << later;
  EXPECT_STREQ(overview.resolution_line, (std::string(msg_text("settings.label.resolution")) + "800 x 600").c_str());
  rig.advance_ms(14000);
  EXPECT_EQ(rig.status(), msg_text("settings.status.revert"));
  EXPECT_STREQ(display_page.countdown_line, msg_text("settings.display.cust.space"));
  EXPECT_STREQ(overview.resolution_line, (std::string(msg_text("settings.label.resolution")) + "1920 x 1080").c_str());
  // Said once: the next status stays.
  status_set("settings.status.ready");
  rig.advance_ms(2000);
  EXPECT_EQ(rig.status(), msg_text("settings.status.ready"));

  // Kept: the end of the test reports nothing, and the mode stays.
  table_select_row(ID_DISPLAY_MODES, 1);
  ASSERT_TRUE(rig.click(ID_DISPLAY_APPLY));
  ASSERT_TRUE(rig.click(ID_DISPLAY_KEEP));
  EXPECT_EQ(rig.status(), msg_text("settings.status.keep"));
  rig.advance_ms(20000);
  EXPECT_EQ(rig.status(), msg_text("settings.status.keep"));
  EXPECT_TRUE(state_has(rig, "display_width=800")) << kernel_state(rig);

  // Go back: the mode before the test returns at once.
  table_select_row(ID_DISPLAY_MODES, 2);
  ASSERT_TRUE(rig.click(ID_DISPLAY_APPLY));
  ASSERT_TRUE(rig.click(ID_DISPLAY_REVERT));
  EXPECT_EQ(rig.status(), msg_text("settings.status.revert"));
  EXPECT_EQ(display_countdown_text(), 0u);
  EXPECT_STREQ(overview.resolution_line, (std::string(msg_text("settings.label.resolution")) + "800 x 600").c_str());
}

// A custom mode checked or set: the driver's verdict on the page, the depth
// 32 when its field holds no number, and a number too long for its 16 bits
// held at the largest rather than run into the next one.
TEST(DisplayPage, CustomModeCheckAndSet) {
  struct Case {
    const char *width, *height, *depth;
    i32 button;
    // The check line: catalogue keys and plain texts in turn ("#" a key).
    std::vector<std::string> check;
    bool saved;
  } cases[] = {
      {"1366", "768", "", ID_CUSTOM_CHECK, {"#settings.display.cust.width", "1366", "#settings.display.cust.mult8"},
       false},
      {"1368", "768", "0", ID_CUSTOM_CHECK, {"#settings.display.cust.ok", "4202496"}, false},
      {"1368", "768", "", ID_CUSTOM_SET, {"#settings.display.cust.ok", "4202496"}, true},
      {"1368", "9999999", "32", ID_CUSTOM_CHECK,
       {"#settings.display.cust.range", "65535", "#settings.display.cust.space", "200", "#settings.display.cust.to",
        "2304"},
       false},
      {"1368", "768", "12", ID_CUSTOM_CHECK, {"#settings.display.cust.depth", "12", "#settings.display.cust.bits"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.width) + "x" + c.height + "x" + c.depth);
    page_rig_isolated([&c] {
      PageRig rig;
      rig.open(PAGE_DISPLAY);
      ASSERT_TRUE(rig.set_text(ID_CUSTOM_WIDTH, c.width));
      ASSERT_TRUE(rig.set_text(ID_CUSTOM_HEIGHT, c.height));
      ASSERT_TRUE(rig.set_text(ID_CUSTOM_DEPTH, c.depth));
      ASSERT_TRUE(rig.click(c.button));
      std::string want;
      for (const std::string& piece : c.check) want += piece[0] == '#' ? msg_text(piece.c_str() + 1) : piece;
      EXPECT_EQ(std::string(display_page.custom_check_line), want);
      EXPECT_EQ(std::string(display_page.saved_mode_line).find("1368 x 768") != std::string::npos, c.saved)
          << display_page.saved_mode_line;
      EXPECT_EQ(state_has(rig, "display_width=1368"), c.saved) << kernel_state(rig);
    });
  }
}

// Every mode the driver names is a row of the list, the last one too: the
// list marks the mode in force, the last row can be chosen and applied, and
// a machine without a card says so in the list.
PAGE_TEST(DisplayPage, EveryModeIsARowOfTheList) {
  PageRig rig;
  rig.open(PAGE_DISPLAY);
  i64 slot = table_index(ID_DISPLAY_MODES);
  ASSERT_GE(slot, 0);
  ASSERT_EQ(table_text_rows(display_page.modes_text, false), 10u);
  EXPECT_STREQ(table_cell_text((u64)slot, 9, 0), "3840 x 2160");
  EXPECT_EQ(table_selected_row(ID_DISPLAY_MODES), 7);  // 1920 x 1080, the mode in force
  ASSERT_TRUE(rig.click_row(ID_DISPLAY_MODES, 0));
  rig.key("End");
  ASSERT_EQ(table_selected_row(ID_DISPLAY_MODES), 9);
  ASSERT_TRUE(rig.click(ID_DISPLAY_APPLY));
  EXPECT_EQ(rig.status(), std::string(msg_text("settings.status.mode_ok")) + "3840 x 2160");
  ASSERT_TRUE(rig.click(ID_DISPLAY_KEEP));
  EXPECT_TRUE(state_has(rig, "display_width=3840")) << kernel_state(rig);
  EXPECT_EQ(table_selected_row(ID_DISPLAY_MODES), 9);
  rig.png("display-modes");
}

PAGE_TEST(DisplayPage, WithoutACardTheListSaysSo) {
  PageRig rig("display_card=0\n");
  rig.open(PAGE_DISPLAY);
  i64 slot = table_index(ID_DISPLAY_MODES);
  ASSERT_GE(slot, 0);
  ASSERT_EQ(table_text_rows(display_page.modes_text, false), 1u);
  EXPECT_STREQ(table_cell_text((u64)slot, 0, 0), msg_text("settings.display.nocard"));
  // The row names no mode: Apply switches nothing.
  ASSERT_TRUE(rig.click_row(ID_DISPLAY_MODES, 0));
  ASSERT_TRUE(rig.click(ID_DISPLAY_APPLY));
  EXPECT_EQ(kernel_state(rig).find("display_width="), std::string::npos) << kernel_state(rig);
  EXPECT_EQ(rig.status(), msg_text("settings.status.mode_fail"));
}

// With a custom mode in force the list marks no row, so an Apply made for
// the brightness alone leaves the screen's mode as it is; a mode tried and
// reverted leaves the mark on the mode in force again.
PAGE_TEST(DisplayPage, ACustomModeMarksNoRowAndApplyKeepsIt) {
  PageRig rig;
  rig.open(PAGE_DISPLAY);
  ASSERT_TRUE(rig.set_text(ID_CUSTOM_WIDTH, "1368"));
  ASSERT_TRUE(rig.set_text(ID_CUSTOM_HEIGHT, "768"));
  ASSERT_TRUE(rig.click(ID_CUSTOM_SET));
  ASSERT_TRUE(state_has(rig, "display_width=1368")) << kernel_state(rig);
  EXPECT_LT(table_selected_row(ID_DISPLAY_MODES), 0);
  ASSERT_TRUE(rig.choose(ID_DISPLAY_BRIGHTNESS, 4));
  ASSERT_TRUE(rig.click(ID_DISPLAY_APPLY));
  EXPECT_TRUE(state_has(rig, "display_width=1368")) << kernel_state(rig);
  EXPECT_TRUE(state_has(rig, "display_height=768")) << kernel_state(rig);
  EXPECT_EQ(rig.status(), std::string(msg_text("settings.status.mode_kept")) + "1368 x 768");
  EXPECT_EQ(display_countdown_text(), 0u);  // no mode under test

  // A list mode tried, then reverted: the mark follows the mode in force.
  ASSERT_TRUE(rig.click_row(ID_DISPLAY_MODES, 1));
  ASSERT_TRUE(rig.click(ID_DISPLAY_APPLY));
  ASSERT_TRUE(rig.click(ID_DISPLAY_REVERT));
  EXPECT_LT(table_selected_row(ID_DISPLAY_MODES), 0);
  ASSERT_TRUE(rig.click(ID_DISPLAY_APPLY));
  EXPECT_TRUE(state_has(rig, "display_width=1368")) << kernel_state(rig);
}
