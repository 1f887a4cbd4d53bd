// The display, mouse, power, network and time pages end to end: the real
// program started from the root's own /bin/settings beside the settings
// service, driven by the names a screen reader hears through the driving
// tool, checked on disk, in the service and in the window's pixels. Where the
// service must refuse or ask for a confirmation, its stand-in answers from a
// script; where it is absent, none runs.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/settings/screen_test.h"
#include "tests/support/bus_service.h"
#include "tests/support/running_settings.h"

namespace {

class DeviceJourney : public ScreenTest {
 protected:
  BusService service{root};
  // The program as the README's run command starts it: the root's own
  // /bin/settings, with the UI trace on.
  std::string program;

  void SetUp() override {
    ScreenTest::SetUp();
    program = RunningSettings::installed_in_root(root);
  }

  // The status line as the last state trace line names it.
  static std::string status(const RunningSettings& app) {
    std::string out = app.out();
    size_t at = out.rfind("settings: stand ");
    if (at == std::string::npos) return "";
    size_t open = out.find("status=[", at), close = out.find("]\n", at);
    return open == std::string::npos || close == std::string::npos ? "" : out.substr(open + 8, close - open - 8);
  }

  // Waits (bounded) until the status line reads the text.
  static bool wait_status(RunningSettings& app, const std::string& text, int seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    do {
      if (status(app) == text) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      app.idle();
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

  // The stored value of a key in the real service's state, "" when none.
  std::string service_value(const std::string& key) const {
    return conf_value(root.exists("/var/travin/settings") ? root.read("/var/travin/settings") : "", key, "");
  }

  bool kernel_has(const std::string& line) const {
    std::string s = root.exists("/host/kernel.state") ? "\n" + root.read("/host/kernel.state") : "";
    return s.find("\n" + line + "\n") != std::string::npos;
  }

  // Requests the stand-in logged, whole.
  std::vector<std::string> logged() const {
    std::vector<std::string> out;
    for (const LoggedRequest& r : service.requests()) out.push_back(r.text);
    return out;
  }

  // The stand-in in place of the service, answering every request with the
  // answer lines given ("! silent" and the like allowed).
  bool standin(const std::string& answer) {
    service.stop();
    return service.start("?*\n" + answer + "\n");
  }

  // Opens a dropdown by its name and takes the row (from 0) with the keys.
  static bool choose(RunningSettings& app, const std::string& name, int row) {
    if (!app.click_name(name, "dropdown") || !app.idle()) return false;
    // The menu opens on the current choice: up to the first item (Up stays
    // there), then down to the row.
    constexpr int MENU_ITEMS_MAX = 8;
    for (int i = 0; i + 1 < MENU_ITEMS_MAX; i++)
      if (!app.key("Up")) return false;
    for (int i = 0; i < row; i++)
      if (!app.key("Down")) return false;
    return app.key("Enter") && app.idle();
  }

  // Replaces a field's text, found by its name.
  static bool set_field(RunningSettings& app, const std::string& name, const std::string& text) {
    return app.click_name(name, "textfield") && app.key("Ctrl+A") && app.key("Delete") && app.type(text) &&
           app.idle();
  }

  // Pixels that differ between two snapshots.
  static long changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    long n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) n += a[i] != b[i];
    return n;
  }
  std::vector<uint32_t> shot(RunningSettings& app, const std::string& name) {
    std::vector<uint32_t> px;
    if (!app.snapshot(png_path(name))) return px;
    for (long y = 0; y < app.height(); y++)
      for (long x = 0; x < app.width(); x++) px.push_back(app.pixel(x, y));
    return px;
  }
};

}  // namespace

TEST_F(DeviceJourney, MouseWithEveryAnswerOfTheService) {
  ASSERT_TRUE(service.start_service());
  RunningSettings app(root, {"debug"}, true, program);
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(app.click_name("Mouse", "button"));
  ASSERT_TRUE(app.wait_name("Natural scrolling", "checkbox"));
  std::vector<uint32_t> before = shot(app, "devices-mouse-before");
  // The service takes it: nothing written here.
  ASSERT_TRUE(app.click_name("Natural scrolling", "checkbox"));
  ASSERT_TRUE(wait_status(app, "Mouse settings saved."));
  EXPECT_EQ(service_value("mouse.natural"), "1");
  ASSERT_TRUE(app.click_name("Pointer speed", "slider"));
  ASSERT_TRUE(app.idle());
  std::string speed = service_value("mouse.speed");
  EXPECT_GT(std::stoi(speed.empty() ? "0" : speed), 150);
  EXPECT_LT(std::stoi(speed.empty() ? "0" : speed), 260);
  EXPECT_FALSE(root.exists("/etc/mouse.conf"));
  EXPECT_GT(changed(before, shot(app, "devices-mouse-saved")), 50);
  // Refused, then a confirmation asked: neither writes the file.
  ASSERT_TRUE(standin("= err denied"));
  ASSERT_TRUE(app.click_name("Gestures", "checkbox"));
  ASSERT_TRUE(wait_status(app, "The settings service refused the change."));
  ASSERT_TRUE(standin("= confirm 5"));
  ASSERT_TRUE(app.click_name("Show the frame rate", "checkbox"));
  ASSERT_TRUE(wait_status(app, "The settings service wants the change confirmed; it is not saved."));
  EXPECT_EQ(logged().back(), "call settings.set\nkey=debug.fps\nvalue=1\n");
  EXPECT_FALSE(root.exists("/etc/mouse.conf"));
  // No service: the page writes the file, with every value as the page holds it.
  service.stop();
  ASSERT_TRUE(app.click_name("Natural scrolling", "checkbox"));
  ASSERT_TRUE(wait_status(app, "Mouse settings saved."));
  ASSERT_TRUE(root.exists("/etc/mouse.conf"));
  EXPECT_EQ(root.read("/etc/mouse.conf"), "# /etc/mouse.conf -- written by settings\nspeed=" + speed +
                                              "\naccel=0\nnatural=false\ngestures=true\nfps=true\n");
  EXPECT_EQ(app.close_and_wait(), 0);
}

TEST_F(DeviceJourney, PowerWithEveryAnswerOfTheService) {
  ASSERT_TRUE(service.start_service());
  RunningSettings app(root, {"debug"}, true, program);
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(app.click_name("Power", "button"));
  ASSERT_TRUE(app.wait_name("Lid closed on battery", "dropdown"));
  std::vector<uint32_t> before = shot(app, "devices-power-before");
  ASSERT_TRUE(choose(app, "Lid closed on battery", 3));
  ASSERT_TRUE(wait_status(app, "Power settings saved."));
  EXPECT_EQ(service_value("power.lid.battery"), "shutdown");
  ASSERT_TRUE(app.click_name("Screen off on mains", "slider"));
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(service_value("power.screen.mains"), "1800");  // the middle: 30 minutes
  EXPECT_FALSE(root.exists("/etc/power.conf"));
  EXPECT_GT(changed(before, shot(app, "devices-power-saved")), 50);
  ASSERT_TRUE(standin("= err denied"));
  ASSERT_TRUE(choose(app, "Profile on mains", 2));
  ASSERT_TRUE(wait_status(app, "The settings service refused the change."));
  ASSERT_TRUE(standin("= confirm 8"));
  ASSERT_TRUE(choose(app, "Profile on battery", 1));
  ASSERT_TRUE(wait_status(app, "The settings service wants the change confirmed; it is not saved."));
  EXPECT_EQ(logged().back(), "call settings.set\nkey=power.profile.battery\nvalue=balanced\n");
  EXPECT_FALSE(root.exists("/etc/power.conf"));
  service.stop();
  ASSERT_TRUE(choose(app, "Lid closed on mains", 2));
  ASSERT_TRUE(wait_status(app, "Power settings saved."));
  // The page showed the values in force, the service's own standby on mains
  // (30 minutes) among them, and writes those.
  EXPECT_EQ(root.read("/etc/power.conf"),
            "# /etc/power.conf -- written by settings\nlid_bat=shutdown\nlid_ac=nothing\nscreen_bat=300\n"
            "screen_ac=1800\nstandby_bat=900\nstandby_ac=1800\nprofile_bat=balanced\nprofile_ac=performance\n"
            "bright_bat=101\nbright_ac=101\n");
  EXPECT_EQ(app.close_and_wait(), 0);
}

// The values in force: what the service holds shows again after leaving the
// page and after a restart, not the defaults of a fallback file that was
// never written.
TEST_F(DeviceJourney, MouseAndPowerShowTheValuesInForceAgain) {
  ASSERT_TRUE(service.start_service());
  auto node = [](const RunningSettings& app, const std::string& name, const std::string& role) {
    A11yTree tree = app.tree();
    const A11yViewNode* n = tree.find(name, role);
    return n ? *n : A11yViewNode{};
  };
  auto checked = [&](const RunningSettings& app) {
    return (node(app, "Natural scrolling", "checkbox").states & A11Y_VIEW_CHECKED) != 0;
  };
  uint64_t speed_shown = 0, screen_shown = 0;
  // Each page entered again shows what was set.
  auto expect_in_force = [&](RunningSettings& app) {
    ASSERT_TRUE(app.click_name("Mouse", "button"));
    ASSERT_TRUE(app.wait_name("Natural scrolling", "checkbox"));
    EXPECT_TRUE(checked(app));
    EXPECT_EQ(node(app, "Pointer speed", "slider").value, speed_shown);
    ASSERT_TRUE(app.click_name("Power", "button"));
    ASSERT_TRUE(app.wait_name("Screen off on battery", "slider"));
    EXPECT_EQ(node(app, "Screen off on battery", "slider").value, screen_shown);
  };
  {
    RunningSettings app(root, {"debug"}, true, program);
    ASSERT_TRUE(app.started()) << app.out();
    ASSERT_TRUE(app.click_name("Mouse", "button"));
    ASSERT_TRUE(app.wait_name("Natural scrolling", "checkbox"));
    uint64_t speed_default = node(app, "Pointer speed", "slider").value;
    ASSERT_FALSE(checked(app));
    ASSERT_TRUE(app.click_name("Natural scrolling", "checkbox"));
    ASSERT_TRUE(wait_status(app, "Mouse settings saved."));
    ASSERT_TRUE(app.click_name("Pointer speed", "slider"));
    ASSERT_TRUE(app.idle());
    EXPECT_EQ(service_value("mouse.natural"), "1");
    speed_shown = node(app, "Pointer speed", "slider").value;
    ASSERT_NE(speed_shown, speed_default);
    ASSERT_TRUE(app.click_name("Power", "button"));
    ASSERT_TRUE(app.wait_name("Screen off on battery", "slider"));
    ASSERT_TRUE(app.click_name("Screen off on battery", "slider"));
    ASSERT_TRUE(app.idle());
    EXPECT_EQ(service_value("power.screen.battery"), "1800");  // the middle: 30 minutes
    screen_shown = node(app, "Screen off on battery", "slider").value;
    expect_in_force(app);
    EXPECT_EQ(app.close_and_wait(), 0);
  }
  // A new start shows them too.
  RunningSettings app(root, {"debug"}, true, program);
  ASSERT_TRUE(app.started()) << app.out();
  expect_in_force(app);
  // The service took every change: no fallback file was written.
  EXPECT_FALSE(root.exists("/etc/mouse.conf"));
  EXPECT_FALSE(root.exists("/etc/power.conf"));
  EXPECT_EQ(app.close_and_wait(), 0);
}

// The driver's keep-or-revert countdown runs on the program's clock, held
// still here: it ends only when the test moves the clock past it, however
// long the steps before take on a busy machine.
TEST_F(DeviceJourney, DisplayModeRevertsThenIsKeptAndBrightnessChanges) {
  root.host_conf("clock=held\ndisplay_test_ms=15000\n");
  ASSERT_TRUE(service.start_service());
  RunningSettings app(root, {"debug"}, true, program);
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(app.click_name("Display", "button"));
  ASSERT_TRUE(app.wait_name("Display modes", "list"));
  std::vector<uint32_t> before = shot(app, "devices-display-before");
  // The first row the list shows: a mode other than the current one.
  A11yTree tree = app.tree();
  const A11yViewNode* list = tree.find("Display modes", "list");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(app.click(list->x + 40, list->y + 16));
  ASSERT_TRUE(app.click_name("Apply", "button"));
  ASSERT_TRUE(app.idle());
  std::string set = status(app);
  ASSERT_EQ(set.rfind("Display mode set: ", 0), 0u) << set;
  std::string mode = set.substr(18);
  ASSERT_NE(mode, "1920 x 1080");
  EXPECT_GT(changed(before, shot(app, "devices-display-testing")), 50);
  // Left alone to the countdown's end, the driver goes back and the page says so.
  ASSERT_TRUE(app.tool({"advance", "15000"}));
  ASSERT_TRUE(wait_status(app, "The display mode was reverted."));
  EXPECT_TRUE(app.wait_name("Resolution: 1920 x 1080", "label"));
  // The list marks the mode in force again: Apply alone keeps it.
  ASSERT_TRUE(app.click_name("Apply", "button"));
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(status(app), "Display mode set: 1920 x 1080");
  // A mode chosen anew and kept stays past the countdown's end.
  tree = app.tree();
  list = tree.find("Display modes", "list");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(app.click(list->x + 40, list->y + 16));
  ASSERT_TRUE(app.click_name("Apply", "button"));
  ASSERT_TRUE(app.idle());
  set = status(app);
  ASSERT_EQ(set.rfind("Display mode set: ", 0), 0u) << set;
  mode = set.substr(18);
  ASSERT_NE(mode, "1920 x 1080");
  ASSERT_TRUE(app.click_name("Keep this mode", "button"));
  ASSERT_TRUE(wait_status(app, "The new display mode is kept."));
  std::string width = mode.substr(0, mode.find(' '));
  EXPECT_TRUE(kernel_has("display_width=" + width)) << root.read("/host/kernel.state");
  ASSERT_TRUE(app.tool({"advance", "20000"}));
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(status(app), "The new display mode is kept.");
  // Brightness 200 %: the service takes half of it and hands it to the driver.
  ASSERT_TRUE(choose(app, "Brightness", 5));
  ASSERT_TRUE(app.click_name("Apply", "button"));
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(service_value("display.brightness"), "100");
  EXPECT_TRUE(kernel_has("display_brightness=200")) << root.read("/host/kernel.state");
  EXPECT_EQ(app.close_and_wait(), 0);
}

TEST_F(DeviceJourney, NetworkFixedAddressAndDhcp) {
  ASSERT_TRUE(service.start_service());
  RunningSettings app(root, {"debug"}, true, program);
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(app.click_name("Network", "button"));
  ASSERT_TRUE(app.wait_name("Fixed address", "textfield"));
  std::vector<uint32_t> before = shot(app, "devices-network-before");
  ASSERT_TRUE(set_field(app, "Fixed address", "10.0.0.9"));
  ASSERT_TRUE(set_field(app, "Gateway address", "10.0.0.1"));
  ASSERT_TRUE(app.click_name("Apply", "button"));
  // The service asks first; the confirm button answers.
  ASSERT_TRUE(wait_status(app, "Please confirm: net.fixed"));
  ASSERT_TRUE(app.click_name("Confirm", "button"));
  ASSERT_TRUE(wait_status(app, "Done: net.fixed"));
  EXPECT_TRUE(kernel_has("net_address=10.0.0.9")) << root.read("/host/kernel.state");
  EXPECT_TRUE(kernel_has("net_gateway=10.0.0.1")) << root.read("/host/kernel.state");
  EXPECT_FALSE(root.exists("/etc/network.conf"));
  ASSERT_TRUE(app.wait_name("Address: 10.0.0.9", "label"));
  EXPECT_GT(changed(before, shot(app, "devices-network-fixed")), 50);
  // DHCP through the service, confirmed: the service starts /bin/dhcp.
  ASSERT_TRUE(choose(app, "Address mode", 0));
  ASSERT_TRUE(app.click_name("Apply", "button"));
  ASSERT_TRUE(wait_status(app, "Please confirm: net.dhcp"));
  ASSERT_TRUE(app.click_name("Confirm", "button"));
  ASSERT_TRUE(wait_status(app, "Done: net.dhcp"));
  EXPECT_EQ(service_value("net.dhcp"), "true");
  // Without the service the page writes the file and starts /bin/dhcp itself.
  service.stop();
  root.remove("/var/dhcp/lease");
  ASSERT_TRUE(app.click_name("Apply", "button"));
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(status(app).rfind("The settings service cannot be reached; DHCP started as process ", 0), 0u)
      << status(app);
  EXPECT_EQ(root.read("/etc/network.conf"), "modus=dhcp\n");
  for (int i = 0; i < 2000 && !root.exists("/var/dhcp/lease"); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(root.exists("/var/dhcp/lease"));
  EXPECT_EQ(app.close_and_wait(), 0);
}

// The clock line on the held clock (15 January 2024, 20:34:30 UTC, the
// kernel's zone UTC+1): a zone applied shows its time at once, and the line
// goes on with the minutes while the page stays open and untouched.
TEST_F(DeviceJourney, TheClockLineFollowsTheZoneAndTheMinutes) {
  root.host_conf("clock=held\nclock_epoch=1705350870\nzone_minutes=60\nzone_flags=1\n");
  RunningSettings app(root, {"debug"}, true, program);
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(app.click_name("Date and time", "button"));
  ASSERT_TRUE(app.wait_name("Date and time: 2024-01-15 21:34", "label"));
  ASSERT_TRUE(choose(app, "Region", 3));  // North America: its first zone, UTC-5 without daylight saving now
  ASSERT_TRUE(app.click_name("Apply", "button"));
  ASSERT_TRUE(wait_status(app, "The time zone is set and saved."));
  EXPECT_TRUE(app.wait_name("Date and time: 2024-01-15 15:34", "label"));
  ASSERT_TRUE(app.tool({"advance", "30000"}));
  EXPECT_TRUE(app.wait_name("Date and time: 2024-01-15 15:35", "label"));
  ASSERT_TRUE(app.tool({"advance", "3600000"}));
  EXPECT_TRUE(app.wait_name("Date and time: 2024-01-15 16:35", "label"));
  EXPECT_EQ(app.close_and_wait(), 0);
}

TEST_F(DeviceJourney, TimeZoneChosenAndApplied) {
  RunningSettings app(root, {"debug"}, true, program);
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(app.click_name("Date and time", "button"));
  ASSERT_TRUE(app.wait_name("Region", "dropdown"));
  std::vector<uint32_t> before = shot(app, "devices-time-before");
  ASSERT_TRUE(choose(app, "Region", 3));  // North America
  A11yTree tree = app.tree();
  const A11yViewNode* zone = tree.find("Time zone", "dropdown");
  ASSERT_NE(zone, nullptr);
  std::string city = zone->description;  // the first zone of the region, as the dropdown shows it
  ASSERT_FALSE(city.empty());
  ASSERT_TRUE(app.click_name("Apply", "button"));
  ASSERT_TRUE(wait_status(app, "The time zone is set and saved."));
  std::string conf = root.read("/etc/time.conf");
  EXPECT_NE(conf.find("\nzone=" + city + "\n"), std::string::npos) << conf;
  EXPECT_EQ(conf.rfind("offset=-", 0), 0u) << conf;  // west of UTC
  EXPECT_NE(root.read("/host/kernel.state").find("zone_flags=2"), std::string::npos);  // west bit, rule us
  EXPECT_GT(changed(before, shot(app, "devices-time-applied")), 50);
  EXPECT_EQ(app.close_and_wait(), 0);
}
