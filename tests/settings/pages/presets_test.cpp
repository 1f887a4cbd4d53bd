// The presets page's data: the presets of the store, their preview
// attributes and the contrast line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/pages/presets/presets_data.h"
#include "kernel/user/settings/element_ids.h"
#include "lib/qexapp/builders.h"
#include "tests/support/page_data.h"
#include "tests/support/page_rig.h"
#include "lib/theme/theme.h"
#include "tests/support/temp_root.h"

namespace {

using PresetsData = PageData;

}  // namespace

TEST_F(PresetsData, PresetsFromTheStore) {
  theme_load();
  preset_page = PresetPage{};
  preset_page.preset_selected = 40;
  presets_load();
  EXPECT_EQ(preset_page.preset_count, 6u);  // the default root's /etc/themes
  EXPECT_EQ(preset_page.preset_selected, 0u);
  for (u64 i = 0; i < 6; i++) {
    EXPECT_NE(preset_page.attributes[i][PATTR_WINDOW_BG], preset_page.attributes[i][PATTR_WINDOW_TEXT]) << i;
    EXPECT_EQ(preset_page.attributes[i][PATTR_NAME], (u64)(uintptr_t)preset_display_name(i));
  }
  preset_ratio_text();
  std::string ratio = preset_page.ratio_line;
  EXPECT_EQ(ratio.find(preset_display_name(0)), 0u) << ratio;
  EXPECT_NE(ratio.find(": lowest contrast "), std::string::npos) << ratio;
  EXPECT_NE(ratio.find(":1"), std::string::npos) << ratio;
  preset_attr_set(10, 0, 5);  // out of range: ignored
  preset_attr_set(0, 17, 5);
  // Twelve presets: ten tiles, the count stays.
  for (int i = 0; i < 6; i++) root.write("/etc/themes.local/extra" + std::to_string(i), "name=Extra\nscheme=nord\n");
  presets_load();
  EXPECT_EQ(preset_page.preset_count, 12u);
}

TEST(Presets, ContrastRatioWithAPoint) {
  char b[32];
  text_append_ratio(b, 0, sizeof b, 350);
  EXPECT_STREQ(b, "3.50:1");
  text_append_ratio(b, 0, sizeof b, 1234);
  EXPECT_STREQ(b, "12.34:1");
  text_append_ratio(b, 0, sizeof b, 7);
  EXPECT_STREQ(b, "0.07:1");
}

// ---- The page's actions and its tiles ------------------------------------------

namespace {

// The tile of a preset by its id; -1 when it has none.
i32 tile_of(const char* id) {
  for (u64 i = 0; i < preset_tiles_shown(); i++)
    if (std::string(preset_id(i)) == id) return ID_PRESET_TILE_FIRST + (i32)i;
  return -1;
}

// The user's own tree, as the logged-in user (1000) owns it.
void user_home(TempRoot& root) {
  root.mkdir("/users/ada/config");
  for (const char* d : {"/users/ada", "/users/ada/config"})
    ASSERT_EQ(chown(root.host_path(d).c_str(), 1000, 1000), 0) << d;
}

}  // namespace

// A tile selects its preset; "use" writes the theme and taskbar files from
// it, and the appearance page's controls then show the new look.
PAGE_TEST(PresetsPage, TileSelectsAndUseApplies) {
  PageRig rig;
  ASSERT_TRUE(rig.start({"debug"}));
  rig.open(PAGE_PRESETS);
  i32 nord = tile_of("nord");
  ASSERT_GE(nord, ID_PRESET_TILE_FIRST);
  ASSERT_TRUE(rig.click(nord));
  EXPECT_EQ(preset_page.preset_selected, (u64)(nord - ID_PRESET_TILE_FIRST));
  EXPECT_EQ(std::string(preset_page.ratio_line).rfind("Nord: lowest contrast ", 0), 0u) << preset_page.ratio_line;
  ASSERT_TRUE(rig.click(ID_PRESET_USE));
  EXPECT_EQ(rig.status(), "Preset applied.");
  std::string t = rig.root.read("/etc/theme.conf");
  EXPECT_EQ(conf_value(t, "scheme"), "nord") << t;
  EXPECT_EQ(conf_value(t, "mode"), "dark");
  EXPECT_EQ(conf_value(rig.root.read("/etc/taskbar.conf"), "align"), "center");
  EXPECT_EQ(dropdowns.selected[ID_THEME_MODE], 1u);  // the appearance page follows
  EXPECT_EQ(dropdowns.selected[ID_TASKBAR_ALIGN], 1u);
  EXPECT_NE(rig.output().find("settings: stand reiter=7 "), std::string::npos);
}

// Saving needs a name; the saved look is a local preset with a tile of its
// own. Export needs a path and writes the selected preset there for the
// user; import needs a path and a name and adds a local preset.
PAGE_TEST(PresetsPage, SaveExportImport) {
  PageRig rig;
  user_home(rig.root);
  rig.open(PAGE_PRESETS);
  u64 count = preset_page.preset_count;
  ASSERT_TRUE(rig.click(ID_PRESET_SAVE));
  EXPECT_EQ(rig.status(), "The preset action failed.");
  EXPECT_FALSE(rig.root.exists("/etc/themes.local"));

  ASSERT_TRUE(rig.set_text(ID_PRESET_NAME, "Evening"));
  ASSERT_TRUE(rig.click(ID_PRESET_SAVE));
  EXPECT_EQ(rig.status(), "Preset saved.");
  ASSERT_TRUE(rig.root.exists("/etc/themes.local/Evening"));
  EXPECT_EQ(conf_value(rig.root.read("/etc/themes.local/Evening"), "scheme"), "slate");
  EXPECT_EQ(preset_page.preset_count, count + 1);
  EXPECT_TRUE(rig.shown(tile_of("Evening")));

  ASSERT_TRUE(rig.click(ID_PRESET_EXPORT));  // no path
  EXPECT_EQ(rig.status(), "The preset action failed.");
  ASSERT_TRUE(rig.click(tile_of("forest")));
  ASSERT_TRUE(rig.set_text(ID_PRESET_FILE, "/users/ada/forest.preset"));
  ASSERT_TRUE(rig.click(ID_PRESET_EXPORT));
  EXPECT_EQ(rig.status(), "Preset exported.");
  std::string exported = rig.root.read("/users/ada/forest.preset");
  EXPECT_EQ(conf_value(exported, "scheme"), "forest") << exported;
  struct stat st{};
  ASSERT_EQ(stat(rig.root.host_path("/users/ada/forest.preset").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 1000u);  // handed to the user

  ASSERT_TRUE(rig.set_text(ID_PRESET_NAME, "Woods"));
  ASSERT_TRUE(rig.click(ID_PRESET_IMPORT));
  EXPECT_EQ(rig.status(), "Preset imported.");
  EXPECT_EQ(conf_value(rig.root.read("/etc/themes.local/Woods"), "scheme"), "forest");
  EXPECT_TRUE(rig.shown(tile_of("Woods")));
  // A file that is not the user's to read is not imported.
  rig.root.write("/users/ada/secret.preset", "name=Secret\nscheme=nord\n");
  ASSERT_EQ(chown(rig.root.host_path("/users/ada/secret.preset").c_str(), 4321, 4321), 0);
  ASSERT_EQ(chmod(rig.root.host_path("/users/ada/secret.preset").c_str(), 0600), 0);
  ASSERT_TRUE(rig.set_text(ID_PRESET_FILE, "/users/ada/secret.preset"));
  ASSERT_TRUE(rig.set_text(ID_PRESET_NAME, "Secret"));
  ASSERT_TRUE(rig.click(ID_PRESET_IMPORT));
  EXPECT_EQ(rig.status(), "The preset action failed.");
  EXPECT_FALSE(rig.root.exists("/etc/themes.local/Secret"));
}

// The user's folder: link copies the local presets there, restore brings
// the user's presets back; each reports how many.
PAGE_TEST(PresetsPage, LinkAndRestore) {
  PageRig rig;
  user_home(rig.root);
  rig.root.write("/etc/themes.local/Mine", "name=Mine\nscheme=ocean\n");
  rig.open(PAGE_PRESETS);
  EXPECT_EQ(std::string(preset_page.account_line), "Your presets: /users/ada/config/themes/");
  ASSERT_TRUE(rig.click(ID_PRESET_LINK));
  EXPECT_EQ(rig.status(), "Presets copied to your folder: 1");
  EXPECT_EQ(conf_value(rig.root.read("/users/ada/config/themes/Mine"), "scheme"), "ocean");
  rig.root.remove("/etc/themes.local/Mine");
  ASSERT_TRUE(rig.click(ID_PRESET_RESTORE));
  EXPECT_EQ(rig.status(), "Presets restored from your folder: 1");
  EXPECT_TRUE(rig.root.exists("/etc/themes.local/Mine"));
}

// The selection stays on the preset the user chose, by its name, when the
// list changes under it: a preset saved or imported under a name that comes
// first, and presets restored from the user's folder. "Use" then applies the
// preset the page shows as chosen.
PAGE_TEST(PresetsPage, SelectionStaysOnItsPresetByName) {
  PageRig rig;
  user_home(rig.root);
  rig.open(PAGE_PRESETS);
  ASSERT_TRUE(rig.click(tile_of("forest")));
  auto selected = [] { return std::string(preset_id(preset_page.preset_selected)); };
  ASSERT_EQ(selected(), "forest");

  ASSERT_TRUE(rig.set_text(ID_PRESET_NAME, "My look"));
  ASSERT_TRUE(rig.click(ID_PRESET_SAVE));
  ASSERT_EQ(rig.status(), "Preset saved.");
  EXPECT_EQ(selected(), "forest");

  rig.root.write("/users/ada/aaa.preset", "name=Aaa\nscheme=ocean\n");
  ASSERT_EQ(chown(rig.root.host_path("/users/ada/aaa.preset").c_str(), 1000, 1000), 0);
  ASSERT_TRUE(rig.set_text(ID_PRESET_FILE, "/users/ada/aaa.preset"));
  ASSERT_TRUE(rig.set_text(ID_PRESET_NAME, "Aaa"));
  ASSERT_TRUE(rig.click(ID_PRESET_IMPORT));
  ASSERT_EQ(rig.status(), "Preset imported.");
  EXPECT_EQ(selected(), "forest");

  rig.root.write("/users/ada/config/themes/Again", "name=Again\nscheme=nord\n");
  ASSERT_TRUE(rig.click(ID_PRESET_RESTORE));
  ASSERT_EQ(rig.status(), "Presets restored from your folder: 1");
  EXPECT_EQ(selected(), "forest");
  EXPECT_EQ(std::string(preset_page.ratio_line).rfind("Forest: ", 0), 0u) << preset_page.ratio_line;

  ASSERT_TRUE(rig.click(ID_PRESET_USE));
  EXPECT_EQ(conf_value(rig.root.read("/etc/theme.conf"), "scheme"), "forest");
}

// The preview tiles are painted from each preset's own colours: the tile's
// background, the taskbar on the preset's edge with its accent marker, and
// the small window; the selected tile has the focus-ring frame.
TEST(PresetTiles, PaintedFromEachPreset) {
  page_rig_isolated([] {
    PageRig rig;
    rig.open(PAGE_PRESETS);
    ASSERT_GT(preset_tiles_shown(), 3u);
    for (u64 i = 0; i < preset_tiles_shown(); i++) {
      i32 id = ID_PRESET_TILE_FIRST + (i32)i;
      i64 node = element_find(id);
      ASSERT_GE(node, 0);
      i64 x = element_x(node), y = element_y(node), w = element_width(node), h = element_height(node);
      ASSERT_EQ(h, 36);
      u64 edge = preset_attribute(i, PATTR_EDGE);
      std::string name = preset_id(i);
      auto at = [&](i64 px, i64 py) { return rig.pixel(px, py); };
      EXPECT_EQ(at(x + 40, y + 4), preset_attribute(i, PATTR_WINDOW_BG)) << name;  // beside the name
      i64 bx = x + w - 100, by = y + 4;
      if (edge == 3) bx = x + w - 13;
      if (edge == 0) by = y + h - 9;
      // A pixel of the bar outside its marker, and one of the marker.
      i64 side = edge == 2 || edge == 3;
      EXPECT_EQ(at(side ? bx + 2 : bx + 40, side ? by + 24 : by + 2), preset_attribute(i, PATTR_TASKBAR_BG)) << name;
      EXPECT_EQ(at(side ? bx + 2 : bx + 8, side ? by + 8 : by + 2), preset_attribute(i, PATTR_ACCENT)) << name;
      // The window's title strip.
      i64 wx = x + w - (edge == 2 ? 88 : 92), wy = y + (edge == 1 ? 13 : 10);
      EXPECT_EQ(at(wx + 40, wy + 4), preset_attribute(i, PATTR_ACCENT)) << name;
      u32 frame = at(x + w / 3, y);
      if (i == preset_page.preset_selected) {
        EXPECT_EQ(frame, theme_role_colour(10)) << name;
      } else {
        EXPECT_EQ(frame, preset_attribute(i, PATTR_FRAME)) << name;
      }
    }
    rig.png("presets-tiles");
  });
}

TEST(PresetTiles, CornerInset) {
  struct Case {
    u64 r, want;
  } cases[] = {{0, 0}, {4, 4}, {5, 2}, {8, 3}, {12, 5}};
  for (const Case& c : cases) EXPECT_EQ(preview_corner_inset(c.r), c.want) << c.r;
}
