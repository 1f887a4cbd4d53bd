// The presets page's data: the presets of the store, their preview
// attributes and the contrast line.
#include <gtest/gtest.h>

#include <string>

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/pages/presets/presets_data.h"
#include "lib/base/msg.h"
#include "lib/theme/theme.h"
#include "tests/support/temp_root.h"

namespace {

class PresetsData : public ::testing::Test {
 protected:
  TempRoot root;
  void SetUp() override {
    root.populate_default();
    msg_init();
    dropdowns = DropdownState{};
  }
};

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
