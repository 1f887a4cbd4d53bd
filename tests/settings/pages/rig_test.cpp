// The page rig itself: a click on a navigation row opens its page and paints
// the row as current, typing into the search field filters the navigation,
// and the settings service answers the program's first request (the lock
// idle time at start-up) as the test says: a value, a refusal, nothing in
// time, no service at all, and the host's own service.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/pages.h"
#include "host/host.h"
#include "lib/base/bus_client.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/ui_state.h"
#include "tests/support/page_rig.h"

PAGE_TEST(PageRig, NavigationRowOpensItsPage) {
  PageRig rig;
  ASSERT_TRUE(rig.start({"debug"}));
  EXPECT_EQ(rig.page(), PAGE_APPEARANCE);
  u32 before = rig.pixel_in(ID_NAV_FIRST + PAGE_POWER, 12, 4);
  ASSERT_TRUE(rig.click(ID_NAV_FIRST + PAGE_POWER));
  EXPECT_EQ(rig.page(), PAGE_POWER);
  // The current page's row gets its own background.
  EXPECT_NE(rig.pixel_in(ID_NAV_FIRST + PAGE_POWER, 12, 4), before);
  EXPECT_NE(rig.output().find("settings: stand reiter=16 "), std::string::npos) << rig.output();
}

PAGE_TEST(PageRig, TypingIntoTheSearchFieldFiltersTheNavigation) {
  PageRig rig;
  rig.open(PAGE_DISPLAY);
  ASSERT_TRUE(rig.shown(ID_NAV_FIRST + PAGE_POWER));
  ASSERT_TRUE(rig.type(ID_SEARCH, "mouse"));
  EXPECT_EQ(rig.text(ID_SEARCH), "mouse");
  EXPECT_TRUE(rig.shown(ID_NAV_FIRST + PAGE_MOUSE));
  EXPECT_FALSE(rig.shown(ID_NAV_FIRST + PAGE_POWER));
  ASSERT_TRUE(rig.set_text(ID_SEARCH, "power"));
  EXPECT_EQ(rig.text(ID_SEARCH), "power");
  EXPECT_TRUE(rig.shown(ID_NAV_FIRST + PAGE_POWER));
  rig.key("Esc");
  EXPECT_EQ(rig.text(ID_SEARCH), "");
  EXPECT_TRUE(rig.shown(ID_NAV_FIRST + PAGE_MOUSE));
}

TEST(PageRig, TheServiceAnswersAsTheTestSays) {
  struct Case {
    const char* name;
    std::function<void(RigService&)> setup;
    u64 choice;   // the lock idle dropdown's start selection
    bool waited;  // the program's 3 s wait ran out on the virtual clock
    bool asked;   // the request reached the service
    const char* trace;
  } cases[] = {
      {"value", [](RigService& s) { s.set_value("lock.idle", "300"); }, 3, false, true,
       "settings: lock via bus value=300\n"},
      {"refused", [](RigService& s) { s.refuse("call settings.get"); }, 4, false, true,
       "settings: lock via file (no bus)\n"},
      {"confirm", [](RigService& s) { s.confirm("call settings.get", 17, "lock.idle"); }, 4, false, true,
       "settings: lock via file (no bus)\n"},
      {"slow", [](RigService& s) { s.slow("call settings.get", "lock.idle"); }, 4, true, true,
       "settings: lock via file (no bus)\n"},
      {"late", [](RigService& s) { s.late("call settings.get", 5000, "ok\nvalue=60\n"); }, 4, true, true,
       "settings: lock via file (no bus)\n"},
      {"soon", [](RigService& s) { s.late("call settings.get", 1000, "ok\nvalue=60\n"); }, 1, false, true,
       "settings: lock via bus value=60\n"},
      {"absent", [](RigService& s) { s.absent(); }, 4, false, false, "settings: lock via file (no bus)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page_rig_isolated([&c] {
      PageRig rig;
      rig.root.write("/etc/sperre.conf", "leerlauf=600\n");
      c.setup(rig.service);
      u64 before = host_clock_ms();
      ASSERT_TRUE(rig.start({"debug"}));
      EXPECT_EQ(dropdowns.selected[ID_LOCK_IDLE], c.choice);
      EXPECT_NE(rig.output().find(c.trace), std::string::npos) << rig.output();
      EXPECT_EQ(host_clock_ms() - before >= 3000, c.waited);
      std::vector<std::string> asked = rig.service.requests();
      ASSERT_EQ(!asked.empty(), c.asked);
      if (c.asked) {
        EXPECT_EQ(asked[0], "call settings.get\nkey=lock.idle\n");
      }
    });
  }
}

PAGE_TEST(PageRig, TheHostsOwnService) {
  PageRig rig;
  ASSERT_TRUE(rig.service.start_host()) << "is the service built?";
  // A value stored in the service is what the program starts with.
  bus_begin("call settings.set");
  bus_add_pair("key", "lock.idle");
  bus_add_pair("value", "120");
  ASSERT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_OK) << bus_answer();
  EXPECT_EQ(rig.service.value("lock.idle"), "120");
  ASSERT_TRUE(rig.start({"debug"}));
  EXPECT_EQ(dropdowns.selected[ID_LOCK_IDLE], 2u);
  EXPECT_NE(rig.output().find("settings: lock via bus value=120\n"), std::string::npos) << rig.output();
  ASSERT_EQ(rig.service.requests().size(), 2u);
  EXPECT_EQ(rig.service.requests()[1], "call settings.get\nkey=lock.idle\n");
}

// Every list of every page keeps a table slot of its own: a person who opens
// each page in turn still sees the lists of the last ones (and the scheme
// list's selection stays what it was).
PAGE_TEST(PageRig, EveryPagesListsKeepTheirSlots) {
  PageRig rig;
  rig.root.write("/konto/KOPF", "anbieter ivra-konto\nziel demo@x\n");
  rig.root.write("/konto/KONFLIKTE", "notes.txt\n");  // the sync page lists its conflicts
  ASSERT_TRUE(rig.start());
  const i32 lists[] = {ID_SCHEME_LIST,   ID_DISPLAY_MODES, ID_NET_PROGRAMS, ID_NET_CONNECTIONS,
                       ID_SYSTEM_LIST,   ID_RIGHTS_RULES,  ID_RIGHTS_ACTIVITY, ID_PROTOCOL_LIST,
                       ID_NETVIEW_LIST,  ID_SYNC_CONFLICTS, ID_ACCOUNT_LIST, ID_UPDATE_SYSTEM_NOTES};
  for (SettingsPage p = 0; p < PAGE_BUILTIN_COUNT; ++p) rig.open(p);
  rig.open(PAGE_APPEARANCE);
  for (i32 id : lists) EXPECT_NE(table_index(id), UI_NONE) << "list " << id;
}
