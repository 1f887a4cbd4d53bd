// Watched files (call 2118): a change of the file (written, replaced by a
// rename, removed, made again) ends a wait for input (call 2117) at once and
// counts; other files of its folder neither end the wait nor count.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/host.h"
#include "host/window_server.h"
#include "lib/base/file_watch.h"
#include "lib/base/sys.h"
#include "lib/wlib/platform.h"
#include "tests/support/temp_root.h"

namespace {

struct Watched : ::testing::Test {
  TempRoot root;
  void SetUp() override {
    root.write("/etc/theme.conf", "mode=dark\n");
    root.host_conf("wm=headless\nclock=virtual\n");
    host_wm_reset();
  }
  void TearDown() override { host_wm_reset(); }

  // The virtual clock passes a timed wait at once when nothing is there: a
  // wait that ends without the time passing was ended by a source.
  static bool wait_ended_early() {
    u64 before = host_clock_ms();
    i64 r = sys_window_wait(500);
    return r == 1 && host_clock_ms() == before;
  }
  static i64 changes(i64 id) { return sys_call(KSYS_FILE_WATCH, FILE_WATCH_CHANGES, (u64)id); }

  struct Step {
    const char* what;
    void (*act)(const TempRoot&);
  };
  // Each step ends a wait at once and counts once more; with `taken_once` a
  // second wait right after it runs out.
  template <size_t N>
  void run_steps(i64 id, const Step (&steps)[N], bool taken_once) {
    i64 seen = changes(id);
    for (const Step& s : steps) {
      s.act(root);
      EXPECT_TRUE(wait_ended_early()) << s.what;
      i64 now = changes(id);
      EXPECT_GT(now, seen) << s.what;
      seen = now;
      if (taken_once) {
        EXPECT_FALSE(wait_ended_early()) << s.what << ": taken once";
      }
    }
  }
};

}  // namespace

TEST_F(Watched, ChangesOfTheFileEndTheWaitAndCount) {
  i64 id = sys_call(KSYS_FILE_WATCH, FILE_WATCH_ADD, (u64) "/etc/theme.conf");
  ASSERT_GE(id, 0);
  EXPECT_EQ(sys_call(KSYS_FILE_WATCH, FILE_WATCH_ADD, (u64) "/etc/theme.conf"), id) << "one watch per file";
  EXPECT_FALSE(wait_ended_early()) << "nothing changed yet";
  const Step steps[] = {
      {"written", [](const TempRoot& r) { r.write("/etc/theme.conf", "mode=light\n"); }},
      {"replaced by a rename",
       [](const TempRoot& r) {
         r.write("/etc/theme.conf.new", "mode=auto\n");
         std::rename(r.host_path("/etc/theme.conf.new").c_str(), r.host_path("/etc/theme.conf").c_str());
       }},
      {"removed", [](const TempRoot& r) { r.remove("/etc/theme.conf"); }},
      {"made again", [](const TempRoot& r) { r.write("/etc/theme.conf", "mode=dark\n"); }},
  };
  run_steps(id, steps, true);
}

TEST_F(Watched, OtherFilesOfTheFolderAreNotHeard) {
  i64 id = sys_call(KSYS_FILE_WATCH, FILE_WATCH_ADD, (u64) "/etc/theme.conf");
  ASSERT_GE(id, 0);
  i64 seen = changes(id);
  root.write("/etc/mouse.conf", "speed=3\n");
  EXPECT_FALSE(wait_ended_early());
  EXPECT_EQ(changes(id), seen);
}

// The program's side: a watch says "changed" once per change, and where the
// server offers no wait (a program that polls) there is no watch and every
// look says "may have changed".
TEST_F(Watched, FileWatchTakesEachChangeOnce) {
  FileWatch w;
  ASSERT_TRUE(file_watch_start(&w, "/etc/theme.conf"));
  EXPECT_FALSE(file_watch_changed(&w));
  root.write("/etc/theme.conf", "mode=light\n");
  EXPECT_TRUE(file_watch_pending(&w));
  EXPECT_TRUE(file_watch_changed(&w));
  EXPECT_FALSE(file_watch_pending(&w));
  EXPECT_FALSE(file_watch_changed(&w));

  host_config()->wm_wait_off = true;
  FileWatch off;
  EXPECT_FALSE(file_watch_start(&off, "/etc/theme.conf"));
  EXPECT_TRUE(file_watch_changed(&off));
  EXPECT_TRUE(file_watch_changed(&off));
}

// A path ending in "/" watches the folder: an entry made, renamed or removed
// counts, and the folder's name in its parent is not what is watched.
TEST_F(Watched, AFolderWatchHearsItsEntries) {
  root.mkdir("/apps");
  i64 id = sys_call(KSYS_FILE_WATCH, FILE_WATCH_ADD, (u64) "/apps/");
  ASSERT_GE(id, 0);
  EXPECT_NE(sys_call(KSYS_FILE_WATCH, FILE_WATCH_ADD, (u64) "/apps"), id) << "the folder's entry is another watch";
  const Step steps[] = {
      {"an entry made", [](const TempRoot& r) { r.mkdir("/apps/notiz.ivp"); }},
      {"an entry renamed",
       [](const TempRoot& r) {
         std::rename(r.host_path("/apps/notiz.ivp").c_str(), r.host_path("/apps/notes.ivp").c_str());
       }},
      {"an entry removed", [](const TempRoot& r) { r.remove("/apps/notes.ivp"); }},
  };
  run_steps(id, steps, false);
  i64 seen = changes(id);
  root.write("/etc/mouse.conf", "speed=3\n");
  EXPECT_FALSE(wait_ended_early()) << "another folder";
  EXPECT_EQ(changes(id), seen);
}
