// The accounts page's data: the account tool's answer lines, the providers,
// the account list of /etc/konten, the targets of /etc/konten.conf, the
// booking state and result words, and the built-in accounts manifest with the
// binding of its keys.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/pages/accounts/accounts_data.h"
#include "kernel/user/settings/pages/accounts/accounts_manifest.h"
#include "lib/base/msg.h"
#include "lib/base/text.h"
#include "lib/settingsman/manifest.h"
#include "tests/support/page_data.h"
#include "tests/support/temp_root.h"

namespace {

class AccountsData : public PageData {
 protected:
  void SetUp() override {
    PageData::SetUp();
    accounts = AccountsState{};
  }
  static void output(const std::string& text) {
    accounts = AccountsState{};
    text.copy(accounts.tool_output, sizeof accounts.tool_output - 1);
    accounts.tool_output_length = text.size();
  }
  static std::string answer(const char* key, bool* found, unsigned cap = 64) {
    char buf[64] = "stale";
    *found = konto_answer_value(key, buf, cap);
    return buf;
  }
};

TEST_F(AccountsData, AnswerLinesByKey) {
  struct Case {
    const char* out;
    const char* key;
    bool found;
    const char* value;
  } cases[] = {
      {"konto: code = 4711\n", "code", true, "4711"},
      {"konto: code =", "code", false, ""},             // ends right after the "="
      {"konto: code = ", "code", true, ""},             // ends after " = ": an empty value
      {"konto: codex = 1\n", "code", false, ""},        // another key
      {"konto: code = 1\nkonto: code = 2\n", "code", true, "1"},  // the first wins
      {"hello\nkonto: url = https://x\n", "url", true, "https://x"},
      {"konto: code=5\n", "code", false, ""},           // no blank before the "="
      {"konto: code :=5\n", "code", false, ""},
      {"konto: code =x5\n", "code", true, "5"},         // the byte after "=" is not looked at
      {" konto: code = 5\n", "code", false, ""},        // not at the line's start
  };
  for (const Case& c : cases) {
    output(c.out);
    bool found;
    EXPECT_EQ(answer(c.key, &found), c.value) << c.out;
    EXPECT_EQ(found, c.found) << c.out;
  }
  output("konto: text = 0123456789\n");
  bool found;
  EXPECT_EQ(answer("text", &found, 5), "0123");  // cut to the capacity
}

TEST_F(AccountsData, ArgumentsOnlyForFilledFields) {
  char buf[12] = "unchanged";
  EXPECT_FALSE(konto_arg_build(buf, sizeof buf, "--code=", ""));
  EXPECT_STREQ(buf, "unchanged");
  EXPECT_TRUE(konto_arg_build(buf, sizeof buf, "--code=", "123456"));
  EXPECT_STREQ(buf, "--code=1234");  // 11 bytes and a NUL
}

TEST_F(AccountsData, ProvidersFromTheTool) {
  konto_providers_load();  // the default root's built-in list
  EXPECT_EQ(accounts.provider_count, 3u);
  EXPECT_STREQ(accounts.providers, "ivra-konto\npost.example\nkalender.example");
  root.write("/etc/konto/anbieter", "a\n" + std::string(300, 'b') + "\nc\n");
  konto_providers_load();
  EXPECT_EQ(accounts.provider_count, 3u);  // counted even when nothing of a name fits
  EXPECT_EQ(std::string(accounts.providers), "a\n" + std::string(252, 'b'));
  root.write("/host/fail/konto", "exit 3\n");
  konto_providers_load();
  EXPECT_EQ(accounts.provider_count, 0u);
  EXPECT_STREQ(accounts.providers, "");
}

TEST_F(AccountsData, AccountListAndIds) {
  konten_list_load();
  EXPECT_EQ(accounts.account_count, 0u);  // no /etc/konten
  char id[40];
  EXPECT_FALSE(konten_id_at(0, id, sizeof id));
  root.write("/etc/konten", "k-1\tA\tB\tC\tD\tE\n\nk-2\n\nk-3\tP\tT\tkind\tlogin\n");
  konten_list_load();
  EXPECT_EQ(accounts.account_count, 3u);
  EXPECT_STREQ(accounts.account_list, "A  D\n  \nP  login\n");
  struct Case {
    unsigned row;
    bool found;
    const char* id;
  } cases[] = {{0, true, "k-1"}, {1, true, "k-2"}, {2, true, "k-3"}, {3, false, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(konten_id_at(c.row, id, sizeof id), c.found) << c.row;
    EXPECT_STREQ(id, c.id) << c.row;
  }
  // A long file: the rows stop at 1022 bytes and the blanks come in pairs.
  std::string many;
  for (int i = 0; i < 60; i++) many += "id" + std::to_string(i) + "\tprovider.example\t\t\tname" + std::to_string(i) + "\n";
  root.write("/etc/konten", many);
  konten_list_load();
  EXPECT_LE(std::string(accounts.account_list).size(), 1022u);
  EXPECT_GT(accounts.account_count, 20u);
}

TEST_F(AccountsData, TargetsFile) {
  EXPECT_EQ(accounts_conf_write("ivra-konto", "", "cert"), KONTEN_NOTHING);
  EXPECT_EQ(accounts_conf_write("", "mail.example", "cert"), KONTEN_NOTHING);
  EXPECT_FALSE(root.exists("/etc/konten.conf"));
  // The id's own lines go; every other line stays, an empty one too.
  root.write("/etc/konten.conf", "ab ziel=x\nabc ziel=y\n\nab\tziel=old\nother ziel=z name=n\n");
  ASSERT_EQ(accounts_conf_write("ab", "mail.example", ""), KONTEN_WRITTEN);
  EXPECT_EQ(root.read("/etc/konten.conf"), "abc ziel=y\n\nother ziel=z name=n\nab ziel=mail.example\n");
  ASSERT_EQ(accounts_conf_write("ab", "mail.example", "me"), KONTEN_WRITTEN);
  ASSERT_EQ(accounts_conf_write("other", "z2", ""), KONTEN_WRITTEN);
  EXPECT_EQ(root.read("/etc/konten.conf"), "abc ziel=y\n\nab ziel=mail.example name=me\nother ziel=z2\n");
}

// A targets file of any size up to its limit keeps every line the page does
// not own, byte for byte and in order (once cut to its first 1023 bytes, 51
// entries became 16 and the last of them was written half); a file over the
// limit is left as it is.
TEST_F(AccountsData, TargetsFileKeepsEveryForeignLineUpToItsLimit) {
  std::string foreign = "# Ziele der Konten, von Hand gepflegt\n\n";
  for (int i = 0; i < 51; i++) {
    std::string n = std::to_string(i);
    foreign += "provider" + n + ".example ziel=https://server" + n + ".example/dav name=Zertifikat " + n + "\n";
    if (i == 25) foreign += "ivra-konto ziel=old.example\n";
  }
  foreign += "\t# eingerueckt, \xc3\xa4 und ein Ende ohne Zeilenvorschub";
  ASSERT_GT(foreign.size(), 3 * KONTEN_READ);
  root.write("/etc/konten.conf", foreign);
  ASSERT_EQ(accounts_conf_write("ivra-konto", "mail.example", "cert-a"), KONTEN_WRITTEN);
  std::string kept = foreign;
  kept.erase(kept.find("ivra-konto ziel=old.example\n"), 28);
  EXPECT_EQ(root.read("/etc/konten.conf"), kept + "\nivra-konto ziel=mail.example name=cert-a\n");

  std::string large = "# " + std::string(KONTEN_CONF_MAX, 'x') + "\n";
  root.write("/etc/konten.conf", large);
  EXPECT_EQ(accounts_conf_write("ivra-konto", "mail.example", ""), KONTEN_TOO_LARGE);
  EXPECT_EQ(root.read("/etc/konten.conf"), large);
  // Exactly at the limit it is still rewritten whole.
  std::string full = "# " + std::string(KONTEN_CONF_MAX - 3, 'x') + "\n";
  root.write("/etc/konten.conf", full);
  ASSERT_EQ(accounts_conf_write("ivra-konto", "mail.example", ""), KONTEN_WRITTEN);
  EXPECT_EQ(root.read("/etc/konten.conf"), full + "ivra-konto ziel=mail.example\n");
}

// A damaged /etc/konten (rows longer than the list, lines cut by the read)
// never writes past the account list: the rows that fit whole, in order, and
// the ids of exactly those rows. Once 511 short lines wrote their line feeds
// past the list into the count and the providers.
TEST_F(AccountsData, ADamagedAccountFileStaysInsideTheList) {
  std::string short_lines, long_lines;
  for (int i = 0; i < 511; i++) short_lines += "x\n";
  for (int i = 0; i < 511; i++)
    long_lines += "k" + std::to_string(i) + "\t" + std::string(300, 'p') + "\t\t\t" + std::string(100, 'l') + "\n";
  struct Case {
    const char* name;
    std::string file;
    u64 rows;
  } cases[] = {
      {"511 lines of an id alone", short_lines, 340},  // three bytes a row
      {"511 long lines", long_lines, 2},                // 404 bytes a row
  };
  for (const Case& c : cases) {
    root.write("/etc/konten", c.file);
    accounts = AccountsState{};
    str_copy_bounded(accounts.providers, "ivra-konto\npost.example", sizeof accounts.providers);
    accounts.provider_count = 2;
    konten_list_load();
    EXPECT_EQ(accounts.account_count, c.rows) << c.name;
    std::string list = accounts.account_list;
    EXPECT_LE(list.size(), ACCOUNT_LIST_CAP - 2) << c.name;
    EXPECT_EQ((u64)std::count(list.begin(), list.end(), '\n'), c.rows) << c.name;
    EXPECT_EQ(list.empty() || list.back() == '\n', true) << c.name;  // no row cut
    EXPECT_STREQ(accounts.providers, "ivra-konto\npost.example") << c.name;
    EXPECT_EQ(accounts.provider_count, 2u) << c.name;
    char id[40];
    EXPECT_TRUE(konten_id_at(c.rows - 1, id, sizeof id)) << c.name;
  }
  // An id that does not fit the buffer is not given cut.
  root.write("/etc/konten", std::string(50, 'k') + "\tP\t\t\tL\n");
  char id[40] = "stale";
  EXPECT_FALSE(konten_id_at(0, id, sizeof id));
  EXPECT_STREQ(id, "");
}

TEST_F(AccountsData, BookingState) {
  struct Case {
    const char* account;  // what the agent holds; null: nothing
    const char* failure;  // /host/fail/marvotelin
    bool on;
  } cases[] = {
      {nullptr, nullptr, false},
      {"k-1", nullptr, true},
      {"k-1", "exit 1", false},
      {"k-1", "silent", false},
  };
  for (const Case& c : cases) {
    root.remove("/host/fail/marvotelin");
    root.remove("/var/marvotelin/account");
    if (c.account) root.write("/var/marvotelin/account", std::string(c.account) + "\n");
    if (c.failure) root.write("/host/fail/marvotelin", std::string(c.failure) + "\n");
    booking_state_load();
    EXPECT_EQ(accounts.booking_line, std::string(msg_text("konto.ui.book.state")) +
                                         msg_text(c.on ? "konto.ui.book.on" : "konto.ui.book.off"))
        << (c.account ? c.account : "none") << " " << (c.failure ? c.failure : "");
  }
}

// An agent or tool that never ends is stopped (cut short here by the host's
// spawn_wait_max_ms): the booking line and the status say it did not answer,
// never "not booked" or an empty choice without a word.
TEST_F(AccountsData, StoppedToolsSayTheyDidNotAnswer) {
  root.host_conf("spawn_wait_max_ms=200\n");
  root.write("/host/fail/marvotelin", "hang\n");
  root.write("/host/fail/konto", "hang\n");
  booking_state_load();
  EXPECT_EQ(accounts.booking_line,
            std::string(msg_text("konto.ui.book.state")) + msg_text("konto.ui.book.stopped"));
  konto_providers_load();
  EXPECT_EQ(accounts.provider_count, 0u);
  EXPECT_STREQ(accounts.status_line, msg_text("konto.ui.status.stopped"));
}

TEST_F(AccountsData, BookingOutputNeedsAnAccountLineWithATab) {
  // The agent's output as the page reads it, without the agent: a stand-in
  // program prints the text.
  struct Case {
    const char* text;
    bool on;
  } cases[] = {{"account\tk", true}, {"hi\naccount\tk-1\n", true}, {"account k-1\n", false}, {"accoun\t", false},
               {"xaccount\tk\n", false}};
  for (const Case& c : cases) {
    root.write("/bin/marvotelin", std::string("#!/bin/sh\nprintf '") + c.text + "'\n");
    chmod(root.host_path("/bin/marvotelin").c_str(), 0755);
    booking_state_load();
    EXPECT_EQ(std::string(accounts.booking_line).find(msg_text("konto.ui.book.on")) != std::string::npos, c.on)
        << c.text;
  }
}

TEST_F(AccountsData, BookingResultWords) {
  const char* noscope = msg_text("konto.hint.noscope");
  struct Case {
    const char* word;
    const char* reason;
    const char* key;
  } cases[] = {
      {"ok", nullptr, "konto.ui.book.ok"},
      {"OK", nullptr, "konto.ui.book.failed"},
      {"offline", nullptr, "konto.ui.book.offline"},
      {"keinnetz", nullptr, "konto.ui.book.offline"},
      {"denied", nullptr, "konto.ui.book.refused"},
      {"denied", noscope, "konto.ui.book.noscope"},
      {"abgelehnt", noscope, "konto.ui.book.noscope"},
      {"abgelehnt", "something else", "konto.ui.book.refused"},
      {"", nullptr, "konto.ui.book.failed"},
      {"oks", nullptr, "konto.ui.book.failed"},
  };
  for (const Case& c : cases) EXPECT_STREQ(booking_result_key(c.word, c.reason), c.key) << c.word;
}

TEST_F(AccountsData, TheStatusKeepsADeviceCodeOutOfItsTracedPart) {
  accounts_status_code("12345678", "https://konto.example/geraet");
  std::string line = accounts.status_line;
  std::string traced = line.substr(0, accounts.status_traced);
  EXPECT_EQ(traced, msg_text("konto.ui.status.code"));
  EXPECT_EQ(line, traced + "12345678 https://konto.example/geraet");
  accounts_status_set("konto.ui.status.added", "angemeldet");
  EXPECT_EQ(accounts.status_traced, std::string(accounts.status_line).size());
  // The tool's text begins after the catalogue's.
  EXPECT_EQ(accounts.status_detail, std::string(msg_text("konto.ui.status.added")).size());
}

TEST(AccountsManifest, ParsesIntoOnePageOfSixteenRecords) {
  ASSERT_TRUE(manifest_builtin_ready());
  EXPECT_EQ(manifest_builtin_state(), BUILTIN_PARSED);
  ASSERT_EQ(manifest_app_count(), 1u);
  EXPECT_STREQ(manifest_app_name(0), "settings");
  u64 p = manifest_page_find("accounts");
  ASSERT_EQ(p, 0u);
  EXPECT_STREQ(manifest_page_title(p), "konto.ui.heading");
  EXPECT_STREQ(manifest_page_group(p), "accounts");
  u64 first = manifest_page_first_record(p);
  ASSERT_EQ(manifest_page_record_count(p), 16u);
  u64 labels = 0, notes = 0, fields = 0;
  for (u64 r = first; r < first + 16; r++) {
    labels += manifest_record_kind(r) == MANIFEST_LABEL;
    notes += manifest_record_kind(r) == MANIFEST_NOTE;
    fields += manifest_record_kind(r) == MANIFEST_FIELD;
    EXPECT_EQ(manifest_record_column(r), r - first < 10 ? 0u : 1u) << r;
  }
  EXPECT_EQ(labels, 1u);
  EXPECT_EQ(notes, 1u);
  EXPECT_EQ(fields, 14u);
  EXPECT_EQ(manifest_note_level(first + 6), 2u);
  // Every field key is bound, in the order of the binding table.
  u64 k = 0;
  for (u64 r = first; r < first + 16; r++) {
    if (manifest_record_kind(r) == MANIFEST_FIELD) {
      EXPECT_EQ(acct_field_index(manifest_record_key(r)), k++);
    }
  }
  // Loading an app's manifest afterwards keeps the built-in one.
  const char app[] = "manifest 1\napp demo\npage demo-main demo.title gear system\nfield on bool demo.on\n";
  ASSERT_NE(manifest_load_app(app, sizeof app - 1, "demo"), MANIFEST_FAILED);
  EXPECT_TRUE(manifest_builtin_ready());
  EXPECT_EQ(manifest_page_count(), 2u);
  EXPECT_EQ(manifest_page_find("accounts"), 0u);
}

TEST(AccountsManifest, KeysElementIdsAndBuffers) {
  struct Case {
    const char* key;
    u64 index;
    i32 id;
    bool buffer;
  } cases[] = {
      {"provider", 0, ID_ACCOUNT_PROVIDER, true}, {"tenant", 13, ID_ACCOUNT_TENANT, true},
      {"book", 7, ID_ACCOUNT_BOOKING, false},     {"device", 6, ID_ACCOUNT_DEVICE_LOGIN, false},
      {"status", 10, 0, true},                    {"bookline", 11, 0, true},
      {"password", 12, ID_ACCOUNT_PASSWORD, true}, {"accounts", 8, ID_ACCOUNT_LIST, true},
      {"pass", ACCT_FIELD_NONE, 0, false},        {"", ACCT_FIELD_NONE, 0, false},
      {"tenantx", ACCT_FIELD_NONE, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(acct_field_index(c.key), c.index) << c.key;
    EXPECT_EQ(acct_field_widget(acct_field_index(c.key)), c.id) << c.key;
    EXPECT_EQ(acct_field_buffer(acct_field_index(c.key)) != nullptr, c.buffer) << c.key;
  }
  EXPECT_EQ(acct_field_buffer(12), accounts.password);
  EXPECT_EQ(acct_field_buffer(1), accounts.target);
}

}  // namespace
