// The appearance page's data: the taskbar file and its size field, the scheme
// list, the status texts and effect levels, and the whole theme file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/pages/appearance/appearance_data.h"
#include "kernel/user/settings/pages/appearance/taskbar_settings.h"
#include "lib/base/file.h"
#include "lib/base/msg.h"
#include "lib/theme/theme.h"
#include "kernel/user/settings/element_ids.h"
#include "tests/support/page_rig.h"
#include "tests/support/temp_root.h"

namespace {

class AppearanceData : public ::testing::Test {
 protected:
  TempRoot root;
  void SetUp() override {
    root.populate_default();
    msg_init();
    dropdowns = DropdownState{};
  }
};

}  // namespace

namespace {

constexpr TaskbarSettings TASKBAR_DEFAULTS = {0, 28, 104, 0, 1, 0};

TaskbarSettings parsed(const std::string& text) {
  taskbar = TASKBAR_DEFAULTS;
  taskbar_parse(text.data(), text.size());
  return taskbar;
}

}  // namespace

TEST(Taskbar, ReaderRules) {
  struct Case {
    const char* text;
    u64 TaskbarSettings::*field;
    u64 want;
  } cases[] = {
      {"height=100\n", &TaskbarSettings::height, 40},
      {"height=3x2\n", &TaskbarSettings::height, 32},
      {"height=\n", &TaskbarSettings::height, 28},
      {"width=10\n", &TaskbarSettings::width, 56},
      {"width=-90\n", &TaskbarSettings::width, 90},
      {"edge=left\n", &TaskbarSettings::edge, 2},
      {"edge=Left\n", &TaskbarSettings::edge, 0},
      {"edge=left \n", &TaskbarSettings::edge, 0},
      {"edge = right\n", &TaskbarSettings::edge, 0},  // the key is "edge ", not "edge"
      {"edge=right\r\nheight=30\r\n", &TaskbarSettings::height, 30},
      {"edge=right\r\n", &TaskbarSettings::edge, 3},
      {"align=centre\n", &TaskbarSettings::align, 1},
      {"align=c", &TaskbarSettings::align, 1},
      {"align=Center\n", &TaskbarSettings::align, 0},
      {"align=center\nalign=\n", &TaskbarSettings::align, 0},
      {"autohide=2\n", &TaskbarSettings::autohide, 0},
      {"autohide=3\n", &TaskbarSettings::autohide, 1},
      {"ontop=yes\n", &TaskbarSettings::ontop, 1},
      {"ontop=0\nontop=x\n", &TaskbarSettings::ontop, 0},  // the last valid line wins
      {"# comment\nnoequals\nheight=22", &TaskbarSettings::height, 22},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.text).*c.field, c.want) << c.text;
}

TEST(Taskbar, SizeTextFollowsTheEdge) {
  taskbar = TASKBAR_DEFAULTS;
  taskbar_size_field_refresh();
  EXPECT_STREQ(taskbar_size_text, "28");
  taskbar.edge = 2;
  taskbar_size_field_refresh();
  EXPECT_STREQ(taskbar_size_text, "104");
  taskbar_size_field_parse("90");
  EXPECT_EQ(taskbar.width, 90u);
  EXPECT_EQ(taskbar.height, 28u);
  taskbar_size_field_parse("abc");
  EXPECT_EQ(taskbar.width, 90u);
  taskbar.edge = 1;
  taskbar_size_field_parse("1234567899");  // only the first 8 bytes count: 12345678, clamped
  EXPECT_EQ(taskbar.height, 40u);
}

TEST_F(AppearanceData, TaskbarFileOnlyItsFirstBytesAreRead) {
  taskbar = TASKBAR_DEFAULTS;
  root.write("/etc/taskbar.conf", "edge=top\n# " + std::string(250, 'x') + "\nontop=0\n");
  taskbar_load();
  EXPECT_EQ(taskbar.edge, 1u);
  EXPECT_EQ(taskbar.ontop, 1u);  // the line lies beyond byte 255
  root.remove("/etc/taskbar.conf");
  taskbar.height = 33;
  taskbar_load();
  EXPECT_EQ(taskbar.edge, 1u);
  EXPECT_STREQ(taskbar_size_text, "33");
}

TEST_F(AppearanceData, SchemeListTakesTwelveVisibleNames) {
  root.remove("/etc/schemas");
  EXPECT_EQ(scheme_list_load("/etc/schemas"), 0u);
  root.mkdir("/etc/schemas");
  for (int i = 0; i < 15; i++) root.write("/etc/schemas/s" + std::to_string(i), "");
  root.write("/etc/schemas/.hidden", "");
  EXPECT_EQ(scheme_list_load("/etc/schemas"), 12u);
  EXPECT_EQ(scheme_count(), 12u);
  std::string names = appearance.scheme_names;
  EXPECT_EQ(names.find('.'), std::string::npos);
  EXPECT_NE(names.back(), '\n');
  EXPECT_EQ(std::count(names.begin(), names.end(), '\n'), 11);

  root.remove("/etc/schemas");
  root.mkdir("/etc/schemas");
  root.write("/etc/schemas/" + std::string(40, 'n'), "");
  EXPECT_EQ(scheme_list_load("/etc/schemas"), 1u);
  EXPECT_EQ(std::string(appearance.scheme_slots[0]), std::string(30, 'n'));
  EXPECT_EQ(std::string(appearance.scheme_names), std::string(30, 'n'));
  root.write("/etc/schemas/" + std::string(29, 'n') + "\xC3\xA4x", "");  // the cut falls inside the character
  scheme_list_load("/etc/schemas");
  for (u64 i = 0; i < scheme_count(); i++) EXPECT_LE(std::string(appearance.scheme_slots[i]).size(), 30u);
  EXPECT_NE(std::string(appearance.scheme_names).find(std::string(29, 'n') + "\n"), std::string::npos);
  // A folder that cannot be read keeps the list.
  root.remove("/etc/schemas");
  EXPECT_EQ(scheme_list_load("/etc/schemas"), 0u);
  EXPECT_EQ(scheme_count(), 2u);
}

TEST(AppearanceTexts, NumbersAndLevels) {
  char b[32];
  struct Hundredths {
    u64 v;
    const char* want;
  } h[] = {{452, "4,52"}, {700, "7,00"}, {1, "0,01"}};
  for (auto& c : h) {
    text_append_hundredths(b, 0, sizeof b, c.v);
    EXPECT_STREQ(b, c.want);
  }
  text_append_hhmm(b, 0, sizeof b, 420);
  EXPECT_STREQ(b, "07:00");
  text_append_hhmm(b, 0, sizeof b, 1439);
  EXPECT_STREQ(b, "23:59");
  EXPECT_EQ(motion_value_of_level(1, 40, 50), 20u);
  EXPECT_EQ(motion_value_of_level(3, 50, 80), 80u);
  EXPECT_EQ(motion_value_of_level(2, 6, 12), 6u);
  EXPECT_EQ(motion_value_of_level(7, 6, 12), 6u);
  EXPECT_EQ(motion_value_of_level(0, 6, 12), 0u);
  EXPECT_EQ(blur_noise_of_level(0), 0u);
  EXPECT_EQ(blur_noise_of_level(2), 3u);
}

TEST_F(AppearanceData, ThemeConfWrittenWhole) {
  theme_load();
  u64 before = file_write_count;
  root.write("/etc/theme.conf", "scheme=nord\n# a comment\ndark_scheme=midnight\nmode=dark\naa_old=1\r\nnoequals\n");
  ThemeConfLook look = {"ocean", 2, "", "classic", 20, 80, 25, 0, 18, 0};
  ASSERT_TRUE(theme_conf_write(look));
  EXPECT_EQ(file_write_count, before + 1);
  std::string t = root.read("/etc/theme.conf");
  const std::string head = "scheme=ocean\nmode=auto\nshape=classic\nlift=20\ntilt=80\nswing=25\nblur=0\nblur_tint=18\n";
  EXPECT_EQ(t.substr(0, head.size()), head);
  EXPECT_NE(t.find("\nblur_noise=0\naccent=\nlight_start="), std::string::npos) << t;
  // The keys the page does not write follow, in their order; comments and
  // lines without a key do not.
  size_t tail = t.find("\ntransparency=");
  ASSERT_NE(tail, std::string::npos) << t;
  tail = t.find('\n', tail + 1) + 1;
  EXPECT_EQ(t.substr(tail), "dark_scheme=midnight\naa_old=1\r\n");
  look = {"x", 1, "2f6fde", "modern", 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(theme_conf_write(look));
  t = root.read("/etc/theme.conf");
  EXPECT_NE(t.find("mode=dark\nshape=modern\n"), std::string::npos);
  EXPECT_NE(t.find("accent=2f6fde\n"), std::string::npos);
  EXPECT_NE(t.find("\ndark_scheme=midnight\n"), std::string::npos) << t;
  EXPECT_EQ(t.find("scheme=nord"), std::string::npos) << t;
}

// Start-up selects what the files say: the taskbar's edge, alignment and
// size, and, with no schemes folder, an empty list.
PAGE_TEST(AppearancePage, StartSelectionsFromTheFiles) {
  PageRig rig;
  rig.root.write("/etc/taskbar.conf", "edge=left\nwidth=90\nalign=center\n");
  rig.root.remove("/etc/schemas");
  ASSERT_TRUE(rig.start({"debug"}));
  EXPECT_EQ(dropdowns.selected[ID_TASKBAR_EDGE], 2u);
  EXPECT_EQ(dropdowns.selected[ID_TASKBAR_ALIGN], 1u);
  EXPECT_EQ(dropdowns.selected[ID_THEME_MODE], 2u);  // automatic
  EXPECT_EQ(rig.text(ID_TASKBAR_SIZE), "90");
  std::string out = rig.output();
  EXPECT_NE(out.find("settings: taskbar edge=left height=28 width=90 autohide=0 align=1 ontop=1 wrote=0\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("settings: stand reiter=0 schemas=0 "), std::string::npos) << out;
  EXPECT_NE(out.find("settings: glas radius="), std::string::npos) << out;
}
