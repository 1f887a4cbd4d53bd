// The real program, started as the kernel would start it, on a fresh root.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_root.h"

namespace {

class Start : public ::testing::Test {
 protected:
  TempRoot root;
  void SetUp() override { root.populate_default(); }
};

}  // namespace

TEST_F(Start, DebugAndStartPageOnTheDefaultRoot) {
  RunResult r = run_program(settings_binary(), {"debug", "page=3"}, root.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("settings: lang=en src=2 keys="), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("settings: stand reiter=3 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("status=[Ready]"), std::string::npos) << r.out;
}

TEST_F(Start, WithoutDebugNothingIsTraced) {
  RunResult r = run_program(settings_binary(), {"page=3"}, root.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(Start, UserLanguageAndMarkerFile) {
  root.write("/usr/share/locale/de/messages", "settings.status.ready = Bereit\n");
  root.write("/users/ada/config/locale", "de\n");
  root.write("/etc/uitrace", "");
  RunResult r = run_program(settings_binary(), {"page=99"}, root.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("settings: lang=de src=1 keys="), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("settings: stand reiter=0 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("status=[Bereit]"), std::string::npos) << r.out;
}

TEST_F(Start, MissingEnglishCatalogueShowsKeys) {
  root.remove("/usr/share/locale/en");
  RunResult r = run_program(settings_binary(), {"debug"}, root.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("settings: lang= src=0 keys=0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("status=[settings.status.ready]"), std::string::npos) << r.out;
}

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
  const std::vector<std::string> args = {"debug", "page=3", "two words", "", "grüße ✓"};
  RunResult r = run_program(IVRA_ARGECHO_BIN, args, root.path);
  EXPECT_EQ(r.status, 3);
  std::string expect = "count=6\n[" + std::string(IVRA_ARGECHO_BIN) + "]\n";
  for (auto& a : args) expect += "[" + a + "]\n";
  EXPECT_EQ(r.out, expect);
}
