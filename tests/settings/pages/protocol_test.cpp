// The audit log page: entry lines as rows (newest first), the translated
// words, the summary with the rotation count, the refresh button against the
// host's own service, and the page without a service or with a slow one.
#include <gtest/gtest.h>

#include <string>

#include "kernel/user/settings/pages/audit_log.h"
#include "lib/base/bus_client.h"
#include "lib/base/msg.h"
#include "tests/settings/pages/table_text.h"
#include "tests/support/page_rig.h"

namespace {

std::string log_row(u64 row) { return row_joined(table_rows(protocol.log_text).at(row + 1)); }

}  // namespace

PAGE_TEST(ProtocolPage, RowsFromTheEntryLines) {
  PageRig rig;
  msg_init();
  std::string long_client(60, 'c');
  rig.service.answer("audit 40",
                     "ok\n"
                     "t=250 client=settings verb=set action=mouse.speed decision=allow result=ok\n"
                     "rotations=7\n"
                     "t=1234 client=quillo verb=set action=security.x decision=deny result=denied count=3\n"
                     "t=99 client=" + long_client + " verb=x action=y decision=maybe result=sure\n"
                     "rotations=2\n"
                     "something else\n");
  protocol_page_load();
  EXPECT_EQ(row_joined(table_rows(protocol.log_text)[0]), "Time | Program | Request | Subject | Decision | Result");
  // The last entry of the answer is the first row; a word without a text of
  // its own stands as it came; a client of more than 47 bytes is cut.
  EXPECT_EQ(log_row(0), "0 s | " + long_client.substr(0, 47) + " | x | y | maybe | sure");
  EXPECT_EQ(log_row(1), "12 s | quillo | set | security.x | refused | no right x3");
  EXPECT_EQ(log_row(2), "2 s | settings | set | mouse.speed | allowed | done");
  EXPECT_EQ(table_rows(protocol.log_text).size(), 4u);
  // Of two rotation lines the one nearest the top counts.
  EXPECT_STREQ(protocol.summary, "3 shown. Log rotations: 7");
  EXPECT_EQ(rig.service.requests().back(), "audit 40\n");
}

TEST(ProtocolPage, FieldsOfALine) {
  struct Case {
    const char* line;
    const char* name;
    bool found;
    const char* value;
  } cases[] = {
      {"t=250 client=a verb=b", "t=", true, "250"},
      {"client=a verb=b", "t=", false, ""},  // a name counts at the start of a word only
      {"x=1 account=2 count=3", "count=", true, "3"},
      {"verb=b", "client=", false, ""},
      {"client= verb=b", "client=", true, ""},
      {"result=ok count=3", "count=", true, "3"},
  };
  for (const Case& c : cases) {
    char buf[AUDIT_FIELD] = "stale";
    EXPECT_EQ(audit_field_value(c.line, c.name, buf, sizeof buf), c.found) << c.line;
    EXPECT_STREQ(buf, c.value) << c.line;
  }
}

PAGE_TEST(ProtocolPage, AnEntryWithoutATimeAndAnAnswerWithoutEntries) {
  PageRig rig;
  msg_init();
  audit_row_append("client=a verb=b action=c decision=allow result=ok", 0);
  EXPECT_EQ(row_joined(table_rows(protocol.log_text)[0]), " | a | b | c | allowed | done");
  rig.service.answer("audit 40", "ok\nrotations=0\n");
  protocol_page_load();
  EXPECT_EQ(log_row(0), "No entries");
  EXPECT_STREQ(protocol.summary, "0 shown. Log rotations: 0");
}

// The service's own log: what the program did shows after a refresh.
PAGE_TEST(ProtocolPage, RefreshShowsTheServicesLog) {
  PageRig rig;
  ASSERT_TRUE(rig.service.start_host());
  rig.open(PAGE_PROTOCOL);
  EXPECT_EQ(log_row(0), "No entries");
  bus_begin("call settings.set");
  bus_add_pair("key", "lock.idle");
  bus_add_pair("value", "600");
  ASSERT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_OK);
  ASSERT_TRUE(rig.click(ID_PROTOCOL_REFRESH));
  EXPECT_NE(log_row(0).find(" | settings | set | lock.idle | allowed | done"), std::string::npos) << log_row(0);
  EXPECT_STREQ(protocol.summary, "1 shown. Log rotations: 0");
}

TEST(ProtocolPage, WithoutAnAnsweringService) {
  for (bool absent : {true, false}) {
    SCOPED_TRACE(absent ? "absent" : "slow");
    page_rig_isolated([absent] {
      PageRig rig;
      rig.service.answer("audit 40", "ok\nt=1 client=a verb=b action=c decision=allow result=ok\nrotations=4\n");
      rig.open(PAGE_PROTOCOL);
      ASSERT_EQ(table_rows(protocol.log_text).size(), 2u);
      rig.service.clear_rules();
      if (absent) {
        rig.service.absent();
      } else {
        rig.service.slow("audit 40");
      }
      ASSERT_TRUE(rig.click(ID_PROTOCOL_REFRESH));
      auto rows = table_rows(protocol.log_text);
      ASSERT_EQ(rows.size(), 2u);
      EXPECT_EQ(rows[1][0], absent ? "The settings service cannot be reached."
                                   : "The settings service did not answer in time.");
      EXPECT_STREQ(protocol.summary, "0 shown. Log rotations: 0");
    });
  }
}
