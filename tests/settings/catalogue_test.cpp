// The German catalogue of the default root against the English one, which
// defines the keys: a text for every key and for no other, each in the shape
// the program relies on (the lines of a list, the columns of a table caption,
// the blank and the colon where a value joins the text), and each within the
// room it gets where the program copies or composes it.
#include <dirent.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/pages/accounts/accounts_data.h"
#include "kernel/user/settings/pages/appearance/appearance_data.h"
#include "kernel/user/settings/pages/apps/apps_data.h"
#include "kernel/user/settings/pages/audit_log.h"
#include "kernel/user/settings/pages/bridge_page.h"
#include "kernel/user/settings/pages/bus_requests.h"
#include "kernel/user/settings/pages/display/display_data.h"
#include "kernel/user/settings/pages/network/net_data.h"
#include "kernel/user/settings/pages/package/package_data.h"
#include "kernel/user/settings/pages/presets/presets_data.h"
#include "kernel/user/settings/pages/rights_data.h"
#include "kernel/user/settings/pages/sync_page.h"
#include "kernel/user/settings/pages/system_report.h"
#include "kernel/user/settings/pages/update_data.h"
#include "lib/base/msg.h"
#include "lib/base/netview.h"
#include "lib/base/text.h"
#include "lib/theme/presets.h"
#include "lib/wlib/a11y_export.h"
#include "lib/wlib/window.h"
#include "tests/support/catalogue.h"
#include "tests/support/temp_root.h"

namespace {

using Texts = std::map<std::string, std::string>;

constexpr u64 DIGITS = 20;  // a 64-bit number in decimal

size_t count(const std::string& s, char c) { return (size_t)std::count(s.begin(), s.end(), c); }

std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The keys whose text the window library exports as an accessible name
// (a11y_name_set): those of ".a11y." and ".name." and the labels that name
// a list, field, dropdown or slider. The app manifests' text fields are
// added from the root.
const char* const ACCESSIBLE_NAMES[] = {
    "settings.scheme.label", "settings.theme.accent.label", "settings.display.scale.label",
    "settings.display.rotate.label", "settings.display.bright.label", "settings.glass.radius", "settings.glass.tbalpha",
    "settings.glass.winalpha", "settings.glass.blur", "settings.mouse.speed", "settings.mouse.accel",
    "settings.net.heading3", "settings.net.heading4", "settings.sync.conflicts", "settings.lock.label",
    "settings.presets.name", "settings.presets.file", "settings.nohit", "konto.ui.provider", "konto.ui.target",
    "konto.ui.certname", "konto.ui.login", "konto.ui.mfa", "konto.ui.accounts", "konto.ui.tenant",
};

// Texts that read the same in both languages: numbers, units, names and
// words German borrows. Any other German text equal to the English one was
// left untranslated.
const char* const SAME_IN_BOTH[] = {
    "settings.label.gateway", "settings.display.scale.choices", "settings.display.bright.choices",
    "settings.display.gamma.choices", "settings.display.sat.choices", "settings.language.choices",
    "settings.display.save.x", "settings.display.kib", "settings.display.cust.space", "settings.net.down",
    "settings.net.up", "settings.key.security.firewall", "settings.p.wp3", "settings.display.name.gamma",
    "settings.time.name.region", "settings.upd.ver", "settings.upd.sys.ver", "settings.upd.sys.build",
    "settings.apps.lcpu",
};

// A text the program composes into a buffer: the catalogue texts it joins
// and the bytes of the values it adds at their longest.
struct Composed {
  const char* buffer;
  u64 cap;  // the buffer's size: the text keeps cap - 1 bytes
  u64 values;
  std::vector<const char*> keys;
};

const Composed COMPOSED[] = {
    // The main status line, with what follows its text.
    {"status", STATUS_LINE_SLOT, 5 + 3 + 5, {"settings.status.mode_ok"}},
    {"status", STATUS_LINE_SLOT, 5 + 3 + 5, {"settings.status.mode_kept"}},
    {"status", STATUS_LINE_SLOT, DIGITS, {"settings.status.nv_ok"}},
    {"status", STATUS_LINE_SLOT, NETVIEW_NAME_CAP - 1, {"settings.status.fb_ok"}},
    {"status", STATUS_LINE_SLOT, MSG_LANG_MAX, {"settings.status.lang_ok"}},
    {"status", STATUS_LINE_SLOT, SCHEME_SLOT - 1, {"settings.status.scheme_ok"}},
    {"status", STATUS_LINE_SLOT, DIGITS, {"settings.status.wallpaper_ok"}},
    // A file the appearance page did not write, by its path; two of them.
    {"status", STATUS_LINE_SLOT, 17, {"settings.status.conf_unreadable"}},
    {"status", STATUS_LINE_SLOT, 15 + 2 + 17, {"settings.status.conf_large", "settings.status.conf_large"}},
    {"status", STATUS_LINE_SLOT, 15 + 2 + 17, {"settings.status.conf_failed", "settings.status.conf_unreadable"}},
    {"status", STATUS_LINE_SLOT, DIGITS, {"settings.status.preset_linked"}},
    {"status", STATUS_LINE_SLOT, DIGITS, {"settings.status.preset_restored"}},
    {"status", STATUS_LINE_SLOT, OVERVIEW_LINE - 1, {"settings.status.pw_ok"}},
    {"status", STATUS_LINE_SLOT, DIGITS, {"settings.status.dhcp_started"}},
    {"status", STATUS_LINE_SLOT, DIGITS, {"settings.status.dhcp_unsaved"}},
    // The overview facts: a size, a date, an address, a hardware address,
    // a user name of up to 16 bytes and its id.
    {"overview", OVERVIEW_LINE, 5 + 3 + 5, {"settings.label.resolution"}},
    {"overview", OVERVIEW_LINE, 16, {"settings.label.clock"}},
    {"overview", OVERVIEW_LINE, 15, {"settings.label.address"}},
    {"overview", OVERVIEW_LINE, 15, {"settings.label.mask"}},
    {"overview", OVERVIEW_LINE, 15, {"settings.label.gateway"}},
    {"overview", OVERVIEW_LINE, 0, {"settings.label.hardware", "settings.label.nonet"}},
    {"overview", OVERVIEW_LINE, 6 * 3 + 5, {"settings.label.hardware"}},
    {"overview", OVERVIEW_LINE, 16 + 10, {"settings.label.loggedin", "settings.label.uid"}},
    // Appearance: two contrast ratios of up to "21,00", a count, a glass note.
    {"contrast", APPEARANCE_LINE, 2 * 5, {"settings.contrast.text", "settings.contrast.ui", "settings.contrast.fail"}},
    {"contrast", APPEARANCE_LINE, 2 * 5, {"settings.contrast.text", "settings.contrast.ui", "settings.contrast.ok"}},
    {"accent", APPEARANCE_LINE, DIGITS, {"settings.status.badkeys"}},
    {"accent", APPEARANCE_LINE, DIGITS, {"settings.accent.moved", "settings.accent.steps"}},
    {"accent", APPEARANCE_LINE, 0, {"settings.accent.none"}},
    {"accent", APPEARANCE_LINE, 0, {"settings.accent.exact"}},
    {"glass", GLASS_LINE, 12, {"settings.glass.tbalpha"}},
    // Presets: a preset's name and "21.00:1"; the user's preset folder.
    {"preset ratio", PRESET_PAGE_LINE, PRESET_NAME_CAP - 1 + 7, {"settings.presets.ratio", "settings.presets.low"}},
    {"preset folder", PRESET_PAGE_LINE, 7 + 39 + 15, {"settings.presets.account"}},
    // The display page.
    {"card", DISPLAY_LINE, DIGITS + 5 + 5,
     {"settings.display.card", "settings.display.kib", "settings.display.native", "settings.display.save.x"}},
    {"card", DISPLAY_LINE, DIGITS, {"settings.display.card", "settings.display.kib", "settings.display.edidless"}},
    {"card", DISPLAY_LINE, 0, {"settings.display.card", "settings.display.unprobed"}},
    {"depth", DISPLAY_LINE, 0, {"settings.display.depth", "settings.display.depth3"}},
    {"countdown", DISPLAY_COUNTDOWN_LINE, DIGITS,
     {"settings.display.countdown1", "settings.display.countdown2", "settings.display.countdown3"}},
    {"check", DISPLAY_CHECK_LINE, DIGITS, {"settings.display.cust.width", "settings.display.cust.mult8"}},
    {"check", DISPLAY_CHECK_LINE, 2 * DIGITS, {"settings.display.cust.vram", "settings.display.cust.of"}},
    {"check", DISPLAY_CHECK_LINE, 2 * DIGITS,
     {"settings.display.cust.limit", "settings.display.cust.of", "settings.display.cust.slots"}},
    {"check", DISPLAY_CHECK_LINE, DIGITS, {"settings.display.cust.depth", "settings.display.cust.bits"}},
    {"check", DISPLAY_CHECK_LINE, 3 * DIGITS,
     {"settings.display.cust.range", "settings.display.cust.space", "settings.display.cust.to"}},
    {"saved mode", DISPLAY_LINE, 5 + 5 + 2 * DIGITS,
     {"settings.display.save.is", "settings.display.save.x", "settings.display.save.try", "settings.display.cust.of",
      "settings.display.save.notapplied"}},
    // The network page: a speed, a rate or a size of up to 16 bytes.
    {"net", NET_LINE, 0, {"settings.net.heading", "settings.net.noaddr"}},
    {"net", NET_LINE, 0, {"settings.net.heading", "settings.net.disconnected"}},
    {"net", NET_LINE, 16, {"settings.net.linkspeed"}},
    {"net", NET_LINE, 2 * 16 + 3, {"settings.net.total"}},
    {"net", NET_LINE, 0, {"settings.net.rtt", "settings.net.rttwait"}},
    {"net", NET_LINE, 0, {"settings.net.rtt", "settings.net.rttnone"}},
    {"net rate", NET_RATE_LINE, 16, {"settings.net.down"}},
    {"net rate", NET_RATE_LINE, 16, {"settings.net.up"}},
    // The update page: its version and channel words, with their separators.
    {"update", UPDATE_LINE, 2 * 24 + 6,
     {"settings.upd.ver", "settings.upd.chan", "settings.upd.auto", "settings.upd.off"}},
    {"update", UPDATE_LINE, 2 * 24 + 3, {"settings.upd.last", "settings.upd.srv"}},
    {"update", UPDATE_LINE, 3, {"settings.upd.phase.found", "settings.upd.busy"}},
    {"update", UPDATE_LINE, 100 + 24 + 3, {"settings.upd.sys.ver", "settings.upd.sys.chan"}},
    {"update", UPDATE_LINE, 2 * 24 + 6, {"settings.upd.sys.phase.available", "settings.upd.sys.build"}},
    // The assistant bridge's lines.
    {"bridge", sizeof(BridgeTexts::title), 0, {"settings.bridge.title"}},
    {"bridge", sizeof(BridgeTexts::off), 0, {"settings.bridge.off"}},
    {"bridge", sizeof(BridgeTexts::hint1), 0, {"settings.bridge.hint1"}},
    {"bridge", sizeof(BridgeTexts::hint2), 0, {"settings.bridge.hint2"}},
    {"bridge", sizeof(BridgeTexts::list), 0, {"settings.bridge.list"}},
    {"bridge", sizeof(BridgeTexts::list), 0, {"settings.bridge.nolist"}},
    {"bridge", sizeof(BridgeTexts::rights), 2, {"settings.bridge.photo_no", "settings.bridge.input_no"}},
    {"bridge", sizeof(BridgeTexts::typing), 0, {"settings.bridge.typing_yes"}},
    {"bridge", sizeof(BridgeTexts::typing), 0, {"settings.bridge.nokernel"}},
    {"bridge", sizeof(BridgeTexts::counts), 2 * DIGITS + 4, {"settings.bridge.count1", "settings.bridge.count2"}},
    // The sync page: header values of the account file and a counter.
    {"sync", sizeof(SyncTexts::provider), SYNC_VALUE_CAP - 1, {"settings.sync.provider"}},
    {"sync", sizeof(SyncTexts::target), SYNC_VALUE_CAP - 1, {"settings.sync.target"}},
    {"sync", sizeof(SyncTexts::state), DIGITS, {"settings.sync.state"}},
    {"sync", sizeof(SyncTexts::vault), 0, {"settings.sync.vault", "settings.sync.vclosed"}},
    // The apps page: a name, a share, two byte counts.
    {"app row", APPS_ROW_TEXT_SLOT, APPS_NAME_MAX + 3 + 1 + 3 + 1 + 3 + 1 + DIGITS + 1 + DIGITS,
     {"settings.apps.lcpu", "settings.apps.lnet"}},
    {"app detail", APPS_DETAIL_SLOT, 2 * DIGITS + 4, {"settings.apps.lsent"}},
    {"app detail", APPS_DETAIL_SLOT, DIGITS + 1, {"settings.apps.lwake"}},
    {"app status", APPS_STATUS_SLOT, 0, {"settings.apps.nosave"}},
    // The accounts page: a device code and the address to enter it at.
    {"account status", ACCOUNTS_STATUS_LINE, 23 + 1 + 59, {"konto.ui.status.code"}},
    {"account status", ACCOUNTS_STATUS_LINE, 0, {"konto.ui.book.noscope"}},
    {"account status", ACCOUNTS_STATUS_LINE, 0, {"konto.ui.book.offline"}},
    {"booking", BOOKING_LINE, 0, {"konto.ui.book.state", "konto.ui.book.on"}},
    // The system and rights pages: a blank and a key, a name or an answer.
    {"bus status", STATUS_LINE_CAP, 1 + BUS_KEY_SLOT - 1, {"settings.bus.ask"}},
    {"bus status", STATUS_LINE_CAP, 1 + BUS_ANSWER_LINE - 1, {"settings.bus.refused"}},
    {"bus status", STATUS_LINE_CAP, 0, {"settings.bus.toolong"}},
    {"bus status", STATUS_LINE_CAP, 0, {"settings.bus.pick"}},
    {"rights status", STATUS_LINE_CAP, 1 + RIGHTS_ANSWER_LINE - 1, {"settings.rights.done"}},
    {"rights status", STATUS_LINE_CAP, 1 + RIGHTS_NAME_SLOT - 1, {"settings.rights.toolong"}},
    {"rights note", STATUS_LINE_CAP, 2 + 4 * (RIGHTS_NAME_SLOT + 1),
     {"settings.rights.note", "settings.rights.dryfirst"}},
    // The audit log's summary, the report status, the app pages' status.
    {"audit summary", AUDIT_SUMMARY, 2 * DIGITS + 1, {"settings.log.rotated"}},
    {"report", REPORT_STATUS, 0, {"settings.info.fail"}},
    {"package status", PACKAGE_STATUS_LINE, 0, {"settings.pkg.deny"}},
    {"package status", PACKAGE_STATUS_LINE, 0, {"settings.pkg.ask"}},
    // The window's title.
    {"title", WLIB_TITLE_BYTES, 0, {"settings.title"}},
};

// The keys of the default root's app manifests: page titles and the labels
// of their text fields (which name the field for a screen reader).
struct ManifestKeys {
  std::vector<std::string> titles, field_names;
};

ManifestKeys manifest_keys(const TempRoot& root) {
  ManifestKeys out;
  DIR* d = opendir(root.host_path("/apps").c_str());
  while (dirent* e = d ? readdir(d) : nullptr) {
    std::string manifest = "/apps/" + std::string(e->d_name) + "/SETTINGS";
    if (e->d_name[0] == '.' || !root.exists(manifest)) continue;
    for (const std::string& line : lines_of(root.read(manifest))) {
      std::istringstream words(line);
      std::string w[4];
      words >> w[0] >> w[1] >> w[2] >> w[3];
      if (w[0] == "page") out.titles.push_back(w[2]);
      if (w[0] == "field" && w[2] == "text") out.field_names.push_back(w[3]);
    }
  }
  if (d) closedir(d);
  return out;
}

class GermanCatalogue : public ::testing::Test {
 protected:
  TempRoot root;
  std::vector<std::string> keys;
  Texts en, de;

  void SetUp() override {
    root.populate_default();
    ASSERT_GT(msg_init(), 0u);
    for (const auto& [key, text] : catalogue_texts(root, "en")) keys.push_back(key);
    en = texts_in("en");
    de = texts_in("de");
  }

  // Every key's text in a language, as the program reads it.
  Texts texts_in(const char* code) {
    EXPECT_TRUE(msg_language_switch(code)) << code;
    Texts t;
    for (const std::string& k : keys) t[k] = msg_text(k.c_str());
    return t;
  }

  // The room is the program's, so the English texts are held to it too.
  void expect_fits(const std::string& key, u64 room, const char* where) {
    ASSERT_EQ(de.count(key), 1u) << key;
    for (const Texts* t : {&en, &de}) {
      const std::string& text = t->at(key);
      EXPECT_LE(text.size(), room) << key << " in the " << where << ": \"" << text << "\"";
    }
  }
};

}  // namespace

TEST_F(GermanCatalogue, HasOneTextForEveryEnglishKeyAndNoOther) {
  ASSERT_EQ(keys.size(), msg_key_count());
  Texts own = catalogue_texts(root, "de");
  for (const std::string& k : keys) {
    ASSERT_EQ(own.count(k), 1u) << k;
    if (!en[k].empty()) {
      EXPECT_FALSE(own[k].empty()) << k;
    }
  }
  ASSERT_TRUE(msg_language_switch("de"));
  MsgCounters c = msg_counters();
  EXPECT_EQ(c.overlay_missing, 0u);  // no key that English lacks
  // One line per key: a second line of a key would silently replace the first.
  EXPECT_EQ(c.overlay_accepted, msg_key_count());
  EXPECT_EQ(c.values_cut, 0u);
  for (const std::string& k : keys) {
    bool may_match = std::find(std::begin(SAME_IN_BOTH), std::end(SAME_IN_BOTH), k) != std::end(SAME_IN_BOTH);
    if (!may_match) {
      EXPECT_NE(de[k], en[k]) << k << " is not translated";
    }
  }
}

// The program splits lists at line feeds and table captions at tabs, and
// appends or prepends values right at a text's blank or colon.
TEST_F(GermanCatalogue, KeepsTheShapeOfEveryText) {
  for (const std::string& k : keys) {
    const std::string &e = en[k], &g = de[k];
    if (e.empty()) continue;
    EXPECT_EQ(count(g, '\n'), count(e, '\n')) << k << ": lines";
    EXPECT_EQ(count(g, '\t'), count(e, '\t')) << k << ": columns";
    ASSERT_FALSE(g.empty()) << k;
    EXPECT_EQ(g.front() == ' ', e.front() == ' ') << k << ": leading blank \"" << g << "\"";
    EXPECT_EQ(g.back() == ' ', e.back() == ' ') << k << ": trailing blank \"" << g << "\"";
    auto colon_last = [](const std::string& s) { return s.find_last_not_of(' ') != std::string::npos &&
                                                        s[s.find_last_not_of(' ')] == ':'; };
    EXPECT_EQ(colon_last(g), colon_last(e)) << k << ": colon before the value \"" << g << "\"";
    if (count(e, '\n') > 0) {
      for (const std::string& line : lines_of(g)) EXPECT_FALSE(line.empty()) << k << ": an empty line in a list";
    }
  }
}

TEST_F(GermanCatalogue, ListsFitTheirSlots) {
  ASSERT_EQ(lines_of(de["settings.tabs"]).size(), PAGE_BUILTIN_COUNT);
  for (const char* k : {"settings.tabs", "settings.cats", "settings.seg", "settings.sw"}) {
    u64 keep = std::string(k) == "settings.tabs" ? PAGE_TITLE_KEEP : PAGE_NAME_SLOT - 1;
    for (const std::string& line : lines_of(de[k])) EXPECT_LE(line.size(), keep) << k << ": " << line;
  }
  // Every other list is a dropdown's choices: a caption slot each, one menu.
  u64 dropdowns = 0;
  for (const std::string& k : keys) {
    if (count(en[k], '\n') == 0 || k == "settings.tabs" || k == "settings.cats" || k == "settings.seg" ||
        k == "settings.sw")
      continue;
    dropdowns++;
    EXPECT_LE(de[k].size(), DROPDOWN_MENU_TEXT) << k;
    for (const std::string& line : lines_of(de[k])) EXPECT_LE(line.size(), DROPDOWN_CAPTION_KEEP) << k << ": " << line;
  }
  EXPECT_GE(dropdowns, 20u);
}

TEST_F(GermanCatalogue, NamesFitWhereTheyAreKept) {
  ManifestKeys manifests = manifest_keys(root);
  ASSERT_GE(manifests.titles.size(), 2u);
  for (const std::string& k : manifests.titles) expect_fits(k, PACKAGE_TITLE_KEEP, "app page title");
  std::vector<std::string> names(std::begin(ACCESSIBLE_NAMES), std::end(ACCESSIBLE_NAMES));
  names.insert(names.end(), manifests.field_names.begin(), manifests.field_names.end());
  for (const std::string& k : keys)
    if (k.find(".a11y.") != std::string::npos || k.find(".name.") != std::string::npos) names.push_back(k);
  for (const std::string& k : names) expect_fits(k, WLIB_A11Y_NAME - 1, "accessible name");
}

TEST_F(GermanCatalogue, ComposedTextsFitTheirBuffers) {
  // The texts the pages set alone on the main status line.
  for (const std::string& k : keys) {
    if (k.rfind("settings.status.", 0) == 0) expect_fits(k, STATUS_LINE_SLOT - 1, "status line");
  }
  for (const char* k : {"settings.mouse.saved", "settings.mouse.refused", "settings.mouse.ask", "settings.mouse.nobus",
                        "settings.power.saved", "settings.power.refused", "settings.power.ask", "settings.power.nobus",
                        "settings.lock.saved", "settings.lock.fail", "settings.mouse.unconfirmed",
                        "settings.mouse.toolarge", "settings.power.unconfirmed", "settings.power.toolarge",
                        "settings.lock.unconfirmed", "settings.lock.toolarge", "settings.bus.unread"})
    expect_fits(k, STATUS_LINE_SLOT - 1, "status line");
  for (const Composed& c : COMPOSED) {
    for (const Texts* t : {&en, &de}) {
      std::string text;
      for (const char* k : c.keys) {
        ASSERT_EQ(t->count(k), 1u) << k;
        text += t->at(k);
      }
      EXPECT_LE(text.size() + c.values, c.cap - 1) << c.buffer << ": \"" << text << "\"";
    }
  }
}

namespace {

// The message keys the program's pages and shell name in their code: every
// string literal of the form "settings.x" or "konto.x" (a prefix that code
// completes, ending in "." or a number, is left out).
std::set<std::string> keys_in_code(const std::string& dir) {
  std::set<std::string> out;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = d ? readdir(d) : nullptr) {
    std::string name = e->d_name, path = dir + "/" + name;
    if (name[0] == '.') continue;
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      for (const std::string& k : keys_in_code(path)) out.insert(k);
      continue;
    }
    if (name.size() < 4 || name.substr(name.size() - 4) != ".cpp") continue;
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    std::string text = ss.str();
    static const std::regex literal("\"((settings|konto)\\.[a-z0-9_.]*[a-z0-9_])\"");
    for (std::sregex_iterator m(text.begin(), text.end(), literal), end; m != end; ++m) out.insert((*m)[1]);
  }
  if (d) closedir(d);
  return out;
}

}  // namespace

// Every key the pages and the shell use has its text in both catalogues (a
// key without one would show as itself).
TEST_F(GermanCatalogue, HasATextForEveryKeyThePagesUse) {
  std::set<std::string> used = keys_in_code(std::string(IVRA_SOURCE_DIR) + "/kernel/user/settings");
  ASSERT_GT(used.size(), 300u);
  std::set<std::string> known(keys.begin(), keys.end());
  for (const std::string& k : used) {
    if (k == "settings.kw") continue;  // completed by the page number
    EXPECT_EQ(known.count(k), 1u) << k << " is used but has no English text";
    EXPECT_EQ(de.count(k), 1u) << k << " has no German text";
  }
}
