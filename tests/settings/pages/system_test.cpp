// The system page and the plain requests to the settings service: the list
// of the service's keys, the bus status line for every answer the service
// can give, the pending confirmation, undo, the language and the fixed
// address; then the page's buttons against the host's own service, and the
// page without a service or with one that does not answer in time.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kernel/user/settings/pages/bus_requests.h"
#include "kernel/user/settings/pages/system_page.h"
#include "lib/base/msg.h"
#include "lib/qexapp/table.h"
#include "tests/settings/pages/table_text.h"
#include "tests/support/page_rig.h"

namespace {

// One area's answer as the service gives it: "ok", the area line, then
// three lines per key.
std::string list_answer(const std::string& groups) { return "ok\narea=x keys=5\n" + groups; }

const char* const FIVE_KEYS =
    "display.brightness=50\nclass harmless\ndisplay.brightness.name=Helligkeit\n"
    "sound.volume=60\nclass critical\nsound.volume.name=Loudness\n"
    "odd.key=1\nclass weird\nodd.key.name=Odd one\n"
    "bare\n\nx=Short name\n"
    "no.label=7\nclass h\nno.label.name\n";

std::string list_text() { return system_bus.list_text; }

}  // namespace

PAGE_TEST(SystemPage, RowHeightLineWithoutTheTrace) {
  PageRig rig;
  ASSERT_TRUE(rig.start({"page=11"}));
  std::string out = rig.output();
  EXPECT_NE(out.find("settings: rowh="), std::string::npos) << out;
  EXPECT_EQ(out.find("settings: stand"), std::string::npos) << out;
}

// Every area answers the same five keys: eight areas offer 40, and the list
// holds the first 32.
PAGE_TEST(SystemPage, TheListFromTheServicesAnswers) {
  PageRig rig;
  msg_init();
  rig.service.answer("call settings.list", list_answer(FIVE_KEYS));
  system_page_load();
  auto rows = table_rows(list_text());
  ASSERT_EQ(rows.size(), 33u) << list_text();
  EXPECT_EQ(row_joined(rows[0]), "Key | Value | Class | Label");
  // The catalogue's label wins; a key it lacks keeps the service's; a name
  // of five bytes or fewer looks up the bare prefix; a class word other than
  // c... and h... stands as it came, an empty class line gives an empty cell.
  EXPECT_EQ(row_joined(rows[1]), "display.brightness | 50 | harmless | Brightness");
  EXPECT_EQ(row_joined(rows[2]), "sound.volume | 60 | critical | Volume");
  EXPECT_EQ(row_joined(rows[3]), "odd.key | 1 | weird | Odd one");
  EXPECT_EQ(row_joined(rows[4]), "bare |  |  | Short name");
  EXPECT_EQ(row_joined(rows[5]), "no.label | 7 | harmless | ");
  EXPECT_EQ(system_bus.key_count, 32u);
  EXPECT_STREQ(system_bus.keys[0], "display.brightness");
  EXPECT_STREQ(system_bus.keys[31], "sound.volume");  // the 32nd: 31 mod 5 = 1
  std::vector<std::string> asked = rig.service.requests();
  ASSERT_EQ(asked.size(), 8u);
  EXPECT_EQ(asked[0], "call settings.list\narea=display\n");
  EXPECT_EQ(asked[7], "call settings.list\narea=privacy\n");
}

// A key longer than its slot is listed whole, but picking it sends nothing:
// cut, it would name another key.
PAGE_TEST(SystemPage, AKeyTooLongToNameIsNeverSent) {
  PageRig rig;
  std::string long_key(40, 'k');
  rig.service.answer("call settings.list", list_answer(long_key + "=1\nclass harmless\n" + long_key + ".name=L\n"));
  rig.open(PAGE_SYSTEM);
  EXPECT_EQ(table_rows(list_text())[1][0], long_key);
  table_select_row(ID_SYSTEM_LIST, 0);
  size_t before = rig.service.requests().size();
  ASSERT_TRUE(rig.click(ID_SYSTEM_SET));
  EXPECT_STREQ(system_bus.status, "This key's name is too long to be changed here.");
  for (size_t i = before; i < rig.service.requests().size(); i++)
    EXPECT_NE(rig.service.requests()[i].rfind("call settings.set", 0), 0u) << rig.service.requests()[i];
}

// The bus status line and the pending confirmation after a set, for each
// answer the service can give.
TEST(SystemPage, EveryAnswerOfASet) {
  struct Case {
    const char* name;
    std::function<void(RigService&)> answer;
    BusResult result;
    const char* status;
    u64 pending;
  } cases[] = {
      {"ok", [](RigService&) {}, BUS_OK, "Done: mouse.speed", 0},
      {"confirmation", [](RigService& s) { s.confirm("call settings.set", 17); }, BUS_CONFIRM,
       "Please confirm: mouse.speed", 17},
      {"confirmation without an id", [](RigService& s) { s.answer("call settings.set", "co\n"); }, BUS_CONFIRM,
       "Please confirm: mouse.speed", 0},
      {"the service's own dialog",
       [](RigService& s) { s.answer("call settings.set", "ask use_dialog mouse.speed\n"); }, BUS_REFUSED,
       "Please confirm: mouse.speed", 0},
      {"refused", [](RigService& s) { s.refuse("call settings.set", "", "err bad value mouse.speed"); }, BUS_REFUSED,
       "Refused: err bad value mouse.speed", 0},
      // Not "cannot be reached": the service has the request and may still
      // carry it out.
      {"no answer in time", [](RigService& s) { s.slow("call settings.set"); }, BUS_TIMEOUT,
       "No answer in time, not confirmed: mouse.speed", 0},
      {"the answer after the wait",
       [](RigService& s) { s.late("call settings.set", 3500, "ok set mouse.speed\n"); }, BUS_TIMEOUT,
       "No answer in time, not confirmed: mouse.speed", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page_rig_isolated([&c] {
      PageRig rig;
      msg_init();
      system_bus.pending_id = 99;  // every set clears what was pending
      c.answer(rig.service);
      EXPECT_EQ(bus_set_key_number("mouse.speed", 250), c.result);
      EXPECT_STREQ(system_bus.status, c.status);
      EXPECT_EQ(system_bus.pending_id, c.pending);
      EXPECT_EQ(rig.service.requests().back(), "call settings.set\nkey=mouse.speed\nvalue=250\n");
    });
  }
}

PAGE_TEST(SystemPage, ConfirmThenConfirmAgainAndUndo) {
  PageRig rig;
  msg_init();
  rig.service.confirm("call settings.set", 17, "net.dhcp");
  rig.service.ok("confirm 17");
  EXPECT_EQ(bus_set_key("net.dhcp", "false"), BUS_CONFIRM);
  EXPECT_STREQ(system_bus.pending_key, "net.dhcp");
  bus_confirm_pending();
  EXPECT_EQ(rig.service.requests().back(), "confirm 17\n");
  EXPECT_STREQ(system_bus.status, "Done: net.dhcp");
  size_t sent = rig.service.requests().size();
  bus_confirm_pending();  // nothing is pending now
  EXPECT_EQ(rig.service.requests().size(), sent);
  EXPECT_STREQ(system_bus.status, "Nothing picked, or nothing waiting for confirmation.");
  // Undo leaves a pending confirmation alone; its answer is the status.
  system_bus.pending_id = 5;
  rig.service.ok("undo");
  bus_undo();
  EXPECT_STREQ(system_bus.status, "The last change was undone.");
  EXPECT_EQ(system_bus.pending_id, 5u);
  rig.service.clear_rules();
  rig.service.refuse("undo", "", "err nothing to undo");
  bus_undo();
  EXPECT_STREQ(system_bus.status, "Refused: err nothing to undo");
  rig.service.clear_rules();
  rig.service.confirm("undo", 8);
  bus_undo();
  EXPECT_EQ(system_bus.pending_id, 8u);
}

PAGE_TEST(SystemPage, FixedAddressAndNumbersAsTheyAreSent) {
  PageRig rig;
  msg_init();
  rig.service.confirm("call settings.net.fixed", 3);
  EXPECT_EQ(net_fixed_request("10.0.0.5", "255.255.255.0", ""), BUS_CONFIRM);
  EXPECT_EQ(rig.service.requests().back(), "call settings.net.fixed\nip=10.0.0.5\nmask=255.255.255.0\n");
  EXPECT_STREQ(system_bus.pending_key, "net.fixed");
  net_fixed_request("10.0.0.5", "255.255.255.0", "10.0.0.1");
  EXPECT_EQ(rig.service.requests().back(), "call settings.net.fixed\nip=10.0.0.5\nmask=255.255.255.0\ngw=10.0.0.1\n");
  bus_set_key_number("display.brightness", -5);
  EXPECT_EQ(rig.service.requests().back(), "call settings.set\nkey=display.brightness\nvalue=-5\n");
}

// Without a service to connect to nothing is shown: the caller writes its own
// file and says so itself.
PAGE_TEST(SystemPage, WithoutAServiceTheCallerSpeaks) {
  PageRig rig;
  msg_init();
  rig.service.absent();
  status_line_set(system_bus.status, "settings.bus.undone", nullptr);
  EXPECT_EQ(net_fixed_request("10.0.0.5", "255.255.255.0", ""), BUS_NO_BUS);
  EXPECT_EQ(bus_set_key("display.brightness", "70"), BUS_NO_BUS);
  EXPECT_STREQ(system_bus.status, "The last change was undone.");
  EXPECT_TRUE(rig.service.requests().empty());
}

// The language goes to the service and to the user's own locale file; a
// refusal leaves the file alone, a missing service leaves it to the file.
TEST(SystemPage, LanguageStore) {
  struct Case {
    const char* name;
    std::function<void(RigService&)> answer;
    bool stored;
    bool file;
  } cases[] = {
      {"ok", [](RigService&) {}, true, true},
      {"refused", [](RigService& s) { s.refuse("call settings.set"); }, false, false},
      {"confirmation", [](RigService& s) { s.confirm("call settings.set", 4); }, false, false},
      {"no service", [](RigService& s) { s.absent(); }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page_rig_isolated([&c] {
      PageRig rig;
      rig.root.mkdir("/users");
      msg_init();
      c.answer(rig.service);
      EXPECT_EQ(language_store("de"), c.stored);
      char path[MSG_LOCALE_PATH_CAP];
      ASSERT_TRUE(locale_user_path(path));
      EXPECT_EQ(rig.root.exists(path), c.file);
      if (c.file) {
        EXPECT_EQ(rig.root.read(path), "de\n");
      }
    });
  }
}

// ---- The page's buttons ------------------------------------------------------------

namespace {

i64 row_of(const char* key) {
  for (u64 i = 0; i < system_bus.key_count; i++)
    if (std::string(system_bus.keys[i]) == key) return (i64)i;
  return -1;
}

std::string listed_value(const char* key) {
  for (const auto& row : table_rows(list_text()))
    if (row.size() >= 2 && row[0] == key) return row[1];
  return "<not listed>";
}

}  // namespace

// Against the host's own service: a harmless key is set at once, a critical
// one after Confirm, Undo takes it back, a value out of range is refused and
// the key the service puts to its own dialog is not made pending.
PAGE_TEST(SystemPage, SetConfirmUndoAgainstTheService) {
  PageRig rig;
  ASSERT_TRUE(rig.service.start_host());
  rig.open(PAGE_SYSTEM);
  ASSERT_GE(system_bus.key_count, 10u) << list_text();

  table_select_row(ID_SYSTEM_LIST, row_of("display.brightness"));
  ASSERT_TRUE(rig.set_text(ID_SYSTEM_VALUE, "70"));
  ASSERT_TRUE(rig.click(ID_SYSTEM_SET));
  EXPECT_STREQ(system_bus.status, "Done: display.brightness");
  EXPECT_EQ(rig.service.value("display.brightness"), "70");
  EXPECT_EQ(listed_value("display.brightness"), "70");
  // The list is read again and the same row stays selected.
  EXPECT_EQ(table_selected_row(ID_SYSTEM_LIST), row_of("display.brightness"));

  table_select_row(ID_SYSTEM_LIST, row_of("net.dhcp"));
  ASSERT_TRUE(rig.set_text(ID_SYSTEM_VALUE, "false"));
  ASSERT_TRUE(rig.click(ID_SYSTEM_SET));
  EXPECT_STREQ(system_bus.status, "Please confirm: net.dhcp");
  EXPECT_EQ(rig.service.value("net.dhcp"), "");  // not stored yet
  EXPECT_NE(system_bus.pending_id, 0u);
  ASSERT_TRUE(rig.click(ID_SYSTEM_CONFIRM));
  EXPECT_STREQ(system_bus.status, "Done: net.dhcp");
  EXPECT_EQ(rig.service.value("net.dhcp"), "false");
  ASSERT_TRUE(rig.click(ID_SYSTEM_UNDO));
  EXPECT_STREQ(system_bus.status, "The last change was undone.");
  EXPECT_EQ(rig.service.value("net.dhcp"), "true");
  EXPECT_EQ(listed_value("net.dhcp"), "true");

  table_select_row(ID_SYSTEM_LIST, row_of("display.brightness"));
  ASSERT_TRUE(rig.set_text(ID_SYSTEM_VALUE, "5"));
  ASSERT_TRUE(rig.click(ID_SYSTEM_SET));
  EXPECT_STREQ(system_bus.status, "Refused: err bad value display.brightness");
  EXPECT_EQ(rig.service.value("display.brightness"), "70");

  table_select_row(ID_SYSTEM_LIST, row_of("security.remote"));
  ASSERT_TRUE(rig.set_text(ID_SYSTEM_VALUE, "1"));
  ASSERT_TRUE(rig.click(ID_SYSTEM_SET));
  EXPECT_STREQ(system_bus.status, "Please confirm: security.remote");
  EXPECT_EQ(system_bus.pending_id, 0u);
  ASSERT_TRUE(rig.click(ID_SYSTEM_CONFIRM));
  EXPECT_STREQ(system_bus.status, "Nothing picked, or nothing waiting for confirmation.");
  EXPECT_EQ(rig.service.value("security.remote"), "");
}

// Set with an empty value still asks; set without a picked row asks nothing.
PAGE_TEST(SystemPage, SetWithoutAValueOrWithoutARow) {
  PageRig rig;
  rig.service.answer("call settings.list", list_answer(FIVE_KEYS));
  rig.open(PAGE_SYSTEM);
  table_select_row(ID_SYSTEM_LIST, 0);
  size_t first = rig.service.requests().size();
  ASSERT_TRUE(rig.click(ID_SYSTEM_SET));
  ASSERT_GT(rig.service.requests().size(), first);
  EXPECT_EQ(rig.service.requests()[first], "call settings.set\nkey=display.brightness\nvalue=\n");
  table_select_row(ID_SYSTEM_LIST, 40);  // past the listed keys
  size_t sent = rig.service.requests().size();
  ASSERT_TRUE(rig.click(ID_SYSTEM_SET));
  // Only the list's own requests follow the click.
  for (size_t i = sent; i < rig.service.requests().size(); i++)
    EXPECT_EQ(rig.service.requests()[i].rfind("call settings.list", 0), 0u);
  EXPECT_STREQ(system_bus.status, "Nothing picked, or nothing waiting for confirmation.");
}

// No service, or one that does not answer in time: the list holds the one
// row that says which, and nothing of what it held before; a slow service
// is asked one area, not eight.
TEST(SystemPage, WithoutAnAnsweringService) {
  for (bool absent : {true, false}) {
    SCOPED_TRACE(absent ? "absent" : "slow");
    page_rig_isolated([absent] {
      PageRig rig;
      rig.service.answer("call settings.list", list_answer(FIVE_KEYS));
      rig.open(PAGE_SYSTEM);
      ASSERT_EQ(system_bus.key_count, 32u);
      rig.service.clear_rules();
      if (absent) {
        rig.service.absent();
      } else {
        rig.service.slow("call settings.list");
        rig.service.slow("undo");
      }
      size_t sent = rig.service.requests().size();
      u64 before = bus_ticks();
      rig.open(PAGE_SYSTEM);
      // The eight areas' requests went out together, and the page waited
      // for them once: a slow service is not waited for area by area.
      EXPECT_LE(bus_ticks() - before, BUS_CALL_TIMEOUT + 5);
      auto rows = table_rows(list_text());
      ASSERT_EQ(rows.size(), 2u) << list_text();
      const char* said = absent ? "The settings service cannot be reached."
                                : "The settings service did not answer in time.";
      EXPECT_EQ(rows[1][0], said);
      EXPECT_EQ(system_bus.key_count, 0u);
      EXPECT_EQ(rig.service.requests().size(), sent + (absent ? 0 : BUS_AREA_COUNT));
      ASSERT_TRUE(rig.click(ID_SYSTEM_UNDO));
      EXPECT_STREQ(system_bus.status, absent ? "The settings service cannot be reached."
                                             : "No answer in time, not confirmed: ");
      ASSERT_TRUE(rig.click(ID_SYSTEM_SET));
      EXPECT_STREQ(system_bus.status, "Nothing picked, or nothing waiting for confirmation.");
    });
  }
}

// Coming back, the page's frame shows the list read last; the service is
// asked for the keys after that frame, and what another program changed
// meanwhile shows then.
PAGE_TEST(SystemPage, ComingBackShowsTheLastListAtOnceThenTheService) {
  PageRig rig;
  rig.service.set_value("display.brightness", "40");
  ASSERT_TRUE(rig.start());
  rig.open(PAGE_SYSTEM);
  ASSERT_EQ(listed_value("display.brightness"), "40") << list_text();
  rig.open(PAGE_POWER);
  rig.service.set_value("display.brightness", "45");
  size_t before = rig.service.requests().size();
  rig.open_one_pass(PAGE_SYSTEM);
  EXPECT_EQ(rig.service.requests().size(), before);
  EXPECT_EQ(listed_value("display.brightness"), "40");
  rig.settle();
  EXPECT_EQ(rig.service.requests().size(), before + 8);
  EXPECT_EQ(listed_value("display.brightness"), "45");
}
