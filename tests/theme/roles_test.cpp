/*
 * Checks how role names are looked up and how theme_rebuild turns palette, mode, accent and
 * overrides into the colours that callers read. A rebuild commits a bank of role colours:
 * theme_role_colour reads the published bank, theme_role_colour_latest the newest. Between
 * theme_freeze and theme_unfreeze the published bank is pinned, so that one drawing pass sees
 * steady colours. Inputs are plain globals and have no effect on the roles until the next rebuild.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "lib/theme/colour.h"
#include "lib/theme/palette.h"
#include "lib/theme/roles.h"
#include "lib/theme/theme_file.h"

namespace {

u64 role_of(const char* name) { return theme_role_index(name, strlen(name)); }

// Gives a known starting point: built-in palette, no overrides, light mode and no accent of the
// user's. The rebuild comes last because it works from all of these.
void rebuild_light() {
  theme_palette_defaults();
  theme_role_map_init();
  theme_role_overrides_clear();
  g_theme_settings.mode = THEME_MODE_LIGHT;
  g_theme_settings.accent = 0;
  theme_rebuild();
}

TEST(Roles, LookupByNameAndAlias) {
  struct Case {
    const char* text;
    u64 role;
  } cases[] = {
      {"window-bg", 0}, {"bg", 0}, {"menu", 17}, {"menu-bg", 17}, {"accent", 15}, {"selfg", 9},
      {"accent-pressed", 40}, {"titlebar-off-text", 21}, {"thumb", 14},
      {"Window-bg", 41}, {"window-bg ", 41}, {"", 41}, {"frame", 41}, {"window", 41}, {"titlebar", 41},
  };
  // 41 is the answer for text that names no role. The match is exact: case, a trailing blank or a
  // mere first part such as "window" makes it fail.
  for (auto& c : cases) EXPECT_EQ(role_of(c.text), c.role) << '"' << c.text << '"';
  // Every name of the packed list finds its own role.
  const char* p = THEME_ROLE_NAMES;
  // The names lie back to back, each closed by a zero byte, in the order of their role numbers, so
  // the step is the length plus one.
  for (u64 i = 0; i < THEME_ROLES; i++, p += strlen(p) + 1) EXPECT_EQ(role_of(p), i) << p;
}

TEST(Roles, ColoursFollowTheirTokens) {
  rebuild_light();
  EXPECT_EQ(theme_role_colour(ROLE_WINDOW_BG), theme_token_colour(TOKEN_SURFACE));
  EXPECT_EQ(theme_role_colour(ROLE_TITLEBAR_BG), theme_token_colour(TOKEN_ACCENT));
  EXPECT_EQ(theme_role_colour(ROLE_SCROLL_THUMB), theme_token_colour(TOKEN_BORDER_STRONG));
  EXPECT_EQ(theme_role_colour(ROLE_ACCENT_PRESSED), theme_token_colour(TOKEN_ACCENT_PRESSED));
  EXPECT_EQ(theme_role_colour(41), 0u);
  EXPECT_EQ(theme_role_colour_latest(41), 0u);
}

TEST(Roles, OverrideChangesOneRoleOnly) {
  rebuild_light();
  const char text[] = "accent=102030\nbg=405060\nframe=102030\nwindow-text=12345\n";
  u64 n = theme_parse_lines(text, sizeof text - 1, THEME_FILE_OVERRIDES);
  // "bg" is accepted as an alias. "frame" names no role and 12345 has only five digits, so both
  // lines fail.
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(g_role_table.override_count, 2u);
  theme_rebuild();
  EXPECT_EQ(theme_role_colour(ROLE_ACCENT), 0x102030u);
  EXPECT_EQ(theme_role_colour(ROLE_WINDOW_BG), 0x405060u);
  // The title bar takes the accent token, not the accent role, so overriding that role leaves it
  // alone. The desktop bottom likewise keeps the surface token that window-bg gave up.
  EXPECT_EQ(theme_role_colour(ROLE_TITLEBAR_BG), theme_token_colour(TOKEN_ACCENT));
  EXPECT_EQ(theme_role_colour(ROLE_DESKTOP_BOTTOM), theme_token_colour(TOKEN_SURFACE));
}

TEST(Roles, BanksAndFreeze) {
  rebuild_light();
  u64 g0 = g_role_table.generation;
  // A pass without a commit.
  EXPECT_EQ(theme_freeze(), g0);
  // False tells the caller that nothing was committed during the pass.
  EXPECT_FALSE(theme_unfreeze());

  u64 before = theme_role_colour(ROLE_WINDOW_BG);
  theme_freeze();
  g_theme_settings.mode = THEME_MODE_DARK;
  theme_rebuild();
  // The newest bank changes at once; the published one only after the pass.
  EXPECT_NE(theme_role_colour_latest(ROLE_WINDOW_BG), before);
  EXPECT_EQ(theme_role_colour(ROLE_WINDOW_BG), before);
  EXPECT_TRUE(theme_unfreeze());
  EXPECT_EQ(theme_role_colour(ROLE_WINDOW_BG), theme_role_colour_latest(ROLE_WINDOW_BG));
  EXPECT_EQ(g_role_table.generation, g0 + 1);
  // Without a pass a commit publishes at once.
  g_theme_settings.mode = THEME_MODE_LIGHT;
  theme_rebuild();
  EXPECT_EQ(theme_role_colour(ROLE_WINDOW_BG), before);
}

TEST(Roles, TwoCommitsInOnePassReachThePinnedBank) {
  rebuild_light();
  u64 light = theme_role_colour(ROLE_WINDOW_BG);
  theme_freeze();
  g_theme_settings.mode = THEME_MODE_DARK;
  theme_rebuild();
  g_theme_settings.mode = THEME_MODE_LIGHT;
  // This value serves as a marker: in light mode it comes out as the window background, so it
  // shows which commit a reader sees.
  g_scheme_palette.neutral[N50] = 0x123456;
  theme_rebuild();
  // The second commit wrote the pinned bank.
  EXPECT_EQ(theme_role_colour(ROLE_WINDOW_BG), 0x123456u);
  EXPECT_NE(light, 0x123456u);
  EXPECT_TRUE(theme_unfreeze());
}

TEST(Roles, SelectionTextColour) {
  rebuild_light();
  EXPECT_EQ(theme_selection_text_colour(), theme_role_colour(ROLE_SELECT_TEXT));
  // select-bg equal to select-text: white or black, whichever contrasts more.
  g_role_table.override_value[ROLE_SELECT_BG] = theme_role_colour(ROLE_SELECT_TEXT);
  g_role_table.override_set[ROLE_SELECT_BG] = 1;
  theme_rebuild();
  EXPECT_EQ(theme_selection_text_colour(), 0xFFFFFFu);  // on dark N900
  // Here the two colours differ, but white on a light grey is too faint, so the fallback applies
  // as well and picks black.
  g_role_table.override_value[ROLE_SELECT_BG] = 0xEEEEEE;
  g_role_table.override_value[ROLE_SELECT_TEXT] = 0xFFFFFF;
  g_role_table.override_set[ROLE_SELECT_TEXT] = 1;
  theme_rebuild();
  EXPECT_EQ(theme_selection_text_colour(), 0u);
}

}  // namespace
