// The accounts page in the page rig with the host's account tool and booking
// agent: adding an account with a password (on the tool's standard input
// only), the device sign-in with a pending code, booking, signing out; the
// page's status and booking lines and the state line's brackets after each.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/pages/accounts/accounts_data.h"
#include "lib/base/msg.h"
#include "lib/qexapp/table.h"
#include "tests/support/page_rig.h"

namespace {

std::string msg(const char* key) { return msg_text(key); }
std::string status() { return accounts.status_line; }
std::string booking() { return accounts.booking_line; }

// The last state line the program wrote.
std::string last_state(const PageRig& rig) {
  std::string out = rig.output();
  size_t at = out.rfind("settings: stand ");
  return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

// The accounts page opened on a root whose provider confirms device codes as
// the conf says.
void open_accounts(PageRig& rig, const std::string& konto_conf = "") {
  if (!konto_conf.empty()) rig.root.write("/host/konto.conf", konto_conf);
  ASSERT_TRUE(rig.start({"debug"}));
  rig.open(PAGE_ACCOUNTS);
}

}  // namespace

PAGE_TEST(AccountsPage, StateLineCarriesTheKontoAndBookBrackets) {
  PageRig rig;
  ASSERT_TRUE(rig.start({"debug"}));
  ASSERT_TRUE(rig.click(ID_NAV_FIRST + PAGE_ACCOUNTS));
  std::string book = msg("konto.ui.book.state") + msg("konto.ui.book.off");
  EXPECT_NE(rig.output().find("settings: stand reiter=8 schemas=6 geschrieben=0 status=[Ready] konto=[] book=[" + book +
                              "]\n"),
            std::string::npos)
      << rig.output();
  ASSERT_TRUE(rig.click(ID_NAV_FIRST + PAGE_SYNC));
  EXPECT_NE(rig.output().find("settings: stand reiter=9 schemas=6 geschrieben=0 status=[Ready]\n"),
            std::string::npos);
}

PAGE_TEST(AccountsPage, StartUpLoadsProvidersAccountsAndBooking) {
  PageRig rig;
  rig.root.write("/etc/konten", "k-1\tivra-konto\t\tpasswort\tdemo\n");
  rig.root.write("/var/marvotelin/account", "k-1\n");
  open_accounts(rig);
  EXPECT_EQ(accounts.provider_count, 3u);
  EXPECT_STREQ(accounts.account_list, "ivra-konto  demo\n");
  EXPECT_EQ(booking(), msg("konto.ui.book.state") + msg("konto.ui.book.on"));
  for (i32 id : {ID_ACCOUNT_PROVIDER, ID_ACCOUNT_TARGET, ID_ACCOUNT_CERTNAME, ID_ACCOUNT_LOGIN, ID_ACCOUNT_MFA,
                 ID_ACCOUNT_ADD, ID_ACCOUNT_DEVICE_LOGIN, ID_ACCOUNT_BOOKING, ID_ACCOUNT_LIST, ID_ACCOUNT_SIGN_OUT,
                 ID_ACCOUNT_PASSWORD, ID_ACCOUNT_TENANT})
    EXPECT_TRUE(rig.shown(id)) << id;
  // The provider choice lists the tool's providers.
  ASSERT_TRUE(rig.choose(ID_ACCOUNT_PROVIDER, 2));
  EXPECT_EQ(dropdowns.selected[ID_ACCOUNT_PROVIDER], 2u);
  EXPECT_NE(rig.output().find("settings: menu open i=87 "), std::string::npos);
  EXPECT_NE(rig.output().find(" rows=3 rh=30\n"), std::string::npos);
}

PAGE_TEST(AccountsPage, AddWithAPasswordOnStandardInputOnly) {
  PageRig rig;
  open_accounts(rig);
  ASSERT_TRUE(rig.set_text(ID_ACCOUNT_TARGET, "mail.example"));
  ASSERT_TRUE(rig.set_text(ID_ACCOUNT_CERTNAME, "cert-a"));
  ASSERT_TRUE(rig.set_text(ID_ACCOUNT_LOGIN, "demo"));
  ASSERT_TRUE(rig.set_text(ID_ACCOUNT_PASSWORD, "wrong"));
  ASSERT_TRUE(rig.click(ID_ACCOUNT_ADD));
  EXPECT_EQ(status(), msg("konto.ui.status.failed") + "Anmeldung abgelehnt");
  EXPECT_EQ(rig.text(ID_ACCOUNT_PASSWORD), "");  // wiped whatever the outcome
  EXPECT_EQ(accounts.password[0], 0);
  EXPECT_FALSE(rig.root.exists("/etc/konten"));

  ASSERT_TRUE(rig.set_text(ID_ACCOUNT_PASSWORD, "demo"));
  ASSERT_TRUE(rig.click(ID_ACCOUNT_ADD));
  EXPECT_EQ(status(), msg("konto.ui.status.added") + "angemeldet als demo");
  EXPECT_EQ(rig.text(ID_ACCOUNT_PASSWORD), "");
  std::string konten = rig.root.read("/etc/konten");
  EXPECT_NE(konten.find("\tivra-konto\t\tpasswort\tdemo\n"), std::string::npos) << konten;
  EXPECT_STREQ(accounts.account_list, "ivra-konto  demo\n");
  EXPECT_EQ(rig.root.read("/etc/konten.conf"), "ivra-konto ziel=mail.example name=cert-a\n");
  // The run's arguments: login only (tenant and code empty), the password
  // never on the command line nor in the tool's log or the program's output.
  std::string log = rig.root.read("/host/log/konto.log");
  EXPECT_NE(log.find("[anmelden] [--anbieter=ivra-konto] [--kennung=demo] stdin=secret"), std::string::npos) << log;
  EXPECT_EQ(log.find("wrong"), std::string::npos);
  EXPECT_EQ(rig.output().find("wrong"), std::string::npos);
  EXPECT_FALSE(rig.root.exists("/tmp/konto.aus"));
  EXPECT_NE(last_state(rig).find(" konto=[" + status() + "] book=["), std::string::npos) << last_state(rig);
}

PAGE_TEST(AccountsPage, AddPassesOnlyTheFilledOptions) {
  PageRig rig;
  open_accounts(rig);
  ASSERT_TRUE(rig.choose(ID_ACCOUNT_PROVIDER, 1));
  ASSERT_TRUE(rig.set_text(ID_ACCOUNT_MFA, "123456"));
  ASSERT_TRUE(rig.set_text(ID_ACCOUNT_TENANT, "team"));
  ASSERT_TRUE(rig.click(ID_ACCOUNT_ADD));
  std::string log = rig.root.read("/host/log/konto.log");
  EXPECT_NE(log.find("[anmelden] [--anbieter=post.example] [--bereich=team] [--code] stdin=secret"),
            std::string::npos)
      << log;
  EXPECT_EQ(status(), msg("konto.ui.status.failed") + "Kennung fehlt");
  EXPECT_FALSE(rig.root.exists("/etc/konten.conf"));  // no target given
}

PAGE_TEST(AccountsPage, DeviceSignInWithAPendingCode) {
  PageRig rig;
  open_accounts(rig, "device=manual\n");
  ASSERT_TRUE(rig.click(ID_ACCOUNT_DEVICE_LOGIN));
  std::string code_text = msg("konto.ui.status.code");
  ASSERT_EQ(status().rfind(code_text, 0), 0u) << status();
  std::string shown = status().substr(code_text.size());  // "<code> <url>"
  std::string code = shown.substr(0, shown.find(' '));
  EXPECT_EQ(code.size(), 8u);
  EXPECT_NE(shown.find(" https://konto.ivra.example/geraet"), std::string::npos);
  std::string token = accounts.device_token;
  EXPECT_EQ(token.size(), 32u);
  // Neither the code, its address nor the token reaches a trace line.
  std::string out = rig.output();
  EXPECT_EQ(out.find(code), std::string::npos);
  EXPECT_EQ(out.find("konto.ivra.example"), std::string::npos);
  EXPECT_EQ(out.find(token), std::string::npos);
  EXPECT_NE(last_state(rig).find(" konto=[" + code_text + "] "), std::string::npos) << last_state(rig);

  // Still waiting: the same token goes back and the code shows again.
  ASSERT_TRUE(rig.click(ID_ACCOUNT_DEVICE_LOGIN));
  EXPECT_EQ(status(), code_text + shown);
  EXPECT_EQ(accounts.device_token, token);
  // Confirmed elsewhere: the next press ends the sign-in.
  rig.root.write("/host/konto.approved", code + "\n");
  ASSERT_TRUE(rig.click(ID_ACCOUNT_DEVICE_LOGIN));
  EXPECT_EQ(status(), msg("konto.ui.status.added") + "Geraet angemeldet");
  EXPECT_STREQ(accounts.device_token, "");
  EXPECT_NE(std::string(accounts.account_list).find("geraet-" + code.substr(4)), std::string::npos);
  std::string log = rig.root.read("/host/log/konto.log");
  EXPECT_NE(log.find("[--device] [--continue] stdin=secret"), std::string::npos) << log;
  // A press after the end starts afresh, with no token.
  ASSERT_TRUE(rig.click(ID_ACCOUNT_DEVICE_LOGIN));
  EXPECT_EQ(status().rfind(code_text, 0), 0u);
  log = rig.root.read("/host/log/konto.log");
  EXPECT_EQ(log.substr(log.rfind("run ")).find("--continue"), std::string::npos) << log;
}

TEST(AccountsPage, BookingResults) {
  struct Case {
    const char* conf;
    const char* key;
    bool booked;
  } cases[] = {
      {"exchange=ok\n", "konto.ui.book.ok", true},
      {"exchange=ok\nexchange_key=tausch\n", "konto.ui.book.ok", true},
      {"exchange=offline\n", "konto.ui.book.offline", false},
      {"exchange=denied\n", "konto.ui.book.noscope", false},
      {"exchange=denied\nhinweis=Kein Vertrag\n", "konto.ui.book.refused", false},
      {"device=deny\n", "konto.ui.status.failed", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conf);
    page_rig_isolated([&c] {
      PageRig rig;
      open_accounts(rig, std::string(c.conf) + "device=auto\n");
      ASSERT_TRUE(rig.click(ID_ACCOUNT_BOOKING));  // a code, confirmed at once
      ASSERT_TRUE(rig.click(ID_ACCOUNT_BOOKING));
      std::string want = msg(c.key);
      if (std::string(c.key) == "konto.ui.status.failed") want += "Geraeteanmeldung abgelehnt";
      EXPECT_EQ(status(), want);
      EXPECT_EQ(booking(), msg("konto.ui.book.state") + msg(c.booked ? "konto.ui.book.on" : "konto.ui.book.off"));
      std::string log = rig.root.read("/host/log/konto.log");
      EXPECT_NE(log.find("[--device] [--continue] [--exchange] stdin=secret"), std::string::npos) << log;
    });
  }
}

PAGE_TEST(AccountsPage, SignOutTheSelectedAccount) {
  PageRig rig;
  rig.root.write("/etc/konten", "k-1\tivra-konto\t\tpasswort\tdemo\nk-2\tpost.example\t\tpasswort\tada\n");
  rig.root.write("/var/marvotelin/account", "k-2\n");
  open_accounts(rig);
  ASSERT_TRUE(rig.click_row(ID_ACCOUNT_LIST, 1));
  EXPECT_EQ(table_selected_row(ID_ACCOUNT_LIST), 1);
  ASSERT_TRUE(rig.click(ID_ACCOUNT_SIGN_OUT));
  EXPECT_EQ(status(), msg("konto.ui.status.removed"));
  EXPECT_EQ(rig.root.read("/etc/konten"), "k-1\tivra-konto\t\tpasswort\tdemo\n");
  EXPECT_STREQ(accounts.account_list, "ivra-konto  demo\n");
  EXPECT_EQ(booking(), msg("konto.ui.book.state") + msg("konto.ui.book.off"));  // k-2 held the booking
  // A tool that fails: the account stays and the page says so.
  rig.root.write("/host/fail/konto.abmelden", "exit 1\n");
  ASSERT_TRUE(rig.click_row(ID_ACCOUNT_LIST, 0));
  ASSERT_TRUE(rig.click(ID_ACCOUNT_SIGN_OUT));
  EXPECT_EQ(status(), msg("konto.ui.status.notremoved"));
  EXPECT_STREQ(accounts.account_list, "ivra-konto  demo\n");
}

PAGE_TEST(AccountsPage, SignOutWithNoAccountsRunsNothing) {
  PageRig rig;
  open_accounts(rig);
  ASSERT_TRUE(rig.click(ID_ACCOUNT_SIGN_OUT));
  EXPECT_EQ(status(), msg("konto.ui.status.select"));
  EXPECT_EQ(rig.root.read("/host/log/konto.log").find("abmelden"), std::string::npos);
}

PAGE_TEST(AccountsPage, AToolThatCannotRunReportsFailure) {
  PageRig rig;
  open_accounts(rig);
  rig.root.remove("/bin/konto");
  ASSERT_TRUE(rig.set_text(ID_ACCOUNT_LOGIN, "demo"));
  ASSERT_TRUE(rig.set_text(ID_ACCOUNT_PASSWORD, "demo"));
  ASSERT_TRUE(rig.click(ID_ACCOUNT_ADD));
  EXPECT_EQ(status(), msg("konto.ui.status.failed"));
  EXPECT_EQ(rig.text(ID_ACCOUNT_PASSWORD), "");
}

// The device sign-in's token and the one-time code reach the tool on its
// standard input only: its command line, which any local user can read in
// /proc while it runs, holds neither, and the tool holds no descriptor of the
// program but its standard three.
PAGE_TEST(AccountsPage, SecretsGoOnStandardInputNeverOnTheCommandLine) {
  PageRig rig;
  open_accounts(rig, "device=manual\n");
  ASSERT_TRUE(rig.click(ID_ACCOUNT_DEVICE_LOGIN));  // the real tool gives a token
  std::string token = accounts.device_token;
  ASSERT_EQ(token.size(), 32u);
  // What the test runner handed this process is not the program's to pass on.
  for (int fd = 3; fd < 1024; fd++) fcntl(fd, F_SETFD, FD_CLOEXEC);
  rig.root.install_probe("/bin/konto");
  ASSERT_TRUE(rig.click(ID_ACCOUNT_DEVICE_LOGIN));
  ASSERT_TRUE(rig.set_text(ID_ACCOUNT_LOGIN, "demo"));
  ASSERT_TRUE(rig.set_text(ID_ACCOUNT_MFA, "735190"));
  ASSERT_TRUE(rig.set_text(ID_ACCOUNT_PASSWORD, "Geheim-42!"));
  ASSERT_TRUE(rig.click(ID_ACCOUNT_ADD));
  std::string probe = rig.root.read("/host/probe.log");
  std::vector<std::string> runs;
  for (size_t at = 0, end; (end = probe.find("end\n", at)) != std::string::npos; at = end + 4)
    runs.push_back(probe.substr(at, end - at));
  ASSERT_EQ(runs.size(), 2u) << probe;  // the device sign-in's second step, the add
  EXPECT_EQ(runs[0].substr(0, runs[0].find('\n')),
            "args [/bin/konto] [anmelden] [--anbieter=ivra-konto] [--device] [--continue]");
  EXPECT_NE(runs[0].find("\nstdin [" + token + "|]\n"), std::string::npos) << runs[0];
  EXPECT_EQ(runs[1].substr(0, runs[1].find('\n')),
            "args [/bin/konto] [anmelden] [--anbieter=ivra-konto] [--kennung=demo] [--code]");
  EXPECT_NE(runs[1].find("\nstdin [Geheim-42!|735190|]\n"), std::string::npos) << runs[1];
  for (const std::string& run : runs) {
    std::vector<std::string> fds;
    for (size_t at = 0; (at = run.find("\nfd ", at)) != std::string::npos; at++)
      fds.push_back(run.substr(at + 4, run.find(' ', at + 4) - at - 4));
    EXPECT_EQ(fds, (std::vector<std::string>{"0", "1", "2"})) << run;
  }
  EXPECT_EQ(rig.output().find(token), std::string::npos);
}

// A tool that never ends is stopped at its time limit (cut short here by the
// host's spawn_wait_max_ms), and the page says so; the sign-in under way ends.
PAGE_TEST(AccountsPage, AToolThatNeverEndsIsStopped) {
  PageRig rig;
  rig.root.write("/etc/konten", "k-1\tivra-konto\t\tpasswort\tdemo\n");
  open_accounts(rig, "device=manual\n");
  ASSERT_TRUE(rig.click(ID_ACCOUNT_DEVICE_LOGIN));
  ASSERT_NE(accounts.device_token[0], 0);
  rig.root.host_conf("spawn_wait_max_ms=300\n");
  rig.root.write("/host/fail/konto.anmelden", "hang\n");
  rig.root.write("/host/fail/konto.abmelden", "hang\n");
  std::string stopped = msg("konto.ui.status.stopped");
  ASSERT_TRUE(rig.set_text(ID_ACCOUNT_LOGIN, "demo"));
  ASSERT_TRUE(rig.set_text(ID_ACCOUNT_PASSWORD, "demo"));
  ASSERT_TRUE(rig.click(ID_ACCOUNT_ADD));
  EXPECT_EQ(status(), stopped);
  EXPECT_EQ(rig.text(ID_ACCOUNT_PASSWORD), "");
  EXPECT_NE(last_state(rig).find(" konto=[" + stopped + "] "), std::string::npos) << last_state(rig);
  ASSERT_TRUE(rig.click(ID_ACCOUNT_DEVICE_LOGIN));
  EXPECT_EQ(status(), stopped);
  EXPECT_STREQ(accounts.device_token, "");  // the next press starts afresh
  ASSERT_TRUE(rig.click_row(ID_ACCOUNT_LIST, 0));
  ASSERT_TRUE(rig.click(ID_ACCOUNT_SIGN_OUT));
  EXPECT_EQ(status(), stopped);
  EXPECT_STREQ(accounts.account_list, "ivra-konto  demo\n");
  EXPECT_FALSE(rig.root.exists("/tmp/konto.aus"));
}

// The tool's text reaches the status line as it came, and the trace line
// escaped: no terminal control sequence and no line of its own.
PAGE_TEST(AccountsPage, TheToolsTextIsEscapedInTheTrace) {
  PageRig rig;
  open_accounts(rig);
  rig.root.write("/bin/konto", "#!/bin/sh\nprintf 'konto: text = a\\033[31mb\\007c\\\\d\\n'\nexit 1\n");
  chmod(rig.root.host_path("/bin/konto").c_str(), 0755);
  ASSERT_TRUE(rig.set_text(ID_ACCOUNT_LOGIN, "demo"));
  ASSERT_TRUE(rig.click(ID_ACCOUNT_ADD));
  EXPECT_EQ(status(), msg("konto.ui.status.failed") + "a\x1b[31mb\x07" "c\\d");
  EXPECT_NE(last_state(rig).find(" konto=[" + msg("konto.ui.status.failed") + "a\\x1b[31mb\\x07c\\x5cd] book=["),
            std::string::npos)
      << last_state(rig);
  EXPECT_EQ(rig.output().find('\x1b'), std::string::npos);
  EXPECT_EQ(rig.output().find('\x07'), std::string::npos);
}

// A sign-in records the target in /etc/konten.conf and keeps every other line
// of it, whatever its size up to the limit, even when the sign-in fails; a
// file over the limit is left as it is, the page says so and signs nothing in.
PAGE_TEST(AccountsPage, TheTargetsFileKeepsItsForeignLines) {
  PageRig rig;
  std::string foreign = "# Ziele, von Hand gepflegt\n\n";
  for (int i = 0; i < 51; i++) {
    std::string n = std::to_string(i);
    foreign += "provider" + n + ".example ziel=https://server" + n + ".example/dav name=Zertifikat " + n + "\n";
  }
  rig.root.write("/etc/konten.conf", foreign);
  open_accounts(rig);
  ASSERT_TRUE(rig.set_text(ID_ACCOUNT_TARGET, "mail.example"));
  ASSERT_TRUE(rig.set_text(ID_ACCOUNT_LOGIN, "demo"));
  ASSERT_TRUE(rig.set_text(ID_ACCOUNT_PASSWORD, "wrong"));
  ASSERT_TRUE(rig.click(ID_ACCOUNT_ADD));
  EXPECT_EQ(status(), msg("konto.ui.status.failed") + "Anmeldung abgelehnt");
  EXPECT_EQ(rig.root.read("/etc/konten.conf"), foreign + "ivra-konto ziel=mail.example\n");

  std::string large = foreign + "# " + std::string(KONTEN_CONF_MAX, 'x') + "\n";
  rig.root.write("/etc/konten.conf", large);
  ASSERT_TRUE(rig.set_text(ID_ACCOUNT_PASSWORD, "demo"));
  ASSERT_TRUE(rig.click(ID_ACCOUNT_ADD));
  EXPECT_EQ(status(), msg("konto.ui.status.conflarge"));
  EXPECT_EQ(rig.root.read("/etc/konten.conf"), large);
  EXPECT_EQ(rig.text(ID_ACCOUNT_PASSWORD), "");
  EXPECT_FALSE(rig.root.exists("/etc/konten"));  // nothing signed in
  std::string log = rig.root.read("/host/log/konto.log");
  EXPECT_EQ(log.find("[--kennung=demo]"), log.rfind("[--kennung=demo]")) << log;  // the first attempt only
}
