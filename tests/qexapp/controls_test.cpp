// Controls driven through the input step with injected pointer and key
// input: value changes, the ids the step reports, focus and the disabled
// state; the value table's rules and the label texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/qexapp/controls.h"
#include "lib/qexapp/roles.h"
#include "lib/qexapp/ui_parts.h"
#include "lib/wlib/bridge.h"
#include "tests/qexapp/ui_fixture.h"

namespace {

constexpr ElementId TOGGLE = 31, OFF_TOGGLE = 32, SLIDER = 40, SEGMENT = 50, DROPDOWN = 60;
i64 g_toggle, g_disabled, g_slider, g_segments, g_dropdown;
bool g_toggle_initial = false;
bool g_disable_toggle = false;
const char g_labels[3][8] = {"Auto", "Hell", "Dunkel"};

void build_controls() {
  i64 root = ui_content_parent();
  g_toggle = toggle_row_create(root, "Natural scrolling", TOGGLE, g_toggle_initial);
  g_disabled = toggle_row_create(root, "Locked", OFF_TOGGLE, true);
  element_set_enabled(g_disabled, false);
  if (g_disable_toggle) element_set_enabled(g_toggle, false);
  i64 row = row_create(root);
  g_slider = slider_create(row, SLIDER, 200, 0);
  slider_label_set(SLIDER, 10, 400, true);
  g_segments = segmented_create(root, SEGMENT, &g_labels[0][0], 8, 3, 1, 90);
  g_dropdown = dropdown_create(root, "Deutsch", DROPDOWN);
}

struct ControlsRoot : UiRoot {
  ControlsRoot() {
    g_toggle_initial = false;
    g_disable_toggle = false;
  }
};

}  // namespace

TEST(UiControls, ToggleFlipsOnClickAndSpaceAndReportsItsId) {
  ControlsRoot r;
  ASSERT_TRUE(r.start(build_controls));
  r.save_png("qexapp_controls");
  EXPECT_EQ(control_value(TOGGLE), 0);
  r.click(UiRoot::cx(g_toggle), UiRoot::cy(g_toggle));
  EXPECT_EQ(ui_step(), TOGGLE);
  EXPECT_EQ(control_value(TOGGLE), 1);
  EXPECT_EQ(element_focused_id(), TOGGLE);
  // The poll of the next pass sees no change.
  EXPECT_EQ(ui_step(), 0);
  // Space on the focused toggle flips it back.
  r.key("Space");
  EXPECT_EQ(ui_step(), TOGGLE);
  EXPECT_EQ(control_value(TOGGLE), 0);
  // The value survives a rebuild (the page passes the same initial value).
  ui_request_rebuild();
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(control_value(TOGGLE), 0);
  EXPECT_EQ(widget_value(scene_widget(ui_scene(), (u64)element_find(TOGGLE))), 0u);
}

TEST(UiControls, OnToggleShowsTheAccentTrack) {
  ControlsRoot r;
  ASSERT_TRUE(r.start(build_controls));
  // The disabled toggle is on: its track is accent, knob at the right.
  i64 s = 1;
  i64 x = element_x(g_disabled), y = element_y(g_disabled), w = element_width(g_disabled), h = element_height(g_disabled);
  i64 tx = x + w - 40 * s, ty = y + (h - 18 * s) / 2;
  u32 accent = qexb_swap_rb(ui_role_colour(UI_ROLE_ACCENT) & 0xFFFFFF);
  EXPECT_EQ(r.pixel(tx + 6, ty + 9), accent);
  EXPECT_EQ(r.pixel(tx + 36 - 9, ty + 9), 0xFFFFFFu);
  // The off toggle's track is the panel colour inside a border.
  i64 ox = element_x(g_toggle) + element_width(g_toggle) - 40, oy = element_y(g_toggle) + (element_height(g_toggle) - 18) / 2;
  EXPECT_EQ(r.pixel(ox + 30, oy + 9), qexb_swap_rb(ui_role_colour(UI_ROLE_PANEL) & 0xFFFFFF));
  EXPECT_EQ(r.pixel(ox + 9, oy + 9), qexb_swap_rb(ui_role_colour(UI_ROLE_MUTED) & 0xFFFFFF));
}

TEST(UiControls, DisabledToggleTakesNoClickNorFocus) {
  ControlsRoot r;
  ASSERT_TRUE(r.start(build_controls));
  r.click(UiRoot::cx(g_disabled), UiRoot::cy(g_disabled));
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(control_value(OFF_TOGGLE), 1);
  EXPECT_NE(element_focused_id(), OFF_TOGGLE);
  // Tab from the first toggle skips the disabled one.
  element_focus(TOGGLE);
  r.key("Tab");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(element_focused_id(), SLIDER);
}

TEST(UiControls, SliderDragAndArrowsReportThroughThePoll) {
  ControlsRoot r;
  ASSERT_TRUE(r.start(build_controls));
  i64 x0 = element_x(g_slider), y = UiRoot::cy(g_slider), w = element_width(g_slider);
  r.press(x0 + 2, y);
  r.move(x0 + w / 2, y, 1);
  r.release(x0 + w / 2, y);
  EXPECT_EQ(ui_step(), SLIDER);
  i64 dragged = control_value(SLIDER);
  EXPECT_GT(dragged, 400);
  EXPECT_LT(dragged, 600);
  EXPECT_EQ(ui_step(), 0);
  // Right arrow on the focused slider: one step up, reported by the poll.
  element_focus(SLIDER);
  r.key("Right");
  EXPECT_EQ(ui_step(), SLIDER);
  EXPECT_EQ(control_value(SLIDER), dragged + 10);
  r.save_png("qexapp_slider");
}

// A slider is reported once per change: not again by the release that ends
// the press, not by a rebuild while the button is held (the page put the
// slider on its own step), and a change another result held back in its
// pass comes in the next one.
TEST(UiControls, SliderIsReportedOncePerChange) {
  ControlsRoot r;
  ASSERT_TRUE(r.start(build_controls));
  i64 x0 = element_x(g_slider), y = UiRoot::cy(g_slider), w = element_width(g_slider);
  r.press(x0 + w / 3, y);
  EXPECT_EQ(ui_step(), SLIDER);
  i64 pressed = control_value(SLIDER);
  // The page maps the position to its own step and shows that.
  control_value_set(SLIDER, pressed + 3);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(control_value(SLIDER), pressed + 3);
  r.release(x0 + w / 3, y);
  EXPECT_EQ(ui_step(), 0);
  // Enter on the focused slider changes nothing and reports nothing.
  r.key("Enter");
  EXPECT_EQ(ui_step(), 0);

  // A toggle clicked and the slider pressed in one pass: the toggle first,
  // the slider in the next pass, then nothing more.
  r.click(UiRoot::cx(g_toggle), UiRoot::cy(g_toggle));
  r.press(x0 + 2 * w / 3, y);
  EXPECT_EQ(ui_step(), TOGGLE);
  EXPECT_EQ(ui_step(), SLIDER);
  EXPECT_GT(control_value(SLIDER), pressed + 3);
  r.release(x0 + 2 * w / 3, y);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(ui_step(), 0);
}

TEST(UiControls, SegmentAndDropdownReportTheirOwnIds) {
  ControlsRoot r;
  ASSERT_TRUE(r.start(build_controls));
  i64 third = element_find(SEGMENT + 2);
  ASSERT_GE(third, 0);
  EXPECT_EQ(element_width(third), 90);
  EXPECT_EQ(element_height(third), 30);
  r.click(UiRoot::cx(third), UiRoot::cy(third));
  EXPECT_EQ(ui_step(), SEGMENT + 2);
  r.click(UiRoot::cx(g_dropdown), UiRoot::cy(g_dropdown));
  EXPECT_EQ(ui_step(), DROPDOWN);
  // Enter on the focused dropdown activates it as well.
  r.key("Enter");
  EXPECT_EQ(ui_step(), DROPDOWN);
  // The selected option (1) is painted in the accent colour.
  i64 second = element_find(SEGMENT + 1);
  u32 accent = qexb_swap_rb(ui_role_colour(UI_ROLE_ACCENT) & 0xFFFFFF);
  EXPECT_EQ(r.pixel(element_x(second) + 8, element_y(second) + 3), accent);
  EXPECT_NE(r.pixel(element_x(third) + 8, element_y(third) + 3), accent);
}

TEST(UiControls, APageValueSetAgainOnARebuildIsShown) {
  ControlsRoot r;
  ASSERT_TRUE(r.start(build_controls));
  EXPECT_EQ(control_value(TOGGLE), 0);
  // The page's own state turns the setting on (its file changed).
  g_toggle_initial = true;
  ui_request_rebuild();
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(control_value(TOGGLE), 1);
  EXPECT_EQ(widget_value(scene_widget(ui_scene(), (u64)element_find(TOGGLE))), 1u);
  // A flip by the person that the page has not taken over yet survives the
  // next rebuild: the page passes the same initial value as before.
  r.click(UiRoot::cx(g_toggle), UiRoot::cy(g_toggle));
  EXPECT_EQ(ui_step(), TOGGLE);
  ui_request_rebuild();
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(control_value(TOGGLE), 0);
  // control_value_set stores and rebuilds; an unknown id stays unknown.
  control_value_set(SLIDER, 250);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(widget_value(scene_widget(ui_scene(), (u64)element_find(SLIDER))), 250u);
  control_value_set(999, 1);
  EXPECT_EQ(control_value_index(999), -1);
  EXPECT_EQ(control_value(999), 0);
}

TEST(UiControls, ValueTableRefusesLoudlyWhenFull) {
  ControlsRoot r;
  ASSERT_TRUE(r.start(build_controls));
  u64 before = control_value_count();
  for (u64 i = before; i < UI_CONTROL_VALUES; ++i) control_value_register(-1, (ElementId)(10000 + i), 1);
  EXPECT_EQ(control_value_count(), UI_CONTROL_VALUES);
  testing::internal::CaptureStdout();
  control_value_register(-1, 99999, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "qexapp: control value table full id=99999\n");
  EXPECT_EQ(control_value_index(99999), -1);
  EXPECT_EQ(control_value_count(), UI_CONTROL_VALUES);
}

TEST(UiControls, SliderLabelTexts) {
  ControlsRoot r;
  ASSERT_TRUE(r.start(build_controls));
  struct Case {
    i64 low, high, value;
    bool percent;
    const char* want;
  };
  const Case cases[] = {
      {10, 400, 500, true, "205 %"}, {0, 24, 1000, false, "24"}, {0, 24, 0, false, "0"},
      {0, 24, -5, false, "0"},       {-10, 10, 500, false, "0"}, {0, 100, 333, true, "33 %"},
  };
  for (const Case& c : cases) {
    slider_label_set(SLIDER, c.low, c.high, c.percent);
    control_value_set(SLIDER, c.value);
    EXPECT_STREQ(slider_label_text(0), c.want) << c.low << ".." << c.high << " at " << c.value;
  }
  // A ninth id is refused; an id set again overwrites its entry.
  for (ElementId id = 1; id <= 8; ++id) slider_label_set(100 + id, 0, 1, false);
  EXPECT_EQ(slider_label_count(), UI_SLIDER_LABELS);
}

TEST(UiControls, SegmentedBuildsAtMostEightOptions) {
  ControlsRoot r;
  static i64 row = -1;
  static const char labels[10][4] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  ASSERT_TRUE(r.start([] { row = segmented_create(ui_content_parent(), 70, &labels[0][0], 4, 10, 1, 40); }));
  ASSERT_GE(row, 0);
  EXPECT_GE(element_find(77), 0);
  EXPECT_EQ(element_find(78), -1);
  EXPECT_EQ(segmented_word(5, 1, 3), 5u * 65536 + 1 * 256 + 3);
  EXPECT_EQ(ui_state()->segmented.count, 10u);
  EXPECT_EQ(ui_state()->segmented.selected, 1u);
}

TEST(UiControls, ToggleRowHeightFollowsTheLabelBudget) {
  ControlsRoot r;
  static i64 short_row, long_row, plain_row;
  static u64 budget;
  // A label of about 1.2 line widths at the budget reserves three lines.
  budget = 0;
  auto build = [] {
    label_width_budget_set(budget);
    short_row = toggle_row_create(ui_content_parent(), "Kurz", 1, false);
    long_row = toggle_row_create(ui_content_parent(),
                                 "Show a notification when a new update is ready to be installed", 2, false);
    plain_row = toggle_row_create(ui_content_parent(), "Show a notification when", 3, false);
  };
  ASSERT_TRUE(r.start(build));
  EXPECT_EQ(element_height(long_row), 28);  // budget 0: one clipped line
  u64 tw = ui_text_width("Show a notification when a new update is ready to be installed", 13);
  budget = (tw * 10 / 12) + 52;  // the text is 1.2 times the room
  ui_request_rebuild();
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(element_height(short_row), 28);
  EXPECT_EQ(element_height(long_row), 56);
  EXPECT_EQ(element_height(plain_row), 28);
  r.save_png("qexapp_toggle_rows");
  // The wrapped label paints two lines (the third stays empty).
  char lines[3 * 80];
  EXPECT_EQ(toggle_label_wrap("Show a notification when a new update is ready to be installed",
                              (i64)(tw * 10 / 12), lines),
            2u);
}

TEST(UiControls, LabelWrapBreaksAtTheLastFittingSpace) {
  ControlsRoot r;
  ASSERT_TRUE(r.start([] {}));
  u64 one = ui_text_width("aaaa", 13);
  u64 two = ui_text_width("aaaa bbbb", 13);
  char lines[3 * 80];
  struct Case {
    const char* text;
    i64 width;
    u64 count;
    const char* first;
    const char* second;
    const char* third;
  };
  const Case cases[] = {
      {"", 100, 0, "", "", ""},
      {"aaaa bbbb", (i64)two, 1, "aaaa bbbb", "", ""},
      {"aaaa bbbb cccc", (i64)two, 2, "aaaa bbbb", "cccc", ""},
      {"aaaa bbbb cccc dddd eeee ffff", (i64)one, 3, "aaaa", "bbbb", "cccc dddd eeee ffff"},
      // No space fits: the line ends at the first space.
      {"aaaaaaaa bb", (i64)one, 2, "aaaaaaaa", "bb", ""},
      // No space at all: the whole rest on one line.
      {"aaaaaaaaaaaa", (i64)one, 1, "aaaaaaaaaaaa", "", ""},
  };
  for (const Case& c : cases) {
    memset(lines, 0, sizeof lines);
    EXPECT_EQ(toggle_label_wrap(c.text, c.width, lines), c.count) << c.text;
    EXPECT_STREQ(lines, c.first) << c.text;
    EXPECT_STREQ(lines + 80, c.second) << c.text;
    EXPECT_STREQ(lines + 160, c.third) << c.text;
  }
  // A long third line is cut at 79 bytes.
  std::string long_text = "aaaa bbbb " + std::string(120, 'x');
  EXPECT_EQ(toggle_label_wrap(long_text.c_str(), (i64)one, lines), 3u);
  EXPECT_EQ(strlen(lines + 160), 79u);
}
