// The appearance page's data: the taskbar file and its size field, the scheme
// list, the status texts and effect levels, and the whole theme file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/pages/appearance/appearance_data.h"
#include "kernel/user/settings/pages/appearance/taskbar_settings.h"
#include "lib/base/conf_keep.h"
#include "lib/base/file.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/ui_state.h"
#include "lib/theme/theme.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/pages/appearance/appearance_page.h"
#include "tests/support/page_data.h"
#include "tests/support/page_rig.h"
#include "tests/support/temp_root.h"

namespace {

using AppearanceData = PageData;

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

// The whole file is read: a key far down is the value in force, which the
// next save writes again instead of a stale one.
TEST_F(AppearanceData, TaskbarFileIsReadWhole) {
  taskbar = TASKBAR_DEFAULTS;
  root.write("/etc/taskbar.conf", "edge=top\n# " + std::string(5000, 'x') + "\nontop=0\n");
  taskbar_load();
  EXPECT_EQ(taskbar.edge, 1u);
  EXPECT_EQ(taskbar.ontop, 0u);
  // Past the limit, only whole lines count: a value cut at the limit is not taken.
  taskbar = TASKBAR_DEFAULTS;
  std::string head = "# " + std::string(CONF_KEEP_MAX - 11, 'x') + "\n";
  root.write("/etc/taskbar.conf", head + "height=39\n");
  ASSERT_EQ(head.size() + 8, CONF_KEEP_MAX);  // "height=3" within, "9" beyond
  taskbar_load();
  EXPECT_EQ(taskbar.height, 28u);
  root.remove("/etc/taskbar.conf");
  taskbar.height = 33;
  taskbar.edge = 1;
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
  ASSERT_EQ(theme_conf_write(look), CONF_KEEP_OK);
  EXPECT_EQ(file_write_count, before + 1);
  std::string t = root.read("/etc/theme.conf");
  const std::string head = "scheme=ocean\nmode=auto\nshape=classic\nlift=20\ntilt=80\nswing=25\nblur=0\nblur_tint=18\n";
  EXPECT_EQ(t.substr(0, head.size()), head);
  EXPECT_NE(t.find("\nblur_noise=0\naccent=\nlight_start="), std::string::npos) << t;
  // Every line the page does not write follows byte for byte, in its order:
  // other keys, comments, lines without a key.
  size_t tail = t.find("\ntransparency=");
  ASSERT_NE(tail, std::string::npos) << t;
  tail = t.find('\n', tail + 1) + 1;
  EXPECT_EQ(t.substr(tail), "# a comment\ndark_scheme=midnight\naa_old=1\r\nnoequals\n");
  look = {"x", 1, "2f6fde", "modern", 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(theme_conf_write(look), CONF_KEEP_OK);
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

// ---- The page's actions through its controls ----------------------------------

namespace {

// A theme file with keys the page does not write and an effect value that
// is none of the levels' values.
const std::string THEME_WITH_EXTRAS =
    "scheme=nord\ndark_scheme=midnight\nmode=light\nshape=round\nlift=35\naccent=88c0d0\n"
    "aa_old=1\nshadow=on\n";

}  // namespace

// The mode options apply the whole look at once: the mode changes, every
// value the user left alone is the theme's own (the lift of 35 is not
// rounded to a level, the round shape stays round, the accent stays), the
// keys the page does not write are kept, and the taskbar file is written in
// the same pass.
PAGE_TEST(AppearancePage, ModeOptionWritesTheLookKeepingTheRest) {
  PageRig rig;
  rig.root.write("/etc/theme.conf", THEME_WITH_EXTRAS);
  rig.root.write("/etc/taskbar.conf", "edge=top\nheight=30\nclock=24h\n# mine\n");
  ASSERT_TRUE(rig.start({"debug"}));
  EXPECT_EQ(rig.text(ID_ACCENT_FIELD), "88c0d0");
  uint32_t before = rig.pixel(500, 30);  // the page header's panel
  ASSERT_TRUE(rig.click(ID_MODE_OPTION_FIRST + 1));  // dark
  std::string t = rig.root.read("/etc/theme.conf");
  EXPECT_EQ(conf_value(t, "mode"), "dark") << t;
  EXPECT_EQ(conf_value(t, "scheme"), "nord");
  EXPECT_EQ(conf_value(t, "shape"), "round");
  EXPECT_EQ(conf_value(t, "lift"), "35");
  EXPECT_EQ(conf_value(t, "accent"), "88c0d0");
  EXPECT_EQ(conf_value(t, "dark_scheme"), "midnight");
  EXPECT_EQ(conf_value(t, "aa_old"), "1");
  EXPECT_EQ(conf_value(t, "shadow"), "on");
  EXPECT_EQ(rig.status(), "Look applied: nord");
  std::string tb = rig.root.read("/etc/taskbar.conf");
  EXPECT_EQ(tb, "# taskbar.conf -- written by /bin/taskbar and /bin/settings\nedge=top\nheight=30\nwidth=104\n"
                "autohide=0\nontop=1\nalign=left\nclock=24h\n# mine\n");
  EXPECT_EQ(dropdowns.selected[ID_THEME_MODE], 1u);
  rig.advance_ms(1000);  // the window library's theme watcher looks every 25 ticks
  EXPECT_NE(rig.pixel(500, 30), before);  // the window took the dark look
  EXPECT_NE(rig.output().find("settings: taskbar edge=top height=30 width=104"), std::string::npos);
}

// Choosing another scheme in the list and a shape, then applying: only what
// was chosen changes.
PAGE_TEST(AppearancePage, SchemeAndShapeChosenAndApplied) {
  PageRig rig;
  rig.root.write("/etc/theme.conf", THEME_WITH_EXTRAS);
  rig.open(PAGE_APPEARANCE);
  i64 row = -1;
  for (u64 i = 0; i < appearance.scheme_count; i++)
    if (std::string(appearance.scheme_slots[i]) == "forest") row = (i64)i;
  ASSERT_GE(row, 0);
  // Every scheme is a row of the list, the last one too.
  EXPECT_EQ(ui_state()->tables.slots[table_index(ID_SCHEME_LIST)].rows, appearance.scheme_count);
  table_select_row(ID_SCHEME_LIST, row);
  ASSERT_TRUE(rig.choose(ID_SHAPE, 0));  // classic (round counts as the other)
  ASSERT_TRUE(rig.click(ID_APPLY_LOOK));
  std::string t = rig.root.read("/etc/theme.conf");
  EXPECT_EQ(conf_value(t, "scheme"), "forest") << t;
  EXPECT_EQ(conf_value(t, "shape"), "classic");
  EXPECT_EQ(conf_value(t, "mode"), "light");
  EXPECT_EQ(conf_value(t, "lift"), "35");
  EXPECT_EQ(rig.status(), "Look applied: forest");
  // The controls show the look now in force.
  EXPECT_EQ(dropdowns.selected[ID_SHAPE], 0u);
  EXPECT_EQ(table_selected_row(ID_SCHEME_LIST), row);
}

// The glass sliders and the transparency change one value: the scheme, mode
// and accent stay what they are, even where the controls were never touched.
PAGE_TEST(AppearancePage, GlassChangesOneValueOnly) {
  PageRig rig;
  rig.root.write("/etc/theme.conf", THEME_WITH_EXTRAS);
  ASSERT_TRUE(rig.start({"debug"}));
  // The engine takes opacities from 20 on: a slider pulled to 10 % snaps back.
  EXPECT_EQ(rig.slide(ID_TASKBAR_ALPHA_SLIDER, 100), 200);
  std::string t = rig.root.read("/etc/theme.conf");
  EXPECT_EQ(conf_value(t, "taskbar_alpha"), "20") << t;
  EXPECT_EQ(conf_value(t, "mode"), "light");
  EXPECT_EQ(conf_value(t, "scheme"), "nord");
  EXPECT_EQ(conf_value(t, "accent"), "88c0d0");
  EXPECT_EQ(conf_value(t, "dark_scheme"), "midnight");
  EXPECT_EQ(rig.status(), "Ready");  // a slider's write shows no status
  EXPECT_NE(rig.output().find("settings: glas radius=16 tba=20 "), std::string::npos) << rig.output();
  // A changed choice not yet applied is not written by a slider.
  ASSERT_TRUE(rig.choose(ID_THEME_MODE, 1));
  EXPECT_EQ(rig.slide(ID_RADIUS_SLIDER, 250), 250);
  t = rig.root.read("/etc/theme.conf");
  EXPECT_EQ(conf_value(t, "radius"), "6");
  EXPECT_EQ(conf_value(t, "mode"), "light");
  ASSERT_TRUE(rig.choose(ID_TRANSPARENCY, 2));
  t = rig.root.read("/etc/theme.conf");
  EXPECT_EQ(conf_value(t, "transparency"), "strong");
  EXPECT_EQ(conf_value(t, "radius"), "6");
  EXPECT_EQ(conf_value(t, "mode"), "light");
}

// The third accent swatch puts its colour into the accent field and applies
// it; only that swatch then shows the selection ring.
PAGE_TEST(AppearancePage, AccentSwatchApplies) {
  PageRig rig;
  rig.open(PAGE_APPEARANCE);
  uint32_t ring_before = rig.pixel_in(ID_ACCENT_SWATCH_FIRST + 2, 1, 15);
  ASSERT_TRUE(rig.click(ID_ACCENT_SWATCH_FIRST + 2));
  EXPECT_EQ(rig.text(ID_ACCENT_FIELD), "2e9e5b");
  EXPECT_EQ(conf_value(rig.root.read("/etc/theme.conf"), "accent"), "2e9e5b");
  EXPECT_EQ(accent_swatch_selected, 2u);
  EXPECT_NE(rig.pixel_in(ID_ACCENT_SWATCH_FIRST + 2, 1, 15), ring_before);
  EXPECT_EQ(rig.pixel_in(ID_ACCENT_SWATCH_FIRST + 3, 1, 15), rig.pixel_in(ID_ACCENT_SWATCH_FIRST + 4, 1, 15));
  // A typed accent is written as it stands.
  ASSERT_TRUE(rig.set_text(ID_ACCENT_FIELD, "d64045"));
  ASSERT_TRUE(rig.click(ID_APPLY_LOOK));
  EXPECT_EQ(conf_value(rig.root.read("/etc/theme.conf"), "accent"), "d64045");
}

// A level chosen in a dropdown is written as that level's value; the blur's
// level brings its noise along.
TEST(AppearancePageLevels, ChosenLevelsAreWritten) {
  struct Case {
    i32 dropdown;
    u64 level;
    const char* key;
    const char* want;
    const char* noise;  // nullptr: not checked
  } cases[] = {
      {ID_BLUR_LEVEL, 0, "blur", "0", "0"},  {ID_BLUR_LEVEL, 1, "blur", "3", "3"},
      {ID_BLUR_LEVEL, 3, "blur", "12", "3"}, {ID_LIFT, 1, "lift", "20", nullptr},
      {ID_TILT, 3, "tilt", "80", nullptr},   {ID_BLUR_TINT, 2, "blur_tint", "18", nullptr},
  };
  for (const Case& c : cases)
    page_rig_isolated([&] {
      PageRig rig;
      // Values in force of other levels than the ones chosen: lift 45 is
      // level 2, tilt 60 level 2, blur 8 level 2, blur tint 10 level 1.
      rig.root.write("/etc/theme.conf", "scheme=slate\nmode=light\nshape=soft\nblur=8\nlift=45\ntilt=60\n"
                                        "blur_tint=10\n");
      rig.open(PAGE_APPEARANCE);
      ASSERT_TRUE(rig.choose(c.dropdown, c.level));
      ASSERT_TRUE(rig.click(ID_APPLY_LOOK));
      std::string t = rig.root.read("/etc/theme.conf");
      EXPECT_EQ(conf_value(t, c.key), c.want) << c.key << " level " << c.level << "\n" << t;
      if (c.noise) {
        EXPECT_EQ(conf_value(t, "blur_noise"), c.noise) << t;
      }
    });
}

// The shadow switch does nothing by itself; the next apply writes it.
PAGE_TEST(AppearancePage, ShadowSwitchIsReadByApply) {
  PageRig rig;
  rig.open(PAGE_APPEARANCE);
  std::string before = rig.root.read("/etc/theme.conf");
  ASSERT_TRUE(rig.click(ID_SHADOW_SWITCH));
  EXPECT_EQ(rig.value(ID_SHADOW_SWITCH), 0);
  EXPECT_EQ(rig.root.read("/etc/theme.conf"), before);
  EXPECT_EQ(rig.status(), "Ready");
  ASSERT_TRUE(rig.click(ID_APPLY_LOOK));
  EXPECT_EQ(conf_value(rig.root.read("/etc/theme.conf"), "shadow"), "off");
}

// The taskbar: a side edge shows the width in the size field at once; apply
// writes the chosen edge, switches, alignment and size.
PAGE_TEST(AppearancePage, TaskbarAppliedFromTheControls) {
  PageRig rig;
  rig.root.write("/etc/taskbar.conf", "edge=bottom\nheight=28\nwidth=104\n");
  rig.open(PAGE_APPEARANCE);
  ASSERT_TRUE(rig.choose(ID_TASKBAR_EDGE, 2));
  EXPECT_EQ(rig.text(ID_TASKBAR_SIZE), "104");
  ASSERT_TRUE(rig.set_text(ID_TASKBAR_SIZE, "90"));
  ASSERT_TRUE(rig.click(ID_TASKBAR_AUTOHIDE));
  ASSERT_TRUE(rig.choose(ID_TASKBAR_ALIGN, 1));
  ASSERT_TRUE(rig.click(ID_APPLY_LOOK));
  EXPECT_EQ(rig.root.read("/etc/taskbar.conf"),
            "# taskbar.conf -- written by /bin/taskbar and /bin/settings\nedge=left\nheight=28\nwidth=90\n"
            "autohide=1\nontop=1\nalign=center\n");
}

// The wallpaper is copied only from a regular file the user may read, of at
// most 32 MiB, never through a link; anything else is refused with the
// failure text and leaves /etc/wallpaper as it was.
TEST(AppearancePageWallpaper, OnlyAReadableRegularFileIsCopied) {
  struct Case {
    const char* name;
    std::function<void(TempRoot&)> make;  // makes /users/ada/pic
    bool root_only;                       // needs files of other owners
    bool copied;
  } cases[] = {
      {"regular", [](TempRoot& r) { r.write("/users/ada/pic", "PICTURE"); }, false, true},
      {"link", [](TempRoot& r) {
         r.write("/users/ada/real", "PICTURE");
         ASSERT_EQ(symlink("real", r.host_path("/users/ada/pic").c_str()), 0);
       }, false, false},
      {"other user's", [](TempRoot& r) {
         r.write("/users/ada/pic", "PICTURE");
         ASSERT_EQ(chown(r.host_path("/users/ada/pic").c_str(), 4321, 4321), 0);
         ASSERT_EQ(chmod(r.host_path("/users/ada/pic").c_str(), 0600), 0);
       }, true, false},
      {"folder", [](TempRoot& r) { r.mkdir("/users/ada/pic"); }, false, false},
      {"empty", [](TempRoot& r) { r.write("/users/ada/pic", ""); }, false, false},
      {"oversize", [](TempRoot& r) {
         r.write("/users/ada/pic", "x");
         ASSERT_EQ(truncate(r.host_path("/users/ada/pic").c_str(), (32 << 20) + 1), 0);
       }, false, false},
      {"missing", [](TempRoot&) {}, false, false},
  };
  for (const Case& c : cases)
    page_rig_isolated([&] {
      if (c.root_only && geteuid() != 0) GTEST_SKIP() << "files of other owners need root";
      PageRig rig;
      rig.root.mkdir("/users/ada");
      rig.root.write("/etc/wallpaper", "OLD");
      c.make(rig.root);
      rig.open(PAGE_APPEARANCE);
      ASSERT_TRUE(rig.set_text(ID_WALLPAPER_PATH, "/users/ada/pic"));
      ASSERT_TRUE(rig.click(ID_APPLY_LOOK));
      struct stat st{};
      ASSERT_EQ(lstat(rig.root.host_path("/etc/wallpaper").c_str(), &st), 0);
      if (c.copied) {
        EXPECT_EQ(rig.root.read("/etc/wallpaper"), "PICTURE") << c.name;
        EXPECT_EQ(st.st_mode & 07777, 0644u) << c.name;
        EXPECT_EQ(rig.status(), "Wallpaper copied, bytes: 7") << c.name;
      } else {
        EXPECT_EQ(rig.root.read("/etc/wallpaper"), "OLD") << c.name;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.name;
        EXPECT_EQ(rig.status().rfind("Wallpaper not copied", 0), 0u) << c.name << ": " << rig.status();
      }
      EXPECT_FALSE(rig.root.exists("/etc/wallpaper~new")) << c.name;
    });
}

// The taskbar writer: the six keys after the header, then every other line
// of the old file byte for byte in its order, whatever its length: other
// keys, comments, empty lines, lines without "=", a carriage return with its
// line. Only the six keys' old lines and the writer's own header go.
TEST_F(AppearanceData, TaskbarWriterKeepsForeignLines) {
  const std::string HEADER = "# taskbar.conf -- written by /bin/taskbar and /bin/settings\n";
  const std::string HEAD = HEADER + "edge=left\nheight=28\nwidth=90\nautohide=0\nontop=1\nalign=left\n";
  std::string many;  // a long file of other keys and comments
  for (int i = 0; i < 400; i++) many += "# note " + std::to_string(i) + "\nkey" + std::to_string(i) + "=value\n";
  struct Case {
    const char* name;
    std::string old;
    std::string tail;
  } cases[] = {
      {"none", "", ""},
      {"foreign and comment", "theme=dark\n# note\nedge=top\nclock=24h", "theme=dark\n# note\nclock=24h\n"},
      {"blanks around the sign", "edge = right\nnoequals\n\n", "edge = right\nnoequals\n\n"},
      {"carriage returns", "theme=dark\r\nheight=30\r\n", "theme=dark\r\n"},
      {"own header once", HEADER + "edge=top\nx=1\n", "x=1\n"},
      {"long lines", "a=" + std::string(800, 'x') + "\nb=" + std::string(100, 'y') + "\nc=1\n",
       "a=" + std::string(800, 'x') + "\nb=" + std::string(100, 'y') + "\nc=1\n"},
      {"past the first kilobyte", "k=" + std::string(500, 'x') + "\nm=" + std::string(600, 'y') + "\n",
       "k=" + std::string(500, 'x') + "\nm=" + std::string(600, 'y') + "\n"},
      {"long file", "edge=top\n" + many + "height=30\n", many},
  };
  for (const Case& c : cases) {
    if (c.old.empty()) root.remove("/etc/taskbar.conf");
    else root.write("/etc/taskbar.conf", c.old);
    taskbar = TASKBAR_DEFAULTS;
    taskbar.edge = 2;
    taskbar.width = 90;
    ASSERT_EQ(taskbar_save(), CONF_KEEP_OK) << c.name;
    EXPECT_EQ(root.read("/etc/taskbar.conf"), HEAD + c.tail) << c.name;
  }
}

// A page field takes no more than its page's buffer holds: typing past it is
// refused in the field itself, so the dispatch never cuts what the person
// sees (the taskbar size field holds 7 bytes).
PAGE_TEST(AppearancePage, FieldsTakeNoMoreThanTheirBuffers) {
  PageRig rig;
  rig.open(PAGE_APPEARANCE);
  ASSERT_TRUE(rig.set_text(ID_TASKBAR_SIZE, ""));
  ASSERT_TRUE(rig.type(ID_TASKBAR_SIZE, "1234567890"));
  EXPECT_EQ(rig.text(ID_TASKBAR_SIZE), "1234567");
  ASSERT_TRUE(rig.click(ID_APPLY_LOOK));
  EXPECT_EQ(std::string(taskbar_size_text), "1234567");
}

// ---- Files the page shares, and what it says about them ----------------------

namespace {

// A theme file of over 3 KiB and a taskbar file of over 1 KiB as people and
// other programs leave them: comments, keys the page does not write, lines
// without a key, all of it past the first kilobytes.
std::string foreign_theme_lines() {
  std::string s = "# The look of this machine, with notes of its own.\n";
  for (int i = 0; i < 43; i++)
    s += "# note " + std::to_string(i) + " on the key below\nextra_key_" + std::to_string(i) + "=a value of " +
         std::to_string(i * 7) + " for another program to read\n";
  return s + "\nplain words\r\n";
}

std::string foreign_taskbar_lines() {
  std::string s;
  for (int i = 0; i < 18; i++) s += "# clock note " + std::to_string(i) + "\nclock_" + std::to_string(i) + "=24h ........\n";
  return s + std::string(600, '#') + "\n";
}

}  // namespace

// One click on Dark rewrites both files whole: the page's own keys first, then
// every other line byte for byte and in its order, comments too.
PAGE_TEST(AppearancePage, LongSharedFilesKeepEveryLine) {
  PageRig rig;
  std::string theme_tail = foreign_theme_lines(), taskbar_tail = foreign_taskbar_lines();
  rig.root.write("/etc/theme.conf", "scheme=nord\nmode=light\nshape=soft\n" + theme_tail + "accent=88c0d0\n");
  rig.root.write("/etc/taskbar.conf", "edge=top\n" + taskbar_tail + "height=30\n");
  ASSERT_GT(rig.root.read("/etc/theme.conf").size(), 3324u);
  ASSERT_GT(rig.root.read("/etc/taskbar.conf").size(), 1000u);
  ASSERT_TRUE(rig.start({"debug"}));
  ASSERT_TRUE(rig.click(ID_MODE_OPTION_FIRST + 1));  // dark
  EXPECT_EQ(rig.status(), "Look applied: nord");
  std::string t = rig.root.read("/etc/theme.conf");
  EXPECT_EQ(conf_value(t, "mode"), "dark");
  EXPECT_EQ(conf_value(t, "accent"), "88c0d0");
  size_t own_end = t.find("\ntransparency=");
  ASSERT_NE(own_end, std::string::npos) << t;
  EXPECT_EQ(t.substr(t.find('\n', own_end + 1) + 1), theme_tail);
  EXPECT_EQ(rig.root.read("/etc/taskbar.conf"),
            "# taskbar.conf -- written by /bin/taskbar and /bin/settings\nedge=top\nheight=30\nwidth=104\n"
            "autohide=0\nontop=1\nalign=left\n" + taskbar_tail);
}

// A file over the limit is not rewritten by any of the page's writers: the
// status says which and why, and the running look stays the one in force.
PAGE_TEST(AppearancePage, FilesOverTheLimitAreLeftAlone) {
  PageRig rig;
  const std::string big_theme = "scheme=nord\nmode=light\nshape=soft\n" + std::string(CONF_KEEP_MAX, '#') + "\n";
  rig.root.write("/etc/theme.conf", big_theme);
  ASSERT_TRUE(rig.start({"debug"}));
  rig.open(PAGE_APPEARANCE);
  bool shadow = theme_shadow_on();
  ASSERT_TRUE(rig.click(ID_SHADOW_SWITCH));
  ASSERT_TRUE(rig.click(ID_APPLY_LOOK));
  EXPECT_EQ(rig.root.read("/etc/theme.conf"), big_theme);
  EXPECT_EQ(rig.status(), "Not changed, over 64 KiB: /etc/theme.conf");
  EXPECT_EQ(theme_shadow_on(), shadow);
  // The sliders and the transparency change nothing either.
  u64 radius = theme_radius(), transparency = theme_transparency();
  rig.slide(ID_RADIUS_SLIDER, 900);
  EXPECT_EQ(theme_radius(), radius);
  EXPECT_EQ(rig.value(ID_RADIUS_SLIDER), (int64_t)(radius * 1000 / 24));
  EXPECT_EQ(rig.status(), "Not changed, over 64 KiB: /etc/theme.conf");
  ASSERT_TRUE(rig.choose(ID_TRANSPARENCY, 2));
  EXPECT_EQ(theme_transparency(), transparency);
  EXPECT_EQ(dropdowns.selected[ID_TRANSPARENCY], transparency);
  EXPECT_EQ(rig.root.read("/etc/theme.conf"), big_theme);

  // The taskbar file likewise; both failures stand side by side.
  const std::string big_taskbar = "edge=top\n" + std::string(CONF_KEEP_MAX, '#') + "\n";
  rig.root.write("/etc/taskbar.conf", big_taskbar);
  ASSERT_TRUE(rig.click(ID_APPLY_LOOK));
  EXPECT_EQ(rig.root.read("/etc/taskbar.conf"), big_taskbar);
  EXPECT_EQ(rig.status(), "Not changed, over 64 KiB: /etc/theme.conf; Not changed, over 64 KiB: /etc/taskbar.conf");
  rig.png("appearance-files-too-large");
}

// A taskbar file that cannot be replaced: the look is applied, but the status
// says what was not written instead of claiming success.
PAGE_TEST(AppearancePage, FailedTaskbarWriteIsReported) {
  PageRig rig;
  rig.root.write("/etc/taskbar.conf", "edge=top\n");
  rig.root.mkdir("/etc/taskbar.conf~new");  // the side file cannot be made
  rig.root.write("/etc/taskbar.conf~new/stuck", "");
  rig.open(PAGE_APPEARANCE);
  ASSERT_TRUE(rig.click(ID_MODE_OPTION_FIRST + 1));
  EXPECT_EQ(conf_value(rig.root.read("/etc/theme.conf"), "mode"), "dark");
  EXPECT_EQ(rig.root.read("/etc/taskbar.conf"), "edge=top\n");
  EXPECT_EQ(rig.status(), "Not written: /etc/taskbar.conf");
  // A folder where the file should be cannot be read: nothing is written there.
  rig.root.remove("/etc/taskbar.conf~new");
  rig.root.remove("/etc/taskbar.conf");
  rig.root.mkdir("/etc/taskbar.conf");
  ASSERT_TRUE(rig.click(ID_APPLY_LOOK));
  EXPECT_EQ(rig.status(), "Not changed, cannot be read: /etc/taskbar.conf");
}

// Apply writes no radius of its own: the shape's radii stay the shape's, so a
// later shape brings its own corners. Only the radius slider sets a radius
// that holds against the shape.
PAGE_TEST(AppearancePage, RadiusFollowsTheShapeUnlessTheSliderSetOne) {
  PageRig rig;
  rig.open(PAGE_APPEARANCE);  // the default look: the soft shape, radius 10
  ASSERT_EQ(theme_radius(), 10u);
  ASSERT_TRUE(rig.click(ID_APPLY_LOOK));
  EXPECT_EQ(conf_value(rig.root.read("/etc/theme.conf"), "radius"), "?");
  ASSERT_TRUE(rig.choose(ID_SHAPE, 0));  // classic: square corners
  ASSERT_TRUE(rig.click(ID_APPLY_LOOK));
  EXPECT_EQ(conf_value(rig.root.read("/etc/theme.conf"), "shape"), "classic");
  EXPECT_EQ(theme_radius(), 0u);
  EXPECT_EQ(theme_metric(METRIC_RADIUS_BUTTON), 0u);
  EXPECT_EQ(conf_value(rig.root.read("/etc/theme.conf"), "radius"), "?");
  // The slider's radius is the user's: it is written and outlives a shape.
  rig.slide(ID_RADIUS_SLIDER, 250);
  EXPECT_EQ(conf_value(rig.root.read("/etc/theme.conf"), "radius"), "6");
  ASSERT_TRUE(rig.choose(ID_SHAPE, 1));
  ASSERT_TRUE(rig.click(ID_APPLY_LOOK));
  EXPECT_EQ(theme_radius(), 6u);
  EXPECT_EQ(conf_value(rig.root.read("/etc/theme.conf"), "radius"), "6");
}

// An accent the theme would reject is refused in its field: no file is
// written, the typed text stays, and the status says what to give.
PAGE_TEST(AppearancePage, InvalidAccentIsRefusedInPlace) {
  PageRig rig;
  rig.root.write("/etc/theme.conf", THEME_WITH_EXTRAS);
  rig.open(PAGE_APPEARANCE);
  const std::string theme = rig.root.read("/etc/theme.conf"), taskbar_file = rig.root.read("/etc/taskbar.conf");
  for (const char* bad : {"zz12", "2563e", "#2563eb", "2563eb0"}) {
    ASSERT_TRUE(rig.set_text(ID_ACCENT_FIELD, bad));
    ASSERT_TRUE(rig.click(ID_APPLY_LOOK));
    EXPECT_EQ(rig.root.read("/etc/theme.conf"), theme) << bad;
    EXPECT_EQ(rig.root.read("/etc/taskbar.conf"), taskbar_file) << bad;
    EXPECT_EQ(rig.text(ID_ACCENT_FIELD), bad);
    EXPECT_EQ(rig.status(), "Accent not applied: give six hex digits (such as 2563eb) or none.") << bad;
  }
  // The mode options apply through the same door.
  ASSERT_TRUE(rig.click(ID_MODE_OPTION_FIRST + 1));
  EXPECT_EQ(rig.root.read("/etc/theme.conf"), theme);
  // Six digits of either case, or none, are taken.
  ASSERT_TRUE(rig.set_text(ID_ACCENT_FIELD, "D64045"));
  ASSERT_TRUE(rig.click(ID_APPLY_LOOK));
  EXPECT_EQ(conf_value(rig.root.read("/etc/theme.conf"), "accent"), "D64045");
  ASSERT_TRUE(rig.set_text(ID_ACCENT_FIELD, ""));
  ASSERT_TRUE(rig.click(ID_APPLY_LOOK));
  EXPECT_EQ(conf_value(rig.root.read("/etc/theme.conf"), "accent"), "");
  EXPECT_EQ(rig.status(), "Look applied: nord");
}
