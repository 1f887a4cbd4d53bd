// The store the lock, system, mouse and power pages share: the settings
// service first, the page's own file by the page's rule, for every answer the
// service can give.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/host.h"
#include "kernel/user/settings/pages/settings_store.h"
#include "tests/support/page_rig.h"

namespace {

// Drives settings_store_number through a table of scripted service answers and file results, then
// checks the outcome, the status key chosen from it, the writer's calls and the service's requests
// against the row. The writer is a plain function, so its result goes in and its calls come out
// through the globals here; a test has to set g_file before it stores. The second test sends no
// request and hands a finished bus result to settings_store_after.
u64 g_writes = 0;
u64 g_written_value = 0;
ConfRewrite g_file = CONF_REWRITTEN;

// Touches no file: the count tells a skipped file step from one that was tried, and the value
// shows what the step passed on.
ConfRewrite write_own_file(u64 value) {
  g_writes++;
  g_written_value = value;
  return g_file;
}

// The words all differ, so a failed comparison names the branch that settings_store_status took.
constexpr StoreStatusKeys KEYS = {"saved", "refused", "asked", "failed", "unconfirmed", "too large"};

}  // namespace

TEST(SettingsStore, TheServiceFirstThenTheFileByTheRule) {
  struct Case {
    const char* name;
    std::function<void(RigService&)> answer;
    StoreFileRule rule;
    ConfRewrite file;
    BusResult bus;
    // connected stays true for a refusal or a timeout, since a service was there to ask. stored is
    // true when either place took the value: "refused, file unless ok" keeps bus at BUS_REFUSED,
    // yet the file takes 1800 and the status is "saved".
    bool connected, file_tried, stored;
    const char* status;
  } cases[] = {
      {"ok", [](RigService&) {}, STORE_FILE_WHEN_UNREACHABLE, CONF_REWRITTEN, BUS_OK, true, false, true, "saved"},
      {"ok, either rule", [](RigService&) {}, STORE_FILE_UNLESS_OK, CONF_REWRITTEN, BUS_OK, true, false, true,
       "saved"},
      {"refused", [](RigService& s) { s.refuse("call settings.set"); }, STORE_FILE_WHEN_UNREACHABLE, CONF_REWRITTEN,
       BUS_REFUSED, true, false, false, "refused"},
      {"refused, file unless ok", [](RigService& s) { s.refuse("call settings.set"); }, STORE_FILE_UNLESS_OK,
       CONF_REWRITTEN, BUS_REFUSED, true, true, true, "saved"},
      {"confirmation asked", [](RigService& s) { s.confirm("call settings.set", 5); }, STORE_FILE_WHEN_UNREACHABLE,
       CONF_REWRITTEN, BUS_CONFIRM, true, false, false, "asked"},
      {"confirmation asked, file unless ok", [](RigService& s) { s.confirm("call settings.set", 5); },
       STORE_FILE_UNLESS_OK, CONF_REWRITTEN, BUS_CONFIRM, true, true, true, "saved"},
      // The service has the request and may still apply it: never the file,
      // whatever the rule.
      {"no answer in time", [](RigService& s) { s.slow("call settings.set"); }, STORE_FILE_WHEN_UNREACHABLE,
       CONF_REWRITTEN, BUS_TIMEOUT, true, false, false, "unconfirmed"},
      {"no answer in time, file unless ok", [](RigService& s) { s.slow("call settings.set"); },
       STORE_FILE_UNLESS_OK, CONF_REWRITTEN, BUS_TIMEOUT, true, false, false, "unconfirmed"},
      {"the answer after the wait", [](RigService& s) { s.late("call settings.set", 3500, "ok\n"); },
       STORE_FILE_WHEN_UNREACHABLE, CONF_REWRITTEN, BUS_TIMEOUT, true, false, false, "unconfirmed"},
      {"no service", [](RigService& s) { s.absent(); }, STORE_FILE_WHEN_UNREACHABLE, CONF_REWRITTEN, BUS_NO_BUS,
       false, true, true, "saved"},
      {"no service, no file", [](RigService& s) { s.absent(); }, STORE_FILE_UNLESS_OK, CONF_WRITE_FAILED, BUS_NO_BUS,
       false, true, false, "failed"},
      {"no service, file too large", [](RigService& s) { s.absent(); }, STORE_FILE_WHEN_UNREACHABLE, CONF_TOO_LARGE,
       BUS_NO_BUS, false, true, false, "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // g_writes is not reset between rows, so the exact counts below need each row to run without
    // the globals another row left.
    page_rig_isolated([&c] {
      PageRig rig;
      c.answer(rig.service);
      g_file = c.file;
      StoreOutcome o = settings_store_number("lock.idle", 1800, c.rule, write_own_file, 1800);
      EXPECT_EQ(o.bus, c.bus);
      EXPECT_EQ(o.connected, c.connected);
      EXPECT_EQ(o.file_tried, c.file_tried);
      EXPECT_EQ(o.file_written, c.file_tried && c.file == CONF_REWRITTEN);
      // CONF_WRITE_FAILED leaves both this flag and file_written false, and that row ends in
      // "failed".
      EXPECT_EQ(o.file_too_large, c.file_tried && c.file == CONF_TOO_LARGE);
      EXPECT_EQ(o.stored, c.stored);
      EXPECT_STREQ(settings_store_status(o, KEYS), c.status);
      EXPECT_EQ(g_writes, c.file_tried ? 1u : 0u);
      if (c.file_tried) {
        EXPECT_EQ(g_written_value, 1800u);
      }
      if (c.connected) {
        // A failed assertion leaves the lambda before the index below can run on an empty list.
        // The count of one also shows that a refusal or a timeout is not followed by a second try.
        ASSERT_EQ(rig.service.requests().size(), 1u);
        EXPECT_EQ(rig.service.requests()[0], "call settings.set\nkey=lock.idle\nvalue=1800\n");
      }
      // An answer after the wait is the service's all the same: it holds the value.
      bool held = c.bus == BUS_OK || std::string(c.name) == "the answer after the wait";
      EXPECT_EQ(rig.service.value("lock.idle"), held ? "1800" : "");
    });
  }
}

TEST(SettingsStore, APageWithItsOwnRequestUsesTheFileStepAlone) {
  g_writes = 0;
  g_file = CONF_REWRITTEN;
  // The rule sends a refusal on to the file, and 7 is the number meant for the writer.
  StoreOutcome o = settings_store_after(BUS_REFUSED, true, STORE_FILE_UNLESS_OK, write_own_file, 7);
  EXPECT_TRUE(o.file_tried);
  EXPECT_EQ(g_written_value, 7u);
  // Without a writer nothing is stored but what the service took.
  o = settings_store_after(BUS_NO_BUS, false, STORE_FILE_WHEN_UNREACHABLE, nullptr, 0);
  // BUS_NO_BUS under this rule would lead to the file; the null writer alone keeps the step from
  // being tried.
  EXPECT_FALSE(o.file_tried);
  EXPECT_FALSE(o.stored);
}
