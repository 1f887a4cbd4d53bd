// The apps, assistant bridge and sync pages end to end: the real program on
// a fresh root with the host's apprights and tuq and the kernel's bridge,
// driven by the names a screen reader hears, checked on disk, in the
// tools' logs and in the window's pixels.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/settings/screen_test.h"
#include "tests/support/running_settings.h"

namespace {

class PageJourney : public ScreenTest {
 protected:
  // Pixels of the page column (right of the navigation).
  static std::vector<uint32_t> page_pixels(RunningSettings& app, const std::string& png) {
    std::vector<uint32_t> px;
    if (!app.snapshot(png_path(png))) return px;
    for (long y = 70; y < 660; y += 2)
      for (long x = 250; x < 990; x += 2) px.push_back(app.pixel(x, y));
    return px;
  }
  static bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
};

}  // namespace

TEST_F(PageJourney, AppsGrantStopAndRemove) {
  RunningSettings app(root, {});
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(app.click_name("Apps", "button"));
  ASSERT_TRUE(app.wait_name("player - CPU", "button")) << app.out();
  std::vector<uint32_t> list = page_pixels(app, "apps-list");
  ASSERT_TRUE(app.click_name("player - CPU", "button"));
  ASSERT_TRUE(app.wait_name("Stop the app", "button"));
  // The rights the manifest declares are switches named as the right.
  A11yTree t = app.tree();
  for (const char* right : {"mic", "net", "fs.home", "audio.play", "Notifications"}) EXPECT_TRUE(t.find(right, "checkbox")) << right;
  EXPECT_FALSE(t.find("camera", "checkbox"));
  std::vector<uint32_t> detail = page_pixels(app, "apps-detail");
  EXPECT_NE(detail, list);

  ASSERT_TRUE(app.click_name("mic", "checkbox"));
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(root.read("/etc/apprights"), "notiz fs.home notify\nwetter\nplayer mic notify audio.play\n");
  EXPECT_TRUE(has(root.read("/host/log/apprights.log"), "argv=[/bin/apprights] [set] [player] [mic] [notify] [audio.play] "));
  EXPECT_TRUE(has(app.out(), "settings: apps set player mask=145 rc=0 saved=1\n")) << app.out();
  ASSERT_TRUE(app.wait_name("Done.", "label"));
  EXPECT_NE(page_pixels(app, "apps-granted"), detail);

  ASSERT_TRUE(app.click_name("Stop the app", "button"));
  ASSERT_TRUE(app.idle());
  EXPECT_TRUE(has(root.read("/host/log/apprights.log"), "argv=[/bin/apprights] [stop] [player] "));
  EXPECT_TRUE(has(root.read("/apps/player.prog/USAGE"), "procs=0"));

  ASSERT_TRUE(app.click_name("Uninstall", "button"));
  ASSERT_TRUE(app.wait_name("Press again to uninstall", "button"));
  EXPECT_TRUE(root.exists("/apps/player.prog"));
  ASSERT_TRUE(app.click_name("Press again to uninstall", "button"));
  ASSERT_TRUE(app.wait_name("notiz - CPU", "button"));
  EXPECT_FALSE(root.exists("/apps/player.prog"));
  EXPECT_TRUE(has(root.read("/host/log/tuq.log"), "argv=[/bin/tuq] [remove] [player] "));
  EXPECT_FALSE(app.tree().find("player - CPU", "button"));
  EXPECT_EQ(app.close_and_wait(), 0);
}

// Names an app can have and names that would reach a path or an argument:
// the list shows the first, the program never hands the others on.
TEST_F(PageJourney, AppsHostileNamesAndAFailingTool) {
  // Folders that would make each name count as installed.
  for (const char* dir : {"/apps/good.prog", "/etc.ivp", "/apps/-rf.prog", "/apps/a/b.prog", "/apps/x..y.prog"})
    root.mkdir(dir);
  root.write("/host/list",
             "app good 0 1 5\napp ../../etc 0 1 5\napp -rf 0 1 5\napp a/b 0 1 5\napp x..y 0 1 5\n");
  root.write("/bin/apprights", "#!/bin/sh\nprintf '%s ' \"$@\" >> host/argv\necho >> host/argv\ncat host/list\n");
  chmod(root.host_path("/bin/apprights").c_str(), 0755);
  RunningSettings app(root, {"page=18"});
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(app.wait_name("good - CPU", "button"));
  A11yTree t = app.tree();
  EXPECT_EQ(t.find_all(" - CPU", "button").size(), 1u);
  ASSERT_TRUE(app.click_name("good - CPU", "button"));
  ASSERT_TRUE(app.click_name("mic", "checkbox"));
  ASSERT_TRUE(app.idle());
  std::string argv = root.read("/host/argv");
  EXPECT_TRUE(has(argv, "set good mic \n")) << argv;
  EXPECT_FALSE(has(argv, "..")) << argv;
  EXPECT_FALSE(has(argv, "-rf")) << argv;

  // The host's tool again, now crashing: the list run the refresh asks for
  // leaves the list empty, never the last one.
  root.install_programs();
  root.write("/host/fail/apprights", "crash");
  ASSERT_TRUE(app.click_name("Back to the list", "button"));
  ASSERT_TRUE(app.click_name("Refresh", "button"));
  ASSERT_TRUE(app.wait_name("No apps are installed.", "label"));
  EXPECT_EQ(app.close_and_wait(), 0);
}

TEST_F(PageJourney, BridgeSwitchedOff) {
  root.host_conf("bridge=1\nbridge_state=3\nbridge_count1=2\nbridge_count2=5\n");
  RunningSettings app(root, {});
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(app.click_name("Assistant bridge", "button"));
  ASSERT_TRUE(app.wait_name("Screenshots: allowed", "label"));
  ASSERT_TRUE(app.tree().find("The assistant is using the bridge now.", "label"));
  std::vector<uint32_t> before = page_pixels(app, "bridge-on");
  ASSERT_TRUE(app.click_name("Switch the bridge off", "button"));
  ASSERT_TRUE(app.wait_name("Screenshots: not allowed  Input: not", "label"));
  ASSERT_TRUE(app.tree().find("The bridge is idle.", "label"));
  EXPECT_EQ(root.read("/etc/quillo/permissions.conf"),
            "# What quillo, the assistant, may do through the bridge; quillo reads\n"
            "# this file too, and the assistant bridge page switches both to \"no\".\n"
            "screenshot = no\ninput = no\n");
  EXPECT_TRUE(has(root.read("/host/kernel.state"), "bridge_state=0\n"));
  EXPECT_NE(page_pixels(app, "bridge-off"), before);
  EXPECT_EQ(app.close_and_wait(), 0);
}

TEST_F(PageJourney, SyncShowsTheAccountFiles) {
  root.write("/konto/KOPF", "anbieter ivra-konto\nziel demo@konto.ivra.example\n");
  root.write("/konto/ZAEHLER", "42\n");
  root.write("/konto/KONFLIKTE", "notes/plan.txt\n\nphotos/beach.jpg\n");
  RunningSettings app(root, {});
  ASSERT_TRUE(app.started()) << app.out();
  std::vector<uint32_t> before = page_pixels(app, "sync-before");
  ASSERT_TRUE(app.click_name("Sync", "button"));
  ASSERT_TRUE(app.wait_name("Provider: ivra-konto", "label"));
  A11yTree t = app.tree();
  EXPECT_TRUE(t.find("Target: demo@konto.ivra.example", "label"));
  EXPECT_TRUE(t.find("Changes synced: 42", "label"));
  EXPECT_TRUE(t.find("Vault: closed", "label"));
  EXPECT_TRUE(t.find("Open conflicts:", "label"));
  EXPECT_EQ(t.of_role("list").size(), 1u);
  EXPECT_FALSE(t.find("No account is set up", "label"));
  EXPECT_NE(page_pixels(app, "sync-after"), before);
  EXPECT_EQ(app.close_and_wait(), 0);
}
