// The page data the shell loads at start-up: the taskbar file, the scheme
// list and appearance texts, the presets, the time-zone preselection, the
// lock idle time, the power file and the display driver's texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kernel/user/settings/pages/appearance/appearance_data.h"
#include "kernel/user/settings/pages/display/display_data.h"
#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/pages/password_page.h"
#include "kernel/user/settings/pages/network/net_data.h"
#include "kernel/user/settings/pages/appearance/taskbar_settings.h"
#include "kernel/user/settings/pages/power_page.h"
#include "kernel/user/settings/pages/presets_page.h"
#include "kernel/user/settings/pages/appearance/taskbar_settings.h"
#include "kernel/user/settings/pages/time_page.h"
#include "lib/base/file.h"
#include "kernel/user/settings/element_ids.h"
#include "lib/base/msg.h"
#include "lib/base/rights.h"
#include "lib/base/tz.h"
#include "lib/theme/theme.h"
#include "tests/support/temp_root.h"

namespace {

// Gives each test a populated root, loaded messages and cleared dropdown selections. The other
// page globals, such as taskbar or net_samples, are not reset here, so a test that depends on
// their starting values must set them itself.
class PageData : public ::testing::Test {
 protected:
  TempRoot root;
  void SetUp() override {
    root.populate_default();
    msg_init();
    dropdowns = DropdownState{};
  }
};

// Height 28, width 104 and ontop 1, everything else 0. The expected values in the reader table
// lean on these numbers wherever a line is ignored.
constexpr TaskbarSettings TASKBAR_DEFAULTS = {0, 28, 104, 0, 1, 0};

// Starts from the defaults on every call because taskbar_parse writes into the global taskbar.
// Without the reset, a value from the previous case could pass for the result of this one.
TaskbarSettings parsed(const std::string& text) {
  taskbar = TASKBAR_DEFAULTS;
  taskbar_parse(text.data(), text.size());
  return taskbar;
}

}  // namespace

// Numbers are built from the digits alone, so "3x2" gives 32 and "-90" gives 90, and are then
// clamped: height 100 becomes 40 and width 10 becomes 56. A value without digits keeps the
// default. Edge words must match exactly in case and length, but a carriage return before the line
// feed is tolerated. The last line needs no line feed.
TEST(Taskbar, ReaderRules) {
  struct Case {
    const char* text;
    // A pointer to member lets one table check different fields of the same struct.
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
  // Edge 2 is left, where the bar stands upright, so the size field shows the width instead of the
  // height.
  taskbar.edge = 2;
  taskbar_size_field_refresh();
  EXPECT_STREQ(taskbar_size_text, "104");
  // The typed number goes only to the dimension that the current edge uses; the height must stay
  // at 28.
  taskbar_size_field_parse("90");
  EXPECT_EQ(taskbar.width, 90u);
  EXPECT_EQ(taskbar.height, 28u);
  // Text without digits leaves the last good width in place.
  taskbar_size_field_parse("abc");
  EXPECT_EQ(taskbar.width, 90u);
  taskbar.edge = 1;
  taskbar_size_field_parse("1234567899");  // only the first 8 bytes count: 12345678, clamped
  EXPECT_EQ(taskbar.height, 40u);
}

TEST_F(PageData, TaskbarFileOnlyItsFirstBytesAreRead) {
  taskbar = TASKBAR_DEFAULTS;
  root.write("/etc/taskbar.conf", "edge=top\n# " + std::string(250, 'x') + "\nontop=0\n");
  taskbar_load();
  EXPECT_EQ(taskbar.edge, 1u);
  EXPECT_EQ(taskbar.ontop, 1u);  // the line lies beyond byte 255
  root.remove("/etc/taskbar.conf");
  // With the file gone, loading keeps the settings in memory but still refreshes the size text.
  // Edge is 1 (top) here, so the text shows the height, 33.
  taskbar.height = 33;
  taskbar_load();
  EXPECT_EQ(taskbar.edge, 1u);
  EXPECT_STREQ(taskbar_size_text, "33");
}

TEST_F(PageData, SchemeListTakesTwelveVisibleNames) {
  root.remove("/etc/schemas");
  EXPECT_EQ(scheme_list_load("/etc/schemas"), 0u);
  root.mkdir("/etc/schemas");
  // Fifteen visible names and one hidden name go in, so both the limit and the dot rule are
  // exercised.
  for (int i = 0; i < 15; i++) root.write("/etc/schemas/s" + std::to_string(i), "");
  root.write("/etc/schemas/.hidden", "");
  EXPECT_EQ(scheme_list_load("/etc/schemas"), 12u);
  EXPECT_EQ(scheme_count(), 12u);
  std::string names = appearance.scheme_names;
  // No visible name contains a dot, so finding one would mean that the hidden entry got in.
  EXPECT_EQ(names.find('.'), std::string::npos);
  EXPECT_NE(names.back(), '\n');
  // The names are joined, not terminated: twelve names have eleven line feeds between them and
  // none at the end.
  EXPECT_EQ(std::count(names.begin(), names.end(), '\n'), 11);

  root.remove("/etc/schemas");
  root.mkdir("/etc/schemas");
  root.write("/etc/schemas/" + std::string(40, 'n'), "");
  EXPECT_EQ(scheme_list_load("/etc/schemas"), 1u);
  // A name of 40 bytes is cut to 30, and the slot and the joined text must agree on the cut.
  EXPECT_EQ(std::string(appearance.scheme_slots[0]), std::string(30, 'n'));
  EXPECT_EQ(std::string(appearance.scheme_names), std::string(30, 'n'));
  // 29 bytes plus the two-byte character make 31, one more than the 30 that a slot takes.
  root.write("/etc/schemas/" + std::string(29, 'n') + "\xC3\xA4x", "");  // the cut falls inside the character
  scheme_list_load("/etc/schemas");
  for (u64 i = 0; i < scheme_count(); i++) EXPECT_LE(std::string(appearance.scheme_slots[i]).size(), 30u);
  EXPECT_NE(std::string(appearance.scheme_names).find(std::string(29, 'n') + "\n"), std::string::npos);
  // A folder that cannot be read keeps the list.
  root.remove("/etc/schemas");
  // The return value counts what this load found, while scheme_count still reports the two names
  // of the last successful load.
  EXPECT_EQ(scheme_list_load("/etc/schemas"), 0u);
  EXPECT_EQ(scheme_count(), 2u);
}

// Every call writes at offset 0, so each text replaces the one before in the shared buffer.
// Hundredths use a decimal comma and ratios a point, both with two padded decimals: 1 becomes
// "0,01" and 7 becomes "0.07:1".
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
  // The argument is minutes since midnight: 420 is 7 * 60, and 1439 is 23 * 60 + 59, the last
  // minute of the day.
  text_append_hhmm(b, 0, sizeof b, 420);
  EXPECT_STREQ(b, "07:00");
  text_append_hhmm(b, 0, sizeof b, 1439);
  EXPECT_STREQ(b, "23:59");
  text_append_ratio(b, 0, sizeof b, 350);
  EXPECT_STREQ(b, "3.50:1");
  text_append_ratio(b, 0, sizeof b, 1234);
  EXPECT_STREQ(b, "12.34:1");
  text_append_ratio(b, 0, sizeof b, 7);
  EXPECT_STREQ(b, "0.07:1");
  // Level 0 gives 0, level 1 gives 20 for a middle value of 40, level 2 gives the middle value
  // itself and level 3 the last argument. An unknown level such as 7 is treated like level 2.
  EXPECT_EQ(motion_value_of_level(1, 40, 50), 20u);
  EXPECT_EQ(motion_value_of_level(3, 50, 80), 80u);
  EXPECT_EQ(motion_value_of_level(2, 6, 12), 6u);
  EXPECT_EQ(motion_value_of_level(7, 6, 12), 6u);
  EXPECT_EQ(motion_value_of_level(0, 6, 12), 0u);
  EXPECT_EQ(blur_noise_of_level(0), 0u);
  EXPECT_EQ(blur_noise_of_level(2), 3u);
}

TEST_F(PageData, ThemeConfWrittenWhole) {
  theme_load();
  // The write counter is global and runs on across tests, so only its difference can be checked.
  u64 before = file_write_count;
  root.write("/etc/theme.conf", "scheme=nord\ndark_scheme=midnight\n");
  // The arguments are scheme, mode, accent, shape, lift, tilt, swing, blur, blur_tint and
  // blur_noise. Mode 2 is written as auto and shape 2 as classic. This order differs from the
  // file, where the accent comes after blur_noise.
  ASSERT_TRUE(theme_conf_write("ocean", 2, "", 2, 20, 80, 25, 0, 18, 0));
  // Exactly one write: the file is put down in one piece, not line by line.
  EXPECT_EQ(file_write_count, before + 1);
  std::string t = root.read("/etc/theme.conf");
  const std::string head = "scheme=ocean\nmode=auto\nshape=classic\nlift=20\ntilt=80\nswing=25\nblur=0\nblur_tint=18\n";
  EXPECT_EQ(t.substr(0, head.size()), head);
  // An empty accent still gets its line, with nothing after the equals sign.
  EXPECT_NE(t.find("\nblur_noise=0\naccent=\nlight_start="), std::string::npos) << t;
  // The file is built anew, not edited: the dark_scheme line of the old file is not carried over.
  EXPECT_EQ(t.find("dark_scheme"), std::string::npos);
  EXPECT_NE(t.find("\ntransparency="), std::string::npos);
  EXPECT_EQ(t.back(), '\n');
  ASSERT_TRUE(theme_conf_write("x", 1, "2f6fde", 1, 0, 0, 0, 0, 0, 0));
  t = root.read("/etc/theme.conf");
  EXPECT_NE(t.find("mode=dark\nshape=modern\n"), std::string::npos);
  EXPECT_NE(t.find("accent=2f6fde\n"), std::string::npos);
}

TEST_F(PageData, PresetsFromTheStore) {
  theme_load();
  preset_page = PresetPage{};
  // 40 is beyond the six presets, so the load has to bring the selection back to 0.
  preset_page.preset_selected = 40;
  presets_load();
  EXPECT_EQ(preset_page.preset_count, 6u);  // the default root's /etc/themes
  EXPECT_EQ(preset_page.preset_selected, 0u);
  for (u64 i = 0; i < 6; i++) {
    // Equal background and text colours would make a window unreadable, so the two must differ in
    // every preset.
    EXPECT_NE(preset_page.attributes[i][PATTR_WINDOW_BG], preset_page.attributes[i][PATTR_WINDOW_TEXT]) << i;
    // The attribute table holds plain u64 values, and the name slot carries a pointer. The
    // comparison is by address, so the slot must hold the very string that preset_display_name
    // returns, not a copy.
    EXPECT_EQ(preset_page.attributes[i][PATTR_NAME], (u64)(uintptr_t)preset_display_name(i));
  }
  // The line describes the selected preset, which is number 0 after the load, and starts with its
  // name.
  preset_ratio_text();
  std::string ratio = preset_page.ratio_line;
  EXPECT_EQ(ratio.find(preset_display_name(0)), 0u) << ratio;
  EXPECT_NE(ratio.find(": lowest contrast "), std::string::npos) << ratio;
  EXPECT_NE(ratio.find(":1"), std::string::npos) << ratio;
  preset_attr_set(10, 0, 5);  // out of range: ignored
  preset_attr_set(0, 17, 5);
  // Twelve presets: ten tiles, the count stays.
  for (int i = 0; i < 6; i++) root.write("/etc/themes.local/extra" + std::to_string(i), "name=Extra\nscheme=nord\n");
  // The store reads both folders: six presets from /etc/themes and the six just written to
  // /etc/themes.local.
  presets_load();
  EXPECT_EQ(preset_page.preset_count, 12u);
}

TEST_F(PageData, TimeZonePreselection) {
  EXPECT_EQ(time_region_letter(9), 'U');
  EXPECT_EQ(time_region_letter(3), 'A');
  // A letter that belongs to no region falls back to region 0.
  EXPECT_EQ(time_region_of_letter('X'), 0u);
  EXPECT_EQ(time_region_of_letter('P'), 7u);
  std::string europe = time_zone_list_of_region(1);
  char city[TZ_CITY_CAP];
  tz_city(tz_nth_of_region('E', 0), city);
  // The region's list follows the order of the zone table, so its first line is the first city
  // under 'E'. Dropdown positions depend on this order.
  EXPECT_EQ(europe.substr(0, europe.find('\n')), city);

  // The kernel's zone: UTC+60 with the EU rule. Pick a city that has it and
  // one that does not.
  u64 first = tz_find(60, 1);
  ASSERT_NE(first, TZ_NONE);
  // The search begins after the first match and keeps the last hit, so other shares the offset and
  // rule with first but is a different zone.
  u64 other = TZ_NONE;
  for (u64 z = first + 1; z < tz_count(); z++) {
    if (tz_offset(z) == 60 && tz_rule(z) == 1) other = z;
  }
  ASSERT_NE(other, TZ_NONE);
  char other_city[TZ_CITY_CAP], first_city[TZ_CITY_CAP];
  tz_city(other, other_city);
  tz_city(first, first_city);
  root.host_conf("zone_minutes=60\nzone_flags=1\n");
  // The kernel's offset and rule decide which zones qualify, and the file only chooses among them
  // by city name. Whenever its name is missing, not matched exactly or belongs to another offset,
  // the first qualifying zone is taken.
  struct Case {
    std::string file;
    u64 want;
  } cases[] = {
      {"", first},
      {std::string("offset=60\nzone=") + other_city + "\n", other},
      {std::string("# zone=") + other_city + "\n", first},           // not at a line start
      {std::string("zone=") + other_city + "\r\n", first},           // the CR stays in the name
      {"zone=Honolulu\n", first},                                    // another offset
  };
  for (const Case& c : cases) {
    // The case without text stands for a missing file, not for an empty one.
    if (c.file.empty()) {
      root.remove("/etc/time.conf");
    } else {
      root.write("/etc/time.conf", c.file);
    }
    time_zone_selection_load();
    EXPECT_EQ(time_zone_selected(), c.want) << c.file;
  }
  // A kernel zone that no table line has: region and zone 0.
  root.host_conf("zone_minutes=7\nzone_flags=0\n");
  time_zone_selection_load();
  EXPECT_EQ(dropdowns.selected[ID_TIME_REGION], 0u);
  EXPECT_EQ(dropdowns.selected[ID_TIME_ZONE], 0u);
}

TEST_F(PageData, LockIdleFromTheFile) {
  // Seconds are mapped to a position in the choice list: 90 still gives 1, 91 already gives 2, and
  // 5000 lands on 6.
  EXPECT_EQ(lock_idle_choice(90), 1u);
  EXPECT_EQ(lock_idle_choice(91), 2u);
  EXPECT_EQ(lock_idle_choice(5000), 6u);
  // Position 7 is outside the list and reads as 0 seconds.
  EXPECT_EQ(lock_idle_seconds(7), 0u);
  // No lock file exists yet, which gives choice 0, just as a value without digits does further
  // down.
  EXPECT_EQ(lock_conf_read(), 0u);
  root.write("/etc/sperre.conf", "# leerlauf=600 was the old value\nleerlauf=120\n");
  EXPECT_EQ(lock_conf_read(), 4u);
  root.write("/etc/sperre.conf", "leerlauf=abc\n");
  EXPECT_EQ(lock_conf_read(), 0u);
  root.write("/etc/sperre.conf", std::string(130, '#') + "leerlauf=300\n");  // past the bytes read
  EXPECT_EQ(lock_conf_read(), 0u);
  root.write("/etc/sperre.conf", "leerlauf=1800\n");
  EXPECT_EQ(lock_idle_load(), 6u);  // no settings service here: the file
}

TEST_F(PageData, PowerFileReadOverDefaults) {
  // Without a power file the defaults stand. Index 0 is battery and index 1 mains in each pair,
  // matching the _bat and _ac keys.
  power_conf_load();
  EXPECT_EQ(power.screen[0], 5u);
  EXPECT_EQ(power.screen[1], 10u);
  EXPECT_EQ(power.standby[0], 15u);
  EXPECT_EQ(power.standby[1], 0u);
  EXPECT_EQ(power.profile[1], 1u);
  EXPECT_EQ(power.bright[0], 101u);
  // Loading also sets the dropdowns, so the page shows the same choice that the power state holds.
  EXPECT_EQ(dropdowns.selected[ID_PROFILE_MAINS], 1u);
  // The times in the file are seconds, while the page keeps whole minutes.
  root.write("/etc/power.conf",
             "lid_bat=shutdown\nlid_ac=hibernate\nscreen_bat=7200\nscreen_ac=x\nstandby_bat=119\n"
             "standby_ac=99999\nprofile_bat=performance\nprofile_ac=zzz\nbright_bat=7\n");
  power_conf_load();
  EXPECT_EQ(power.lid[0], 3u);
  EXPECT_EQ(power.lid[1], 1u);
  // 7200 seconds are 120 minutes, above the limit of 60.
  EXPECT_EQ(power.screen[0], 60u);  // clamped
  EXPECT_EQ(power.screen[1], 10u);  // no digits: the default
  // 119 seconds are cut to 1 minute, not rounded to 2.
  EXPECT_EQ(power.standby[0], 1u);
  // 99999 seconds are 1666 minutes, limited to 240; standby has a higher limit than the screen.
  EXPECT_EQ(power.standby[1], 240u);
  EXPECT_EQ(power.profile[0], 2u);
  // An unknown profile word keeps the default, as a number without digits does.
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

TEST(Display, NearestStep) {
  // Each row is a value, the kind of step list and the expected position in that list.
  const u64 cases[][3] = {{85, DSTEP_BRIGHTNESS, 1}, {115, DSTEP_BRIGHTNESS, 2}, {175, DSTEP_SATURATION, 3},
                          {~0ull - 5, DSTEP_GAMMA, 0}, {220, DSTEP_GAMMA, 5},    {201, 9, 4}};
  for (auto& c : cases) EXPECT_EQ(display_nearest_step(c[0], c[1]), c[2]) << c[0];
  // A position past the end gives a usable step and does not read beyond the list.
  EXPECT_EQ(display_brightness_step(9), 200u);
  EXPECT_EQ(display_gamma_step(0), 45u);
  EXPECT_EQ(display_saturation_step(5), 200u);
  // Only the first 12 digits count, so the 13th is dropped.
  EXPECT_EQ(display_field_number("1234567890123"), 123456789012u);
  // Reading stops at the first byte that is not a digit, unlike the taskbar reader, which skips
  // such bytes.
  EXPECT_EQ(display_field_number("x1"), 0u);
}

TEST_F(PageData, DisplayTextsFromTheDriver) {
  // 16777216 bytes divided by 1024 are the 16384 KiB expected in the card line.
  root.host_conf("display_vram=16777216\n");
  display_modes_text();
  EXPECT_EQ(display_page.mode_count, 10u);
  // The 22 bytes cover two complete rows of 10 bytes, line feeds included, and the first two
  // digits of the third row.
  EXPECT_EQ(std::string(display_page.modes_text).substr(0, 22), "640 x 480\n800 x 600\n10");
  display_card_text();
  EXPECT_STREQ(display_page.card_line, "Graphics card: 16384 KiB video memory, native 1920 x 1080");
  EXPECT_STREQ(display_page.depth_line, "Colour depth: 32 bits");
  // With no countdown running the result is 0, and the line holds a single blank instead of being
  // empty.
  EXPECT_EQ(display_countdown_text(), 0u);
  EXPECT_STREQ(display_page.countdown_line, " ");
  display_saved_mode_text();
  EXPECT_STREQ(display_page.saved_mode_line, "No custom mode saved.");
  display_custom_check_text(1366);
  EXPECT_STREQ(display_page.custom_check_line, "The display driver gave no answer.");
  // Without a card the list text itself carries the message, so a mode count of 0 is what tells it
  // apart from a real list.
  root.host_conf("display_card=0\n");
  display_modes_text();
  EXPECT_EQ(display_page.mode_count, 0u);
  EXPECT_STREQ(display_page.modes_text, "No display adapter");
  display_card_text();
  EXPECT_STREQ(display_page.card_line, "Graphics card: not probed");
  EXPECT_STREQ(display_page.depth_line, "Colour depth unknown");
}

// Below 1024 the number stands alone; above, one decimal is cut, not rounded: 1048575 bytes are
// 1023,999 KiB and show as 1023,9. GiB is the largest unit, so the highest u64 value gives an
// eleven-digit number, which the buffer must hold.
TEST(Network, SizesRatesAndSpeeds) {
  char b[48];
  struct Case {
    u64 v;
    const char* size;
    const char* rate;
  } cases[] = {
      {1023, "1023 B", "1023 B/s"},          {1024, "1,0 KiB", "1,0 KiB/s"},
      {1536, "1,5 KiB", "1,5 KiB/s"},        {1048575, "1023,9 KiB", "1023,9 KiB/s"},
      {1073741824, "1,0 GiB", "1,0 GiB/s"},  {~0ull, "17179869183,9 GiB", "17179869183,9 GiB/s"},
  };
  for (const Case& c : cases) {
    format_size(b, 0, sizeof b, c.v);
    EXPECT_STREQ(b, c.size);
    format_rate(b, 0, sizeof b, c.v);
    EXPECT_STREQ(b, c.rate);
  }
  // Whole thousands lose the decimal, so 1000 gives "1 Gbit/s", but 1050 is cut to "1,0 Gbit/s".
  const std::pair<u64, const char*> speeds[] = {
      {100, "100 Mbit/s"}, {1000, "1 Gbit/s"}, {2500, "2,5 Gbit/s"}, {1050, "1,0 Gbit/s"}};
  for (auto& s : speeds) {
    format_link_speed(b, 0, sizeof b, s.first);
    EXPECT_STREQ(b, s.second);
  }
  EXPECT_EQ(net_rate_between(100, 50, 100), 0u);  // the counter went backwards
  // No time has passed, so the result is 0 and nothing is divided by zero.
  EXPECT_EQ(net_rate_between(0, 500, 0), 0u);
  // 2000 bytes over 200 give 1000 per second, so the elapsed time counts in hundredths of a
  // second.
  EXPECT_EQ(net_rate_between(1000, 3000, 200), 1000u);
}

TEST(Network, RingMeansTheLastFourSamples) {
  net_samples = NetSamples{};
  // An empty ring averages to 0 without a division.
  EXPECT_EQ(net_rate_average_up(), 0u);
  net_rate_push(10, 100);
  // The sum is divided by the samples present, not by the ring's size; otherwise a single 10 would
  // show as 2.
  EXPECT_EQ(net_rate_average_up(), 10u);
  EXPECT_EQ(net_rate_average_down(), 100u);
  // These four make five pushes in all, so the oldest sample, 10, is overwritten: (20 + 30 + 40 +
  // 50) / 4 = 35.
  for (u64 v : {20u, 30u, 40u, 50u}) net_rate_push(v, v);
  EXPECT_EQ(net_samples.filled, 4u);
  EXPECT_EQ(net_rate_average_up(), 35u);  // 20..50
}

TEST(Network, ParsesDottedAddresses) {
  const std::pair<const char*, u32> cases[] = {
      {"10.0.0.1", 0x0A000001},       {"010.000.000.001", 0x0A000001}, {"10.0.0", 0},  {"10.0.0.1.5", 0},
      {"10..0.1", 0},                 {"10.0.0.1000", 0},              {"256.1.1.1", 0}, {"1.2.3.4 ", 0},
      {"192.168.100.200", 0xC0A864C8}, {"", 0},                          {"0001.1.1.1", 0}};
  for (auto& c : cases) EXPECT_EQ(parse_ipv4(c.first), c.second) << c.first;
}

TEST_F(PageData, NetworkTextsAndTheirHash) {
  root.host_conf("net_link=1\nnet_speed=1000\nnet_sent=2048\nnet_received=1536\nnet_rate_up=0\nnet_rate_down=0\n");
  net_samples = NetSamples{};
  // The round-trip field also carries states: the waiting and no-answer values select words
  // instead of a number of milliseconds.
  net_samples.rtt = NET_RTT_WAITING;
  net_refresh_texts();
  EXPECT_STREQ(net_texts.heading, "Network: connected, no address");
  EXPECT_STREQ(net_texts.link_speed, "Link speed: 1 Gbit/s");
  // Received comes first: 1536 bytes are 1,5 KiB and 2048 are 2,0 KiB.
  EXPECT_STREQ(net_texts.total, "Received / sent: 1,5 KiB / 2,0 KiB");
  EXPECT_STREQ(net_texts.round_trip, "Round trip to the gateway: measuring");
  EXPECT_EQ(std::string(net_texts.programs).find("Program\tReceived"), 0u);
  // The hash stands for all the texts, so comparing two values shows whether the page has to be
  // drawn again.
  u64 h = net_texts_hash();
  net_refresh_texts();
  EXPECT_EQ(net_texts_hash(), h);  // nothing changed: no redraw
  net_samples.rtt = 12;
  // Rebuilds only the round-trip line, and that one change must already alter the hash.
  net_rtt_text();
  EXPECT_STREQ(net_texts.round_trip, "Round trip to the gateway: 12 ms");
  EXPECT_NE(net_texts_hash(), h);
  net_samples.rtt = NET_RTT_NONE;
  net_rtt_text();
  EXPECT_STREQ(net_texts.round_trip, "Round trip to the gateway: no answer");
  // The first sample primes, the next one pushes a rate.
  net_sample_traffic();
  EXPECT_EQ(net_samples.filled, 0u);
  EXPECT_EQ(net_samples.valid, 1u);
  net_sample_traffic();
  EXPECT_EQ(net_samples.filled, 1u);
}
