// The apps page: the list that /bin/apprights gives, parsed into the table
// (hostile names skipped, short rows never showing an earlier row's values),
// the private capture of the tool's output, the texts, and every action of
// the page driven through the real dispatch with the host's apprights and
// tuq: open, back, refresh, a right granted or withdrawn (the exact argument
// vector the tool received), stop, the two-press removal, and tools that fail.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/main_loop.h"
#include "kernel/user/settings/page_entry.h"
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/pages/apps/apps_data.h"
#include "kernel/user/settings/pages/apps/apps_page.h"
#include "lib/base/rights.h"
#include "lib/base/text.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/controls.h"
#include "lib/wlib/event_loop.h"
#include "tests/support/page_data.h"
#include "tests/support/page_rig.h"
#include "tests/support/temp_root.h"

namespace {

// The default root's apps, as the host's apprights lists them (sorted):
// notiz (granted fs.home notify, declares fs.home notify clipboard.read and
// .write), player (granted notify audio.play, declares mic net fs.home notify
// audio.play), wetter (no manifest).
constexpr u64 NOTIZ = 0, PLAYER = 1, WETTER = 2;
constexpr u64 MIC = 1, NET = 4, FS_HOME = 8, NOTIFY = 16, AUDIO = 128;

// Puts a stand-in for /bin/apprights in the root that prints the text the
// test gives (the file /host/list) and records its arguments (/host/argv).
void fake_apprights(const TempRoot& root, const std::string& list) {
  root.write("/host/list", list);
  root.write("/bin/apprights", "#!/bin/sh\nprintf '%s\\n' \"$@\" > host/argv\ncat host/list\n");
  chmod(root.host_path("/bin/apprights").c_str(), 0755);
}

std::string name_of(u64 i) { return apps_table.apps[i].name; }

// The argument vectors the host's tool logged, one line each.
std::vector<std::string> logged_runs(const TempRoot& root, const std::string& tool) {
  std::vector<std::string> runs;
  if (!root.exists("/host/log/" + tool + ".log")) return runs;
  std::string log = root.read("/host/log/" + tool + ".log");
  for (size_t at = 0; at < log.size();) {
    size_t end = log.find('\n', at);
    std::string line = log.substr(at, end - at);
    size_t a = line.find("argv="), s = line.find(" stdin=");
    if (a != std::string::npos) runs.push_back(line.substr(a + 5, s - a - 5));
    at = end == std::string::npos ? log.size() : end + 1;
  }
  return runs;
}

// The right end of a switch row, where the switch is drawn.
std::vector<u32> switch_pixels(const PageRig& rig, i32 id) {
  i64 node = element_find(id);
  std::vector<u32> px;
  for (i64 y = 4; y < element_height(node) - 4; y++)
    for (i64 x = element_width(node) - 44; x < element_width(node); x++) px.push_back(rig.pixel_in(id, x, y));
  return px;
}

class AppsData : public PageData {
 protected:
  void SetUp() override {
    PageData::SetUp();
    apps_table = AppsTable{};
  }
  static std::string name(u64 i) { return apps_table.apps[i].name; }
};

}  // namespace

// ---- The list ----------------------------------------------------------------------

TEST_F(AppsData, TheHostsListFillsTheTable) {
  apps_refresh();
  ASSERT_EQ(apps_table.count, 3u) << apps_table.tool_output;
  EXPECT_EQ(name(NOTIZ), "notiz");
  EXPECT_EQ(name(PLAYER), "player");
  EXPECT_EQ(name(WETTER), "wetter");
  const AppEntry& p = apps_table.apps[PLAYER];
  EXPECT_EQ(p.granted, NOTIFY | AUDIO);
  EXPECT_EQ(p.declared, MIC | NET | FS_HOME | NOTIFY | AUDIO);
  EXPECT_EQ(p.has_manifest, 1u);
  EXPECT_EQ(p.cpu, 30u);
  EXPECT_EQ(p.wake, 11u);
  EXPECT_EQ(p.sent, 20480u);
  EXPECT_EQ(p.received, 5242880u);
  EXPECT_EQ(p.data, 1u);
  EXPECT_EQ(apps_table.apps[WETTER].has_manifest, 0u);
  EXPECT_EQ(apps_table.apps[WETTER].data, 0u);
  EXPECT_EQ(apps_table.cpu_sum, 12u + 30u + 5u);
  // 30 of 47: integer division.
  EXPECT_STREQ(apps_table.row_texts[PLAYER], "player - CPU 63% - net 20480/5242880");
}

// Lines as a tool might print them, one table row per case: what the row
// holds afterwards, or that it was skipped.
TEST_F(AppsData, ListLinesParseByTheirColumns) {
  root.mkdir("/apps/a.prog");
  root.mkdir("/apps/abcdefghijklmnopqrstuvwxyzabcd.ivp");
  root.mkdir("/apps/abcdefghijklmnopqrs.ivp");  // the first 19 bytes of that name: another app
  root.mkdir("/apps/" + std::string(40, 'n') + ".prog");
  root.mkdir("/apps/" + std::string(41, 'n') + ".prog");
  root.mkdir("/apps/" + std::string(40, 'n') + ".ivp");  // the first 40 bytes of the longer one
  root.mkdir("/apps/x.y.prog");
  // Folders for the hostile names too: the name check alone keeps them out.
  for (const char* hostile : {"/etc.prog", "/apps/a/b.prog", "/apps/-rf.prog", "/apps/x..y.prog", "/apps/A.prog",
                              "/apps/a\tb.prog", "/apps/.prog"})
    root.mkdir(hostile);
  const std::string name40(40, 'n'), name41(41, 'n');
  const std::string line40 = "app " + name40 + " 2", line41 = "app " + name41 + " 3";
  struct Case {
    const char* line;
    bool listed;
    const char* name = "";  // a row left out names and counts nothing
    u64 granted = 0, declared = 0, manifest = 0, cpu = 0, wake = 0, sent = 0, received = 0, data = 0;
  } cases[] = {
      {"app a 1 15 2 3 4 5 data=1", true, "a", 1, 15, 1, 2, 3, 4, 5, 1},
      {"app a   7    9  1", true, "a", 7, 9, 1, 1, 0, 0, 0, 0},          // runs of blanks
      {"app a 0 8192 0 0 0 0 0", true, "a", 0, 0, 0, 0, 0, 0, 0, 0},       // no manifest
      {"app a 0 99999", true, "a", 0, 0, 0, 0, 0, 0, 0, 0},
      {"app a 3", true, "a", 3, 0, 0, 0, 0, 0, 0, 0},                      // short row: zeros, not the last row's
      {"app a 3 ", true, "a", 3, 0, 1, 0, 0, 0, 0, 0},                     // a trailing blank: one more column, 0
      {"app a x1 2", true, "a", 0, 2, 1, 0, 0, 0, 0, 0},                   // no digits: 0
      {"app a 1 2 3 4 5 6 dataX7 9", true, "a", 1, 2, 1, 3, 4, 5, 6, 7},   // "d": the number from the sixth byte
      // A long name is kept whole, or the row is left out: never cut to
      // another app's name.
      {"app abcdefghijklmnopqrstuvwxyzabcd 1", true, "abcdefghijklmnopqrstuvwxyzabcd", 1, 0, 0, 0, 0, 0, 0, 0},
      {line40.c_str(), true, name40.c_str(), 2, 0, 0, 0, 0, 0, 0, 0},
      {line41.c_str(), false, "", 0, 0, 0, 0, 0, 0, 0, 0},
      {"app x.y 4 4", true, "x.y", 4, 4, 1, 0, 0, 0, 0, 0},
      {"app a 18446744073709551615 1", true, "a", ~0ull, 1, 1, 0, 0, 0, 0, 0},  // 2^64 - 1 fits
      // A number past 64 bits is refused, never wrapped.
      {"app a 12345678901234567890123456 1", false, "", 0, 0, 0, 0, 0, 0, 0, 0},
      {"app a 1 2 3 4 5 6 data=18446744073709551616", false, "", 0, 0, 0, 0, 0, 0, 0, 0},
      {"app b 1 1", false},       // not installed
      {"app ", false},            // exactly the four bytes
      {"app", false},
      {"apps a 1", false},        // another kind of line
      {"apprights 1", false},     // the header
      {"App a 1", false},
      {"app ../etc 1 1", false},  // hostile names never reach a path or an argument
      {"app a/b 1 1", false},
      {"app -rf 1 1", false},
      {"app x..y 1 1", false},
      {"app A 1 1", false},
      {"app a\tb 1 1", false},
      {"app  a 1 1", false},      // an empty name
  };
  for (const Case& c : cases) {
    // A full row first, so that a short row would show its leftovers.
    fake_apprights(root, std::string("app a 9 9 9 9 9 9 data=1\n") + c.line + "\n");
    apps_refresh();
    SCOPED_TRACE(c.line);
    ASSERT_EQ(apps_table.count, c.listed ? 2u : 1u);
    // Said on the list: an installed app left out for its name's length.
    EXPECT_EQ(apps_table.names_too_long, c.line == line41 ? 1u : 0u);
    if (!c.listed) continue;
    const AppEntry& a = apps_table.apps[1];
    EXPECT_STREQ(a.name, c.name);
    EXPECT_EQ(a.granted, c.granted);
    EXPECT_EQ(a.declared, c.declared);
    EXPECT_EQ(a.has_manifest, c.manifest);
    EXPECT_EQ(a.cpu, c.cpu);
    EXPECT_EQ(a.wake, c.wake);
    EXPECT_EQ(a.sent, c.sent);
    EXPECT_EQ(a.received, c.received);
    EXPECT_EQ(a.data, c.data);
  }
}

TEST_F(AppsData, OnlyInstalledAppsCountAndSixteenAtMost) {
  std::string list = "apprights 1\nsomething else\n";
  for (int i = 0; i < 20; i++) {
    std::string n = "app" + std::to_string(i);
    if (i != 3) root.mkdir("/apps/" + n + (i % 2 ? ".ivp" : ".prog"));
    list += "app " + n + " 0 0 " + std::to_string(i) + "\n";
  }
  root.write("/apps/app3.prog", "a plain file, not a folder");
  fake_apprights(root, list);
  apps_refresh();
  ASSERT_EQ(apps_table.count, APPS_MAX);
  EXPECT_EQ(name(2), "app2");
  EXPECT_EQ(name(3), "app4");  // app3 is a file: the slot went to the next line
  EXPECT_EQ(name(15), "app16");
  u64 sum = 0;
  for (u64 i = 0; i < apps_table.count; i++) sum += apps_table.apps[i].cpu;
  EXPECT_EQ(apps_table.cpu_sum, sum);
}

TEST_F(AppsData, CpuSharesAndRowTexts) {
  root.mkdir("/apps/a.prog");
  root.mkdir("/apps/b.prog");
  fake_apprights(root, "app a 0 0 1 0 7 8\napp b 0 0 3\n");
  apps_refresh();
  EXPECT_EQ(apps_cpu_percent(0), 25u);
  EXPECT_EQ(apps_cpu_percent(1), 75u);
  EXPECT_STREQ(apps_table.row_texts[0], "a - CPU 25% - net 7/8");
  fake_apprights(root, "app a 0 0 0\napp b 0 0 0\n");
  apps_refresh();
  EXPECT_EQ(apps_cpu_percent(0), 0u);
  EXPECT_EQ(apps_cpu_percent(1), 0u);
}

TEST_F(AppsData, DetailTextsAndTheRightsNote) {
  root.mkdir("/apps/a.prog");
  fake_apprights(root, "app a 1 15 2 40 100 200 data=0\napp a 0 8192 0 0 0 0 data=1\n");
  apps_refresh();
  apps_detail_texts(0);
  EXPECT_STREQ(apps_table.detail[0], "a");
  EXPECT_STREQ(apps_table.detail[1], "Battery use: 100%");
  EXPECT_STREQ(apps_table.detail[2], "Wake-ups: 40");
  EXPECT_STREQ(apps_table.detail[3], "Bytes sent / received: 100 / 200");
  EXPECT_STREQ(apps_table.detail[4], "Keeps no data of its own.");
  // Bits 0..3 declared: the rest in bit order, never notify.
  EXPECT_STREQ(apps_table.rights_note,
               "Not declared: clipboard.read clipboard.write audio.play location contacts phone window.float hotkey");
  EXPECT_TRUE(apps_right_granted(0, 0));
  EXPECT_FALSE(apps_right_granted(0, 1));
  apps_detail_texts(1);
  EXPECT_STREQ(apps_table.rights_note, "This app has no manifest: it cannot be given rights.");
  EXPECT_STREQ(apps_table.detail[4], "Keeps data of its own.");
}

TEST_F(AppsData, ASelectionFollowsItsNameAndGoesWhenTheAppDoes) {
  root.mkdir("/apps/a.prog");
  root.mkdir("/apps/b.prog");
  fake_apprights(root, "app a 0 0 0\napp b 0 0 0\n");
  apps_refresh();
  apps_table.selected = 1;
  apps_table.uninstall_armed = 1;
  str_copy_bounded(apps_table.selected_name, "b", APPS_NAME_SLOT);
  fake_apprights(root, "app b 0 0 0\napp a 0 0 0\napp b 1 0 0\n");
  apps_refresh();
  EXPECT_EQ(apps_table.selected, 2u);  // the last entry of the name
  EXPECT_EQ(apps_table.uninstall_armed, 1u);
  fake_apprights(root, "app a 0 0 0\n");
  apps_refresh();
  EXPECT_EQ(apps_table.selected, APPS_NONE);
  EXPECT_EQ(apps_table.uninstall_armed, 0u);
}

// ---- The capture of the tool's output --------------------------------------------------

TEST_F(AppsData, TheCaptureIsPrivateAndAFailedRunShowsNoEarlierList) {
  apps_refresh();
  ASSERT_EQ(apps_table.count, 3u);
  struct stat st;
  ASSERT_EQ(lstat(root.host_path("/tmp/ivra-apps.out").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(root.host_path("/tmp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A link put under the capture's name is not written through.
  root.write("/etc/precious", "keep me\n");
  root.remove("/tmp/ivra-apps.out");
  ASSERT_EQ(symlink(root.host_path("/etc/precious").c_str(), root.host_path("/tmp/ivra-apps.out").c_str()), 0);
  apps_refresh();
  EXPECT_EQ(apps_table.count, 3u);
  EXPECT_EQ(root.read("/etc/precious"), "keep me\n");
  ASSERT_EQ(lstat(root.host_path("/tmp/ivra-apps.out").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));

  // The capture cannot be made: 254, and the table is empty, not the last list.
  root.remove("/tmp/ivra-apps.out");
  root.mkdir("/tmp/ivra-apps.out/held");
  const char* argv[] = {"/bin/apprights", "list"};
  EXPECT_EQ(apps_tool_run("/bin/apprights", argv, 2), 254);
  EXPECT_EQ(apps_output_read(), 0u);
  apps_refresh();
  EXPECT_EQ(apps_table.count, 0u);
  root.remove("/tmp/ivra-apps.out");

  // The tool cannot be started: 255, an empty capture and an empty table.
  root.remove("/bin/apprights");
  EXPECT_EQ(apps_tool_run("/bin/apprights", argv, 2), 255);
  apps_refresh();
  EXPECT_EQ(apps_table.count, 0u);
  EXPECT_EQ(root.read("/tmp/ivra-apps.out"), "");
}

TEST_F(AppsData, ExitCodesAndOurOwnOutputStays) {
  struct stat before, after;
  ASSERT_EQ(fstat(1, &before), 0);
  const char* argv[] = {"/bin/apprights", "list"};
  struct Case {
    const char* failure;
    i64 code;
  } cases[] = {{nullptr, 0}, {"exit 3", 3}, {"crash", 128 + 9}};
  for (const Case& c : cases) {
    if (c.failure) root.write("/host/fail/apprights", c.failure);
    EXPECT_EQ(apps_tool_run("/bin/apprights", argv, 2), c.code) << (c.failure ? c.failure : "none");
    ASSERT_EQ(fstat(1, &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_dev, after.st_dev);
  }
  root.remove("/host/fail/apprights");
  apps_tool_run("/bin/apprights", argv, 2);
  EXPECT_GT(apps_output_read(), 0u);
  EXPECT_TRUE(apps_output_contains("app player "));
  EXPECT_FALSE(apps_output_contains("app nobody "));
}

// ---- The page, through the dispatch --------------------------------------------------

PAGE_TEST(AppsPage, EnteringListsTheApps) {
  PageRig rig;
  rig.open(PAGE_APPS);
  ASSERT_EQ(apps_table.count, 3u);
  for (i32 i = 0; i < 3; i++) EXPECT_TRUE(rig.shown(ID_APP_FIRST + i));
  EXPECT_FALSE(rig.shown(ID_APP_FIRST + 3));
  EXPECT_TRUE(rig.shown(ID_APPS_REFRESH));
  EXPECT_FALSE(rig.shown(ID_APPS_BACK));
  std::string out = rig.output();
  EXPECT_NE(out.find("settings: apps list n=3\n"), std::string::npos) << out;
  EXPECT_NE(out.find("settings: apps row player mask=144 ceil=157 cpu=30\n"), std::string::npos) << out;
  EXPECT_NE(out.find("settings: rect name=aplb "), std::string::npos) << out;
  EXPECT_NE(out.find("settings: rect name=apfr "), std::string::npos) << out;
  // A click beyond the listed apps, and a detail id without an app, keep the list.
  ASSERT_TRUE(rig.click(ID_APPS_REFRESH));
  apps_click(ID_APP_LAST);
  apps_click(ID_APP_STOP);
  rig.settle();
  EXPECT_EQ(apps_table.selected, APPS_NONE);
  EXPECT_FALSE(rig.shown(ID_APPS_BACK));
  // The package discovery at start and the refresh: the entry found the apps
  // unchanged since start and ran nothing, and neither did the stop.
  EXPECT_EQ(logged_runs(rig.root, "apprights").size(), 2u);
}

// The page is drawn at once from the table it has; when the apps changed
// since the last list (another program installed one), the tool runs after
// that frame and the list fills in. Entering again without a change runs
// nothing.
PAGE_TEST(AppsPage, EntryPaintsAtOnceAndTheListFillsInAfter) {
  PageRig rig;
  rig.open(PAGE_MOUSE);
  const size_t runs = logged_runs(rig.root, "apprights").size();
  rig.root.write("/apps/kalender.prog/RIGHTS", "net notify\n");
  page_choose(PAGE_APPS);
  wlib_wake_within(0);
  main_loop_pass();
  EXPECT_EQ(logged_runs(rig.root, "apprights").size(), runs) << "the first frame waits for no tool";
  EXPECT_TRUE(rig.shown(ID_APP_FIRST + 2));
  EXPECT_FALSE(rig.shown(ID_APP_FIRST + 3));
  rig.settle();
  ASSERT_EQ(logged_runs(rig.root, "apprights").size(), runs + 1);
  ASSERT_EQ(apps_table.count, 4u);
  EXPECT_EQ(name_of(0), "kalender");
  EXPECT_TRUE(rig.shown(ID_APP_FIRST + 3));
  EXPECT_NE(rig.output().find("settings: apps row kalender mask=0 "), std::string::npos) << rig.output();

  rig.open(PAGE_MOUSE);
  rig.open(PAGE_APPS);
  EXPECT_EQ(logged_runs(rig.root, "apprights").size(), runs + 1) << "nothing changed";
}

// Where the kernel offers no file watch, every entry reads the list (after
// its first frame) and the page never reads it again by itself, nor does a
// crashing tool make it try again pass after pass.
PAGE_TEST(AppsPage, WithoutAWatchEachEntryListsOnce) {
  PageRig rig("wm_wait=0\n");
  rig.open(PAGE_APPS);
  const size_t runs = logged_runs(rig.root, "apprights").size();
  EXPECT_EQ(runs, 2u) << "the start's and the entry's";
  rig.settle();
  rig.settle();
  EXPECT_EQ(logged_runs(rig.root, "apprights").size(), runs);
  rig.root.write("/host/fail/apprights", "crash");
  rig.open(PAGE_MOUSE);
  rig.open(PAGE_APPS);
  rig.settle();
  EXPECT_EQ(logged_runs(rig.root, "apprights").size(), runs + 1);
  EXPECT_EQ(apps_table.count, 0u) << "a failed run shows no earlier list";
}

// While the page is shown, another program's change of the apps (an app
// removed or installed, rights granted) fills in without a click; the
// page's own removal is in the list it shows and runs no second list.
PAGE_TEST(AppsPage, ChangesByAnotherProgramFillInWhileShown) {
  PageRig rig;
  rig.open(PAGE_APPS);
  ASSERT_EQ(apps_table.count, 3u);
  rig.root.remove("/apps/wetter.ivp");
  rig.settle();
  ASSERT_EQ(apps_table.count, 2u);
  EXPECT_FALSE(rig.shown(ID_APP_FIRST + 2));
  EXPECT_NE(rig.output().find("settings: apps list n=2\n"), std::string::npos);

  u64 clipboard_read = 0;
  for (u64 b = 0; b < RIGHT_COUNT; b++)
    if (std::string(right_name_at(b)) == "clipboard.read") clipboard_read = 1ull << b;
  ASSERT_NE(clipboard_read, 0u);
  rig.root.write("/etc/apprights", rig.root.read("/etc/apprights") + "notiz fs.home notify clipboard.read\n");
  rig.settle();
  EXPECT_EQ(apps_table.apps[NOTIZ].granted, FS_HOME | NOTIFY | clipboard_read) << "granted elsewhere, shown";

  rig.root.write("/apps/kalender.prog/RIGHTS", "net\n");
  rig.settle();
  ASSERT_EQ(apps_table.count, 3u);
  EXPECT_EQ(name_of(0), "kalender");

  // The page's own removal: listed afterwards once, not again on entry.
  ASSERT_TRUE(rig.click(ID_APP_FIRST));
  ASSERT_TRUE(rig.click(ID_APP_UNINSTALL));
  ASSERT_TRUE(rig.click(ID_APP_UNINSTALL));
  EXPECT_EQ(apps_table.count, 2u);
  const size_t runs = logged_runs(rig.root, "apprights").size();
  rig.open(PAGE_MOUSE);
  rig.open(PAGE_APPS);
  EXPECT_EQ(logged_runs(rig.root, "apprights").size(), runs);
  EXPECT_EQ(apps_table.count, 2u);
}

PAGE_TEST(AppsPage, OpeningAnAppShowsItsRightsInTwoCards) {
  PageRig rig;
  rig.open(PAGE_APPS);
  ASSERT_TRUE(rig.click(ID_APP_FIRST + PLAYER));
  EXPECT_EQ(apps_table.selected, PLAYER);
  EXPECT_NE(rig.output().find("settings: apps open player\n"), std::string::npos);
  EXPECT_NE(rig.output().find("settings: apps detail player mask=144 ceil=157 data=1 arm=0\n"), std::string::npos);
  EXPECT_NE(rig.output().find("settings: rect name=karter "), std::string::npos);
  // A switch for each declared right; notify stands in the right card.
  for (u64 b = 0; b < 13; b++) {
    bool declared = b == 0 || b == 2 || b == 3 || b == 4 || b == 7;
    EXPECT_EQ(rig.shown(ID_APP_RIGHT_FIRST + (i32)b), declared) << b;
  }
  EXPECT_EQ(rig.value(ID_APP_RIGHT_FIRST + 7), 1);
  EXPECT_EQ(rig.value(ID_APP_RIGHT_FIRST + 0), 0);
  for (i32 id : {ID_APP_STOP, ID_APP_UNINSTALL, ID_APP_CLEAR, ID_APP_ENERGY, ID_APP_PAUSE, ID_APPS_BACK})
    EXPECT_TRUE(rig.shown(id)) << id;
  rig.png("apps-detail");

  // An app without a manifest: no switches, notify disabled; back to the list.
  ASSERT_TRUE(rig.click(ID_APPS_BACK));
  EXPECT_EQ(apps_table.selected, APPS_NONE);
  EXPECT_TRUE(rig.shown(ID_APPS_REFRESH));
  ASSERT_TRUE(rig.click(ID_APP_FIRST + WETTER));
  for (u64 b = 0; b < 13; b++) EXPECT_EQ(rig.shown(ID_APP_RIGHT_FIRST + (i32)b), b == 4) << b;
  rig.click(ID_APP_NOTIFY);  // disabled: nothing runs
  EXPECT_EQ(logged_runs(rig.root, "apprights").back(), "[/bin/apprights] [list]");
  // Entering the page again always shows the list.
  rig.open(PAGE_APPS);
  EXPECT_EQ(apps_table.selected, APPS_NONE);
  EXPECT_TRUE(rig.shown(ID_APPS_REFRESH));
}

PAGE_TEST(AppsPage, ARightGoesToTheToolAsTheWholeNewSet) {
  PageRig rig;
  rig.open(PAGE_APPS);
  ASSERT_TRUE(rig.click(ID_APP_FIRST + PLAYER));
  std::vector<u32> off = switch_pixels(rig, ID_APP_RIGHT_FIRST);
  ASSERT_TRUE(rig.click(ID_APP_RIGHT_FIRST + 0));  // mic on: mic, notify, audio.play
  EXPECT_EQ(logged_runs(rig.root, "apprights").end()[-2], "[/bin/apprights] [set] [player] [mic] [notify] [audio.play]");
  EXPECT_EQ(rig.root.read("/etc/apprights"), "notiz fs.home notify\nwetter\nplayer mic notify audio.play\n");
  EXPECT_STREQ(apps_table.status, "Done.");
  EXPECT_EQ(apps_table.apps[PLAYER].granted, MIC | NOTIFY | AUDIO);
  EXPECT_EQ(rig.value(ID_APP_RIGHT_FIRST), 1);
  EXPECT_NE(switch_pixels(rig, ID_APP_RIGHT_FIRST), off);
  EXPECT_NE(rig.output().find("settings: apps set player mask=145 rc=0 saved=1\n"), std::string::npos);
  EXPECT_EQ(rig.status(), "Ready");  // the page's own status line carries the result

  // Withdrawing every right: the vector holds the name alone.
  ASSERT_TRUE(rig.click(ID_APP_RIGHT_FIRST + 0));
  ASSERT_TRUE(rig.click(ID_APP_RIGHT_FIRST + 7));
  ASSERT_TRUE(rig.click(ID_APP_NOTIFY));
  EXPECT_EQ(logged_runs(rig.root, "apprights").end()[-2], "[/bin/apprights] [set] [player]");
  EXPECT_EQ(rig.root.read("/etc/apprights"), "notiz fs.home notify\nwetter\n");
  EXPECT_EQ(apps_table.apps[PLAYER].granted, 0u);
  EXPECT_EQ(rig.value(ID_APP_NOTIFY), 0);
}

// What the tool answers to a change of rights, and the status the page shows.
TEST(AppsPage, TheStatusComesFromTheRightsReadBack) {
  struct Case {
    const char* failure;  // /host/fail/apprights.set
    const char* status;
    u64 mask;             // player's rights afterwards
    const char* line;
  } cases[] = {
      {"", "Done.", MIC | NOTIFY | AUDIO, "settings: apps set player mask=145 rc=0 saved=1\n"},
      {"notsaved", "Done, but it will not be kept after a restart.", MIC | NOTIFY | AUDIO,
       "settings: apps set player mask=145 rc=0 saved=0\n"},
      {"exit 1", "That did not work.", NOTIFY | AUDIO, "settings: apps set player mask=144 rc=1 saved=1\n"},
      {"silent", "That did not work.", NOTIFY | AUDIO, "settings: apps set player mask=144 rc=0 saved=1\n"},
      {"crash", "That did not work.", NOTIFY | AUDIO, "settings: apps set player mask=144 rc=137 saved=1\n"},
  };
  for (const Case& c : cases) {
    page_rig_isolated([&] {
      PageRig rig;
      if (*c.failure) rig.root.write("/host/fail/apprights.set", c.failure);
      rig.open(PAGE_APPS);
      ASSERT_TRUE(rig.click(ID_APP_FIRST + PLAYER));
      ASSERT_TRUE(rig.click(ID_APP_RIGHT_FIRST + 0));
      EXPECT_STREQ(apps_table.status, c.status) << c.failure;
      EXPECT_EQ(apps_table.apps[PLAYER].granted, c.mask) << c.failure;
      EXPECT_NE(rig.output().find(c.line), std::string::npos) << c.failure << "\n" << rig.output();
      // The switch shows the rights the tool holds, not where the click put it.
      EXPECT_EQ(rig.value(ID_APP_RIGHT_FIRST), (i64)(c.mask & MIC)) << c.failure;
    });
  }
}

PAGE_TEST(AppsPage, AnUndeclaredRightIsRefusedWithoutTheTool) {
  PageRig rig;
  rig.open(PAGE_APPS);
  ASSERT_TRUE(rig.click(ID_APP_FIRST + NOTIZ));
  ASSERT_TRUE(rig.click(ID_APP_UNINSTALL));
  EXPECT_EQ(apps_table.uninstall_armed, 1u);
  size_t runs = logged_runs(rig.root, "apprights").size();
  apps_click(ID_APP_RIGHT_FIRST + 1);  // camera: notiz does not declare it
  rig.settle();
  EXPECT_EQ(logged_runs(rig.root, "apprights").size(), runs);
  EXPECT_STREQ(apps_table.status, "That did not work.");
  EXPECT_NE(rig.output().find("settings: apps refused notiz\n"), std::string::npos);
  EXPECT_EQ(apps_table.uninstall_armed, 0u);  // a right switch disarms
  // The next press only arms again.
  ASSERT_TRUE(rig.click(ID_APP_UNINSTALL));
  EXPECT_TRUE(rig.root.exists("/apps/notiz.prog"));
  EXPECT_EQ(apps_table.uninstall_armed, 1u);
}

PAGE_TEST(AppsPage, StopAsksTheToolAndCountsTheStoppedProcesses) {
  PageRig rig;
  rig.open(PAGE_APPS);
  ASSERT_TRUE(rig.click(ID_APP_FIRST + PLAYER));
  ASSERT_TRUE(rig.click(ID_APP_STOP));
  EXPECT_EQ(logged_runs(rig.root, "apprights").end()[-2], "[/bin/apprights] [stop] [player]");
  EXPECT_NE(rig.output().find("settings: apps stop player rc=0 killed=2\n"), std::string::npos) << rig.output();
  EXPECT_STREQ(apps_table.status, "Done.");
  EXPECT_NE(rig.root.read("/apps/player.prog/USAGE").find("procs=0"), std::string::npos);
  EXPECT_EQ(apps_table.selected, PLAYER);  // still open
  // Stopped already: the tool's answer is short and the count 0.
  ASSERT_TRUE(rig.click(ID_APP_STOP));
  EXPECT_NE(rig.output().find("settings: apps stop player rc=0 killed=0\n"), std::string::npos);
  rig.root.write("/host/fail/apprights.stop", "exit 2");
  ASSERT_TRUE(rig.click(ID_APP_STOP));
  EXPECT_NE(rig.output().find("settings: apps stop player rc=2 killed=0\n"), std::string::npos);
  EXPECT_STREQ(apps_table.status, "That did not work.");
}

PAGE_TEST(AppsPage, UninstallTakesTwoPresses) {
  PageRig rig;
  rig.open(PAGE_APPS);
  ASSERT_TRUE(rig.click(ID_APP_FIRST + PLAYER));
  ASSERT_TRUE(rig.click(ID_APP_UNINSTALL));
  EXPECT_TRUE(rig.root.exists("/apps/player.prog"));
  EXPECT_EQ(apps_table.uninstall_armed, 1u);
  EXPECT_NE(rig.output().find("settings: apps detail player mask=144 ceil=157 data=1 arm=1\n"), std::string::npos);
  EXPECT_EQ(logged_runs(rig.root, "tuq").size(), 0u);
  ASSERT_TRUE(rig.click(ID_APP_UNINSTALL));
  EXPECT_EQ(logged_runs(rig.root, "tuq"), std::vector<std::string>{"[/bin/tuq] [remove] [player]"});
  EXPECT_FALSE(rig.root.exists("/apps/player.prog"));
  EXPECT_NE(rig.output().find("settings: apps uninstall player rc=0\n"), std::string::npos);
  EXPECT_STREQ(apps_table.status, "Done.");
  EXPECT_EQ(apps_table.selected, APPS_NONE);
  EXPECT_EQ(apps_table.count, 2u);
  EXPECT_TRUE(rig.shown(ID_APPS_REFRESH));
  EXPECT_FALSE(rig.shown(ID_APP_FIRST + 2));

  // Going back disarms; a removal that fails still returns to the list.
  ASSERT_TRUE(rig.click(ID_APP_FIRST + 0));
  ASSERT_TRUE(rig.click(ID_APP_UNINSTALL));
  ASSERT_TRUE(rig.click(ID_APPS_BACK));
  ASSERT_TRUE(rig.click(ID_APP_FIRST + 0));
  EXPECT_EQ(apps_table.uninstall_armed, 0u);
  rig.root.write("/host/fail/tuq", "exit 1");
  ASSERT_TRUE(rig.click(ID_APP_UNINSTALL));
  ASSERT_TRUE(rig.click(ID_APP_UNINSTALL));
  EXPECT_TRUE(rig.root.exists("/apps/notiz.prog"));
  EXPECT_NE(rig.output().find("settings: apps uninstall notiz rc=1\n"), std::string::npos);
  EXPECT_STREQ(apps_table.status, "That did not work.");
  EXPECT_EQ(apps_table.selected, APPS_NONE);
  EXPECT_EQ(apps_table.count, 2u);
}

PAGE_TEST(AppsPage, RemovingTheLastAppLeavesTheEmptyList) {
  PageRig rig;
  rig.open(PAGE_APPS);
  for (int k = 0; k < 3; k++) {
    ASSERT_TRUE(rig.click(ID_APP_FIRST));
    ASSERT_TRUE(rig.click(ID_APP_UNINSTALL));
    ASSERT_TRUE(rig.click(ID_APP_UNINSTALL));
  }
  EXPECT_EQ(apps_table.count, 0u);
  EXPECT_FALSE(rig.shown(ID_APP_FIRST));
  EXPECT_TRUE(rig.shown(ID_APPS_REFRESH));
  EXPECT_NE(rig.output().find("settings: apps list n=0\n"), std::string::npos);
  rig.png("apps-empty");
}

// Two apps whose names agree in their first 19 bytes: each row's actions
// reach its own app, as the argument vectors the tools receive show.
PAGE_TEST(AppsPage, TwinNamesEachReachTheirOwnApp) {
  PageRig rig;
  const std::string base = "mailclient-extended", pro = "mailclient-extended-pro";
  for (const std::string& n : {base, pro}) rig.root.write("/apps/" + n + ".prog/RIGHTS", "net notify\n");
  rig.open(PAGE_APPS);
  u64 row = APPS_NONE;
  for (u64 i = 0; i < apps_table.count; i++)
    if (name_of(i) == pro) row = i;
  ASSERT_NE(row, APPS_NONE) << "the longer name is listed whole";
  ASSERT_TRUE(rig.click(ID_APP_FIRST + (i32)row));
  ASSERT_TRUE(rig.click(ID_APP_RIGHT_FIRST + 2));  // net
  EXPECT_EQ(logged_runs(rig.root, "apprights").end()[-2], "[/bin/apprights] [set] [" + pro + "] [net]");
  ASSERT_TRUE(rig.click(ID_APP_STOP));
  EXPECT_EQ(logged_runs(rig.root, "apprights").end()[-2], "[/bin/apprights] [stop] [" + pro + "]");
  ASSERT_TRUE(rig.click(ID_APP_UNINSTALL));
  ASSERT_TRUE(rig.click(ID_APP_UNINSTALL));
  ASSERT_EQ(logged_runs(rig.root, "tuq").size(), 1u);
  EXPECT_EQ(logged_runs(rig.root, "tuq")[0], "[/bin/tuq] [remove] [" + pro + "]");
  EXPECT_FALSE(rig.root.exists("/apps/" + pro + ".prog"));
  EXPECT_TRUE(rig.root.exists("/apps/" + base + ".prog/RIGHTS"));
  EXPECT_NE(rig.output().find("settings: apps row " + base + " "), std::string::npos);
}

// A name longer than the table holds is never listed under its first
// bytes; the list says that an app was left out.
PAGE_TEST(AppsPage, AnAppWhoseNameIsTooLongIsLeftOutAndSaidSo) {
  PageRig rig;
  const std::string long_name(APPS_NAME_MAX + 1, 'm'), cut = long_name.substr(0, APPS_NAME_MAX);
  rig.root.mkdir("/apps/" + long_name + ".prog");
  rig.root.mkdir("/apps/" + cut + ".ivp");
  fake_apprights(rig.root, "app " + long_name + " 0 0 0 0 0 0 data=0\napp " + cut + " 0 0 0 0 0 0 data=0\n");
  rig.open(PAGE_APPS);
  ASSERT_EQ(apps_table.count, 1u);
  EXPECT_EQ(name_of(0), cut);  // the app of that name, listed on its own line
  EXPECT_EQ(apps_table.names_too_long, 1u);
  EXPECT_TRUE(rig.shown(ID_APP_FIRST));
  EXPECT_FALSE(rig.shown(ID_APP_FIRST + 1));
  rig.png("apps-long-name");
}

// Every right the manifest declares reaches the tool by its name, the
// last of the thirteen too.
PAGE_TEST(AppsPage, TheHighestRightReachesTheTool) {
  PageRig rig;
  // A stand-in that lists what /host/list says and keeps every run's
  // arguments, one run a line.
  rig.root.write("/host/list", "app a 0 8191 0 0 0 0 data=0\n");
  rig.root.write("/bin/apprights", "#!/bin/sh\necho \"$*\" >> host/runs\ncat host/list\n");
  chmod(rig.root.host_path("/bin/apprights").c_str(), 0755);
  rig.root.mkdir("/apps/a.prog");
  rig.open(PAGE_APPS);
  ASSERT_EQ(apps_table.count, 1u);
  ASSERT_TRUE(rig.click(ID_APP_FIRST));
  ASSERT_TRUE(rig.shown(ID_APP_RIGHT_LAST));
  rig.root.write("/host/list", "app a 4096 8191 0 0 0 0 data=0\n");
  ASSERT_TRUE(rig.click(ID_APP_RIGHT_LAST));
  std::string runs = rig.root.read("/host/runs");
  EXPECT_NE(runs.find("\nset a hotkey\n"), std::string::npos) << runs;
  EXPECT_STREQ(apps_table.status, "Done.");
  // And all thirteen at once, in bit order.
  rig.root.write("/host/list", "app a 8191 8191 0 0 0 0 data=0\n");
  apps_rights_set(0, 8191);
  runs = rig.root.read("/host/runs");
  EXPECT_NE(runs.find("\nset a mic camera net fs.home notify clipboard.read clipboard.write audio.play location "
                      "contacts phone window.float hotkey\n"),
            std::string::npos)
      << runs;
}
