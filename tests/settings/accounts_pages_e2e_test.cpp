// The accounts, password and package pages end to end: the real program on a
// fresh default root, driven by the names a screen reader hears (the driving
// tool's tree and clicks), with the host's account tool, booking agent and
// settings service; what lands on disk and in the service, and the pixels.
#include <gtest/gtest.h>

#include <string>

#include "lib/auth/bytes.h"
#include "lib/auth/password_hash.h"
#include "lib/auth/pin.h"
#include "lib/auth/sha256.h"
#include "tests/settings/screen_test.h"
#include "tests/support/bus_service.h"
#include "tests/support/running_settings.h"

namespace {

class AccountsPagesE2e : public ScreenTest {
 protected:
  // Clicks the node of the role whose name is exactly the text.
  static bool click_exact(RunningSettings& app, const std::string& name, const std::string& role) {
    A11yTree t = app.tree();
    for (const A11yViewNode* n : t.find_all(name, role))
      if (n->name == name) return app.click(n->x + n->w / 2, n->y + n->h / 2) && app.idle();
    ADD_FAILURE() << "no " << role << " named " << name;
    return false;
  }
  // Types into the field that follows the label of that name.
  static bool fill(RunningSettings& app, const std::string& label, const std::string& text) {
    A11yTree t = app.tree();
    const A11yViewNode* l = t.find(label, "label");
    if (!l || l + 1 >= t.nodes.data() + t.nodes.size()) {
      ADD_FAILURE() << "no label " << label;
      return false;
    }
    const A11yViewNode* f = l + 1;
    if (a11y_view_role_name(f->role) != "textfield" && !f->is_protected()) {
      ADD_FAILURE() << "no field after " << label;
      return false;
    }
    return app.click(f->x + f->w / 2, f->y + f->h / 2) && app.key("Ctrl+A") && app.key("Delete") &&
           app.type(text) && app.idle();
  }
  // The name of the first label that begins with the text, "" when none.
  static std::string label_from(RunningSettings& app, const std::string& start) {
    A11yTree t = app.tree();
    for (const A11yViewNode* n : t.of_role("label"))
      if (n->name.rfind(start, 0) == 0) return n->name;
    return "";
  }
  // True when no node of the tree names or describes the text.
  static bool tree_free_of(RunningSettings& app, const std::string& text) {
    A11yTree t = app.tree();
    for (const A11yViewNode& n : t.nodes)
      if (n.name.find(text) != std::string::npos || n.description.find(text) != std::string::npos) return false;
    return t.ok;
  }
  static std::string sha256_hex(const std::string& s) {
    u8 d[SHA256_DIGEST];
    sha256(s.data(), s.size(), d);
    char hex[2 * SHA256_DIGEST + 1];
    hex_encode(d, SHA256_DIGEST, hex);
    return hex;
  }
};

// Rows of pixels of the window as a string, to tell two frames apart.
std::string frame(RunningSettings& app, const std::string& png) {
  if (!app.snapshot(png)) return "";
  std::string rows;
  for (long y = 0; y < app.height(); y += 3)
    for (long x = 240; x < app.width(); x += 3) rows += std::to_string(app.pixel(x, y)) + ",";
  return rows;
}

}  // namespace

TEST_F(AccountsPagesE2e, AccountsJourney) {
  const std::string secret = "Geheim-4711";
  root.write("/host/konto.users", "ivra-konto ada " + sha256_hex(secret) + "\n");
  root.write("/host/konto.conf", "device=manual\nexchange=ok\n");
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(click_exact(app, "Accounts", "button"));
  ASSERT_TRUE(app.wait_name("Accounts on this device", "label"));
  std::string before = frame(app, png_path("accounts-e2e-before"));

  // Add an account with its password: the password goes to the tool's
  // standard input only and never shows in the reader's tree.
  ASSERT_TRUE(fill(app, "Sign-in name", "ada"));
  ASSERT_TRUE(fill(app, "Account password", secret));
  EXPECT_TRUE(tree_free_of(app, secret));
  ASSERT_TRUE(click_exact(app, "Add account", "button"));
  ASSERT_TRUE(app.wait_name("Done: angemeldet als ada", "label"));
  EXPECT_NE(root.read("/etc/konten").find("\tivra-konto\t\tpasswort\tada\n"), std::string::npos);
  std::string log = root.read("/host/log/konto.log");
  EXPECT_NE(log.find("[--kennung=ada] stdin=secret"), std::string::npos) << log;
  EXPECT_EQ(log.find(secret), std::string::npos);
  EXPECT_EQ(app.out().find(secret), std::string::npos);
  EXPECT_TRUE(tree_free_of(app, secret));
  std::string after = frame(app, png_path("accounts-e2e-added"));
  EXPECT_NE(before, after);

  // Device sign-in: a code to confirm elsewhere, then the sign-in ends.
  ASSERT_TRUE(click_exact(app, "Sign in by code", "button"));
  ASSERT_FALSE(label_from(app, "Confirm on another device with the code").empty()) << app.run_tool({"tree"}).out;
  // The code the provider waits for (its record: token, code, provider).
  std::string waiting = root.read("/var/konto/device");
  std::string code = waiting.substr(waiting.find(' ') + 1, 8);
  ASSERT_TRUE(app.snapshot(png_path("accounts-e2e-code")));
  EXPECT_EQ(app.out().find(code), std::string::npos);  // never in a trace line
  root.write("/host/konto.approved", code + "\n");
  ASSERT_TRUE(click_exact(app, "Sign in by code", "button"));
  ASSERT_TRUE(app.wait_name("Done: Geraet angemeldet", "label"));
  EXPECT_NE(root.read("/etc/konten").find("geraet-" + code.substr(4)), std::string::npos);

  // Booking: the device sign-in with the exchange.
  root.write("/host/konto.conf", "device=auto\nexchange=ok\n");
  ASSERT_TRUE(click_exact(app, "Book this device", "button"));
  ASSERT_TRUE(click_exact(app, "Book this device", "button"));
  ASSERT_TRUE(app.wait_name("The device is booked.", "label"));
  ASSERT_TRUE(app.wait_name("Booking: this device is booked", "label"));
  EXPECT_FALSE(root.read("/var/marvotelin/account").empty());

  // Sign out the first account of the list (selected from the start).
  std::string first_id = root.read("/etc/konten").substr(0, root.read("/etc/konten").find('\t'));
  ASSERT_TRUE(click_exact(app, "Sign out", "button"));
  ASSERT_TRUE(app.wait_name("The account was signed out.", "label"));
  EXPECT_EQ(root.read("/etc/konten").find(first_id + "\t"), std::string::npos);
  EXPECT_FALSE(root.exists("/tmp/konto.aus"));
  EXPECT_EQ(app.close_and_wait(), 0);
}

// A sign-in whose tool never ends: the tool is stopped at the time limit (cut
// short here by the host's spawn_wait_max_ms, which the start-up's own tool
// runs leave room enough), the page says so, and the window answers the
// driving tool's tree again.
TEST_F(AccountsPagesE2e, ASignInThatNeverEndsIsStopped) {
  root.host_conf("spawn_wait_max_ms=5000\n");
  root.write("/host/fail/konto.anmelden", "hang\n");
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(click_exact(app, "Accounts", "button"));
  ASSERT_TRUE(app.wait_name("Accounts on this device", "label"));
  ASSERT_TRUE(fill(app, "Sign-in name", "ada"));
  ASSERT_TRUE(fill(app, "Account password", "Geheim-4711"));
  ASSERT_TRUE(click_exact(app, "Add account", "button"));
  ToolResult tree = app.run_tool({"tree"});
  EXPECT_EQ(tree.status, 0);
  // The wrapped status is named whole.
  EXPECT_NE(tree.out.find("\"The account tool did not answer in time and was stopped.\"\n"), std::string::npos)
      << tree.out;
  EXPECT_NE(app.out().find(" konto=[The account tool did not answer in time and was stopped.] "), std::string::npos);
  EXPECT_TRUE(app.snapshot(png_path("accounts-e2e-stopped")));
  EXPECT_FALSE(root.exists("/etc/konten"));
  EXPECT_FALSE(root.exists("/tmp/konto.aus"));
  EXPECT_EQ(app.close_and_wait(), 0);
}

TEST_F(AccountsPagesE2e, PasswordAndPinJourney) {
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(click_exact(app, "Password", "button"));
  ASSERT_TRUE(app.wait_name("Signed in as ada", "label"));
  std::string before = frame(app, png_path("password-e2e-before"));
  ASSERT_TRUE(fill(app, "New password", "Lindenbaum 7"));
  ASSERT_TRUE(fill(app, "New password again", "Lindenbaum 7"));
  EXPECT_TRUE(tree_free_of(app, "Lindenbaum"));
  ASSERT_TRUE(click_exact(app, "Set password", "button"));
  ASSERT_TRUE(app.wait_name("Password set for ada", "label"));
  std::string shadow = root.read("/etc/shadow");
  size_t at = shadow.find("ada:");
  ASSERT_NE(at, std::string::npos) << shadow;
  std::string hash = shadow.substr(at + 4, shadow.find(':', at + 4) - at - 4);
  EXPECT_TRUE(password_verify(hash.c_str(), "Lindenbaum 7"));
  EXPECT_EQ(app.out().find("Lindenbaum"), std::string::npos);

  ASSERT_TRUE(fill(app, "New PIN", "2580"));
  ASSERT_TRUE(click_exact(app, "Set PIN", "button"));
  ASSERT_TRUE(app.wait_name("PIN set.", "label"));
  EXPECT_NE(root.read("/etc/pin").find("ada:"), std::string::npos);
  EXPECT_EQ(root.read("/etc/pin").find("2580"), std::string::npos);  // only its keyed digest
  EXPECT_EQ(pin_verify("ada", "2580", nullptr), PIN_OK);
  EXPECT_NE(before, frame(app, png_path("password-e2e-after")));
  ASSERT_TRUE(fill(app, "Current PIN", "2580"));
  ASSERT_TRUE(click_exact(app, "Remove PIN", "button"));
  ASSERT_TRUE(app.wait_name("PIN removed.", "label"));
  EXPECT_EQ(pin_status("ada", nullptr, nullptr), PIN_NONE);
  EXPECT_EQ(app.close_and_wait(), 0);
}

TEST_F(AccountsPagesE2e, PackagePageJourney) {
  // The program runs as the root's own /bin/settings, which the service knows.
  std::string program = RunningSettings::installed_in_root(root);
  BusService service{root};
  ASSERT_TRUE(service.start_service());
  root.write("/var/travin/apps/player", "volume=35\n");
  RunningSettings app(root, {"debug"}, true, program);
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(click_exact(app, "Music player", "button"));
  ASSERT_TRUE(app.wait_name("Volume (0 to 100)", "label"));
  // The value the service holds, and the default of a field it does not.
  A11yTree t = app.tree();
  EXPECT_TRUE(t.find("35", "textfield"));
  EXPECT_TRUE(t.find("/users/music", "textfield"));
  std::string before = frame(app, png_path("package-e2e-before"));
  ASSERT_TRUE(click_exact(app, "Shuffle", "checkbox"));
  ASSERT_TRUE(app.wait_name("Saved.", "label"));
  EXPECT_NE(root.read("/var/travin/apps/player").find("shuffle=true\n"), std::string::npos)
      << root.read("/var/travin/apps/player");
  ASSERT_TRUE(fill(app, "Volume (0 to 100)", "80"));
  ASSERT_TRUE(app.key("Enter") && app.idle());
  EXPECT_NE(root.read("/var/travin/apps/player").find("volume=80\n"), std::string::npos)
      << root.read("/var/travin/apps/player");
  EXPECT_NE(before, frame(app, png_path("package-e2e-after")));
  std::string out = app.out();
  EXPECT_NE(out.find(" pkg=[Saved.]\n"), std::string::npos);
  EXPECT_EQ(app.close_and_wait(), 0);
}
