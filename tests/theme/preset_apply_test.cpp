/*
 * Runs preset_apply against a temporary root and compares the resulting /etc/theme.conf and
 * /etc/taskbar.conf byte for byte. The Apply tests write one preset file, scan it so that it
 * becomes row 0, apply that row by index and read both files back. The scan has to come first,
 * because preset_apply picks its preset from the scanned list. After them, the line-level text
 * helpers are tested on plain buffers, and a round trip takes a loaded theme through save, scan,
 * apply and a second load.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/theme/presets.h"
#include "lib/theme/shape.h"
#include "lib/theme/theme_file.h"
#include "lib/theme/theme_load.h"
#include "tests/theme/preset_fixture.h"

namespace {

// Both config files begin with this line, and the comparisons are exact, so a changed wording in
// the writer has to be changed here too.
const char* HEADER = "# written by the preset store (vorlage)\n";

struct Apply : ::testing::Test {
  PresetRoot r;
  // Returns the number of listed presets, so that a test can assert 1 before it relies on index 0.
  u64 scan_one(const std::string& text) {
    r.root.write("/etc/themes/p", text);
    return presets_scan();
  }
};

TEST_F(Apply, ThemeFileOfEightLines) {
  // The preset names neither start time, yet both come out with defaults. Keys it leaves unset,
  // such as dark_scheme and the alphas, get no line at all, and the accent is rewritten in lower
  // case.
  ASSERT_EQ(scan_one("scheme=nord\nmode=dark\nshape=soft\naccent=2563EB\nradius=12\n"), 1u);
  ASSERT_TRUE(preset_apply(0));
  EXPECT_EQ(r.root.read("/etc/theme.conf"),
            std::string(HEADER) +
                "scheme=nord\nmode=dark\nshape=soft\naccent=2563eb\nlight_start=07:00\ndark_start=19:00\nradius=12\n");
  // Without a taskbar file: the kept values take their defaults.
  EXPECT_EQ(r.root.read("/etc/taskbar.conf"),
            std::string(HEADER) + "edge=bottom\nheight=28\nwidth=104\nautohide=0\nontop=1\nalign=left\n");
}

TEST_F(Apply, EveryOptionalLine) {
  ASSERT_EQ(scan_one("scheme=slate\ndark_scheme=midnight\nmode=auto\naccent=\nradius=0\ntaskbar_alpha=80\n"
                     "window_alpha=90\ntaskbar_blur=16\nedge=top\nalign=center\n"),
            1u);
  // None of these old lines survives: theme.conf is rebuilt from the preset and not merged, so
  // light_start returns to 07:00. The preset's taskbar_blur is written under the key blur, and
  // radius=0 is written because zero is a set value, not an absent one.
  r.root.write("/etc/theme.conf", "transparency=strong\nshadow=on\nlight_start=05:00\n");
  ASSERT_TRUE(preset_apply(0));
  EXPECT_EQ(r.root.read("/etc/theme.conf"),
            std::string(HEADER) +
                "scheme=slate\ndark_scheme=midnight\nmode=auto\nshape=\naccent=\nlight_start=07:00\n"
                "dark_start=19:00\nradius=0\ntaskbar_alpha=80\nwindow_alpha=90\nblur=16\n");
  EXPECT_EQ(r.root.read("/etc/taskbar.conf"),
            std::string(HEADER) + "edge=top\nheight=28\nwidth=104\nautohide=0\nontop=1\nalign=center\n");
}

TEST_F(Apply, AccentZeroAndOtherModes) {
  // An unknown mode word ends up as auto. Accent 0 is black and must come out as six digits, since
  // an empty accent line means no accent.
  ASSERT_EQ(scan_one("mode=sepia\naccent=0\n"), 1u);
  ASSERT_TRUE(preset_apply(0));
  std::string t = r.root.read("/etc/theme.conf");
  EXPECT_NE(t.find("\nmode=auto\n"), std::string::npos);
  EXPECT_NE(t.find("\naccent=000000\n"), std::string::npos);
}

TEST_F(Apply, KeepsTheTaskbarSize) {
  ASSERT_EQ(scan_one("scheme=x\nedge=right\n"), 1u);
  // The first line with digits wins: 40px gives 40 and the later 50 is ignored, while the empty
  // width is passed over for 200. The blank before the equals sign keeps autohide from matching,
  // so it falls back to 0. Edge and align come from the preset, which has no align, hence left and
  // not the old center.
  r.root.write("/etc/taskbar.conf",
               "edge=left\nheight=40px\nwidth=\nwidth=200\nautohide = 1\nontop=0\nheight=50\nalign=center\n");
  ASSERT_TRUE(preset_apply(0));
  EXPECT_EQ(r.root.read("/etc/taskbar.conf"),
            std::string(HEADER) + "edge=right\nheight=40\nwidth=200\nautohide=0\nontop=0\nalign=left\n");
  // Applying twice writes the same files.
  std::string theme = r.root.read("/etc/theme.conf"), bar = r.root.read("/etc/taskbar.conf");
  // This run reads back the taskbar file the first one wrote, so the kept sizes must survive their
  // own output format.
  ASSERT_TRUE(preset_apply(0));
  EXPECT_EQ(r.root.read("/etc/theme.conf"), theme);
  EXPECT_EQ(r.root.read("/etc/taskbar.conf"), bar);
}

TEST_F(Apply, IndexOutOfRangeTouchesNothing) {
  scan_one("scheme=x\n");
  r.root.write("/etc/theme.conf", "mode=light\n");
  // One preset was scanned, so 1 is the first index past the end.
  EXPECT_FALSE(preset_apply(1));
  EXPECT_FALSE(preset_apply(24));
  EXPECT_EQ(r.root.read("/etc/theme.conf"), "mode=light\n");
  EXPECT_FALSE(r.root.exists("/etc/taskbar.conf"));
}

TEST_F(Apply, FailedThemeWriteLeavesBothFilesWhole) {
  scan_one("scheme=x\n");
  r.root.write("/etc/taskbar.conf", "edge=left\n");
  r.root.remove("/etc/theme.conf");
  r.root.mkdir("/etc/theme.conf");  // cannot be replaced by a file
  // The failure must end the apply before the taskbar file is touched, or the two files would
  // describe different looks.
  EXPECT_FALSE(preset_apply(0));
  EXPECT_EQ(r.root.read("/etc/taskbar.conf"), "edge=left\n");
}

TEST(ConfIntValue, Lines) {
  // The key must start its line and be followed directly by the equals sign; reading stops at the
  // first character that is no digit. Without a usable line the result is the fallback, 28.
  struct Case {
    const char* text;
    u64 want;
  } cases[] = {
      {"height=40px\n", 40},         {"height=\nheight=33\n", 33}, {"height =12\n", 28},
      {" height=12\n", 28},          {"height=1\nheight=2\n", 1},  {"x\nheight=7\r\n", 7},
      {"height=4\r5\n", 4},          {"heights=9\n", 28},          {"", 28},
      {"# height=3\nheight=6", 6},
  };
  for (auto& c : cases) {
    std::string t = c.text;
    EXPECT_EQ(conf_int_value(t.data(), t.size(), "height", 28), c.want) << c.text;
  }
  char buf[PRESET_TEXT_CAP];
  buf[0] = 0;
  // An unset value appends nothing and leaves the length at 0, whereas a real zero appends a whole
  // line and returns the new length.
  EXPECT_EQ(preset_line_decimal(buf, 0, "radius=", PRESET_UNSET), 0u);
  u64 n = preset_line_decimal(buf, 0, "radius=", 0);
  EXPECT_EQ(std::string(buf, n), "radius=0\n");
}

// Saving the current look, listing it and applying it gives the look back.
TEST(PresetRoundTrip, SaveListApply) {
  PresetRoot r;
  r.root.write("/etc/schemas/nord", "name=Nord\n");
  r.root.write("/etc/shapes/soft", "name=Soft\nradius_window=6\n");
  r.root.write("/etc/theme.conf", "scheme=nord\nmode=light\nshape=soft\naccent=aa3300\nradius=9\ntaskbar_alpha=70\n"
                                   "window_alpha=85\nblur=5\n");
  r.root.write("/etc/taskbar.conf", "edge=right\nheight=36\nalign=center\n");
  theme_load();
  ASSERT_TRUE(preset_save_current("evening", "My evening"));
  ASSERT_EQ(presets_scan(), 1u);
  EXPECT_STREQ(preset_display_name(0), "My evening");
  EXPECT_STREQ(preset_scheme(0), "nord");
  EXPECT_STREQ(preset_shape(0), "soft");
  EXPECT_EQ(preset_edge(0), 3u);
  EXPECT_EQ(preset_align(0), 1u);
  const Preset& p = g_preset_list.row[0];
  EXPECT_EQ(p.accent, 0xAA3300u);
  // The shape file says 6, so 9 shows that the radius line of theme.conf is what gets saved.
  EXPECT_EQ(p.radius, 9u);
  EXPECT_EQ(p.taskbar_alpha, 70u);
  EXPECT_EQ(p.window_alpha, 85u);
  EXPECT_EQ(p.taskbar_blur, 5u);
  EXPECT_EQ(p.mode, 0u);

  // A different look is put in place first, so the old values can only come back through the
  // preset. The height stays 36 because presets carry no taskbar size.
  r.root.write("/etc/theme.conf", "mode=dark\n");
  r.root.write("/etc/taskbar.conf", "edge=top\nheight=36\n");
  ASSERT_TRUE(preset_apply(0));
  theme_load();
  EXPECT_STREQ(theme_scheme_name(), "nord");
  EXPECT_STREQ(theme_shape_name(), "soft");
  EXPECT_EQ(theme_mode(), 0u);
  EXPECT_EQ(theme_accent_override(), 0xAA3300u);
  EXPECT_EQ(theme_radius(), 9u);
  EXPECT_EQ(theme_taskbar_alpha(), 70u);
  EXPECT_EQ(theme_window_alpha(), 85u);
  EXPECT_EQ(theme_blur(), 5u);
  // Each line that preset_apply wrote must be one the theme loader accepts.
  EXPECT_EQ(theme_rejected_lines(), 0u);
  EXPECT_EQ(r.root.read("/etc/taskbar.conf"),
            std::string(HEADER) + "edge=right\nheight=36\nwidth=104\nautohide=0\nontop=1\nalign=center\n");
}

}  // namespace
