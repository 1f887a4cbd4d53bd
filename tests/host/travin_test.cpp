// The settings service (travin) in its own process on a test root, asked
// over the bus as the pages ask it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/host.h"
#include "lib/base/sys.h"
#include "tests/support/bus_service.h"
#include "tests/support/catalogue.h"
#include "tests/support/temp_root.h"
#include "tests/host/travin_fixture.h"

namespace {

// Runs the settings service as a separate process on a temporary root and checks what it answers,
// stores and records. A test prepares the rights and state files, starts the service and then
// sends requests through a small program in the root, whose path decides which client the service
// sees. Each request replaces the fixture's answer, also those made inside value_of() and
// audit_lines(), so an id or a line must be read before the next request. Changes end as done,
// refused or waiting for a confirmation, and the audit and the rights list show what became of
// them.
TEST_F(TravinTest, SetAndGetKeepTheValue) {
  start();
  EXPECT_EQ(value_of("mouse.speed"), "100");  // before anyone set it
  ASSERT_EQ(call("call settings.set", {{"key", "mouse.speed"}, {"value", "250"}}), BUS_OK) << answer;
  EXPECT_EQ(line(0), "ok set mouse.speed");
  EXPECT_EQ(value_of("mouse.speed"), "250");
  EXPECT_EQ(call("call settings.get", {{"key", "no.such"}}), BUS_REFUSED);
}

TEST_F(TravinTest, AStateFileChangedBehindTheServiceIsReadAgain) {
  root.write("/var/travin/settings", "sound.volume=40\n");
  start();
  EXPECT_EQ(value_of("sound.volume"), "40");
  // Each edit is made in place right after a read and keeps the file's size:
  // only its times (if the clock moved on) tell it changed.
  for (int i = 41; i < 60; i++) {
    // The value keeps two digits from 41 to 59, so a service that compared only file sizes would
    // go on answering the old one.
    root.write("/var/travin/settings", "sound.volume=" + std::to_string(i) + "\n");
    EXPECT_EQ(value_of("sound.volume"), std::to_string(i));
  }
  // The rights file is read again without a restart too. This text replaces the whole file, so the
  // allow rule is gone, and the deny rule covers reading as well as writing.
  root.write("/var/travin/rights", "rule 1 deny settings settings.sound.* permanent\n");
  EXPECT_EQ(call("call settings.get", {{"key", "sound.volume"}}), BUS_REFUSED) << answer;
  root.remove("/var/travin/settings");
  // Without its allow rule back, the client would be refused and the default couldn't be seen.
  allow_self();
  EXPECT_EQ(value_of("sound.volume"), "60");  // the default once the file is gone
}

TEST_F(TravinTest, KeysAndValuesAreChecked) {
  start();
  // The numeric keys are tried on both sides of their limits: brightness takes 20 to 100 and mouse
  // speed 10 to 400, so 19, 101, 9 and 401 must fail.
  struct Case {
    const char* key;
    const char* value;
    u64 result;
  } cases[] = {
      {"display.brightness", "20", BUS_OK},     {"display.brightness", "100", BUS_OK},
      {"display.brightness", "19", BUS_REFUSED}, {"display.brightness", "101", BUS_REFUSED},
      {"mouse.speed", "10", BUS_OK},            {"mouse.speed", "400", BUS_OK},
      {"mouse.speed", "9", BUS_REFUSED},        {"mouse.speed", "401", BUS_REFUSED},
      {"mouse.speed", "1x0", BUS_REFUSED},      {"mouse.speed", "", BUS_REFUSED},
      {"mouse.accel", "5", BUS_OK},             {"mouse.accel", "6", BUS_REFUSED},
      {"mouse.natural", "1", BUS_OK},           {"mouse.natural", "2", BUS_REFUSED},
      {"debug.fps", "true", BUS_REFUSED},       {"lock.idle", "600", BUS_OK},
      {"lock.idle", "-1", BUS_REFUSED},         {"locale.language", "de", BUS_OK},
      {"locale.language", "fr", BUS_REFUSED},   {"update.auto", "false", BUS_OK},
      {"update.auto", "ja", BUS_REFUSED},       {"update.channel", "beta", BUS_REFUSED},
      {"power.lid.battery", "hibernate", BUS_OK}, {"power.lid.battery", "fly", BUS_REFUSED},
      {"power.profile.mains", "performance", BUS_OK}, {"power.screen.mains", "900", BUS_OK},
      {"no.such.key", "1", BUS_REFUSED},
  };
  for (const Case& c : cases)
    EXPECT_EQ(call("call settings.set", {{"key", c.key}, {"value", c.value}}), c.result)
        << c.key << "=" << c.value << ": " << answer;
  // The refused values 9, 401, "1x0" and the empty one came after 400, so this also shows that a
  // refusal leaves the stored value alone.
  EXPECT_EQ(value_of("mouse.speed"), "400");  // the last accepted value
  EXPECT_EQ(call("call settings.set", {{"key", "mouse.speed"}}), BUS_REFUSED);  // no value line
}

TEST_F(TravinTest, ListGivesGroupsOfValueClassAndLabel) {
  start();
  ASSERT_EQ(call("call settings.list", {{"area", "display"}}), BUS_OK);
  EXPECT_EQ(line(2), "display.brightness=50");
  EXPECT_EQ(line(3), "class harmless");
  EXPECT_EQ(line(4), "display.brightness.name=Brightness");
  ASSERT_EQ(call("call settings.list", {{"area", "net"}}), BUS_OK);
  EXPECT_EQ(line(2), "net.dhcp=true");
  EXPECT_EQ(line(3), "class critical");
  for (const char* area : {"sound", "lock", "locale", "update", "security", "privacy"})
    EXPECT_EQ(call("call settings.list", {{"area", area}}), BUS_OK) << area;
  // An unknown area is an error, not an empty list.
  EXPECT_EQ(call("call settings.list", {{"area", "nowhere"}}), BUS_REFUSED);
}

TEST_F(TravinTest, CriticalKeyWaitsForConfirmThenUndoTakesItBack) {
  start();
  ASSERT_EQ(call("call settings.set", {{"key", "update.channel"}, {"value", "test"}}), BUS_CONFIRM) << answer;
  // The id has to be taken now, because value_of() on the next line sends a request of its own and
  // replaces the answer.
  std::string id = confirm_id();
  EXPECT_EQ(value_of("update.channel"), "stable");  // nothing changed yet
  ASSERT_EQ(call(("confirm " + id).c_str()), BUS_OK) << answer;
  EXPECT_EQ(value_of("update.channel"), "test");
  EXPECT_EQ(call(("confirm " + id).c_str()), BUS_REFUSED);  // used up
  EXPECT_EQ(call("confirm 99999"), BUS_REFUSED);
  // Undo takes back the confirmed change, not the request for it, so the channel returns to
  // "stable" in one step.
  ASSERT_EQ(call("undo"), BUS_OK) << answer;
  EXPECT_EQ(value_of("update.channel"), "stable");
  EXPECT_EQ(call("undo"), BUS_REFUSED);  // nothing left to undo
}

TEST_F(TravinTest, DryFirstClientIsAskedEvenForHarmlessKeys) {
  // The same set goes through at once for this client in the first test; the dryfirst line alone
  // turns it into a question.
  allow_self("dryfirst " + own_client() + "\n");
  start();
  EXPECT_EQ(call("call settings.set", {{"key", "mouse.speed"}, {"value", "120"}}), BUS_CONFIRM);
}

TEST_F(TravinTest, AuditRecordsEachChangeWithClientAndResult) {
  start();
  call("call settings.set", {{"key", "mouse.speed"}, {"value", "150"}});
  call("call settings.set", {{"key", "mouse.speed"}, {"value", "999"}});
  call("call settings.set", {{"key", "net.dhcp"}, {"value", "false"}});
  call("call settings.set", {{"key", "sound.mute"}, {"value", "1"}});
  call("call settings.set", {{"key", "sound.mute"}, {"value", "1"}});
  std::vector<std::string> lines = audit_lines();
  // Five sets give four entries, because the two equal ones for sound.mute are folded into one
  // with count=2. The fifth line is the rotation count, and the audit request itself leaves no
  // entry.
  ASSERT_EQ(lines.size(), 5u);
  std::string me = "client=" + own_client();
  EXPECT_EQ(lines[0].substr(0, 2), "t=");
  EXPECT_NE(lines[0].find(me + " verb=set action=mouse.speed decision=allow result=ok"), std::string::npos) << lines[0];
  // 999 is above the limit of 400. The refusal is recorded under the same key, with the reason as
  // its result.
  EXPECT_NE(lines[1].find("action=mouse.speed decision=deny result=badvalue"), std::string::npos) << lines[1];
  // net.dhcp is a critical key, so the change is recorded as waiting although nothing has been
  // stored yet.
  EXPECT_NE(lines[2].find("action=net.dhcp decision=ask result=pending"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find("action=sound.mute decision=allow result=ok count=2"), std::string::npos) << lines[3];
  EXPECT_EQ(lines[4], "rotations=0");
}

TEST_F(TravinTest, AuditRotatesAndAnswersTheNewestEntries) {
  std::string old;
  // Two hundred old entries fill the audit far enough for the next entry to rotate it. The number
  // in each action tells later which of them were answered.
  for (int i = 0; i < 200; i++) old += "t=" + std::to_string(i) + " client=x verb=set action=k" + std::to_string(i) + " decision=allow result=ok\n";
  root.write("/var/travin/audit", old);
  start();
  call("call settings.set", {{"key", "mouse.speed"}, {"value", "150"}});
  std::vector<std::string> lines = audit_lines();
  ASSERT_EQ(lines.size(), 41u);  // 40 entries and the rotation line
  EXPECT_EQ(lines.back(), "rotations=1");
  EXPECT_NE(lines[39].find("action=mouse.speed"), std::string::npos);
  // The 40 newest are the new entry at index 39 and 39 old ones, k199 at index 38 down to k161 at
  // index 0. Entries from before the rotation are thus still answered.
  EXPECT_NE(lines[0].find("action=k161 "), std::string::npos) << lines[0];
}

TEST_F(TravinTest, StateAndPendingConfirmationSurviveARestart) {
  start();
  ASSERT_EQ(call("call settings.set", {{"key", "mouse.speed"}, {"value", "222"}}), BUS_OK);
  ASSERT_EQ(call("call settings.set", {{"key", "security.remote"}, {"value", "1"}}), BUS_CONFIRM);
  std::string id = confirm_id();
  // The root stays as it is, so all the second start knows must come from the files the first one
  // wrote.
  service.stop();
  EXPECT_EQ(call("call settings.get", {{"key", "mouse.speed"}}), BUS_NO_BUS);
  start();
  EXPECT_EQ(value_of("mouse.speed"), "222");
  // The id was given out by the first process, so the waiting change itself has to be on disk, not
  // just the settings.
  EXPECT_EQ(call(("confirm " + id).c_str()), BUS_OK) << answer;
  EXPECT_EQ(value_of("security.remote"), "1");
  // The count also shows that the audit outlives the restart and that plain reads leave no entry
  // in it.
  EXPECT_EQ(audit_lines().size(), 4u);  // set, ask, confirm, rotations
}

TEST_F(TravinTest, RightsListRulesClientsAndDryFirst) {
  start();
  value_of("mouse.speed");
  ASSERT_EQ(call("rights"), BUS_OK);
  EXPECT_EQ(line(1), "rule 1 allow " + own_client() + " settings.* write permanent");
  EXPECT_EQ(line(2), "rule 2 deny post * permanent");
  // "client " is seven characters long, so the comparison takes just the name and leaves the
  // counters after it for the next check.
  EXPECT_EQ(line(3).substr(0, 7 + own_client().size()), "client " + own_client());
  EXPECT_NE(line(3).find(" reads=2 "), std::string::npos) << line(3);  // the get and this list
  EXPECT_EQ(line(4), "dryfirst quillo");
}

TEST_F(TravinTest, GrantRevokeAndBlockChangeTheRules) {
  start();
  ASSERT_EQ(call("grant quillo settings.display.* write 3600"), BUS_OK) << answer;
  EXPECT_EQ(line(1).substr(0, 13), "granted rule ");
  // The answer begins with "granted rule ", which is 13 characters, and the id runs from there to
  // the next space.
  std::string rule = line(1).substr(13, line(1).find(' ', 13) - 13);
  ASSERT_EQ(call("rights"), BUS_OK);
  std::string granted = line(3);
  // The remaining seconds change while the test runs, so the line is compared only up to " left="
  // and the number is checked by itself.
  EXPECT_EQ(granted.substr(0, granted.find(" left=")), "rule " + rule + " allow quillo settings.display.* write");
  long left = atol(granted.c_str() + granted.find(" left=") + 6);
  // The grant is for 3600 seconds; up to ten may pass before the list is asked for, so a slow
  // machine doesn't fail the test.
  EXPECT_GT(left, 3590);
  EXPECT_LE(left, 3600);
  ASSERT_EQ(call(("revoke " + rule).c_str()), BUS_OK) << answer;
  EXPECT_EQ(line(1), "revoked rule " + rule);
  EXPECT_EQ(call(("revoke " + rule).c_str()), BUS_REFUSED);
  ASSERT_EQ(call("block taskbar *"), BUS_OK) << answer;
  EXPECT_EQ(call(("block " + own_client() + " *").c_str()), BUS_REFUSED);  // never oneself
  EXPECT_EQ(call("block bad/name *"), BUS_REFUSED);
  EXPECT_EQ(call("grant quillo settings.* own 60"), BUS_REFUSED);
}

TEST_F(TravinTest, ClientLinesCarryOneCellPerColumnOfTheClientsTable) {
  // The rights page's clients table has the columns the catalogue titles;
  // a client row is the name and one cell per "=" of the client line.
  std::map<std::string, std::string> texts = catalogue_texts(root, "en");
  ASSERT_EQ(texts.count("settings.rights.chead"), 1u);
  const std::string& head = texts["settings.rights.chead"];
  // The titles are separated by tabs, so two tabs would mean three columns.
  size_t columns = 1 + std::count(head.begin(), head.end(), '\t');
  start();
  ASSERT_EQ(call("call settings.set", {{"key", "mouse.speed"}, {"value", "120"}}), BUS_OK);
  ASSERT_EQ(call("undo"), BUS_OK);
  ASSERT_EQ(call("rights"), BUS_OK);
  size_t clients = 0;
  for (u64 i = 1; line(i) != "<none>"; i++) {
    std::string l = line(i);
    if (l.compare(0, 2, "cl") != 0) continue;
    clients++;
    // The name is the first cell and each "=" marks one more. A counter added to the client line
    // without a title in the catalogue, or the other way round, fails here.
    EXPECT_EQ(1 + (size_t)std::count(l.begin(), l.end(), '='), columns) << l;
    if (l.compare(0, 7 + own_client().size(), "client " + own_client()) == 0) {
      EXPECT_NE(l.find(" writes=2"), std::string::npos) << l;  // the set and its undo
    }
  }
  // Without this the loop would also pass if it had found no client line at all.
  EXPECT_EQ(clients, 1u);
}

TEST_F(TravinTest, DialogRuleKeysAreAnsweredUseDialog) {
  // Rule 4 holds for every client and one key, rule 5 for quillo only. The sound.mute request
  // below comes from another client and must not be touched by rule 5.
  allow_self("rule 4 dialog * settings.security.remote permanent\nrule 5 dialog quillo settings.sound.* permanent\n");
  start();
  ASSERT_EQ(call("call settings.set", {{"key", "security.remote"}, {"value", "1"}}), BUS_REFUSED);
  EXPECT_NE(line(0).find("use_dialog"), std::string::npos) << answer;
  // An answer that asks for a confirmation begins with "confirm", so these two letters tell that
  // the client is not asked to confirm by itself.
  EXPECT_NE(line(0).substr(0, 2), "co");
  EXPECT_EQ(value_of("security.remote"), "0");  // the dialog decides, nothing is stored
  // The last element is the rotation line, so the newest entry is the one before it.
  EXPECT_NE(audit_lines().end()[-2].find("verb=set action=security.remote decision=ask result=pending"),
            std::string::npos);
  // Keys without a dialog rule for this client keep their way.
  EXPECT_EQ(call("call settings.set", {{"key", "sound.mute"}, {"value", "1"}}), BUS_OK) << answer;
  EXPECT_EQ(call("call settings.set", {{"key", "security.firewall"}, {"value", "0"}}), BUS_CONFIRM) << answer;
  // A bad value is refused before any dialog.
  ASSERT_EQ(call("call settings.set", {{"key", "security.remote"}, {"value", "7"}}), BUS_REFUSED);
  EXPECT_EQ(line(0).find("use_dialog"), std::string::npos);
}

TEST_F(TravinTest, TheDefaultRulesAskForOneKeyInTheServicesDialog) {
  // With no rights file the service falls back on its own rules, and those are what this test
  // looks at.
  root.remove("/var/travin/rights");
  start();
  ASSERT_EQ(call("rights"), BUS_OK);
  std::vector<std::string> dialog;
  for (u64 i = 1; line(i) != "<none>"; i++)
    if (line(i).find(" dialog ") != std::string::npos) dialog.push_back(line(i));
  ASSERT_EQ(dialog.size(), 1u);
  EXPECT_NE(dialog[0].find(" * settings.security.remote permanent"), std::string::npos) << dialog[0];
}

TEST_F(TravinTest, ARevokeOrBlockThatLocksEveryoneOutOfTheRightsIsRefused) {
  const std::string me = own_client();
  const std::string lockout = "err would leave no client able to change rights";
  struct Case {
    std::string more;  // rules beside "rule 1 allow <me> settings.* write permanent" and "rule 2 deny post *"
    // The commands of a row run in order on the same rules, and each has its expected result at
    // the same index.
    std::vector<std::string> commands;
    std::vector<u64> results;
  } cases[] = {
      {"", {"revoke 1", "revoke 2"}, {BUS_REFUSED, BUS_OK}},
      {"rule 5 allow taskbar settings.* write permanent\n", {"block taskbar *", "revoke 1"}, {BUS_OK, BUS_REFUSED}},
      {"rule 5 allow taskbar settings.rights write permanent\n", {"revoke 1"}, {BUS_OK}},
      {"rule 5 allow taskbar settings.display.* write permanent\n", {"revoke 1"}, {BUS_REFUSED}},
      // A grant lapses: it leaves nobody once it has run out.
      {"", {"grant taskbar settings.* write 3600", "revoke 1"}, {BUS_OK, BUS_REFUSED}},
      {"rule 5 allow * settings.* write permanent\n", {"revoke 1", "block taskbar *"}, {BUS_OK, BUS_OK}},
  };
  start();
  // What counts is a lasting rule that lets some client write settings.rights. A rule for
  // settings.* or for settings.rights is enough, one for settings.display.* is not, nor is a grant
  // of 3600 seconds. A block takes its client out of the count, while a rule for "*" still leaves
  // the others.
  for (const Case& c : cases) {
    // Writing the file anew drops the grants and blocks of the row before, so the rows don't
    // depend on each other.
    allow_self(c.more);
    for (size_t i = 0; i < c.commands.size(); i++) {
      EXPECT_EQ(call(c.commands[i].c_str()), c.results[i]) << c.more << c.commands[i] << ": " << answer;
      if (c.results[i] == BUS_REFUSED) {
        // The text is compared as well, so a refusal for some other reason doesn't count as the
        // lockout check.
        EXPECT_EQ(line(0), lockout);
      }
    }
  }
  // The refusal is audited, and the settings program's rule is still there.
  allow_self();
  ASSERT_EQ(call("revoke 1"), BUS_REFUSED);
  EXPECT_NE(audit_lines().end()[-2].find("client=" + me + " verb=revoke action=1 decision=deny result=denied"),
            std::string::npos);
  ASSERT_EQ(call("rights"), BUS_OK);
  EXPECT_EQ(line(1), "rule 1 allow " + me + " settings.* write permanent");
  // The check stands in the way of removals only; granting a right still works after a refusal.
  EXPECT_EQ(call("grant quillo settings.display.* write 3600"), BUS_OK) << answer;
}

// The pages turn the service's words into catalogue texts: the update
// phases ("settings.upd.phase." and "settings.upd.sys.phase."), the audit
// decisions and results ("settings.log.w.") and the key labels
// ("settings.key." and the name of the list's label line less ".name").
TEST_F(TravinTest, EveryWordAndKeyTheServiceAnswersHasACatalogueText) {
  // Collects the catalogue keys first and looks them all up at the end, once per language. Being a
  // set, it takes a word that turns up many times just once.
  std::set<std::string> wanted;
  for (const char* w : {"idle", "found", "current", "installed", "rolledback"})
    wanted.insert(std::string("settings.upd.phase.") + w);
  for (const char* w : {"idle", "current", "available", "installed"})
    wanted.insert(std::string("settings.upd.sys.phase.") + w);
  for (const char* w : {"allow", "deny", "ask", "ok", "failed", "unknown", "denied", "badvalue", "empty", "pending",
                        "nothing", "full"})
    wanted.insert(std::string("settings.log.w.") + w);

  // This rule makes the later set of privacy.location a denied one, so that outcome reaches the
  // audit as well.
  allow_self("rule 3 deny " + own_client() + " settings.privacy.* permanent\n");
  root.write("/host/update.conf", "app=1.5.0\nsys=413\ncommit=9f3c2ab\n");
  start();
  // What the service answers along the way adds its words to those above.
  auto phases = [&](const char* request, const char* prefix) {
    // A failed ASSERT leaves only this helper, not the test around it, so the steps after it still
    // run.
    ASSERT_EQ(call(request), BUS_OK);
    for (u64 i = 1; line(i) != "<none>"; i++)
      if (line(i).compare(0, 6, "phase=") == 0) wanted.insert(prefix + line(i).substr(6));
  };
  phases("call settings.update.status", "settings.upd.phase.");
  phases("call settings.update.sysstatus", "settings.upd.sys.phase.");
  // The order leads through the phases: an install needs a check before it and a rollback needs an
  // install. A refused step is no failure here, since only the resulting words matter.
  for (const char* step : {"check", "install", "rollback", "install", "check", "syscheck", "sysinstall"}) {
    u64 r = call(("call settings.update." + std::string(step)).c_str());
    if (r == BUS_CONFIRM) call(("confirm " + confirm_id()).c_str());
    phases("call settings.update.status", "settings.upd.phase.");
    phases("call settings.update.sysstatus", "settings.upd.sys.phase.");
  }
  phases("call settings.update.syscheck", "settings.upd.sys.phase.");
  phases("call settings.update.sysstatus", "settings.upd.sys.phase.");
  call("call settings.set", {{"key", "mouse.speed"}, {"value", "150"}});
  // Each of these calls aims at a different outcome: a value below the limit of 10, an unknown
  // key, a denied one, one that waits and a confirmation nobody asked for.
  call("call settings.set", {{"key", "mouse.speed"}, {"value", "0"}});
  call("call settings.set", {{"key", "no.key"}, {"value", "1"}});
  call("call settings.set", {{"key", "privacy.location"}, {"value", "1"}});
  call("call settings.set", {{"key", "net.dhcp"}, {"value", "false"}});
  call("confirm 4242");
  // Runs until nothing is left to take back. The last, refused undo is wanted too, for the word it
  // leaves in the audit.
  while (call("undo") == BUS_OK) {
  }
  root.write("/host/update.conf", "fail=check\n");
  call("call settings.update.check");
  for (const std::string& l : audit_lines())
    for (const char* field : {" decision=", " result="}) {
      size_t at = l.find(field);
      if (at == std::string::npos) continue;
      // Skips the field name itself; the word then runs to the next space or, in the last field,
      // to the end of the line.
      at += strlen(field);
      wanted.insert("settings.log.w." + l.substr(at, l.find(' ', at) - at));
    }

  // Every key of every area the service lists.
  size_t keys = 0;
  for (const char* area : {"display", "sound", "lock", "locale", "net", "update", "security", "privacy", "mouse",
                           "debug", "power"}) {
    allow_self();  // the privacy keys are listed to a client that may read them
    if (call("call settings.list", {{"area", area}}) != BUS_OK) continue;
    for (u64 label = 4; line(label) != "<none>"; label += 3) {
      std::string name = line(label).substr(0, line(label).find('='));
      // The subtraction below works on an unsigned size, so a name shorter than ".name" would wrap
      // round to a huge length.
      ASSERT_GT(name.size(), 5u) << line(label);
      wanted.insert("settings.key." + name.substr(0, name.size() - 5));
      keys++;
    }
  }
  // Areas that are refused are skipped above, so this lower limit keeps the test from passing on a
  // nearly empty list.
  EXPECT_GE(keys, 27u);

  std::vector<std::string> languages = catalogue_languages(root);
  ASSERT_FALSE(languages.empty());
  for (const std::string& lang : languages) {
    std::map<std::string, std::string> texts = catalogue_texts(root, lang);
    for (const std::string& key : wanted) {
      auto it = texts.find(key);
      // A text that is present but empty counts as missing, because the page would show nothing.
      EXPECT_TRUE(it != texts.end() && !it->second.empty()) << lang << ": " << key;
    }
  }
}

TEST_F(TravinTest, DenyRulesAndMissingRulesRefuse) {
  // Rule 1 still allows settings.*, so the refusals below show that a deny rule wins over a wider
  // allow rule, for reading too.
  allow_self("rule 3 deny " + own_client() + " settings.mouse.* permanent\n");
  start();
  EXPECT_EQ(call("call settings.set", {{"key", "mouse.speed"}, {"value", "120"}}), BUS_REFUSED);
  EXPECT_EQ(line(0), "err denied mouse.speed");
  EXPECT_EQ(call("call settings.get", {{"key", "mouse.speed"}}), BUS_REFUSED);
  EXPECT_EQ(call("call settings.set", {{"key", "sound.mute"}, {"value", "1"}}), BUS_OK);
}

TEST_F(TravinTest, ClientWithoutARuleMayReadButNotWrite) {
  root.remove("/var/travin/rights");  // the service's own rules: only the settings program writes
  // This is the same request tool under another path. The service tells clients apart by the
  // program that sends, so it meets one it has no rule for.
  install_program(root, "/bin/probe", busreq_binary());
  start();
  ASSERT_EQ(call_as("/bin/probe", "call settings.get", {{"key", "mouse.speed"}}), BUS_OK) << answer;
  EXPECT_EQ(line(2), "value=100");
  EXPECT_EQ(call_as("/bin/probe", "call settings.set", {{"key", "mouse.speed"}, {"value", "120"}}), BUS_REFUSED);
  EXPECT_EQ(call_as("/bin/probe", "grant quillo settings.display.* write 3600"), BUS_REFUSED);
  // The same request from the settings program goes through, so it was the client and not the
  // value that was refused above.
  EXPECT_EQ(call("call settings.set", {{"key", "mouse.speed"}, {"value", "120"}}), BUS_OK);
}

TEST_F(TravinTest, UpdateCheckInstallAndRollback) {
  start();
  ASSERT_EQ(call("call settings.update.status"), BUS_OK);
  EXPECT_EQ(line(1), "here=1.4.2");
  EXPECT_EQ(line(2), "there=0");
  EXPECT_EQ(line(4), "phase=idle");
  EXPECT_EQ(line(5), "channel=stable");
  EXPECT_EQ(line(6), "auto=true");
  EXPECT_EQ(line(7), "busy=0");
  // An install takes what the last check found, and "there=0" says that there has been no find so
  // far.
  EXPECT_EQ(call("call settings.update.install"), BUS_REFUSED);  // nothing found yet
  ASSERT_EQ(call("call settings.update.check"), BUS_OK) << answer;
  call("call settings.update.status");
  EXPECT_EQ(line(2), "there=1.5.0");
  EXPECT_NE(line(3), "time=");
  EXPECT_EQ(line(4), "phase=found");
  ASSERT_EQ(call("call settings.update.install"), BUS_OK) << answer;
  call("call settings.update.status");
  EXPECT_EQ(line(1), "here=1.5.0");
  ASSERT_EQ(call("call settings.update.rollback"), BUS_OK) << answer;
  call("call settings.update.status");
  EXPECT_EQ(line(1), "here=1.4.2");
  EXPECT_EQ(line(4), "phase=rolledback");
  // One install can be taken back once; after that there is no earlier version left to return to.
  EXPECT_EQ(call("call settings.update.rollback"), BUS_REFUSED);
}

TEST_F(TravinTest, SystemUpdateOffersNotesAndInstallsAfterConfirm) {
  start();
  ASSERT_EQ(call("call settings.update.sysstatus"), BUS_OK);
  EXPECT_EQ(line(1), "ver=ivra 0.9 build 412");
  EXPECT_EQ(line(5), "phase=idle");
  ASSERT_EQ(call("call settings.update.syscheck"), BUS_OK) << answer;
  call("call settings.update.sysstatus");
  EXPECT_EQ(line(3), "there=413");
  EXPECT_EQ(line(4), "commit=9f3c2ab");
  EXPECT_EQ(line(5), "phase=available");
  EXPECT_EQ(line(7), "note=Faster start-up");
  EXPECT_EQ(line(8), "note=New network page");
  // Unlike the update above, a system install is not carried out at once: it waits, and only the
  // confirmation on the next line changes the build.
  ASSERT_EQ(call("call settings.update.sysinstall"), BUS_CONFIRM) << answer;
  ASSERT_EQ(call(("confirm " + confirm_id()).c_str()), BUS_OK) << answer;
  call("call settings.update.sysstatus");
  EXPECT_EQ(line(1), "ver=ivra 0.9 build 413");
  EXPECT_EQ(line(2), "here=413");
  EXPECT_EQ(line(5), "phase=installed");
}

TEST_F(TravinTest, UpdateFailsOnDemand) {
  // The failure is asked for in the same file that offers the versions, so "app=2.0" is on offer
  // and the check still has to fail.
  root.write("/host/update.conf", "app=2.0\nfail=check\n");
  start();
  EXPECT_EQ(call("call settings.update.check"), BUS_REFUSED);
  EXPECT_EQ(line(0), "err check failed on the server");
}

TEST_F(TravinTest, FixedAddressIsConfirmedThenSetInTheKernel) {
  start();
  ASSERT_EQ(call("call settings.net.fixed", {{"ip", "10.0.0.5"}, {"mask", "255.255.255.0"}}), BUS_CONFIRM) << answer;
  ASSERT_EQ(call(("confirm " + confirm_id()).c_str()), BUS_OK) << answer;
  EXPECT_EQ(sys_call(1300, 1), 0x0A000005);  // the kernel state file this process reads too
  EXPECT_EQ(sys_call(1300, 3), 0);
  // A fixed address and a leased one exclude each other, so confirming the first switches net.dhcp
  // off without a set of its own.
  EXPECT_EQ(value_of("net.dhcp"), "false");
  // Each part of an address ends at 255. The call is refused right away, so a bad address never
  // gets as far as a confirmation.
  EXPECT_EQ(call("call settings.net.fixed", {{"ip", "300.0.0.1"}, {"mask", "255.0.0.0"}}), BUS_REFUSED);
  EXPECT_EQ(call("call settings.net.fixed", {{"ip", "10.0.0.5"}}), BUS_REFUSED);
}

TEST_F(TravinTest, BrightnessReachesTheDisplayDriver) {
  start();
  ASSERT_EQ(call("call settings.set", {{"key", "display.brightness"}, {"value", "80"}}), BUS_OK);
  // The driver counts in a unit of its own: the setting 80 arrives there as 160.
  EXPECT_EQ(sys_call(1810, 16), 160);
}

TEST_F(TravinTest, AppGettersAndSettersFollowTheManifest) {
  start();
  ASSERT_EQ(call("call notiz.get"), BUS_OK) << answer;
  EXPECT_EQ(line(1), "autosave=yes");
  EXPECT_EQ(line(2), "font=sans");
  EXPECT_EQ(line(3), "folder=/users/notes");
  ASSERT_EQ(call("call notiz.set", {{"autosave", "false"}}), BUS_OK) << answer;
  call("call notiz.get");
  // The value is kept in the word that was sent: "false" comes back as "false", although the value
  // before it read "yes".
  EXPECT_EQ(line(1), "autosave=false");
  EXPECT_EQ(call("call notiz.set", {{"autosave", "perhaps"}}), BUS_REFUSED);
  EXPECT_EQ(call("call notiz.set", {{"nofield", "1"}}), BUS_REFUSED);
  EXPECT_EQ(call("call notiz.other"), BUS_REFUSED);  // no manifest line names it
  EXPECT_EQ(call("call wetter.get"), BUS_REFUSED);   // no manifest at all
  // The part before the dot names an app; one that leads out of the apps directory is refused like
  // an unknown one.
  EXPECT_EQ(call("call ../etc.get"), BUS_REFUSED);
}

TEST_F(TravinTest, EveryRequestIsLoggedWithItsSender) {
  start();
  call("call settings.get", {{"key", "lock.idle"}});
  // The next call overwrites sender_pid, so the first one has to be kept here.
  long first = sender_pid;
  call("rights");
  // The log is filled apart from the answers, so the test waits for both entries before it counts
  // them.
  ASSERT_TRUE(service.wait_requests(2));
  auto log = service.requests();
  ASSERT_EQ(log.size(), 2u);
  // The sender's name on the bus is "r." and its process id, which ties the entry to the very
  // process that asked.
  EXPECT_EQ(log[0].from, "r." + std::to_string(first));
  EXPECT_EQ(log[0].pid, first);
  EXPECT_EQ(log[0].program, "/bin/settings");
  EXPECT_EQ(log[0].text, "call settings.get\nkey=lock.idle\n");
  EXPECT_EQ(log[1].text, "rights\n");
}

}  // namespace
