// The package pages in the page rig: discovered from the apps' manifests of
// the default root, their values read and changed through the settings
// service (the host's own, and the rig's stand-in for confirmations, refusals,
// no service and a service that does not answer), and their layout.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "kernel/user/settings/build.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/pages/package/package_page.h"
#include "lib/base/msg.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/scroll_area.h"
#include "lib/settingsman/manifest.h"
#include "tests/support/page_rig.h"

namespace {

std::string msg(const char* key) { return msg_text(key); }

// The package page of an app, PAGE_NONE when there is none.
SettingsPage page_of_app(const char* app) {
  for (u64 j = 0; j < package_page_count; j++)
    if (std::string(manifest_app_name(manifest_page_app(package_pages.page_of[j]))) == app) return PAGE_PACKAGE_FIRST + j;
  return PAGE_NONE;
}

// The element id of a field of the current package page by its key.
i32 field(const char* key) {
  SettingsPage p = page_table.current;
  u64 j = p - PAGE_PACKAGE_FIRST;
  u64 first = package_page_first_record(j), n = package_page_record_count(j);
  for (u64 r = first; r < first + n; r++)
    if (manifest_record_kind(r) == MANIFEST_FIELD && std::string(manifest_record_key(r)) == key)
      return ID_PACKAGE_FIELD_FIRST + (i32)r;
  ADD_FAILURE() << "no field " << key;
  return 0;
}

std::string pkg_status() { return package_pages.status_line; }

// The last request that was not a getter's: the change a click sent.
std::string last_change(const PageRig& rig) {
  std::vector<std::string> asked = rig.service.requests();
  for (size_t i = asked.size(); i > 0; i--)
    if (asked[i - 1] != "call notiz.get\n") return asked[i - 1];
  return "";
}

// The service's stored values of an app (the host's service).
std::string stored(const PageRig& rig, const std::string& app) {
  std::string path = "/var/travin/apps/" + app;
  return rig.root.exists(path) ? rig.root.read(path) : "";
}

constexpr const char* NOTIZ_GET = "call notiz.get";
constexpr const char* NOTIZ_SET = "call notiz.set";

void open_notiz(PageRig& rig) {
  ASSERT_TRUE(rig.start({"debug"}));
  SettingsPage p = page_of_app("notiz");
  ASSERT_NE(p, PAGE_NONE);
  ASSERT_TRUE(rig.click((i32)page_nav_id(p)));
  ASSERT_EQ(rig.page(), p);
}

}  // namespace

PAGE_TEST(PackagePages, DiscoveredFromTheAppsManifests) {
  PageRig rig;
  ASSERT_TRUE(rig.start({"debug"}));
  ASSERT_EQ(package_page_count, 2u);  // wetter has no SETTINGS
  SettingsPage notiz = page_of_app("notiz"), player = page_of_app("player");
  ASSERT_NE(notiz, PAGE_NONE);
  ASSERT_NE(player, PAGE_NONE);
  EXPECT_STREQ(page_title(notiz), "Notes");
  EXPECT_STREQ(page_title(player), "Music player");
  EXPECT_EQ(page_category(notiz), CAT_PACKAGES);  // group word "apps"
  EXPECT_TRUE(rig.shown((i32)page_nav_id(notiz)));
  EXPECT_TRUE(rig.shown((i32)page_nav_id(player)));
  EXPECT_EQ(page_of_nav_id(ID_PACKAGE_NAV_FIRST + 2), PAGE_NONE);
  EXPECT_TRUE(package_page_has_right_column(notiz - PAGE_PACKAGE_FIRST));
  EXPECT_FALSE(package_page_has_right_column(player - PAGE_PACKAGE_FIRST));
  std::string out = rig.output();
  EXPECT_NE(out.find("settings: rect name=ptaba "), std::string::npos);
  EXPECT_NE(out.find("settings: rect name=ptabb "), std::string::npos);
  EXPECT_EQ(out.find("settings: rect name=ptabc "), std::string::npos);
}

TEST(PackagePages, ManifestsThatAreSkipped) {
  struct Case {
    const char* name;
    std::string settings;  // player's SETTINGS
    bool player;
  } cases[] = {
      {"another app named", "manifest 1\napp notiz2\npage p-main player.title x apps\nlabel player.title\n", false},
      {"a syntax error", "manifest 1\napp player\npage p-main player.title x apps\nfield volume\n", false},
      {"empty", "", false},
      {"exactly 3072 bytes", "", true},
      {"3073 bytes", "", false},
  };
  std::string body = "manifest 1\napp player\npage p-main player.title x apps\nlabel player.title\n";
  cases[3].settings = std::string(3072 - body.size() - 1, '#') + "\n" + body;
  cases[4].settings = "#" + cases[3].settings;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page_rig_isolated([&c] {
      PageRig rig;
      rig.root.write("/apps/player.prog/SETTINGS", c.settings);
      ASSERT_TRUE(rig.start());
      EXPECT_EQ(page_of_app("player") != PAGE_NONE, c.player);
      EXPECT_NE(page_of_app("notiz"), PAGE_NONE);  // the other app keeps its page
      EXPECT_EQ(package_page_count, c.player ? 2u : 1u);
    });
  }
}

PAGE_TEST(PackagePages, AnAppNameUnfitForAPathIsNeverRead) {
  PageRig rig;
  // The apps tool names an app that would lead out of /apps.
  rig.root.write("/bin/apprights", "#!/bin/sh\necho 'app .. 0 0 0 0 0 0 0'\necho 'app notiz 0 0 0 0 0 0 0'\n");
  chmod(rig.root.host_path("/bin/apprights").c_str(), 0755);
  rig.root.write("/.prog/SETTINGS", "manifest 1\napp ..\n");
  ASSERT_TRUE(rig.start());
  EXPECT_EQ(package_page_count, 1u);
  EXPECT_NE(page_of_app("notiz"), PAGE_NONE);
}

PAGE_TEST(PackagePages, ValuesReadAndChangedThroughTheHostsService) {
  PageRig rig;
  ASSERT_TRUE(rig.service.start_host()) << "is the service built?";
  rig.root.write("/var/travin/apps/notiz", "autosave=false\nfolder=/users/ada/notes\n");
  open_notiz(rig);
  // The getter's values, the default where the service holds none.
  EXPECT_EQ(rig.value(field("autosave")), 0);
  EXPECT_EQ(rig.text(field("folder")), "/users/ada/notes");
  EXPECT_EQ(pkg_status(), "");
  ASSERT_TRUE(rig.click(field("autosave")));
  EXPECT_EQ(pkg_status(), msg("settings.pkg.ok"));
  EXPECT_NE(stored(rig, "notiz").find("autosave=true\n"), std::string::npos) << stored(rig, "notiz");
  EXPECT_EQ(rig.value(field("autosave")), 1);
  // A text field applies on Enter with its text.
  ASSERT_TRUE(rig.set_text(field("folder"), "/users/ada/notizen"));
  rig.key("Enter");
  EXPECT_NE(stored(rig, "notiz").find("folder=/users/ada/notizen\n"), std::string::npos) << stored(rig, "notiz");
  std::vector<std::string> asked = rig.service.requests();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), "call notiz.get\n");  // the values are read again after a change
  EXPECT_NE(rig.output().find(" pkg=[" + msg("settings.pkg.ok") + "]\n"), std::string::npos);
}

PAGE_TEST(PackagePages, TheConfirmationHandshake) {
  PageRig rig;
  rig.service.answer(NOTIZ_GET, "ok\nautosave=yes\n");
  rig.service.confirm(NOTIZ_SET, 42);
  open_notiz(rig);
  i32 autosave = field("autosave"), folder = field("folder");
  ASSERT_TRUE(rig.click(autosave));
  EXPECT_EQ(last_change(rig), "call notiz.set\nautosave=false\n");
  EXPECT_EQ(pkg_status(), msg("settings.pkg.ask"));
  EXPECT_EQ(package_pages.pending_id, 42u);
  // The same field again confirms.
  rig.service.clear_rules();
  rig.service.answer(NOTIZ_GET, "ok\nautosave=yes\n");
  rig.service.ok("confirm 42");
  ASSERT_TRUE(rig.click(autosave));
  EXPECT_EQ(last_change(rig), "confirm 42\n");
  EXPECT_EQ(rig.service.requests().back(), "call notiz.get\n");  // then the values are read again
  EXPECT_EQ(pkg_status(), msg("settings.pkg.ok"));
  EXPECT_EQ(package_pages.pending_id, 0u);
  // Another field first: its own change goes out and the confirmation is dropped.
  rig.service.confirm(NOTIZ_SET, 43);
  ASSERT_TRUE(rig.click(autosave));
  ASSERT_EQ(package_pages.pending_id, 43u);
  ASSERT_TRUE(rig.click(folder));
  rig.key("Enter");
  EXPECT_EQ(last_change(rig), "call notiz.set\nfolder=/users/notes\n");
  EXPECT_EQ(package_pages.pending_record, (u64)(folder - ID_PACKAGE_FIELD_FIRST));
  // "confirm 0" leaves nothing pending: the field sends its change again.
  rig.service.clear_rules();
  rig.service.answer(NOTIZ_SET, "confirm 0\n");
  ASSERT_TRUE(rig.click(autosave));
  EXPECT_EQ(package_pages.pending_id, 0u);
  ASSERT_TRUE(rig.click(autosave));
  EXPECT_EQ(last_change(rig).rfind("call notiz.set\n", 0), 0u) << last_change(rig);
  // Entering the page again forgets the status.
  ASSERT_TRUE(rig.click((i32)page_nav_id(rig.page())));
  EXPECT_EQ(pkg_status(), "");
}

TEST(PackagePages, ServiceAnswersToAChange) {
  struct Case {
    const char* name;
    void (*setup)(RigService&);
    const char* key;
    bool waited;
  } cases[] = {
      {"refused", [](RigService& s) { s.refuse(NOTIZ_SET); }, "settings.pkg.err", false},
      {"no answer", [](RigService& s) { s.slow(NOTIZ_SET); }, "settings.bus.slow", true},
      {"ok", [](RigService& s) { s.ok(NOTIZ_SET); }, "settings.pkg.ok", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page_rig_isolated([&c] {
      PageRig rig;
      open_notiz(rig);
      c.setup(rig.service);
      u64 before = host_clock_ms();
      ASSERT_TRUE(rig.click(field("autosave")));
      EXPECT_EQ(pkg_status(), msg(c.key));
      EXPECT_EQ(host_clock_ms() - before >= 3000, c.waited);
    });
  }
}

PAGE_TEST(PackagePages, AGetterWithoutAnswerIsWaitedForOnce) {
  PageRig rig;
  rig.service.slow(NOTIZ_GET);
  size_t sent = rig.service.requests().size();
  u64 before = host_clock_ms();
  open_notiz(rig);
  // The three fields' getters went out together and the page waited for
  // them once, not field by field.
  EXPECT_LT(host_clock_ms() - before, 2 * 3000u);
  std::vector<std::string> asked = rig.service.requests();
  size_t getters = 0;
  for (size_t i = sent; i < asked.size(); i++) getters += asked[i] == "call notiz.get\n";
  EXPECT_EQ(getters, 3u);
  // No answer in time: the defaults show with the note that nothing was read.
  EXPECT_EQ(pkg_status(), msg("settings.bus.unread"));
  EXPECT_EQ(rig.value(field("autosave")), 1);
  EXPECT_EQ(rig.text(field("folder")), "/users/notes");
}

PAGE_TEST(PackagePages, WithoutTheServiceTheDefaultsShow) {
  PageRig rig;
  rig.service.absent();
  open_notiz(rig);
  EXPECT_EQ(pkg_status(), msg("settings.pkg.nobus"));
  EXPECT_EQ(rig.value(field("autosave")), 1);  // default yes
  EXPECT_EQ(rig.text(field("folder")), "/users/notes");
  ASSERT_TRUE(rig.click(field("autosave")));
  EXPECT_EQ(pkg_status(), msg("settings.pkg.nobus"));
  // The status note closes the left card.
  EXPECT_NE(rig.output().find(" pkg=[" + msg("settings.pkg.nobus") + "]\n"), std::string::npos);
}

PAGE_TEST(PackagePages, SettersOutsideTheAppAreRefusedUnsent) {
  PageRig rig;
  rig.root.write("/apps/notiz.prog/SETTINGS",
                 "manifest 1\napp notiz\npage notiz-main notiz.title note apps\n"
                 "field autosave bool notiz.autosave yes\nread player.get\nwrite player.set\n"
                 "field state status\nread notiz.get\n"
                 "field font choice notiz.font sans\nwrite notiz.set\n"
                 "field label text\nread notiz.get\nwrite notiz.set\n");
  rig.service.answer(NOTIZ_GET, "ok\nstate=\nlabel=plain\n");
  open_notiz(rig);
  // The getter of another app is never asked; the default stands.
  for (const std::string& r : rig.service.requests()) EXPECT_EQ(r.find("player."), std::string::npos) << r;
  EXPECT_EQ(rig.value(field("autosave")), 1);
  size_t asked = rig.service.requests().size();
  ASSERT_TRUE(rig.click(field("autosave")));
  EXPECT_EQ(pkg_status(), msg("settings.pkg.deny"));
  EXPECT_EQ(rig.service.requests().size(), asked);
  // A choice field shows nothing; a status field with an empty value shows
  // its label alone (none here); a text field without a label shows alone.
  EXPECT_FALSE(rig.shown(field("font")));
  EXPECT_FALSE(rig.shown(field("state")));
  EXPECT_TRUE(rig.shown(field("label")));
  EXPECT_EQ(rig.text(field("label")), "plain");
  // The fields in the page-element trace.
  u64 r = (u64)(field("autosave") - ID_PACKAGE_FIELD_FIRST);
  std::string name = std::string("pf") + (char)('a' + r / 26 % 26) + (char)('a' + r % 26);
  EXPECT_NE(rig.output().find("settings: rect name=" + name + " "), std::string::npos) << name;
}

PAGE_TEST(PackagePages, SixteenSwitchesAtMost) {
  PageRig rig;
  std::string m = "manifest 1\napp notiz\npage notiz-main notiz.title note apps\n";
  for (int i = 0; i < 20; i++) m += "field s" + std::to_string(i) + " bool notiz.autosave\n";
  m += "field state status notiz.folder\nread notiz.get\n";
  rig.root.write("/apps/notiz.prog/SETTINGS", m);
  rig.service.answer(NOTIZ_GET, "ok\nstate=ready\n");
  open_notiz(rig);
  int shown = 0;
  for (int i = 0; i < 20; i++) shown += rig.shown(field(("s" + std::to_string(i)).c_str()));
  EXPECT_EQ(shown, 16);
  EXPECT_FALSE(rig.shown(field("s16")));
  // The record after them is still laid out: the status line with its value.
  bool found = false;
  for (u64 d = 0; d < PACKAGE_RECORDS_SHOWN; d++)
    found = found || std::string(package_pages.status_texts[d]) == msg("notiz.folder") + ": ready";
  EXPECT_TRUE(found);
}

// A change that was not made leaves no switch flipped: the switch shows the
// value in force again, at once and after the page is entered again, while
// a text typed into a field stays for another try.
TEST(PackagePages, ASwitchWhoseChangeWasNotMadeGoesBack) {
  struct Case {
    const char* what;
    const char* setter;  // the manifest's write line for both fields
    void (*after_entry)(RigService&);
    const char* status;
  } cases[] = {
      {"another app's setter", "player.set", [](RigService&) {}, "settings.pkg.deny"},
      {"refused", "notiz.set", [](RigService& s) { s.refuse(NOTIZ_SET); }, "settings.pkg.err"},
      {"no service", "notiz.set", [](RigService& s) { s.absent(); }, "settings.pkg.nobus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page_rig_isolated([&c] {
      PageRig rig;
      rig.root.write("/apps/notiz.prog/SETTINGS",
                     std::string("manifest 1\napp notiz\npage notiz-main notiz.title note apps\n"
                                 "field autosave bool notiz.autosave yes\nread notiz.get\nwrite ") +
                         c.setter + "\nfield folder text notiz.folder\nread notiz.get\nwrite " + c.setter + "\n");
      rig.service.answer(NOTIZ_GET, "ok\nautosave=yes\nfolder=/users/ada/notes\n");
      open_notiz(rig);
      i32 autosave = field("autosave"), folder = field("folder");
      ASSERT_EQ(rig.value(autosave), 1);
      c.after_entry(rig.service);
      ASSERT_TRUE(rig.click(autosave));
      EXPECT_EQ(pkg_status(), msg(c.status));
      EXPECT_EQ(rig.value(autosave), 1) << "the switch stays where the click put it";
      ASSERT_TRUE(rig.set_text(folder, "/users/ada/elsewhere"));
      rig.key("Enter");
      EXPECT_EQ(pkg_status(), msg(c.status));
      EXPECT_EQ(rig.text(folder), "/users/ada/elsewhere");
      // Entered again: the same value.
      ASSERT_TRUE(rig.click((i32)page_nav_id(rig.page())));
      EXPECT_EQ(rig.value(autosave), 1);
    });
  }
}

// A page of more fields than a card lays out in one column: every field has
// its place, in order, and the page scrolls as a page taller than the
// window does, with the window's status line below it.
PAGE_TEST(PackagePages, ALongPageScrolls) {
  PageRig rig;
  std::string m = "manifest 1\napp notiz\npage notiz-main notiz.title note apps\n";
  for (int i = 0; i < 73; i++) m += "field t" + std::to_string(i) + " text notiz.folder\n";
  m += "read notiz.get\n";
  m += "field state status notiz.folder\nread notiz.get\n";
  rig.root.write("/apps/notiz.prog/SETTINGS", m);
  rig.service.answer(NOTIZ_GET, "ok\nt72=last\nstate=ready\n");
  open_notiz(rig);
  int64_t y = -1;
  for (int i = 0; i < 73; i++) {
    i32 id = field(("t" + std::to_string(i)).c_str());
    i64 node = element_find(id);
    ASSERT_GE(node, 0) << i;
    EXPECT_GT(element_width(node), 0) << i;
    EXPECT_GT(element_height(node), 0) << i;
    EXPECT_GT(element_y(node), y) << i;  // one column, in order
    y = element_y(node);
  }
  EXPECT_EQ(rig.text(field("t72")), "last");
  EXPECT_GT(scroll_area_content_height(0), scroll_area_viewport_height(0));
  // The page's own status line stays in the window.
  std::string out = rig.output();
  EXPECT_EQ(out.find("x=0 y=0 w=0 h=0"), std::string::npos);
  rig.png("package-long");
}
