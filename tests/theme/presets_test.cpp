/*
 * Tests the preset text format and the list of presets built from three folders. The format tests
 * feed text to the parser, which fills the global g_preset_scratch, and check the text that
 * preset_text_build leaves in the global g_preset_text. The catalogue tests put files into a
 * temporary root, call presets_scan and read the rows of g_preset_list, directly or through the
 * index getters. The remaining tests cover which symbolic links are followed and how the user's
 * own folder is found and created.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "lib/theme/presets.h"
#include "tests/theme/preset_fixture.h"

namespace {

// The scratch record is shared by all cases, so it is reset first; otherwise fields and counts of
// the previous text would show up in the next result.
void parse(const std::string& text) {
  preset_scratch_reset();
  preset_text_parse(text.data(), text.size());
}

TEST(PresetFormat, LineRules) {
  // Comments, lines without an equals sign and empty keys count as neither accepted nor rejected.
  // An unknown key or an unusable number counts as rejected, and keys are case-sensitive, so Name
  // is unknown.
  struct Case {
    const char* text;
    u64 accepted, rejected;
  } cases[] = {
      {"# only a comment\n\nno equals here\n   \n", 0, 0},
      {"  # comment=with equals\n", 0, 0},
      {" = value\n", 0, 0},  // empty key: ignored
      {"  name  =  Soft Look  \n", 1, 0},
      {"Name=x\n", 0, 1},
      {"scheme=nord\nbogus=1\nradius=-3\n", 1, 2},
      {"mode=auto\nalign=middle\naccent=\n", 3, 0},
  };
  for (auto& c : cases) {
    parse(c.text);
    EXPECT_EQ(g_preset_scratch.accepted, c.accepted) << c.text;
    EXPECT_EQ(g_preset_scratch.rejected, c.rejected) << c.text;
  }
  // The carriage return is trimmed along with the outer blanks, while the blank inside the name
  // stays.
  parse("  name  =  Soft Look  \r\nscheme=nord\r\n");
  EXPECT_STREQ(g_preset_scratch.display_name, "Soft Look");
  EXPECT_STREQ(g_preset_scratch.scheme, "nord");
}

TEST(PresetFormat, Values) {
  // Each case parses a single line and checks one field through a member pointer. Unknown words
  // for mode and align are accepted and give auto (2) and left (0), but an unknown edge is
  // rejected. Numbers above the range are clamped, so radius 100 becomes 24 and alpha 250 becomes
  // 100, yet 1000 is rejected, as are signs and empty values. A rejected line leaves the field at
  // its default.
  struct Case {
    const char* line;
    bool accepted;
    u64 PresetScratch::*field;
    u64 value;
  } cases[] = {
      {"mode=light", true, &PresetScratch::mode, 0},
      {"mode=dark", true, &PresetScratch::mode, 1},
      {"mode=auto", true, &PresetScratch::mode, 2},
      {"mode=Dark", true, &PresetScratch::mode, 2},
      {"align=center", true, &PresetScratch::align, 1},
      {"align=centre", true, &PresetScratch::align, 0},
      {"accent=", true, &PresetScratch::accent, PRESET_UNSET},
      {"accent=fff", true, &PresetScratch::accent, 0x000FFF},
      {"accent=2563EB", true, &PresetScratch::accent, 0x2563EB},
      {"accent=FF2563eb", true, &PresetScratch::accent, 0xFF2563EB},
      {"accent=#2563EB", false, &PresetScratch::accent, PRESET_UNSET},
      {"accent=123456789", false, &PresetScratch::accent, PRESET_UNSET},
      {"accent=ffffffff", false, &PresetScratch::accent, PRESET_UNSET},
      {"edge=left", true, &PresetScratch::edge, 2},
      {"edge=Left", false, &PresetScratch::edge, 0},
      {"edge=middle", false, &PresetScratch::edge, 0},
      {"radius=100", true, &PresetScratch::radius, 24},
      {"radius=007", true, &PresetScratch::radius, 7},
      {"radius=1000", false, &PresetScratch::radius, PRESET_UNSET},
      {"radius=-1", false, &PresetScratch::radius, PRESET_UNSET},
      {"radius=", false, &PresetScratch::radius, PRESET_UNSET},
      {"taskbar_alpha=250", true, &PresetScratch::taskbar_alpha, 100},
      {"window_alpha=0", true, &PresetScratch::window_alpha, 0},
      {"taskbar_blur=99", true, &PresetScratch::taskbar_blur, 16},
      {"taskbar_blur=+5", false, &PresetScratch::taskbar_blur, PRESET_UNSET},
  };
  for (auto& c : cases) {
    parse(c.line);
    EXPECT_EQ(g_preset_scratch.accepted, c.accepted ? 1u : 0u) << c.line;
    EXPECT_EQ(g_preset_scratch.*(c.field), c.value) << c.line;
  }
  // A long name is cut to 31 bytes. When a key is repeated the last line wins, unlike
  // conf_int_value, which takes the first.
  parse("name=" + std::string(40, 'n') + "\nscheme=" + std::string(30, 's') + "\nscheme=later\n");
  EXPECT_EQ(std::string(g_preset_scratch.display_name), std::string(31, 'n'));
  EXPECT_STREQ(g_preset_scratch.scheme, "later");
}

TEST(PresetFormat, WriterText) {
  PresetRoot r;  // the theme engine's values are the built-in ones
  // Mode 1 is dark, edge 2 is left and align 1 is center. Radius, alphas and blur are not passed
  // in; they come from the theme engine's current values.
  u64 n = preset_text_build("My look", "nord", 1, "soft", 0x2563EB, 2, 1);
  EXPECT_EQ(std::string(g_preset_text, n),
            "# an Ivra appearance preset -- 11 keys.\n#\n"
            "# Nothing here but how the screen looks. See docs/THEMES.md.\n"
            "name=My look\nscheme=nord\nmode=dark\nshape=soft\naccent=2563eb\nedge=left\nalign=center\n"
            "radius=0\ntaskbar_alpha=100\nwindow_alpha=100\ntaskbar_blur=0\n");
  // A mode number outside the known ones is written as auto, and an unset accent as an empty
  // value.
  n = preset_text_build("x", "", 5, "", PRESET_UNSET, 0, 0);
  std::string t(g_preset_text, n);
  EXPECT_NE(t.find("\nmode=auto\n"), std::string::npos);
  EXPECT_NE(t.find("\naccent=\nedge=bottom\nalign=left\n"), std::string::npos);
  // Accent 0 is black, not unset, so it must be written out in full.
  n = preset_text_build("x", "", 0, "", 0, 0, 0);
  EXPECT_NE(std::string(g_preset_text, n).find("\naccent=000000\n"), std::string::npos);
  // A name cannot add lines of its own.
  n = preset_text_build("evil\nscheme=../x", "s", 0, "", 0, 0, 0);
  // The name ends at its line break, and the scheme line after it is the one from the argument.
  EXPECT_NE(std::string(g_preset_text, n).find("\nname=evil\nscheme=s\n"), std::string::npos);
}

TEST(PresetFormat, WrittenTextReadsBack) {
  PresetRoot r;
  u64 n = preset_text_build(std::string(40, 'L').c_str(), "ocean", 0, "round", 0x15803D, 3, 1);
  std::string text(g_preset_text, n);
  parse(text);
  const PresetScratch& s = g_preset_scratch;
  // The count equals the eleven keys; the comment lines at the top of the text count in neither
  // total.
  EXPECT_EQ(s.accepted, 11u);
  EXPECT_EQ(s.rejected, 0u);
  EXPECT_EQ(std::string(s.display_name), std::string(31, 'L'));
  EXPECT_STREQ(s.scheme, "ocean");
  EXPECT_STREQ(s.shape, "round");
  EXPECT_EQ(s.mode, 0u);
  EXPECT_EQ(s.accent, 0x15803Du);
  EXPECT_EQ(s.edge, 3u);
  EXPECT_EQ(s.align, 1u);
  EXPECT_EQ(s.radius, 0u);
  EXPECT_EQ(s.taskbar_alpha, 100u);
  EXPECT_EQ(s.taskbar_blur, 0u);
}

// The id is the name a person types on the presets page.
TEST(PresetFormat, IdRules) {
  // The limit is in bytes, not letters: the word with its blank takes 11 bytes and six two-byte
  // letters take 12, which makes exactly 23. The bytes need not be valid UTF-8.
  for (const char* ok : {"a", "my-look_2.v1", "ABCDEFGHIJKLMNOPQRSTUVW", "My evening look", "Gr\xC3\xBCn", "Sea side",
                         "a..b", "x.", "\xFF\xFE", "tab\there", "Abendlicht \xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC"})
    EXPECT_TRUE(preset_id_valid(ok)) << ok;
  // Not one file name on one line, hidden, or longer than 23 bytes (never cut).
  for (const char* bad : {"", ".", "..", ".hidden", ". x", "a/b", "/", "a\nb", "a\rb", "ABCDEFGHIJKLMNOPQRSTUVWX",
                          "Abendlicht x\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC"})
    EXPECT_FALSE(preset_id_valid(bad)) << bad;
}

struct Catalogue : ::testing::Test {
  PresetRoot r;
  // The id is appended directly, so the folder must end in a slash.
  void add(const std::string& folder, const std::string& id, const std::string& text) {
    r.root.write(folder + id, text);
  }
};

TEST_F(Catalogue, ScanOrderAndHiding) {
  add("/etc/themes/", "shared", preset_text("System shared", "scheme=slate\n"));
  add("/etc/themes/", "sys", preset_text("System only", "scheme=slate\n"));
  add("/etc/themes.local/", "shared", preset_text("Local shared", "scheme=nord\n"));
  add("/users/ada/config/themes/", "shared", preset_text("User shared", "scheme=ocean\n"));
  add("/users/ada/config/themes/", "mine", preset_text("Mine", "scheme=ocean\n"));
  add("/etc/themes/", "mine", preset_text("System mine", "scheme=slate\n"));
  // Six files carry only three different ids. An id already listed from an earlier folder hides
  // the later files of that name, so the user's "mine" hides the system's.
  EXPECT_EQ(presets_scan(), 3u);
  std::set<std::string> seen;
  for (u64 i = 0; i < presets_count(); i++) seen.insert(preset_id(i));
  EXPECT_EQ(seen, (std::set<std::string>{"shared", "mine", "sys"}));
  // Local first, then the user's, then the system's.
  EXPECT_STREQ(preset_id(0), "shared");
  EXPECT_EQ(g_preset_list.row[0].source, (u64)PRESET_SOURCE_LOCAL);
  EXPECT_STREQ(preset_display_name(0), "Local shared");
  EXPECT_STREQ(preset_id(1), "mine");
  EXPECT_EQ(g_preset_list.row[1].source, (u64)PRESET_SOURCE_USER);
  EXPECT_STREQ(preset_id(2), "sys");
  EXPECT_EQ(g_preset_list.row[2].source, (u64)PRESET_SOURCE_SYSTEM);
  // Index 3 is one past the last row. The text getters return null there, while preset_edge
  // returns 0, which is also the number for bottom, so callers cannot tell the two apart by the
  // edge.
  EXPECT_EQ(preset_display_name(3), nullptr);
  EXPECT_EQ(preset_id(3), nullptr);
  EXPECT_EQ(preset_edge(3), 0u);
  EXPECT_STREQ(presets_user_dir(), "/users/ada/config/themes/");
}

TEST_F(Catalogue, SkipsMalformedHiddenAndLongNames) {
  // A file without a single accepted line is not listed, which drops this one and the empty one.
  // The file "mixed" has one good line among bad ones, and that is enough.
  add("/etc/themes/", "comments", "# nothing\n\nno equals\n");
  add("/etc/themes/", "empty", "");
  add("/etc/themes/", ".hidden", preset_text("Hidden", ""));
  add("/etc/themes/", "a-name-longer-than-23-bytes", preset_text("Long", ""));
  add("/etc/themes/", "mixed", "bogus=1\nscheme=nord\nradius=x\n");
  add("/etc/themes/", "two\rlines", preset_text("CR", ""));
  r.root.mkdir("/etc/themes/folder");
  EXPECT_EQ(presets_scan(), 1u);
  EXPECT_STREQ(preset_id(0), "mixed");
  EXPECT_STREQ(preset_display_name(0), "mixed");  // no name line: the file name
  EXPECT_EQ(g_preset_list.row[0].accepted, 1u);
  EXPECT_EQ(g_preset_list.row[0].rejected, 2u);
  // Keys the file does not set keep their defaults: auto for the mode and unset for the accent.
  EXPECT_EQ(g_preset_list.row[0].mode, 2u);
  EXPECT_EQ(g_preset_list.row[0].accent, PRESET_UNSET);
}

// Names as people give them are listed under their own names.
TEST_F(Catalogue, ListsNamesWithBlanksAndLetters) {
  add("/etc/themes/", "Sea side", preset_text("Sea side", "scheme=ocean\n"));
  add("/etc/themes.local/", "Gr\xC3\xBCn", "scheme=forest\n");
  add("/users/ada/config/themes/", "My evening look", preset_text("Evening", ""));
  ASSERT_EQ(presets_scan(), 3u);
  std::set<std::string> seen;
  for (u64 i = 0; i < presets_count(); i++) seen.insert(preset_id(i));
  EXPECT_EQ(seen, (std::set<std::string>{"Sea side", "Gr\xC3\xBCn", "My evening look"}));
  // The local folder is scanned first, which makes this row's index predictable.
  EXPECT_STREQ(preset_display_name(0), "Gr\xC3\xBCn");  // no name line: the file name
}

// A link among the system's presets is followed, resolved inside the root: an
// absolute target names a file of this root, never one of the host's.
TEST(PresetLinks, SystemFoldersFollowLinksInsideTheRoot) {
  // A second temporary root stands for the host's file system beyond the tested root.
  TempRoot outside;
  outside.write("/evil", preset_text("Outside", "scheme=slate\n"));
  PresetRoot r;
  r.root.write("/usr/share/presets/evening", preset_text("Evening", "scheme=nord\n"));
  r.root.mkdir("/etc/themes");
  r.symlink("/usr/share/presets/evening", "/etc/themes/evening");
  r.root.mkdir("/etc/themes.local");
  // This relative link leads to another link, so two steps must be resolved to reach the file.
  r.symlink("../themes/evening", "/etc/themes.local/relative");
  // The host path is looked up below the tested root, where nothing has that name.
  r.symlink(outside.host_path("/evil"), "/etc/themes/outside");
  // Climbing with dots must stop at the tested root and not reach the real one.
  r.symlink("../../../../../../../../../../" + outside.host_path("/evil"), "/etc/themes/climb");
  r.symlink("/usr/share/presets/missing", "/etc/themes/dangling");
  r.symlink("/usr/share/presets", "/etc/themes/folder");
  // The dangling link and the one to a folder are skipped as well. Both remaining rows lead to the
  // same file, since duplicates are judged by id and not by target.
  ASSERT_EQ(presets_scan(), 2u);
  std::set<std::string> seen;
  for (u64 i = 0; i < presets_count(); i++) {
    seen.insert(preset_id(i));
    EXPECT_STREQ(preset_display_name(i), "Evening");
  }
  EXPECT_EQ(seen, (std::set<std::string>{"evening", "relative"}));
}

TEST_F(Catalogue, AtMostTwentyFourRows) {
  for (int i = 0; i < 20; i++) add("/etc/themes.local/", "local" + std::to_string(i), preset_text("L", ""));
  for (int i = 0; i < 10; i++) add("/etc/themes/", "sys" + std::to_string(i), preset_text("S", ""));
  // Thirty files compete for 24 rows. The local folder comes first and keeps all its 20, leaving
  // four for the system's presets.
  EXPECT_EQ(presets_scan(), PRESET_MAX);
  int local = 0;
  for (u64 i = 0; i < presets_count(); i++) local += g_preset_list.row[i].source == PRESET_SOURCE_LOCAL;
  EXPECT_EQ(local, 20);
  // A rescan starts again from an empty table.
  r.root.remove("/etc/themes.local");
  EXPECT_EQ(presets_scan(), 10u);
}

TEST_F(Catalogue, UserFolderIsCreatedAndLinksAreRefused) {
  EXPECT_FALSE(r.root.exists("/users/ada/config/themes"));
  // Scanning creates the user's folder as a side effect.
  presets_scan();
  EXPECT_TRUE(r.root.exists("/users/ada/config/themes"));
  struct stat st;
  ASSERT_EQ(stat(r.root.host_path("/users/ada/config/themes").c_str(), &st), 0);
  // The new folder must belong to the logged-in user, or that user could not manage the presets in
  // it.
  EXPECT_EQ(st.st_uid, r.me);
}

TEST(PresetUserFolder, SymbolicLinkOnTheWayIsRefused) {
  PresetRoot r;
  // The fixture has already made this folder, so it must go before a link can take its name.
  r.root.remove("/users/ada/config");
  r.root.mkdir("/etc/elsewhere");
  r.symlink("/etc/elsewhere", "/users/ada/config");
  EXPECT_FALSE(presets_user_dir_ready());
  // The refusal has to come before anything is created, or the new folder would appear at the
  // link's target.
  EXPECT_FALSE(r.root.exists("/etc/elsewhere/themes"));
}

TEST(PresetUserFolder, LinkedPresetFilesAreNotRead) {
  PresetRoot r;
  r.root.write("/etc/secret", preset_text("Secret", "scheme=slate\n"));
  r.root.mkdir("/users/ada/config/themes");
  // The target lies inside the root and holds a valid preset, so only the link itself keeps it off
  // the list. The system's folders do follow such links.
  r.symlink("/etc/secret", "/users/ada/config/themes/linked");
  EXPECT_EQ(presets_scan(), 0u);
}

TEST(PresetUserFolder, UnknownUserHasNoFolder) {
  PresetRoot r;
  // The fixture's passwd file has no entry for this uid, so no home folder can be found. The
  // result is then an empty string, not null.
  host_config()->uid = 31337;
  EXPECT_STREQ(presets_user_dir(), "");
  EXPECT_FALSE(presets_user_dir_ready());
}

}  // namespace
