// The real program, started as the kernel would start it, on a fresh root.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/running_settings.h"
#include "tests/support/temp_root.h"

namespace {

// Gives each test its own populated root with a headless window setting, written before the
// program starts. The tests then follow one order: adjust the root, start the program, wait for
// started(), compare the captured output, and close it expecting exit status 0.
class Start : public ::testing::Test {
 protected:
  TempRoot root;
  void SetUp() override {
    root.populate_default();
    root.host_conf("wm=headless\n");
  }
};

}  // namespace

TEST_F(Start, DebugAndStartPageOnTheDefaultRoot) {
  RunningSettings app(root, {"debug", "page=3"});
  ASSERT_TRUE(app.started()) << app.out();
  std::string out = app.out();
  EXPECT_NE(out.find("settings: lang=en src=2 keys="), std::string::npos) << out;
  EXPECT_NE(out.find("settings: stand reiter=3 "), std::string::npos) << out;
  EXPECT_NE(out.find("status=[Ready]"), std::string::npos) << out;
  EXPECT_EQ(app.close_and_wait(), 0);
}

// Same page as the test above but without the debug argument: the lang and stand lines disappear
// while the rect lines stay.
TEST_F(Start, WithoutDebugOnlyTheTesterLines) {
  RunningSettings app(root, {"page=3"});
  ASSERT_TRUE(app.started()) << app.out();
  std::string out = app.out();
  EXPECT_EQ(out.find("settings: lang="), std::string::npos) << out;
  EXPECT_EQ(out.find("settings: stand"), std::string::npos) << out;
  EXPECT_NE(out.find("settings: rect name="), std::string::npos) << out;
  EXPECT_EQ(app.close_and_wait(), 0);
}

// The empty marker file brings out the lang and stand lines without a debug argument. The user's
// locale file selects de, reported as src=1 instead of 2, and page=99 ends up as reiter=0.
TEST_F(Start, UserLanguageAndMarkerFile) {
  root.write("/usr/share/locale/de/messages", "settings.status.ready = Bereit\n");
  root.write("/users/ada/config/locale", "de\n");
  root.write("/etc/uitrace", "");
  RunningSettings app(root, {"page=99"});
  ASSERT_TRUE(app.started()) << app.out();
  std::string out = app.out();
  EXPECT_NE(out.find("settings: lang=de src=1 keys="), std::string::npos) << out;
  EXPECT_NE(out.find("settings: stand reiter=0 "), std::string::npos) << out;
  EXPECT_NE(out.find("status=[Bereit]"), std::string::npos) << out;
  EXPECT_EQ(app.close_and_wait(), 0);
}

// With no catalogue to read, zero keys are loaded and each text falls back to its own key, so the
// program still starts and closes normally.
TEST_F(Start, MissingEnglishCatalogueShowsKeys) {
  root.remove("/usr/share/locale/en");
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  std::string out = app.out();
  EXPECT_NE(out.find("settings: lang= src=0 keys=0"), std::string::npos) << out;
  EXPECT_NE(out.find("status=[settings.status.ready]"), std::string::npos) << out;
  EXPECT_NE(out.find(" t=settings.tabs\n"), std::string::npos) << out;
  EXPECT_EQ(app.close_and_wait(), 0);
}

// Both an empty root and a folder that does not exist end with status 2. The empty one must also
// leave standard output blank and name the variable on standard error.
TEST(StartWithoutRoot, RefusesToRun) {
  RunResult r = run_program(settings_binary(), {"debug"}, "");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("IVRA_ROOT"), std::string::npos);
  r = run_program(settings_binary(), {"debug"}, "/nonexistent/root/folder");
  EXPECT_EQ(r.status, 2);
}

TEST(ArgumentBlock, ReadBackAsGiven) {
  TempRoot root;
  // Covers a space, an empty argument and non-ASCII text, which splitting or dropping would
  // change.
  const std::vector<std::string> args = {"debug", "page=3", "two words", "", "grüße ✓"};
  RunResult r = run_program(IVRA_ARGECHO_BIN, args, root.path);
  EXPECT_EQ(r.status, 3);
  // The count is 6 because the program's own path comes before the five arguments; the empty one
  // must appear as [].
  std::string expect = "count=6\n[" + std::string(IVRA_ARGECHO_BIN) + "]\n";
  for (auto& a : args) expect += "[" + a + "]\n";
  EXPECT_EQ(r.out, expect);
}
