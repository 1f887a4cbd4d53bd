// The screen lock's idle time on the password page: the apply button stores
// the chosen time through the settings service, or in /etc/sperre.conf when
// the service cannot be reached, and the status line says whether it was
// stored, for each answer the service can give.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/pages/lock_idle.h"
#include "tests/support/page_rig.h"

namespace {

constexpr const char* FILE_TEXT = "# /etc/sperre.conf -- written by the settings program\nleerlauf=1800\n";

}  // namespace

TEST(LockPage, ApplyStoresTheIdleTime) {
  struct Case {
    const char* name;
    std::function<void(PageRig&)> setup;
    const char* service_value;  // what the service holds afterwards
    const char* file;           // /etc/sperre.conf afterwards; null: none
    const char* status;
  } cases[] = {
      {"ok", [](PageRig&) {}, "1800", nullptr, "The lock time was saved."},
      {"refused", [](PageRig& r) { r.service.refuse("call settings.set", "lock.idle"); }, "", nullptr,
       "The lock time was not saved."},
      {"confirmation asked", [](PageRig& r) { r.service.confirm("call settings.set", 3, "lock.idle"); }, "", nullptr,
       "The lock time was not saved."},
      {"no answer in time", [](PageRig& r) { r.service.slow("call settings.set", "lock.idle"); }, "", nullptr,
       "The settings service did not answer in time; the lock time is not confirmed."},
      {"no service", [](PageRig& r) { r.service.absent(); }, "", FILE_TEXT, "The lock time was saved."},
      {"no service, the file cannot be written",
       [](PageRig& r) {
         r.service.absent();
         r.root.mkdir("/etc/sperre.conf");
       },
       "", nullptr, "The lock time was not saved."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page_rig_isolated([&c] {
      PageRig rig;
      c.setup(rig);
      ASSERT_TRUE(rig.start({"debug"}));
      rig.open(PAGE_PASSWORD);
      ASSERT_TRUE(rig.choose(ID_LOCK_IDLE, 6));  // 30 minutes
      ASSERT_TRUE(rig.click(ID_LOCK_APPLY));
      EXPECT_EQ(rig.status(), c.status);
      EXPECT_EQ(rig.service.value("lock.idle"), c.service_value);
      if (c.file) {
        EXPECT_EQ(rig.root.read("/etc/sperre.conf"), c.file);
      } else if (!rig.root.exists("/etc/sperre.conf/")) {
        EXPECT_FALSE(rig.root.exists("/etc/sperre.conf"));
      }
      bool asked = !rig.service.requests().empty() &&
                   rig.service.requests().back() == "call settings.set\nkey=lock.idle\nvalue=1800\n";
      EXPECT_EQ(asked, std::string(c.name).rfind("no service", 0) != 0);
    });
  }
}

TEST(LockPage, ChoicesAndSeconds) {
  struct Case {
    u64 seconds, choice;
  } cases[] = {{0, 0}, {90, 1}, {91, 2}, {300, 3}, {5000, 6}, {1, 1}};
  for (const Case& c : cases) EXPECT_EQ(lock_seconds_choice(c.seconds), c.choice) << c.seconds;
  EXPECT_EQ(lock_choice_seconds(7), 0u);
  EXPECT_EQ(lock_choice_seconds(6), 1800u);
}

// The trace lines of a store through the service and of a start without it.
PAGE_TEST(LockPage, TracesOfTheStore) {
  PageRig rig;
  rig.service.set_value("lock.idle", "0");
  ASSERT_TRUE(rig.start({"debug"}));
  rig.open(PAGE_PASSWORD);
  ASSERT_TRUE(rig.choose(ID_LOCK_IDLE, 3));
  ASSERT_TRUE(rig.click(ID_LOCK_APPLY));
  EXPECT_NE(rig.output().find("settings: lock via bus value=0\n"), std::string::npos);
  EXPECT_NE(rig.output().find("settings: lock set via bus rc=0\n"), std::string::npos);
  EXPECT_EQ(rig.service.value("lock.idle"), "300");
}

// Without the service the lock file keeps its other lines; over the limit it
// is left alone and the page says so.
PAGE_TEST(LockPage, TheFileKeepsWhatIsNotThePages) {
  PageRig rig;
  rig.service.absent();
  rig.root.write("/etc/sperre.conf", "# by hand\nleerlauf=60\nsperre_pin=1\n");
  ASSERT_TRUE(rig.start());
  rig.open(PAGE_PASSWORD);
  ASSERT_TRUE(rig.choose(ID_LOCK_IDLE, 6));
  ASSERT_TRUE(rig.click(ID_LOCK_APPLY));
  EXPECT_EQ(rig.status(), "The lock time was saved.");
  EXPECT_EQ(rig.root.read("/etc/sperre.conf"), "# by hand\nleerlauf=1800\nsperre_pin=1\n");
  std::string big = "sperre_pin=1\n" + std::string(CONF_REWRITE_MAX, '#') + "\nleerlauf=60\n";
  rig.root.write("/etc/sperre.conf", big);
  ASSERT_TRUE(rig.choose(ID_LOCK_IDLE, 2));
  ASSERT_TRUE(rig.click(ID_LOCK_APPLY));
  EXPECT_EQ(rig.status(), "/etc/sperre.conf is too large to be rewritten; nothing was changed.");
  EXPECT_EQ(rig.root.read("/etc/sperre.conf"), big);
}

// An answer after the wait leaves the time unconfirmed and the file alone;
// entering the page again shows what the service did with it.
TEST(LockPage, ALateAnswerAndReEntry) {
  struct Case {
    const char* what;
    const char* late;
    u64 choice_after;
  } cases[] = {
      {"applied after the wait", "ok set lock.idle\n", 6},
      {"a dialog rule", "ask use_dialog lock.idle\n", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page_rig_isolated([&c] {
      PageRig rig;
      rig.service.set_value("lock.idle", "300");
      ASSERT_TRUE(rig.start());
      rig.open(PAGE_PASSWORD);
      EXPECT_EQ(dropdowns.selected[ID_LOCK_IDLE], 3u);
      rig.service.late("call settings.set", 4000, c.late, "lock.idle");
      ASSERT_TRUE(rig.choose(ID_LOCK_IDLE, 6));
      ASSERT_TRUE(rig.click(ID_LOCK_APPLY));
      EXPECT_EQ(rig.status(), "The settings service did not answer in time; the lock time is not confirmed.");
      EXPECT_FALSE(rig.root.exists("/etc/sperre.conf"));
      rig.open(PAGE_MOUSE);
      rig.open(PAGE_PASSWORD);
      EXPECT_EQ(dropdowns.selected[ID_LOCK_IDLE], c.choice_after);
    });
  }
}
