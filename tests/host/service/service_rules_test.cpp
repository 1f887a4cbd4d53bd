// The settings service's rules, asked in this process under client names
// of the test's choosing: rights asked again when a confirmation is taken
// and when an undo is asked, the list limited to readable keys, the DHCP
// client started only for "true", a state file that cannot be written, the
// values and addresses refused, and the limits of undo and of pending
// confirmations.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/travin/travin.h"
#include "lib/base/sys.h"
#include "tests/support/temp_root.h"

namespace {

constexpr const char* PROGRAM = "settings";
constexpr const char* RIGHTS = "/var/travin/rights";
constexpr const char* SETTINGS = "/var/travin/settings";
constexpr const char* UNDO = "/var/travin/undo";
constexpr const char* PENDING = "/var/travin/pending";
const std::string MAY_WRITE_ALL = "rule 1 allow settings settings.* write permanent\n";
// The limits the service keeps.
constexpr int UNDO_DEPTH = 32;
constexpr int PENDING_MAX = 16;

struct Service : ::testing::Test {
  TempRoot root;

  void SetUp() override {
    root.mkdir("/var/travin");
    root.mkdir("/host/log");
    root.write(RIGHTS, MAY_WRITE_ALL);
    // The DHCP client: any program will do, its start is what counts.
    root.write("/bin/dhcp", "#!/bin/sh\nexit 0\n");
    chmod(root.host_path("/bin/dhcp").c_str(), 0755);
    while (waitpid(-1, nullptr, 0) > 0) {
    }
  }

  static TravinRequest request(const char* command, std::vector<std::string> lines = {},
                               const char* client = PROGRAM) {
    return TravinRequest{client, command, std::move(lines)};
  }
  static std::string set(const std::string& key, const std::string& value, const char* client = PROGRAM) {
    return travin_settings_set(request("call settings.set", {"key=" + key, "value=" + value}, client));
  }
  static std::string fixed(const std::string& ip, const std::string& mask) {
    return travin_net_fixed(request("call settings.net.fixed", {"ip=" + ip, "mask=" + mask}));
  }
  static std::string confirm(const std::string& asked) {
    EXPECT_EQ(asked.compare(0, 8, "confirm "), 0) << asked;
    std::string id = asked.substr(8, asked.find('\n') - 8);
    return travin_confirm(request(("confirm " + id).c_str()), id);
  }
  static std::string undo() { return travin_undo(request("undo")); }
  static std::string get(const std::string& key) {
    std::string a = travin_settings_get(request("call settings.get", {"key=" + key}));
    size_t at = a.find("\nvalue=");
    return at == std::string::npos ? "<" + a + ">" : a.substr(at + 7, a.find('\n', at + 7) - at - 7);
  }
  static bool ok(const std::string& answer) { return answer.compare(0, 2, "ok") == 0; }
  void deny(const std::string& pattern) const {
    root.write(RIGHTS, MAY_WRITE_ALL + "rule 9 deny settings " + pattern + " permanent\n");
  }
  // Whether a program was started since the last look (and waits for it).
  static bool program_started() {
    bool started = false;
    while (waitpid(-1, nullptr, 0) > 0) started = true;
    EXPECT_EQ(errno, ECHILD);
    return started;
  }
};

}  // namespace

// A confirmation and an undo are judged by the rights of their moment: a
// right taken away after the question was asked refuses the change.
TEST_F(Service, ConfirmAndUndoAskForTheWriteRightAgain) {
  root.write("/host/update.conf", "sys=413\ncommit=9f3c2ab\n");
  ASSERT_TRUE(ok(travin_update_call(request("call settings.update.syscheck"), "syscheck")));
  const u32 address_before = (u32)sys_call(KSYS_NET_INFO, NET_SEL_ADDRESS);
  struct Case {
    const char* name;
    std::function<std::string()> ask;
    const char* denied;
    std::function<void()> unchanged;
  };
  const Case cases[] = {
      {"a critical key", [] { return set("update.channel", "test"); }, "settings.update.*",
       [] { EXPECT_EQ(get("update.channel"), "stable"); }},
      {"a fixed address", [] { return fixed("10.0.0.5", "255.255.255.0"); }, "settings.net.fixed",
       [&] {
         EXPECT_EQ((u32)sys_call(KSYS_NET_INFO, NET_SEL_ADDRESS), address_before);
         EXPECT_EQ(get("net.dhcp"), "true");
       }},
      {"the system update", [] { return travin_update_call(request("call settings.update.sysinstall"), "sysinstall"); },
       "settings.update.sysinstall",
       [] {
         std::string status = travin_update_call(request("call settings.update.sysstatus"), "sysstatus");
         EXPECT_NE(status.find("\nphase=available\n"), std::string::npos) << status;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    root.write(RIGHTS, MAY_WRITE_ALL);
    std::string asked = c.ask();
    deny(c.denied);
    EXPECT_FALSE(ok(confirm(asked)));
    root.write(RIGHTS, MAY_WRITE_ALL);  // a deny rule hides the key from reading too
    c.unchanged();
  }

  root.write(RIGHTS, MAY_WRITE_ALL);
  ASSERT_TRUE(ok(set("mouse.speed", "200")));
  deny("settings.mouse.*");
  EXPECT_FALSE(ok(undo()));
  root.write(RIGHTS, MAY_WRITE_ALL);
  EXPECT_EQ(get("mouse.speed"), "200");
  EXPECT_TRUE(ok(undo())) << "the refused undo kept the change to take back";
  EXPECT_EQ(get("mouse.speed"), "100");
}

// The list of an area names only the keys the client may read.
TEST_F(Service, ListShowsOnlyTheKeysTheClientMayRead) {
  deny("settings.mouse.speed");
  std::string list = travin_settings_list(request("call settings.list", {"area=mouse"}));
  ASSERT_TRUE(ok(list)) << list;
  EXPECT_NE(list.find("\nmouse.accel="), std::string::npos) << list;
  EXPECT_EQ(list.find("mouse.speed"), std::string::npos) << list;
  EXPECT_NE(list.find(" keys=3\n"), std::string::npos) << list;
}

// The DHCP client starts when DHCP is switched on, never when it is switched
// off, also not when a confirmed fixed address switches it off.
TEST_F(Service, DhcpClientStartsOnlyWhenDhcpIsSwitchedOn) {
  ASSERT_TRUE(ok(confirm(set("net.dhcp", "false"))));
  EXPECT_FALSE(program_started());
  ASSERT_TRUE(ok(confirm(fixed("10.0.0.5", "255.255.255.0"))));
  EXPECT_EQ(get("net.dhcp"), "false");
  EXPECT_FALSE(program_started());
  ASSERT_TRUE(ok(confirm(set("net.dhcp", "true"))));
  EXPECT_TRUE(program_started());
}

// The settings file cannot be replaced (a folder holds its name): a set and
// an undo answer an error, and nothing else changes: not the driver, not the
// changes undo can take back.
TEST_F(Service, FailedWriteOfTheSettingsAnswersAnErrorAndChangesNothing) {
  ASSERT_TRUE(ok(set("display.brightness", "70")));
  const i64 driver = sys_call(KSYS_ADAPTER_QUERY, 16);
  const std::string settings = root.read(SETTINGS), undo_text = root.read(UNDO);
  root.remove(SETTINGS);
  root.write(std::string(SETTINGS) + "/blocked", "");

  EXPECT_FALSE(ok(set("display.brightness", "80")));
  EXPECT_FALSE(ok(undo()));
  EXPECT_EQ(sys_call(KSYS_ADAPTER_QUERY, 16), driver);
  EXPECT_EQ(root.read(UNDO), undo_text);
  std::string audit = travin_audit_list(1);
  EXPECT_NE(audit.find("result=failed"), std::string::npos) << audit;

  root.remove(SETTINGS);
  root.write(SETTINGS, settings);
  EXPECT_EQ(get("display.brightness"), "70");
  EXPECT_TRUE(ok(undo()));
  EXPECT_EQ(get("display.brightness"), "50");
  EXPECT_FALSE(ok(undo()));
}

// Requests that came together (one pass of the serve loop) share what was
// looked at; a file changed meanwhile is read by the next pass, and by every
// request outside a pass.
TEST_F(Service, RequestsOfOnePassShareTheirLooks) {
  ASSERT_TRUE(ok(set("display.brightness", "70")));
  const std::string was = root.read(SETTINGS);
  const std::string line = "display.brightness=70";
  ASSERT_NE(was.find(line), std::string::npos) << was;
  std::string changed = was;
  changed.replace(changed.find(line), line.size(), "display.brightness=100");
  auto brightness = [](uint64_t pass) {
    std::string a = travin_request(PROGRAM, "call settings.get\nkey=display.brightness\n", pass);
    size_t at = a.find("value=");
    return at == std::string::npos ? a : a.substr(at + 6, a.find('\n', at) - at - 6);
  };
  EXPECT_EQ(brightness(7), "70");
  root.write(SETTINGS, changed);
  EXPECT_EQ(brightness(7), "70");
  EXPECT_EQ(brightness(8), "100");
  root.write(SETTINGS, was);
  EXPECT_EQ(brightness(0), "70");
}

// The secret keys the log hides are the app manifest's; requests of one pass
// share the manifest read for the first of them, the next pass reads it again.
TEST_F(Service, SecretKeysOfOnePassShareTheManifestRead) {
  const std::string manifest = "manifest 1\napp post\n\npage post-main post.title mail apps\ncolumn left\n"
                               "field apitoken secret post.token\nread post.get\nwrite post.set\n";
  const std::string request = "call post.set\napitoken=x\n";
  root.write("/apps/post.prog/SETTINGS", manifest);
  EXPECT_EQ(travin_secret_keys(request, 7), std::vector<std::string>{"apitoken"});
  root.remove("/apps/post.prog/SETTINGS");
  EXPECT_EQ(travin_secret_keys(request, 7), std::vector<std::string>{"apitoken"});
  EXPECT_TRUE(travin_secret_keys(request, 8).empty());
  root.write("/apps/post.prog/SETTINGS", manifest);
  EXPECT_EQ(travin_secret_keys(request, 0), std::vector<std::string>{"apitoken"});
  EXPECT_TRUE(travin_secret_keys("call settings.set\nkey=a\nvalue=b\n", 9).empty());
}

// A count raises the client's counter in the clients file; a line in any
// other shape than the service's own, or a text with empty lines, is
// written anew in that shape, and a client not there gets a line of its own.
TEST_F(Service, CountsRaiseTheClientsCounter) {
  const std::string tail = " writes=2 denied=0 asks=0 confirms=0 undos=1\n";
  const std::string fresh = "client settings reads=1 writes=0 denied=0 asks=0 confirms=0 undos=0\n";
  struct Case {
    std::string before, after;
  } cases[] = {
      {"client a reads=1" + tail + "client settings reads=4" + tail + "client b reads=7" + tail,
       "client a reads=1" + tail + "client settings reads=5" + tail + "client b reads=7" + tail},
      {"client settings reads=99" + tail, "client settings reads=100" + tail},
      {"client settings reads=4\n", "client settings reads=5 writes=0 denied=0 asks=0 confirms=0 undos=0\n"},
      {"client settings reads=4" + tail + "\nclient b reads=7" + tail,
       "client settings reads=5" + tail + "client b reads=7" + tail},
      {"client settings  reads=4" + tail, "client settings reads=5" + tail},
      {"client settings2 reads=9" + tail, "client settings2 reads=9" + tail + fresh},
      {"", fresh},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    root.write("/var/travin/clients", c.before);
    travin_count(PROGRAM, "reads");
    travin_flush();
    EXPECT_EQ(root.read("/var/travin/clients"), c.after);
  }
}

// Values that are not the key's kind are refused, with nothing stored and
// nothing waiting for confirmation; so is a fixed address of zeros.
TEST_F(Service, MalformedValuesAndAddressesAreRefused) {
  struct Case {
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"sound.volume", ""},           {"mouse.accel", ""},          {"lock.idle", ""},
      {"lock.idle", "12abc"},         {"sound.volume", "12abc"},    {"mouse.accel", "3 "},
      {"locale.language", "de|en"},   {"locale.language", ""},      {"power.lid.battery", "sleep|nothing"},
      {"update.channel", "test|stable"}, {"mouse.natural", ""},     {"update.auto", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=\"" + c.value + "\"");
    std::string before = get(c.key);
    std::string answer = set(c.key, c.value);
    EXPECT_EQ(answer, "err bad value " + std::string(c.key) + "\n");
    EXPECT_EQ(get(c.key), before);
  }
  for (const char* ip : {"0.0.0.0", "10.0.0.5"}) {
    SCOPED_TRACE(ip);
    EXPECT_EQ(travin_net_fixed(request("call settings.net.fixed",
                                       {std::string("ip=") + ip, std::string("mask=") + (ip[0] == '0' ? "255.0.0.0" : "0.0.0.0")})),
              "err bad address\n");
  }
  EXPECT_EQ(root.read(PENDING), "");
  EXPECT_EQ(root.read(UNDO), "");
}

// Undo takes back the 32 newest changes, and 16 confirmations wait at most:
// the oldest gives way to the seventeenth.
TEST_F(Service, UndoDepthAndPendingConfirmationsAreExactlyTheirLimits) {
  for (int v = 1; v <= UNDO_DEPTH + 1; v++) ASSERT_TRUE(ok(set("sound.volume", std::to_string(v))));
  for (int i = 0; i < UNDO_DEPTH; i++) ASSERT_TRUE(ok(undo())) << "undo " << i + 1;
  EXPECT_FALSE(ok(undo()));
  EXPECT_EQ(get("sound.volume"), "1");

  std::vector<std::string> asked;
  for (int i = 0; i <= PENDING_MAX; i++) asked.push_back(set("update.channel", i % 2 ? "stable" : "test"));
  EXPECT_FALSE(ok(confirm(asked[0])));
  for (int i = 1; i <= PENDING_MAX; i++) EXPECT_TRUE(ok(confirm(asked[i]))) << "confirmation " << i;
}

// A rule that allows reading grants no writing; a timed grant counts until
// its time and not after.
TEST_F(Service, ReadRulesGrantNoWriteAndTimedGrantsLapse) {
  const long long now = host_clock_epoch_now();
  root.write(RIGHTS, MAY_WRITE_ALL + "rule 5 allow reader settings.sound.* read permanent\n" +
                         "rule 6 allow lapsed settings.sound.* write until=" + std::to_string(now - 1) + "\n" +
                         "rule 7 allow timed settings.sound.* write until=" + std::to_string(now + 3600) + "\n");
  EXPECT_EQ(set("sound.volume", "10", "reader"), "err denied sound.volume\n");
  EXPECT_TRUE(travin_allowed("reader", "sound.volume", TRAVIN_READ));
  EXPECT_EQ(set("sound.volume", "20", "lapsed"), "err denied sound.volume\n");
  EXPECT_EQ(root.read(RIGHTS).find("rule 6 "), std::string::npos);  // dropped from the file
  EXPECT_TRUE(ok(set("sound.volume", "30", "timed")));
  EXPECT_EQ(get("sound.volume"), "30");
}

// The kernel refuses the confirmed fixed address: the answer says so and
// DHCP stays on.
TEST_F(Service, AFixedAddressTheKernelRefusesLeavesDhcpOn) {
  root.write("/host/kernel.state/blocked", "");  // a folder where the kernel keeps its state
  EXPECT_EQ(confirm(fixed("10.0.0.5", "255.255.255.0")), "err kernel refused the address\n");
  EXPECT_EQ(get("net.dhcp"), "true");
  EXPECT_FALSE(program_started());
}

// The client name of a program path, on its own (the host layer's own check
// of the program file is tested with the ports).
TEST(ServiceClients, AClientIsNamedByItsProgramFolderAndAPlainName) {
  struct Case {
    const char* program;
    const char* client;  // null: no client
  } cases[] = {
      {"/bin/settings", "settings"},
      {"/apps/notiz.prog/settings", "notiz.prog"},
      {"/apps/wetter.ivp/run", "wetter.ivp"},
      {"/bin/", nullptr},
      {"/apps/notiz.prog", nullptr},
      {"/usr/bin/settings", nullptr},
      {"bin/settings", nullptr},
      {"/bin/a b", nullptr},
      {"/bin/a=b", nullptr},
      {"/bin/a\nclient settings", nullptr},
      {"/apps/x y.prog/run", nullptr},
      {"/bin/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", nullptr},  // 41 bytes
      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::string client = "<none>";
    bool named = travin_client_of(c.program, &client);
    EXPECT_EQ(named, c.client != nullptr) << c.program;
    if (c.client) {
      EXPECT_EQ(client, c.client) << c.program;
    }
  }
  std::string client;
  EXPECT_FALSE(travin_client_of(nullptr, &client));
}
