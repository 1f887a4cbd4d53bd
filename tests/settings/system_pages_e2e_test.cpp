// The system pages end to end: the real program, started as the root's own
// /bin/settings beside the root's settings service as the run command starts
// them, driven through the driving tool by the names a screen reader hears,
// checked in the service's state, the files of the root and the window's
// pixels.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/settings/screen_test.h"
#include "tests/support/bus_service.h"
#include "tests/support/running_settings.h"

namespace {

// Lengths of the element layer at scale 1: a table's rows begin below its
// header band, a dropdown's menu just below the dropdown.
constexpr long TABLE_INSET = 2, TABLE_HEADER = 28, SERVICE_ROW = 22, LIST_ROW = 28;
constexpr long MENU_TOP = 2 + 4, MENU_ROW = 28;

class SystemPages : public ScreenTest {
 protected:
  BusService service{root};
  std::string program;

  void SetUp() override {
    ScreenTest::SetUp();
    root.mkdir("/users");
    program = RunningSettings::installed_in_root(root);
    ASSERT_TRUE(service.start_service()) << "is the service built?";
  }

  // The value of a key in the service's own store ("" when never set).
  std::string stored(const std::string& key) const {
    return conf_value(root.read("/var/travin/settings"), key, "");
  }
  bool audited(const std::string& what) const {
    return root.read("/var/travin/audit").find(what) != std::string::npos;
  }

  static const A11yViewNode* node(RunningSettings& app, const std::string& name, const std::string& role) {
    static A11yTree t;
    t = app.tree();
    return t.find(name, role);
  }
  // A row of a table (titles above its rows) or of a list (none), found by
  // its name and clicked.
  static bool click_row(RunningSettings& app, const std::string& table, long row) {
    const A11yViewNode* n = node(app, table, "table");
    long top = TABLE_INSET + TABLE_HEADER, row_h = SERVICE_ROW;
    if (!n) {
      n = node(app, table, "list");
      top = TABLE_INSET;
      row_h = LIST_ROW;
    }
    if (!n) return false;
    return app.click(n->x + 40, n->y + top + row * row_h + row_h / 2) && app.idle();
  }
  // A text field found by its accessible description: replaces its text.
  // A field found by the name it is heard under.
  static bool type_into(RunningSettings& app, const std::string& name, const std::string& text) {
    A11yTree t = app.tree();
    for (const A11yViewNode& n : t.nodes)
      if (n.name == name)
        return app.click(n.x + n.w / 2, n.y + n.h / 2) && app.key("Ctrl+A") && app.key("Delete") &&
               app.type(text) && app.idle();
    return false;
  }
  // Opens a dropdown by its caption and chooses the menu's row.
  static bool choose(RunningSettings& app, const std::string& caption, long row) {
    const A11yViewNode* n = node(app, caption, "dropdown");
    if (!n) return false;
    long x = n->x + 20, y = n->y + n->h + MENU_TOP + row * MENU_ROW + MENU_ROW / 2;
    return app.click(n->x + n->w / 2, n->y + n->h / 2) && app.idle() && app.click(x, y) && app.idle();
  }
  static bool open(RunningSettings& app, const std::string& page, const std::string& shows, const std::string& role) {
    return app.click_name(page, "button") && app.wait_name(shows, role);
  }
  // How many pixels of the page column differ between two snapshots.
  static long changed(RunningSettings& app, const std::string& png, const std::vector<uint32_t>& before) {
    if (!app.snapshot(png_path(png))) return -1;
    long n = 0;
    for (long y = 60, i = 0; y < app.height(); y++)
      for (long x = 250; x < app.width(); x++, i++) n += (size_t)i < before.size() && app.pixel(x, y) != before[i];
    return n;
  }
  static std::vector<uint32_t> page_pixels(RunningSettings& app, const std::string& png) {
    std::vector<uint32_t> out;
    if (!app.snapshot(png_path(png))) return out;
    for (long y = 60; y < app.height(); y++)
      for (long x = 250; x < app.width(); x++) out.push_back(app.pixel(x, y));
    return out;
  }
};

}  // namespace

// A harmless key at once, a critical one after Confirm and back with Undo,
// a value the service refuses.
TEST_F(SystemPages, SystemSettingsJourney) {
  RunningSettings app(root, {"debug"}, true, program);
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(open(app, "System settings", "Keys of the settings service", "table")) << app.out();
  std::vector<uint32_t> before = page_pixels(app, "e2e-system-before");

  ASSERT_TRUE(click_row(app, "Keys of the settings service", 7));  // net.dhcp
  ASSERT_TRUE(type_into(app, "New value for the picked key", "false"));
  ASSERT_TRUE(app.click_name("Set value", "button"));
  ASSERT_TRUE(app.wait_name("Please confirm: net.dhcp", "label")) << app.out();
  EXPECT_EQ(stored("net.dhcp"), "");
  ASSERT_TRUE(app.click_name("Confirm", "button"));
  ASSERT_TRUE(app.wait_name("Done: net.dhcp", "label"));
  EXPECT_EQ(stored("net.dhcp"), "false");
  ASSERT_TRUE(app.click_name("Undo last change", "button"));
  ASSERT_TRUE(app.wait_name("The last change was undone.", "label"));
  EXPECT_EQ(stored("net.dhcp"), "true");

  ASSERT_TRUE(click_row(app, "Keys of the settings service", 0));  // display.brightness
  ASSERT_TRUE(type_into(app, "New value for the picked key", "70"));
  ASSERT_TRUE(app.click_name("Set value", "button"));
  ASSERT_TRUE(app.wait_name("Done: display.brightness", "label"));
  EXPECT_EQ(stored("display.brightness"), "70");
  ASSERT_TRUE(type_into(app, "New value for the picked key", "5"));
  ASSERT_TRUE(app.click_name("Set value", "button"));
  ASSERT_TRUE(app.wait_name("Refused: err bad value", "label"));
  EXPECT_EQ(stored("display.brightness"), "70");
  EXPECT_TRUE(audited("client=settings verb=confirm action=net.dhcp decision=allow result=ok"));
  EXPECT_TRUE(audited("client=settings verb=undo action=net.dhcp decision=allow result=ok"));
  EXPECT_GT(changed(app, "e2e-system-after", before), 100);
  EXPECT_EQ(app.close_and_wait(), 0);
}

// Revoke, grant and block, each in the service's rights, and all three on
// the audit log page.
TEST_F(SystemPages, RightsAndAuditLogJourney) {
  // Another program of the root that the service counts as a client.
  install_program(root, "/bin/probe", busreq_binary());
  ASSERT_EQ(bus_request_as(root, root.host_path("/bin/probe"), {"call settings.get", "key=lock.idle"}).rc, 0);
  RunningSettings app(root, {"debug"}, true, program);
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(open(app, "Rights", "Rules", "table")) << app.out();
  std::vector<uint32_t> before = page_pixels(app, "e2e-rights-before");

  ASSERT_TRUE(click_row(app, "Rules", 1));  // rule 2: the taskbar may read the display keys
  ASSERT_TRUE(app.click_name("Revoke the selected rule", "button"));
  ASSERT_TRUE(app.wait_name("Done: revoked rule 2", "label")) << app.out();
  EXPECT_EQ(root.read("/var/travin/rights").find("taskbar"), std::string::npos);
  ASSERT_TRUE(app.click_name("Let the assistant change the display", "button"));
  ASSERT_TRUE(app.wait_name("Done: granted rule", "label"));
  EXPECT_NE(root.read("/var/travin/rights").find("allow quillo settings.display.* write until="), std::string::npos);
  // The clients are listed in the order the service keeps them; it writes
  // its file once it is idle.
  std::string clients = root.read("/var/travin/clients");
  for (int i = 0; i < 500 && clients.find("client probe ") == std::string::npos; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    clients = root.read("/var/travin/clients");
  }
  long probe_row = clients.rfind("client probe ", 0) == 0 ? 0 : 1;
  ASSERT_NE(clients.find("client probe "), std::string::npos) << clients;
  ASSERT_TRUE(click_row(app, "Programs and their requests", probe_row));
  ASSERT_TRUE(app.click_name("Block the selected program", "button"));
  ASSERT_TRUE(app.wait_name("Done: blocked probe", "label")) << app.out();
  EXPECT_NE(root.read("/var/travin/rights").find("deny probe * permanent"), std::string::npos);
  EXPECT_GT(changed(app, "e2e-rights-after", before), 100);

  ASSERT_TRUE(open(app, "Audit log", "Audit log entries", "table"));
  EXPECT_EQ(trace_field(app.out(), "settings: protocol ", "rows"), 3) << app.out();
  for (const char* verb : {"verb=revoke action=2", "verb=grant action=quillo", "verb=block action=probe"})
    EXPECT_TRUE(audited(verb)) << verb;
  ASSERT_TRUE(app.snapshot(png_path("e2e-audit-log")));
  EXPECT_EQ(app.close_and_wait(), 0);
}

// Check, install and roll back the program; the system update with its
// confirmation.
TEST_F(SystemPages, UpdatesJourney) {
  RunningSettings app(root, {"debug"}, true, program);
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(open(app, "Updates", "Version 1.4.2", "label")) << app.out();
  std::vector<uint32_t> before = page_pixels(app, "e2e-update-before");
  ASSERT_TRUE(app.click_name("Check for updates", "button"));
  ASSERT_TRUE(app.wait_name("An update is ready to install", "label"));
  ASSERT_TRUE(app.click_name("Install the update", "button"));
  ASSERT_TRUE(app.wait_name("Version 1.5.0", "label"));
  EXPECT_NE(root.read("/var/travin/update").find("here=1.5.0"), std::string::npos);
  ASSERT_TRUE(app.click_name("Roll back", "button"));
  ASSERT_TRUE(app.wait_name("Version 1.4.2", "label"));
  ASSERT_TRUE(app.wait_name("Update rolled back", "label"));
  ASSERT_TRUE(app.click_name("Check for a system update", "button"));
  ASSERT_TRUE(app.wait_name("A system update is available", "label"));
  ASSERT_TRUE(app.click_name("Install the system update", "button"));
  ASSERT_TRUE(app.wait_name("Please confirm:", "label"));
  ASSERT_TRUE(app.click_name("Confirm", "button"));
  ASSERT_TRUE(app.wait_name("System update installed", "label"));
  EXPECT_NE(root.read("/var/travin/update").find("syshere=413"), std::string::npos);
  EXPECT_GT(changed(app, "e2e-update-after", before), 100);
  EXPECT_EQ(app.close_and_wait(), 0);
}

// The idle time chosen on the password page lands in the service.
TEST_F(SystemPages, ScreenLockJourney) {
  RunningSettings app(root, {"debug"}, true, program);
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(open(app, "Password", "Apply the lock time", "button")) << app.out();
  std::vector<uint32_t> before = page_pixels(app, "e2e-lock-before");
  ASSERT_TRUE(choose(app, "5 minutes", 6));
  ASSERT_TRUE(app.wait_name("30 minutes", "dropdown"));
  ASSERT_TRUE(app.click_name("Apply the lock time", "button"));
  ASSERT_TRUE(app.wait_name("The lock time was saved.", "label"));
  EXPECT_EQ(stored("lock.idle"), "1800");
  EXPECT_FALSE(root.exists("/etc/sperre.conf"));
  EXPECT_GT(changed(app, "e2e-lock-after", before), 50);
  EXPECT_EQ(app.close_and_wait(), 0);
}

// German, once stored, shows in the status and in the rebuilt navigation.
TEST_F(SystemPages, LanguageJourney) {
  RunningSettings app(root, {"debug"}, true, program);
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(open(app, "Language", "English (US)", "dropdown")) << app.out();
  std::vector<uint32_t> before = page_pixels(app, "e2e-language-before");
  ASSERT_TRUE(choose(app, "English", 1));
  ASSERT_TRUE(app.wait_name("Deutsch", "dropdown"));
  ASSERT_TRUE(app.click_name("Apply", "button"));
  ASSERT_TRUE(app.wait_name("Sprache eingestellt: de", "label")) << app.out();
  ASSERT_TRUE(app.wait_name("Systemeinstellungen", "button"));
  EXPECT_EQ(stored("locale.language"), "de");
  EXPECT_EQ(root.read("/users/ada/config/locale"), "de\n");
  EXPECT_GT(changed(app, "e2e-language-after", before), 100);
  EXPECT_EQ(app.close_and_wait(), 0);
}

// A process's view of the network, set through the kernel.
TEST_F(SystemPages, NetViewJourney) {
  RunningSettings app(root, {"debug"}, true, program);
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(open(app, "Net view", "Processes", "list")) << app.out();
  std::vector<uint32_t> before = page_pixels(app, "e2e-netview-before");
  ASSERT_TRUE(click_row(app, "Processes", 1));  // pid 7
  ASSERT_TRUE(choose(app, "Real", 1));
  ASSERT_TRUE(app.click_name("Apply", "button"));
  ASSERT_TRUE(app.wait_name("View set for process 7", "label")) << app.out();
  EXPECT_GT(changed(app, "e2e-netview-after", before), 50);
  EXPECT_EQ(app.close_and_wait(), 0);
}

// The system report lands in /tmp of the root.
TEST_F(SystemPages, SystemReportJourney) {
  RunningSettings app(root, {}, true, program);
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(open(app, "Information", "Export the system report", "button")) << app.out();
  std::vector<uint32_t> before = page_pixels(app, "e2e-info-before");
  ASSERT_TRUE(app.click_name("Export the system report", "button"));
  ASSERT_TRUE(app.wait_name("Report saved.", "label")) << app.out();
  EXPECT_NE(app.out().find("settings: info export rc=0 bytes="), std::string::npos);
  EXPECT_EQ(root.read("/tmp/ivra-report.txt").rfind("ivra system report\n", 0), 0u);
  EXPECT_GT(changed(app, "e2e-info-after", before), 20);
  EXPECT_EQ(app.close_and_wait(), 0);
}
