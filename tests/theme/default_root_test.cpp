/*
 * Runs the loader, the parser and the preview over the default configuration that
 * populate_default() puts under a temporary root. Each scheme and shape listed here has to parse
 * without a rejected line, and each scheme has to stay readable in light and dark mode. The loops
 * go by the two name lists, so a new default file is covered by them only once its name is added.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/theme/palette.h"
#include "lib/theme/preview.h"
#include "lib/theme/shape.h"
#include "lib/theme/theme_file.h"
#include "lib/theme/theme_load.h"
#include "tests/theme/theme_fixture.h"

namespace {

const char* const SCHEMES[] = {"slate", "midnight", "nord", "ocean", "forest", "contrast"};
const char* const SHAPES[] = {"soft", "sharp", "round", "compact", "classic", "modern"};

struct DefaultRoot : ::testing::Test {
  TempRoot root;
  void SetUp() override {
    root.populate_default();
    set_clock_minute(12 * 60);
  }
};

TEST_F(DefaultRoot, ThemeConfLoadsWithoutRejectedLines) {
  theme_load();
  EXPECT_EQ(theme_rejected_lines(), 0u);
  EXPECT_STREQ(theme_scheme_name(), "slate");
  EXPECT_GT(g_theme_load.scheme_keys, 0u);
  EXPECT_GT(theme_shape_keys(), 0u);
  EXPECT_FALSE(theme_is_dark());  // noon
  // Only the clock moves between the two loads, so the Midnight label shows that the second one
  // read the scheme for dark hours.
  set_clock_minute(22 * 60);
  theme_load();
  EXPECT_TRUE(theme_is_dark());
  EXPECT_STREQ(g_scheme_palette.label, "Midnight");
  EXPECT_EQ(theme_rejected_lines(), 0u);
}

TEST_F(DefaultRoot, EverySchemeIsReadableInBothModes) {
  theme_load();
  for (const char* s : SCHEMES) {
    for (u64 mode : {THEME_MODE_LIGHT, THEME_MODE_DARK}) {
      u64 keys = theme_preview(s, mode, "", 0);
      EXPECT_GE(keys, 17u) << s;
      bool hc = theme_preview_high_contrast();
      EXPECT_EQ(hc, std::string(s) == "contrast");
      // Contrast is a ratio times 100: 450 means 4.5:1, and the high-contrast scheme has to reach
      // 7:1.
      EXPECT_GE(theme_preview_min_contrast(), hc ? 700u : 450u)
          << s << " mode " << mode << " worst pair " << theme_preview_worst_pair();
      EXPECT_TRUE(theme_preview_accent_fits()) << s << " mode " << mode;
    }
  }
}

TEST_F(DefaultRoot, EveryFileParsesCleanly) {
  for (const char* s : SCHEMES) {
    // The counter adds up across files, so it is reset to pin a bad line on the file named in the
    // message.
    theme_rejected_lines_reset();
    EXPECT_GT(theme_read_file(("/etc/schemas/" + std::string(s)).c_str(), THEME_FILE_SCHEME), 0u) << s;
    EXPECT_EQ(theme_rejected_lines(), 0u) << s;
  }
  for (const char* s : SHAPES) {
    theme_rejected_lines_reset();
    // Puts the metrics back to the built-in shape, so that no file is read on top of the one
    // before it.
    theme_shape_defaults();
    EXPECT_GT(theme_read_file(("/etc/shapes/" + std::string(s)).c_str(), THEME_FILE_SHAPE), 0u) << s;
    EXPECT_EQ(theme_rejected_lines(), 0u) << s;
  }
}

TEST_F(DefaultRoot, HighContrastUsesTheShippedScheme) {
  // The host's flag alone selects the scheme; theme.conf still names slate.
  host_config()->high_contrast = 1;
  theme_load();
  EXPECT_EQ(g_scheme_palette.high_contrast, 1u);
  EXPECT_STREQ(g_scheme_palette.label, "High contrast");
}

}  // namespace
