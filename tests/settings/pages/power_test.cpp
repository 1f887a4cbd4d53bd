// The power page: its file read over the defaults, clamped, with the lid
// actions and profiles in their dropdowns, the file as it is written, and
// every store through the dropdowns and sliders with each answer of the
// settings service.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/pages/power_page.h"
#include "lib/base/msg.h"
#include "lib/qexapp/controls.h"
#include "tests/support/page_data.h"
#include "tests/support/page_rig.h"
#include "tests/support/temp_root.h"

namespace {

using PowerData = PageData;

}  // namespace

TEST_F(PowerData, PowerFileReadOverDefaults) {
  power_conf_load();
  EXPECT_EQ(power.screen[0], 5u);
  EXPECT_EQ(power.screen[1], 10u);
  EXPECT_EQ(power.standby[0], 15u);
  EXPECT_EQ(power.standby[1], 0u);
  EXPECT_EQ(power.profile[1], 1u);
  EXPECT_EQ(power.bright[0], 101u);
  EXPECT_EQ(dropdowns.selected[ID_PROFILE_MAINS], 1u);
  root.write("/etc/power.conf",
             "lid_bat=shutdown\nlid_ac=hibernate\nscreen_bat=7200\nscreen_ac=x\nstandby_bat=119\n"
             "standby_ac=99999\nprofile_bat=performance\nprofile_ac=zzz\nbright_bat=7\n");
  power_conf_load();
  EXPECT_EQ(power.lid[0], 3u);
  EXPECT_EQ(power.lid[1], 1u);
  EXPECT_EQ(power.screen[0], 60u);  // clamped
  EXPECT_EQ(power.screen[1], 10u);  // no digits: the default
  EXPECT_EQ(power.standby[0], 1u);
  EXPECT_EQ(power.standby[1], 240u);
  EXPECT_EQ(power.profile[0], 2u);
  EXPECT_EQ(power.profile[1], 1u);
  EXPECT_EQ(power.bright[0], 7u);
  EXPECT_EQ(dropdowns.selected[ID_LID_BATTERY], 3u);
  EXPECT_EQ(dropdowns.selected[ID_LID_MAINS], 1u);
  EXPECT_EQ(dropdowns.selected[ID_PROFILE_BATTERY], 2u);
  // The key is found anywhere, not only at a line start.
  power_conf_parse("# xlid_bat=sleep\nlid_bat=nothing\n");
  EXPECT_EQ(power.lid[0], 0u);
  power_conf_parse("lid_bat=sx");
  EXPECT_EQ(power.lid[0], 0u);
}

// Opening the page reads the file again: what another program wrote shows.
PAGE_TEST(PowerPage, EnteringReadsTheFileAgain) {
  PageRig rig;
  rig.root.write("/etc/power.conf", "lid_bat=hibernate\nprofile_ac=save\n");
  ASSERT_TRUE(rig.start());
  EXPECT_EQ(dropdowns.selected[ID_LID_BATTERY], 1u);
  rig.root.write("/etc/power.conf", "lid_bat=nothing\nprofile_ac=performance\n");
  rig.open(PAGE_POWER);
  EXPECT_EQ(dropdowns.selected[ID_LID_BATTERY], 2u);
  EXPECT_EQ(dropdowns.selected[ID_PROFILE_MAINS], 2u);
  EXPECT_EQ(power.screen[0], 5u);
}

TEST_F(PowerData, FileIsWrittenWholeInItsElevenLines) {
  root.write("/etc/power.conf", "screen_bat=90\nbright_ac=77\nlid_ac=off\n");
  power_conf_load();
  EXPECT_EQ(power.screen[0], 1u);  // 90 seconds
  // A new file has the eleven lines.
  root.remove("/etc/power.conf");
  ASSERT_EQ(power_conf_write(), CONF_REWRITTEN);
  EXPECT_EQ(root.read("/etc/power.conf"),
            "# /etc/power.conf -- written by settings\nlid_bat=sleep\nlid_ac=sleep\nscreen_bat=60\nscreen_ac=600\n"
            "standby_bat=900\nstandby_ac=0\nprofile_bat=save\nprofile_ac=balanced\nbright_bat=101\nbright_ac=77\n");
  // An old one keeps its order: the page's lines change in place, the
  // missing ones follow.
  root.write("/etc/power.conf", "screen_bat=90\nbright_ac=77\nlid_ac=off\n");
  ASSERT_EQ(power_conf_write(), CONF_REWRITTEN);
  EXPECT_EQ(root.read("/etc/power.conf"),
            "screen_bat=60\nbright_ac=77\nlid_ac=sleep\nlid_bat=sleep\nscreen_ac=600\nstandby_bat=900\n"
            "standby_ac=0\nprofile_bat=save\nprofile_ac=balanced\nbright_bat=101\n");
  EXPECT_STREQ(power_lid_name(7), "sleep");
  EXPECT_STREQ(power_profile_name(3), "balanced");
  // The brightness is not clamped: a value past the signed range is written
  // back as it was read, never as a negative number.
  root.write("/etc/power.conf", "bright_bat=9999999999999999999\n");
  power_conf_load();
  ASSERT_EQ(power_conf_write(), CONF_REWRITTEN);
  EXPECT_EQ(root.read("/etc/power.conf").rfind("bright_bat=9999999999999999999\n", 0), 0u);
}

// A lid action chosen in its dropdown goes to the service; only a service
// that cannot be reached sends it to the file.
TEST(PowerPage, LidActionForEveryAnswer) {
  struct Case {
    const char* what;
    std::function<void(RigService&)> answer;
    bool file_fails;
    bool asked, file;
    const char* status;
    int ok;
  } cases[] = {
      {"ok", [](RigService&) {}, false, true, false, "settings.power.saved", 1},
      {"refused", [](RigService& s) { s.refuse("call settings.set", "power.lid.battery"); }, false, true, false,
       "settings.power.refused", 0},
      {"confirmation asked", [](RigService& s) { s.confirm("call settings.set", 4, "power.lid.battery"); }, false,
       true, false, "settings.power.ask", 0},
      // The service has the request and may still apply it: no file.
      {"no answer in time", [](RigService& s) { s.slow("call settings.set"); }, false, true, false,
       "settings.power.unconfirmed", 0},
      {"no service", [](RigService& s) { s.absent(); }, false, false, true, "settings.power.saved", 1},
      {"no service, no file", [](RigService& s) { s.absent(); }, true, false, false, "settings.power.nobus", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page_rig_isolated([&c] {
      PageRig rig;
      if (c.file_fails) rig.root.mkdir("/etc/power.conf");
      rig.start({"debug"});
      rig.open(PAGE_POWER);
      c.answer(rig.service);
      ASSERT_TRUE(rig.choose(ID_LID_BATTERY, 1));
      EXPECT_EQ(dropdowns.selected[ID_LID_BATTERY], 1u);
      EXPECT_EQ(power.lid[0], 1u);
      bool asked = false;
      for (const std::string& r : rig.service.requests())
        asked = asked || r == "call settings.set\nkey=power.lid.battery\nvalue=hibernate\n";
      EXPECT_EQ(asked, c.asked);
      EXPECT_EQ(rig.root.exists("/etc/power.conf") && !c.file_fails, c.file);
      if (c.file) {
        EXPECT_NE(rig.root.read("/etc/power.conf").find("\nlid_bat=hibernate\n"), std::string::npos);
      }
      EXPECT_EQ(rig.status(), msg_text(c.status));
      std::string line = "settings: power lidb=1 lida=0 scrb=5 scra=10 sbyb=15 sbya=0 prfb=0 prfa=1 ok=" +
                         std::to_string(c.ok) + "\nsettings: stand reiter=16 ";
      EXPECT_NE(rig.output().find(line), std::string::npos) << rig.output();
    });
  }
}

// Sliders give minutes, sent as seconds; a profile index past the names is
// stored as balanced, the dropdown keeping its own index.
PAGE_TEST(PowerPage, SlidersSendSecondsAndProfilesTheirNames) {
  PageRig rig;
  rig.open(PAGE_POWER);
  struct Case {
    i32 id;
    i64 permille;
    const char* key;
    const char* value;
  } cases[] = {{ID_SCREEN_OFF_BATTERY, 500, "power.screen.battery", "1800"},
               {ID_SCREEN_OFF_MAINS, 0, "power.screen.mains", "0"},
               {ID_STANDBY_BATTERY, 1000, "power.standby.battery", "14400"},
               {ID_STANDBY_MAINS, 250, "power.standby.mains", "3600"}};
  for (const Case& c : cases) {
    control_value_set(c.id, c.permille);
    power_slider_changed(c.id);
    EXPECT_EQ(rig.service.requests().back(),
              std::string("call settings.set\nkey=") + c.key + "\nvalue=" + c.value + "\n");
  }
  EXPECT_EQ(power.screen[0], 30u);
  EXPECT_EQ(power.standby[0], 240u);
  ASSERT_TRUE(rig.choose(ID_PROFILE_MAINS, 2));
  EXPECT_EQ(rig.service.requests().back(), "call settings.set\nkey=power.profile.mains\nvalue=performance\n");
  dropdowns.selected[ID_PROFILE_BATTERY] = 5;
  power_dropdown_changed(ID_PROFILE_BATTERY);
  EXPECT_EQ(rig.service.requests().back(), "call settings.set\nkey=power.profile.battery\nvalue=balanced\n");
  EXPECT_EQ(dropdowns.selected[ID_PROFILE_BATTERY], 5u);
  // A slider moved by the pointer stores where it went.
  int64_t at = rig.slide(ID_STANDBY_MAINS, 500);
  EXPECT_EQ(rig.service.requests().back(), "call settings.set\nkey=power.standby.mains\nvalue=" +
                                               std::to_string((at * 240 + 500) / 1000 * 60) + "\n");
}

// Entering shows the values in force, in one request: the service's, the
// file's only for what the service does not give (the brightness is the
// file's alone). Coming back keeps them; with the service gone, a change
// writes them, and the file keeps its foreign lines and comments in place.
// Coming back, the page's first frame shows the values it read last; the
// values in force are asked for after that frame and shown when they changed.
PAGE_TEST(PowerPage, ComingBackShowsTheLastValuesAtOnceThenThoseInForce) {
  PageRig rig;
  rig.service.set_value("power.lid.mains", "hibernate");
  ASSERT_TRUE(rig.start());
  rig.open(PAGE_POWER);
  EXPECT_EQ(dropdowns.selected[ID_LID_MAINS], 1u);
  rig.open(PAGE_MOUSE);
  rig.service.set_value("power.lid.mains", "shutdown");
  size_t before = rig.service.requests().size();
  rig.open_one_pass(PAGE_POWER);
  EXPECT_EQ(rig.service.requests().size(), before);
  EXPECT_EQ(dropdowns.selected[ID_LID_MAINS], 1u);
  rig.settle();
  EXPECT_EQ(rig.service.requests().size(), before + 1);
  EXPECT_EQ(dropdowns.selected[ID_LID_MAINS], 3u);
  EXPECT_EQ(power.lid[1], 3u);
}

PAGE_TEST(PowerPage, EntryShowsTheValuesInForce) {
  PageRig rig;
  rig.root.write("/etc/power.conf", "# by hand\nfan=quiet\nscreen_bat=300\nbright_bat=80\n");
  rig.service.set_value("power.screen.battery", "3600");
  rig.service.set_value("power.lid.mains", "hibernate");
  ASSERT_TRUE(rig.start());
  size_t before = rig.service.requests().size();
  rig.open(PAGE_POWER);
  ASSERT_EQ(rig.service.requests().size(), before + 1);
  EXPECT_EQ(rig.service.requests().back(), "call settings.list\narea=power\n");
  EXPECT_EQ(power.screen[0], 60u);
  EXPECT_EQ(rig.value(ID_SCREEN_OFF_BATTERY), 1000);
  EXPECT_EQ(dropdowns.selected[ID_LID_MAINS], 1u);
  EXPECT_EQ(power.bright[0], 80u);
  rig.open(PAGE_MOUSE);
  rig.open(PAGE_POWER);
  EXPECT_EQ(power.screen[0], 60u);
  rig.service.absent();
  ASSERT_TRUE(rig.choose(ID_PROFILE_BATTERY, 2));
  EXPECT_EQ(rig.status(), msg_text("settings.power.saved"));
  EXPECT_EQ(rig.root.read("/etc/power.conf"),
            "# by hand\nfan=quiet\nscreen_bat=3600\nbright_bat=80\nlid_bat=sleep\nlid_ac=hibernate\nscreen_ac=600\n"
            "standby_bat=900\nstandby_ac=0\nprofile_bat=performance\nprofile_ac=balanced\nbright_ac=101\n");
  // Over the limit: not rewritten, and the page says so.
  std::string big = "fan=quiet\n" + std::string(CONF_REWRITE_MAX, '#') + "\n";
  rig.root.write("/etc/power.conf", big);
  ASSERT_TRUE(rig.choose(ID_PROFILE_BATTERY, 1));
  EXPECT_EQ(rig.status(), msg_text("settings.power.toolarge"));
  EXPECT_EQ(rig.root.read("/etc/power.conf"), big);
}
