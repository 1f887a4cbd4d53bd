// The rights page: rule and client rows as the service's lines give them,
// the dry-first note, the actions' status for each answer, and revoke, block
// and grant against the host's own service, seen in its rights and its audit
// log; the page without a service and with one that does not answer in time.
#include <gtest/gtest.h>

#include <string>

#include "kernel/user/settings/pages/rights_data.h"
#include "lib/base/msg.h"
#include "lib/qexapp/table.h"
#include "tests/settings/pages/table_text.h"
#include "tests/support/page_rig.h"

namespace {

std::string rules_row(u64 row) { return row_joined(table_rows(rights.rules_text).at(row + 1)); }
std::string clients_row(u64 row) { return row_joined(table_rows(rights.clients_text).at(row + 1)); }

}  // namespace

PAGE_TEST(RightsPage, RowsFromTheServicesLines) {
  PageRig rig;
  msg_init();
  std::string long_word(50, 'w');
  std::string client30(30, 'c');
  rig.service.answer("rights",
                     "ok\n"
                     "rule 4 deny quillo settings.security.* permanent\n"
                     "rule 1 allow settings settings.* write permanent\n"
                     "rule 7 allow quillo settings.display.* write left=120\n"
                     "rule 5 dialog * settings.security.remote until=99\n"
                     "rule 9 allow x\n"
                     "rule x2 allow a " + long_word + " read left=3\n"
                     "client settings reads=3 writes=2 denied= asks=1x\n"
                     "client " + client30 + " reads=1\n"
                     "dryfirst quillo\n"
                     "dryfirst helper\n"
                     "something else\n");
  rights_page_load();
  EXPECT_EQ(row_joined(table_rows(rights.rules_text)[0]), "No. | Kind | Client | Keys | Access | Duration");
  EXPECT_EQ(rules_row(0), "4 | deny | quillo | settings.security.* | - | permanent");
  EXPECT_EQ(rules_row(1), "1 | allow | settings | settings.* | write | permanent");
  EXPECT_EQ(rules_row(2), "7 | allow | quillo | settings.display.* | write | 120 s left");
  EXPECT_EQ(rules_row(3), "5 | dialog | * | settings.security.remote | - | this session");
  EXPECT_EQ(rules_row(4), "9 | allow | x |  |  | this session");
  // A word of more than 46 bytes goes on as the next word.
  EXPECT_EQ(rules_row(5), "x2 | allow | a | " + long_word.substr(0, 46) + " | wwww | this session");
  EXPECT_EQ(rights.rule_count, 6u);
  EXPECT_EQ(rights.rule_ids[0], 4u);
  EXPECT_EQ(rights.rule_ids[5], 0u);  // no leading digits
  EXPECT_EQ(clients_row(0), "settings | 3 | 2 |  | 1");
  EXPECT_EQ(clients_row(1), client30 + " | 1");
  EXPECT_EQ(rights.client_count, 2u);
  EXPECT_STREQ(rights.note, "Rules of the settings service. Asked first: quillo, helper");
}

// Rows past the 32nd are listed but cannot be acted on; a name too long for
// its slot cannot be blocked (cut, it would block another client).
PAGE_TEST(RightsPage, WhatCannotBeActedOnSendsNothing) {
  PageRig rig;
  msg_init();
  std::string answer = "ok\n";
  for (int i = 1; i <= 33; i++) answer += "rule " + std::to_string(i) + " allow c settings.x read permanent\n";
  answer += "client " + std::string(30, 'c') + " reads=1\n";
  rig.service.answer("rights", answer);
  rights_page_load();
  EXPECT_EQ(table_rows(rights.rules_text).size(), 34u);
  EXPECT_EQ(rights.rule_count, 32u);
  size_t sent = rig.service.requests().size();
  rights_revoke_row(32);
  EXPECT_STREQ(rights.status, "Nothing picked, or nothing waiting for confirmation.");
  rights_revoke_row(-1);  // no selection
  rights_block_row(1);
  EXPECT_STREQ(rights.status, "Nothing picked, or nothing waiting for confirmation.");
  rights_block_row(0);
  EXPECT_STREQ(rights.status,
               ("This program's name is too long to be blocked here: " + std::string(23, 'c')).c_str());
  EXPECT_EQ(rig.service.requests().size(), sent);
  rights_revoke_row(31);
  EXPECT_EQ(rig.service.requests().back(), "revoke 32\n");
}

TEST(RightsPage, TheStatusOfEachAnswer) {
  struct Case {
    const char* name;
    const char* answer;  // empty: no answer in time
    const char* status;
  } cases[] = {
      {"done", "ok\nrevoked rule 3\n", "Done: revoked rule 3"},
      {"refused", "err denied rights\n", "Refused: err denied rights"},
      {"a confirmation is not offered here", "confirm 12\n", "Refused: confirm 12"},
      {"no answer in time", "", "The settings service did not answer in time."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page_rig_isolated([&c] {
      PageRig rig;
      msg_init();
      rig.service.answer("rights", "ok\nrule 3 allow c settings.x read permanent\n");
      if (c.answer[0]) {
        rig.service.answer("revoke 3", c.answer);
      } else {
        rig.service.slow("revoke 3");
      }
      rights_page_load();
      rights_revoke_row(0);
      EXPECT_STREQ(rights.status, c.status);
      rights_page_load();  // the reload after an action leaves the status
      EXPECT_STREQ(rights.status, c.status);
    });
  }
}

namespace {

bool audit_holds(const TempRoot& root, const std::string& what) {
  return root.read("/var/travin/audit").find(what) != std::string::npos;
}

i64 rule_row(const char* pattern) {
  for (u64 i = 0; i < rights.rule_count; i++)
    if (rules_row(i).find(pattern) != std::string::npos) return (i64)i;
  return -1;
}

i64 client_row(const char* name) {
  for (u64 i = 0; i < rights.client_count; i++)
    if (std::string(rights.client_names[i]) == name) return (i64)i;
  return -1;
}

}  // namespace

// Against the host's own service: each action changes its rights and is
// audited; a revoke that would lock every client out is refused.
PAGE_TEST(RightsPage, RevokeBlockAndGrantAgainstTheService) {
  PageRig rig;
  ASSERT_TRUE(rig.service.start_host());
  rig.open(PAGE_RIGHTS);
  ASSERT_GE(rights.rule_count, 4u) << rights.rules_text;

  table_select_row(ID_RIGHTS_RULES, rule_row("taskbar"));
  ASSERT_TRUE(rig.click(ID_RIGHTS_REVOKE));
  EXPECT_STREQ(rights.status, "Done: revoked rule 2");
  EXPECT_EQ(rig.root.read("/var/travin/rights").find("taskbar"), std::string::npos);
  EXPECT_EQ(rule_row("taskbar"), -1);
  EXPECT_TRUE(audit_holds(rig.root, "verb=revoke action=2 decision=allow result=ok"));

  ASSERT_TRUE(rig.click(ID_RIGHTS_GRANT));
  EXPECT_NE(std::string(rights.status).find("Done: granted rule"), std::string::npos) << rights.status;
  i64 granted = rule_row("settings.display.*");
  ASSERT_GE(granted, 0) << rights.rules_text;
  EXPECT_NE(rules_row(granted).find("quillo | settings.display.* | write | 3"), std::string::npos) << rules_row(granted);
  EXPECT_NE(rules_row(granted).find(" s left"), std::string::npos) << rules_row(granted);

  table_select_row(ID_RIGHTS_RULES, rule_row("settings | settings.*"));
  ASSERT_TRUE(rig.click(ID_RIGHTS_REVOKE));
  EXPECT_STREQ(rights.status, "Refused: err would leave no client able to change rights");
  EXPECT_NE(rule_row("settings | settings.*"), -1);

  // The clients' table counts what the program asked; block a client the
  // service knows (the program itself may not be blocked).
  ASSERT_GE(client_row("settings"), 0) << rights.clients_text;
  EXPECT_NE(clients_row(client_row("settings")).find("settings | "), std::string::npos);
  table_select_row(ID_RIGHTS_ACTIVITY, client_row("settings"));
  ASSERT_TRUE(rig.click(ID_RIGHTS_BLOCK));
  EXPECT_STREQ(rights.status, "Refused: err cannot block yourself");
  EXPECT_TRUE(audit_holds(rig.root, "verb=block action=settings decision=deny result=denied"));
}

PAGE_TEST(RightsPage, BlockAClientTheServiceCounts) {
  PageRig rig;
  ASSERT_TRUE(rig.service.start_host());
  // Another program of the root asks the service something first.
  install_program(rig.root, "/bin/probe", busreq_binary());
  ASSERT_EQ(bus_request_as(rig.root, rig.root.host_path("/bin/probe"), {"call settings.get", "key=lock.idle"}).rc,
            (int)BUS_OK);
  rig.open(PAGE_RIGHTS);
  ASSERT_GE(client_row("probe"), 0) << rights.clients_text;
  EXPECT_EQ(clients_row(client_row("probe")), "probe | 1 | 0 | 0 | 0 | 0");
  table_select_row(ID_RIGHTS_ACTIVITY, client_row("probe"));
  ASSERT_TRUE(rig.click(ID_RIGHTS_BLOCK));
  EXPECT_NE(std::string(rights.status).find("Done: blocked probe"), std::string::npos) << rights.status;
  EXPECT_NE(rig.root.read("/var/travin/rights").find("deny probe * permanent"), std::string::npos);
  EXPECT_GE(rule_row("deny | probe"), 0);
  EXPECT_EQ(bus_request_as(rig.root, rig.root.host_path("/bin/probe"), {"call settings.get", "key=lock.idle"}).rc,
            (int)BUS_REFUSED);
}

// No service, or one that does not answer in time: the rules table holds the
// one no-service row, the clients table its titles, the note the bare note.
TEST(RightsPage, WithoutAnAnsweringService) {
  for (bool absent : {true, false}) {
    SCOPED_TRACE(absent ? "absent" : "slow");
    page_rig_isolated([absent] {
      PageRig rig;
      rig.service.answer("rights", "ok\nrule 3 allow c settings.x read permanent\nclient c reads=1\ndryfirst c\n");
      rig.open(PAGE_RIGHTS);
      ASSERT_EQ(rights.rule_count, 1u);
      rig.service.clear_rules();
      if (absent) {
        rig.service.absent();
      } else {
        rig.service.slow("rights");
        rig.service.slow(RIGHTS_GRANT_COMMAND);
      }
      rig.open(PAGE_RIGHTS);
      auto rules = table_rows(rights.rules_text);
      ASSERT_EQ(rules.size(), 2u);
      const char* said = absent ? "The settings service cannot be reached."
                                : "The settings service did not answer in time.";
      EXPECT_EQ(rules[1][0], said);
      EXPECT_EQ(table_rows(rights.clients_text).size(), 1u);
      EXPECT_STREQ(rights.note, "Rules of the settings service.");
      ASSERT_TRUE(rig.click(ID_RIGHTS_REVOKE));
      EXPECT_STREQ(rights.status, "Nothing picked, or nothing waiting for confirmation.");
      ASSERT_TRUE(rig.click(ID_RIGHTS_GRANT));
      EXPECT_STREQ(rights.status, said);
    });
  }
}
