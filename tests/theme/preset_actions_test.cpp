/*
 * Exercises the actions on presets: saving the current look, import, export, copies between the
 * local and the user folder, applying and the contrast check. Actions that take an index work on
 * the list from the last presets_scan(), so a test scans before it uses one, and since the row
 * order is not assumed, rows are recognised by preset_id(). Presets are parsed and written out
 * afresh rather than copied, which drops unknown lines. Import and export work with the rights of
 * the logged-in user, which the fixture can switch.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "lib/theme/presets.h"
#include "lib/theme/preview.h"
#include "lib/theme/theme_load.h"
#include "tests/theme/preset_fixture.h"
#include "tests/theme/theme_fixture.h"

namespace {

const std::string GOOD = "name=Good\nscheme=nord\nmode=dark\naccent=88c0d0\nradius=8\n";

struct Actions : ::testing::Test {
  PresetRoot r;
  void SetUp() override { set_clock_minute(12 * 60); }
  // lstat() reports a link itself and not the file behind it. A missing path gives ~0u, which
  // fails a comparison with the expected owner.
  unsigned owner(const std::string& rel) {
    struct stat st;
    return lstat(r.root.host_path(rel).c_str(), &st) == 0 ? st.st_uid : ~0u;
  }
};

// ------------------------------------------------------------------ save

TEST_F(Actions, SaveRefusesBadIds) {
  // The long id is exactly 24 bytes and already too long. The others are empty, start with a dot,
  // contain a slash or contain a line break.
  for (const char* id : {"", ".", "..", "a/b", "../x", ".hidden", "an-id-of-twenty-four-byt", "two\nlines", "cr\r"})
    EXPECT_FALSE(preset_save_current(id, "x")) << id;
  // The id is checked before anything is created, so not even the folder appears.
  EXPECT_FALSE(r.root.exists("/etc/themes.local"));
}

TEST_F(Actions, SaveCreatesTheLocalFolder) {
  theme_load();
  EXPECT_TRUE(preset_save_current("mine", "Mine"));
  std::string t = r.root.read("/etc/themes.local/mine");
  // With no theme.conf the look is the built-in dark one, so the mode is written while scheme,
  // shape and accent stay empty. The leading newline ties the match to the start of a line.
  EXPECT_NE(t.find("\nname=Mine\nscheme=\nmode=dark\nshape=\naccent=\nedge=bottom\nalign=left\n"), std::string::npos)
      << t;
}

// The presets page passes the name a person typed as the id: such names
// save, list, apply, export and import.
TEST_F(Actions, NamesAsPeopleTypeThem) {
  r.root.write("/etc/theme.conf", "accent=2563eb\nmode=dark\n");
  theme_load();
  ASSERT_TRUE(preset_save_current("My evening look", "My evening look"));
  EXPECT_NE(r.root.read("/etc/themes.local/My evening look").find("\nname=My evening look\n"), std::string::npos);
  r.root.write("/home/in.preset", GOOD);
  // The two escapes are the UTF-8 bytes of one letter, so ids are not limited to ASCII.
  ASSERT_TRUE(preset_import("/home/in.preset", "Gr\xC3\xBCn"));
  EXPECT_TRUE(r.root.exists("/etc/themes.local/Gr\xC3\xBCn"));
  r.root.write("/etc/themes/Sea side", "name=Sea\nscheme=ocean\nedge=top\n");
  // The saved and the imported preset are in /etc/themes.local and the third is in /etc/themes;
  // one scan covers both folders.
  ASSERT_EQ(presets_scan(), 3u);
  for (u64 i = 0; i < presets_count(); i++) {
    std::string id = preset_id(i);
    SCOPED_TRACE(id);
    EXPECT_TRUE(id == "My evening look" || id == "Gr\xC3\xBCn" || id == "Sea side");
    r.root.mkdir("/home/ada");
    // The target path is the same each time round, so from the second row on this replaces a file
    // that the user already owns.
    EXPECT_TRUE(preset_export(i, "/home/ada/out.preset"));
    EXPECT_TRUE(preset_apply(i));
    // Applying reaches two files: the edge goes to taskbar.conf and the scheme to theme.conf.
    if (id == "Sea side") {
      EXPECT_NE(r.root.read("/etc/taskbar.conf").find("\nedge=top\n"), std::string::npos);
    }
    if (id == "Gr\xC3\xBCn") {
      EXPECT_NE(r.root.read("/etc/theme.conf").find("\nscheme=nord\n"), std::string::npos);
    }
  }
  // Too long for the id field: refused whole, never saved under a cut name.
  EXPECT_FALSE(preset_save_current("A rather long evening look", "A rather long evening look"));
  // This name has 23 characters but 25 bytes, and bytes are what counts. The literal is split
  // because b and e are hex digits and would otherwise be read as part of the escape before them.
  EXPECT_FALSE(preset_import("/home/in.preset", "Gr\xC3\xBCner Abendhimmel \xC3\xBC" "ber"));
  EXPECT_EQ(presets_scan(), 3u);
}

TEST_F(Actions, SaveTakesAccentAndTaskbar) {
  // Black is written out as 000000 and must not be taken for a missing accent.
  r.root.write("/etc/theme.conf", "accent=000000\nmode=light\n");
  // The first value of a key holds: align stays center although left follows, and the unknown edge
  // does not disturb top.
  r.root.write("/etc/taskbar.conf", "edge=top\nedge=sideways\nalign=center\nalign=left\n");
  theme_load();
  ASSERT_TRUE(preset_save_current("black", "Black"));
  std::string t = r.root.read("/etc/themes.local/black");
  EXPECT_NE(t.find("\naccent=000000\nedge=top\nalign=center\n"), std::string::npos) << t;
  // A second save under the same id replaces the file.
  r.root.write("/etc/theme.conf", "accent=123abc\n");
  theme_load();
  ASSERT_TRUE(preset_save_current("black", "Black"));
  EXPECT_NE(r.root.read("/etc/themes.local/black").find("\naccent=123abc\n"), std::string::npos);
}

// ---------------------------------------------------------------- import

TEST_F(Actions, ImportStoresTheParsedPreset) {
  // Spaces around key and value are trimmed, radius 99 is capped at 24, and the missing mode
  // becomes auto. The two unknown lines are dropped.
  r.root.write("/home/in.preset", "bogus line=1\n  name = Imported \nscheme=ocean\nradius=99\nextra=yes\n");
  ASSERT_TRUE(preset_import("/home/in.preset", "imported"));
  std::string t = r.root.read("/etc/themes.local/imported");
  EXPECT_EQ(t.find("bogus"), std::string::npos);
  EXPECT_EQ(t.find("extra"), std::string::npos);
  EXPECT_NE(t.find("\nname=Imported\nscheme=ocean\nmode=auto\nshape=\naccent=\nedge=bottom\nalign=left\nradius=24\n"),
            std::string::npos)
      << t;
  ASSERT_EQ(presets_scan(), 1u);
  EXPECT_STREQ(preset_display_name(0), "Imported");
  // The stored file holds only what the parser understood, so reading it back rejects nothing.
  EXPECT_EQ(g_preset_list.row[0].rejected, 0u);
}

TEST_F(Actions, ImportRefusals) {
  // An existing preset under the id most cases use. A refused import has to leave it as it was, so
  // its content is compared after each case.
  r.root.write("/etc/themes.local/taken", "name=Old\n");
  r.root.write("/home/ok.preset", GOOD);
  // It begins with a complete valid preset, so only the size can be the reason for refusing it.
  r.root.write("/home/big.preset", GOOD + "# " + std::string(5000, 'x') + "\n");
  // Keys are case-sensitive, so Name is unknown as well and the file has no usable line.
  r.root.write("/home/bad.preset", "Name=x\nbogus=1\n");
  r.root.write("/home/empty.preset", "");
  // The content would parse as a preset. The import has to fail because the path is a link, not
  // because of what is behind it.
  r.root.write("/etc/shadow", "name=Secret\nscheme=root\n");
  r.symlink("/etc/shadow", "/home/link.preset");
  r.root.mkdir("/home/dir.preset");
  struct Case {
    const char* path;
    const char* id;
  } cases[] = {
      {"/home/link.preset", "taken"},  {"/home/big.preset", "taken"},   {"/home/bad.preset", "taken"},
      {"/home/empty.preset", "taken"}, {"/home/missing", "taken"},      {"/home/dir.preset", "taken"},
      {"/home/ok.preset", "../taken"}, {"/home/ok.preset", ".taken"},   {"/home/ok.preset", ""},
      {"/home/ok.preset", "an-id-of-twenty-four-byt"}, {"home/ok.preset", "taken"},
  };
  for (auto& c : cases) {
    EXPECT_FALSE(preset_import(c.path, c.id)) << c.path << " " << c.id;
    EXPECT_EQ(r.root.read("/etc/themes.local/taken"), "name=Old\n") << c.path;
  }
  // This is where ../taken would have landed.
  EXPECT_FALSE(r.root.exists("/etc/taken"));
  // The same source and id succeed once both are valid, and an import may replace an existing
  // preset.
  EXPECT_TRUE(preset_import("/home/ok.preset", "taken"));
}

TEST_F(Actions, ImportRefusesAFileTheUserCannotRead) {
  r.root.write("/home/private.preset", GOOD);
  r.chmod("/home/private.preset", 0600);
  r.root.write("/home/shared.preset", GOOD);
  r.chmod("/home/shared.preset", 0644);
  // The file is inside a folder closed to others, so the check has to cover the folders on the way
  // and not just the file's own mode.
  r.root.write("/home/closed/inner.preset", GOOD);
  r.chmod("/home/closed", 0700);
  // The process itself created these files, so the refusals below come from judging access as the
  // logged-in user.
  r.log_in_bob();  // the files belong to someone else now
  EXPECT_FALSE(preset_import("/home/private.preset", "p"));
  EXPECT_FALSE(preset_import("/home/closed/inner.preset", "p"));
  EXPECT_FALSE(r.root.exists("/etc/themes.local/p"));
  EXPECT_TRUE(preset_import("/home/shared.preset", "p"));  // world-readable
}

TEST_F(Actions, NoLoggedInUserMeansNoUserPaths) {
  r.root.write("/home/ok.preset", GOOD);
  r.root.write("/etc/themes/good", GOOD);
  host_config()->uid = -2;  // the kernel names no logged-in user
  EXPECT_FALSE(preset_import("/home/ok.preset", "ok"));
  // The system folder needs no user, so scanning still finds its preset. Import, export and the
  // user folder all depend on one and fail.
  EXPECT_EQ(presets_scan(), 1u);
  EXPECT_FALSE(presets_user_dir_ready());
  EXPECT_FALSE(preset_export(0, "/home/out"));
  EXPECT_FALSE(r.root.exists("/home/out"));
}

// ---------------------------------------------------------------- export

TEST_F(Actions, ExportWritesTheParsedPreset) {
  // The two extra lines do not make the preset invalid; they are just missing from the exported
  // file.
  r.root.write("/etc/themes/good", GOOD + "junk\nbogus=2\n");
  ASSERT_EQ(presets_scan(), 1u);
  r.root.mkdir("/home/ada");
  ASSERT_TRUE(preset_export(0, "/home/ada/good.preset"));
  std::string t = r.root.read("/home/ada/good.preset");
  EXPECT_EQ(t.find("bogus"), std::string::npos);
  EXPECT_NE(t.find("\nname=Good\nscheme=nord\nmode=dark\nshape=\naccent=88c0d0\nedge=bottom\nalign=left\nradius=8\n"),
            std::string::npos)
      << t;
  // The file has to belong to the user, since a later export replaces only a file the user owns.
  EXPECT_EQ(owner("/home/ada/good.preset"), r.me);
  // Replacing the user's own file is allowed.
  EXPECT_TRUE(preset_export(0, "/home/ada/good.preset"));
}

TEST_F(Actions, ExportRefusals) {
  r.root.write("/etc/themes/good", GOOD);
  r.root.write("/users/ada/config/themes/mine", "name=Mine\n");
  ASSERT_EQ(presets_scan(), 2u);
  // The list has exactly two rows, so 1 - mine is the other one whichever comes first.
  u64 mine = std::string(preset_id(0)) == "mine" ? 0 : 1, good = 1 - mine;
  r.root.write("/home/target", "keep\n");
  r.symlink("/home/target", "/home/link");
  // Opening this path for writing would create the link's missing target. The check below makes
  // sure that nothing appeared there.
  r.symlink("/home/nowhere", "/home/dangling");
  EXPECT_FALSE(preset_export(good, "/home/link"));
  EXPECT_FALSE(preset_export(good, "/home/dangling"));
  EXPECT_FALSE(r.root.exists("/home/nowhere"));
  EXPECT_FALSE(preset_export(good, "/home/nofolder/x"));
  EXPECT_FALSE(preset_export(good, "relative/path"));
  // The scan found two rows, so 2 and 24 are both past the end.
  EXPECT_FALSE(preset_export(2, "/home/out"));
  EXPECT_FALSE(preset_export(24, "/home/out"));
  EXPECT_EQ(r.root.read("/home/target"), "keep\n");
  // The user's preset grew past the size cap after the scan.
  r.root.write("/users/ada/config/themes/mine", "name=Mine\n#" + std::string(5000, 'x') + "\n");
  EXPECT_FALSE(preset_export(mine, "/home/out"));
  EXPECT_FALSE(r.root.exists("/home/out"));
}

TEST_F(Actions, ExportRefusesOtherUsersFilesAndFolders) {
  r.root.write("/etc/themes/good", GOOD);
  ASSERT_EQ(presets_scan(), 1u);
  r.root.write("/home/ada/theirs", "keep\n");
  // Bob could write to this file, which separates the two rules: being allowed to write is not
  // enough, an existing target must also be his.
  r.chmod("/home/ada/theirs", 0666);
  r.chmod("/home/ada", 0755);
  r.root.mkdir("/home/open");
  r.chmod("/home/open", 0777);
  r.log_in_bob();
  EXPECT_FALSE(preset_export(0, "/home/ada/theirs"));  // owned by another user, though writable
  EXPECT_FALSE(preset_export(0, "/home/ada/new"));     // a folder bob may not write
  EXPECT_EQ(r.root.read("/home/ada/theirs"), "keep\n");
  EXPECT_FALSE(r.root.exists("/home/ada/new"));
  EXPECT_TRUE(preset_export(0, "/home/open/new"));
  // Giving a file to another user takes root, so the owner can only be checked when the tests run
  // as root.
  if (geteuid() == 0) {
    EXPECT_EQ(owner("/home/open/new"), r.me + 4242);  // handed to bob
  }
}

// ----------------------------------------------------------------- copies

TEST_F(Actions, CopyToAndFromTheUserFolder) {
  r.root.write("/etc/themes.local/loc1", "name=Loc1\nbogus=1\n");
  r.root.write("/etc/themes.local/loc2", "name=Loc2\n");
  r.root.write("/etc/themes/sys", "name=Sys\n");
  ASSERT_EQ(presets_scan(), 3u);
  // Only the two presets from the local folder are copied; the one in /etc/themes is not. The
  // copies are written from parsed presets, so the bogus line is gone.
  EXPECT_EQ(presets_copy_to_user(), 2u);
  EXPECT_EQ(r.root.read("/users/ada/config/themes/loc1").find("bogus"), std::string::npos);
  EXPECT_FALSE(r.root.exists("/users/ada/config/themes/sys"));
  EXPECT_EQ(owner("/users/ada/config/themes/loc1"), r.me);

  // With the local folder removed, whatever is there afterwards must come from the user's folder,
  // and the folder has to be created again.
  r.root.remove("/etc/themes.local");
  r.root.write("/users/ada/config/themes/.hidden", "name=Hidden\n");
  r.root.write("/users/ada/config/themes/junk", "nothing here\n");
  // A valid preset, so only the link in front of it keeps it out. The hidden name and the file
  // without a usable line are skipped too, which leaves the two copied earlier.
  r.root.write("/etc/secret", "name=Secret\n");
  r.symlink("/etc/secret", "/users/ada/config/themes/link");
  EXPECT_EQ(presets_copy_from_user(), 2u);
  EXPECT_TRUE(r.root.exists("/etc/themes.local/loc1"));
  EXPECT_TRUE(r.root.exists("/etc/themes.local/loc2"));
  EXPECT_FALSE(r.root.exists("/etc/themes.local/.hidden"));
  EXPECT_FALSE(r.root.exists("/etc/themes.local/junk"));
  EXPECT_FALSE(r.root.exists("/etc/themes.local/link"));
}

TEST_F(Actions, CopyToUserRefusesALinkedFile) {
  r.root.write("/etc/themes.local/loc", "name=Loc\n");
  r.root.write("/etc/important", "keep\n");
  r.root.mkdir("/users/ada/config/themes");
  // The link has the very name the copy would use. Writing through it would replace
  // /etc/important, so the copy is skipped and not counted.
  r.symlink("/etc/important", "/users/ada/config/themes/loc");
  ASSERT_EQ(presets_scan(), 1u);
  EXPECT_EQ(presets_copy_to_user(), 0u);
  EXPECT_EQ(r.root.read("/etc/important"), "keep\n");
}

TEST_F(Actions, CopiesWithoutAUser) {
  // Unlike -2 above, this is an ordinary number, yet it leads to no user folder, so both copies do
  // nothing and return 0.
  host_config()->uid = 31337;
  r.root.write("/etc/themes.local/loc", "name=Loc\n");
  presets_scan();
  EXPECT_EQ(presets_copy_to_user(), 0u);
  EXPECT_EQ(presets_copy_from_user(), 0u);
}

// -------------------------------------------------------- contrast check

TEST_F(Actions, ContrastCheckVerdicts) {
  // All four neutrals are middle greys, so text and surface are too close to each other whichever
  // of them is picked.
  r.root.write("/etc/schemas/murky",
               "name=Murky\nneutral50=777777\nneutral900=555555\nneutral0=888888\nneutral1000=666666\n");
  r.root.write("/etc/schemas/crisp", "name=Crisp\n");
  r.root.write("/etc/schemas/hc", "name=HC\ncontrast=high\n");
  r.root.write("/etc/themes/poor", "name=Poor\nscheme=murky\nmode=light\n");
  r.root.write("/etc/themes/good", "name=Good\nscheme=crisp\nmode=light\naccent=\n");
  r.root.write("/etc/themes/hc", "name=HC\nscheme=hc\nmode=dark\n");
  r.root.write("/etc/theme.conf", "mode=light\n");
  theme_load();
  ASSERT_EQ(presets_scan(), 3u);
  for (u64 i = 0; i < 3; i++) {
    // The return value is the number of keys read. The verdict is stored per row, but the minimum
    // and the threshold take no index and belong to the latest check, so they are read before the
    // next one.
    u64 keys = preset_contrast_check(i);
    std::string id = preset_id(i);
    EXPECT_GT(keys, 0u) << id;
    if (id == "poor") {
      EXPECT_EQ(preset_low_contrast(i), 1u);
      EXPECT_LT(preset_min_contrast(), 450u);
      EXPECT_EQ(preset_contrast_threshold(), 450u);
    } else if (id == "good") {
      EXPECT_EQ(preset_low_contrast(i), 0u);
      // 4.61:1 is just above the threshold of 450.
      EXPECT_EQ(preset_min_contrast(), 461u);  // the built-in palette, light
    } else {
      EXPECT_EQ(preset_contrast_threshold(), 700u);
      // The expected verdict follows from the measured minimum, so this holds for whatever
      // contrast the dark variant reaches.
      EXPECT_EQ(preset_low_contrast(i), preset_min_contrast() < 700 ? 1u : 0u);
    }
  }
  // A check past the count changes nothing.
  u64 min = preset_min_contrast();
  EXPECT_EQ(preset_contrast_check(3), 0u);
  EXPECT_EQ(preset_min_contrast(), min);
  // The live look is untouched.
  EXPECT_FALSE(theme_is_dark());
}

TEST_F(Actions, ContrastCheckAccentMapping) {
  // As numbers, an accent of 0 and an empty accent are both 0. The first has to come out as black,
  // the second as the built-in 2563EB.
  r.root.write("/etc/themes/black", "name=Black\naccent=0\nmode=light\n");
  r.root.write("/etc/themes/none", "name=None\naccent=\nmode=light\n");
  ASSERT_EQ(presets_scan(), 2u);
  for (u64 i = 0; i < 2; i++) {
    preset_contrast_check(i);
    bool black = std::string(preset_id(i)) == "black";
    EXPECT_EQ(theme_preview_role_colour(ROLE_ACCENT), black ? 0u : 0x2563EBu) << preset_id(i);
  }
}

// The presets that come with the system read cleanly and are readable.
TEST(ShippedPresets, ReadCleanlyWithGoodContrast) {
  // There is no fixture class here, so the test builds its own root and sets the logged-in user
  // before it scans.
  PresetRoot r;
  r.root.populate_default();
  host_config()->uid = r.me;
  set_clock_minute(12 * 60);
  theme_load();
  u64 n = presets_scan();
  EXPECT_GE(n, 4u);
  for (u64 i = 0; i < n; i++) {
    // One unknown or malformed line in a default preset is enough to fail here.
    EXPECT_EQ(g_preset_list.row[i].rejected, 0u) << preset_id(i);
    EXPECT_GT(preset_contrast_check(i), 0u) << preset_id(i);
    EXPECT_EQ(preset_low_contrast(i), 0u) << preset_id(i) << " min " << preset_min_contrast();
  }
}

}  // namespace
