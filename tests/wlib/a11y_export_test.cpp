// The accessibility export, read back from the host's window server: node
// kinds, names, values and states, the cut at 224 nodes, uploads only on
// change, a retry after a failed upload, protected secret nodes and the
// reader's actions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/wlib/a11y_export.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/popups.h"
#include "lib/wlib/tabs.h"
#include "tests/wlib/input_fixture.h"

namespace {

constexpr const char* READER = "display_width=640\ndisplay_height=480\ndisplay_scale=1\nclock=virtual\nscreen_reader=1\n";

HostA11yNode node(unsigned i) {
  HostA11yNode n{};
  EXPECT_TRUE(host_wm_a11y_node(i, &n)) << i;
  return n;
}

unsigned uploaded() {
  const u8* nodes;
  return host_wm_a11y(&nodes);
}

struct Ext {
  u64 count = 0;
  bool secret = false;
  u64 acted = 0;
};

u64 ext_append(void* user, A11yNode* first, u64, u64 room) {
  Ext* e = (Ext*)user;
  u64 n = e->count < room ? e->count : room;
  for (u64 i = 0; i < n; i++) {
    a11y_node_clear(&first[i]);
    u64 states = A11Y_ENABLED | (e->secret ? (u64)A11Y_PROTECTED_TEXT : 0);
    first[i].head = a11y_head(A11Y_TEXT, states, 0, 0, 0x8000 + i);
    first[i].value = 77;
    a11y_name_fill(&first[i], "Kennwort", ~0ull);
    a11y_text_fill(first[i].description, WLIB_A11Y_DESCRIPTION, "geheim");
  }
  return n;
}

void ext_action(void* user, u64 id) { ((Ext*)user)->acted = id; }

}  // namespace

TEST(WlibA11y, TreeOfWindowsAndWidgets) {
  InputWindow w(READER);
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  host_wm_attr_set(w.handle, WIN_ATTR_VALUE, 42);
  u64 label = InputWindow::add(WK_LABEL, "Hallo\nWelt", 1, 2, 30, 20, false);
  u64 button = InputWindow::add(WK_BUTTON, "Speichern", 5, 30, 60, 24);
  u64 check = InputWindow::add(WK_CHECKBOX, "Ton\taus", 5, 60, 60, 24);
  wd_set(check, WD_VALUE, 1);
  static char text[16] = "eingabe";
  u64 field = InputWindow::add(WK_FIELD, text, 5, 90, 60, 24);
  static char pw[16] = "hunter2";
  u64 secret = InputWindow::add(WK_FIELD, pw, 5, 120, 60, 24);
  wd_set(secret, WD_FLAGS, wd_get(secret, WD_FLAGS) | WDF_SECRET | WDF_MASKED);
  u64 list = InputWindow::add(WK_LIST, "a\nb", 70, 0, 60, 60);
  wd_set(list, WD_VALUE, 1);
  u64 slider = InputWindow::add(WK_SLIDER, "Lautst\xc3\xa4rke", 70, 70, 100, 24);
  wd_set(slider, WD_VALUE, 65);
  wd_set(slider, WD_FLAGS, wd_get(slider, WD_FLAGS) | WDF_DISABLED);
  static u32 px[4];
  u64 canvas = wlib_canvas_create(px, 2, 2);  // no role: not exported
  InputWindow::add(WK_CARD, nullptr, 0, 0, 10, 10, false);
  u64 menu = wlib_window_create(300, 0, 50, 50, "a title of more than thirty-nine bytes, cut", WIN_MENU);
  (void)canvas;
  w.step();
  ASSERT_EQ(uploaded(), 9u);
  struct Want {
    unsigned role, states, window, widget;
    const char* name;
    uint64_t value;
  };
  const Want want[] = {
      {A11Y_WINDOW, A11Y_ENABLED, (unsigned)w.win, 0, "main", 42},
      {A11Y_MENU, A11Y_ENABLED, (unsigned)menu, 0, "a title of more than thirty-nine bytes, cut", 0},
      {A11Y_LABEL, A11Y_ENABLED, 0, (unsigned)label, "Hallo Welt", 0},
      {A11Y_BUTTON, A11Y_ENABLED | A11Y_FOCUSABLE | A11Y_FOCUSED, 0, (unsigned)button, "Speichern", 0},
      {A11Y_CHECKBOX, A11Y_ENABLED | A11Y_FOCUSABLE | A11Y_CHECKED, 0, (unsigned)check, "Ton aus", 1},
      {A11Y_TEXT, A11Y_ENABLED | A11Y_FOCUSABLE, 0, (unsigned)field, "eingabe", 0},
      {A11Y_PROTECTED, A11Y_ENABLED | A11Y_FOCUSABLE | A11Y_PROTECTED_TEXT, 0, (unsigned)secret, "", 0},
      {A11Y_LIST, A11Y_ENABLED | A11Y_FOCUSABLE, 0, (unsigned)list, "", 1},
      {A11Y_SLIDER, A11Y_FOCUSABLE, 0, (unsigned)slider, "Lautst\xc3\xa4rke", 65},
  };
  for (unsigned i = 0; i < std::size(want); i++) {
    SCOPED_TRACE(i);
    HostA11yNode n = node(i);
    EXPECT_EQ(n.role, want[i].role);
    EXPECT_EQ(n.states, want[i].states);
    EXPECT_EQ(n.widget, want[i].widget);
    EXPECT_STREQ(n.whole_name(), want[i].name);
    EXPECT_EQ(std::string(want[i].name).rfind(n.name, 0), 0u) << "the field holds the name's head";
    EXPECT_EQ(n.value, want[i].value);
    if (i >= 2) { EXPECT_EQ(n.window, (unsigned)w.win); }
  }
  HostA11yNode b = node(3);
  EXPECT_EQ(b.x, 5u);
  EXPECT_EQ(b.y, 30u);
  EXPECT_EQ(b.w, 60u);
  EXPECT_EQ(b.h, 24u);
  HostA11yNode win = node(0);
  EXPECT_EQ(win.w, 320u);
  EXPECT_EQ(win.h, 200u);
  // The secret's bytes appear nowhere in the upload.
  const u8* raw;
  unsigned count = host_wm_a11y(&raw);
  std::string all((const char*)raw, count * 96);
  EXPECT_EQ(all.find("hunter2"), std::string::npos);
}

TEST(WlibA11y, NoReaderNoUpload) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  InputWindow::add(WK_BUTTON, "b", 0, 0, 40, 20);
  for (int i = 0; i < 40; i++) w.step();
  EXPECT_EQ(host_wm_stats().a11y_commits, 0u);
  EXPECT_EQ(wlib_a11y_publish(), 0u);
}

TEST(WlibA11y, UploadOnlyOnChangeAndWhenAReaderAppears) {
  InputWindow w;
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  u64 check = InputWindow::add(WK_CHECKBOX, "c", 0, 0, 40, 20);
  w.step();
  w.r.root.host_conf("screen_reader=1");
  // The reader flag is asked on the first step and then every fourth; a
  // reader that appears gets the tree at the next export (the 16th step).
  for (int i = 0; i < 14; i++) w.step();
  EXPECT_EQ(host_wm_stats().a11y_commits, 0u);
  w.step();
  EXPECT_EQ(host_wm_stats().a11y_commits, 1u);
  for (int i = 0; i < 40; i++) w.step();
  EXPECT_EQ(host_wm_stats().a11y_commits, 1u) << "an unchanged tree goes up once";
  ASSERT_TRUE(w.click(5, 5));
  w.step();
  EXPECT_EQ(host_wm_stats().a11y_commits, 2u);
  EXPECT_EQ(node(1).value, 1u);
  EXPECT_EQ(node(1).states & A11Y_CHECKED, (unsigned)A11Y_CHECKED);
  // A change that no event announces is found by the rehash every 16th step.
  wd_set(check, WD_VALUE, 0);
  for (int i = 0; i < 16; i++) w.step();
  EXPECT_EQ(host_wm_stats().a11y_commits, 3u);
  EXPECT_EQ(node(1).value, 0u);
  // Reader gone and back: the same tree is sent again.
  w.r.root.host_conf("screen_reader=0");
  for (int i = 0; i < 8; i++) w.step();
  w.r.root.host_conf("screen_reader=1");
  for (int i = 0; i < 16; i++) w.step();
  EXPECT_EQ(host_wm_stats().a11y_commits, 4u);
}

TEST(WlibA11y, RunsOfThirtyTwoAndTheCutAt224) {
  InputWindow w(READER);
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  for (int i = 0; i < 32; i++) InputWindow::add(WK_LABEL, "l", 0, 0, 10, 10, false);
  EXPECT_EQ(wlib_a11y_build(), 33u);
  w.step();
  EXPECT_EQ(uploaded(), 33u);
  EXPECT_EQ(node(32).role, (unsigned)A11Y_LABEL);
  Ext ext;
  ext.count = 500;
  wlib_a11y_extension_set(ext_append, &ext, ext_action, &ext);
  EXPECT_EQ(wlib_a11y_build(), 224u);
  ASSERT_TRUE(w.move(1, 1));
  w.step();
  EXPECT_EQ(uploaded(), 224u);
  EXPECT_EQ(node(223).widget, 0x8000u + 224 - 33 - 1);
  wlib_a11y_extension_set(nullptr, nullptr, nullptr, nullptr);
}

TEST(WlibA11y, FailedUploadIsTriedAgain) {
  struct Case {
    const char* fail;
    const char* heal;
  };
  const Case cases[] = {{"a11y_refuse=1", "a11y_refuse=0"}, {"a11y_commit_fail=1", "a11y_commit_fail=0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail);
    InputWindow w(READER);
    ASSERT_NE(w.win, WLIB_NO_WINDOW);
    InputWindow::add(WK_BUTTON, "b", 0, 0, 40, 20);
    w.r.root.host_conf(c.fail);
    w.step();
    EXPECT_EQ(uploaded(), 0u);
    EXPECT_EQ(wlib_a11y_publish(), 0u);
    w.r.root.host_conf(c.heal);
    // The very next export sends the unchanged tree.
    EXPECT_EQ(wlib_a11y_publish(), 2u);
    EXPECT_EQ(uploaded(), 2u);
    u64 commits = host_wm_stats().a11y_commits;
    EXPECT_EQ(wlib_a11y_publish(), 2u);
    EXPECT_EQ(host_wm_stats().a11y_commits, commits) << "then no more";
  }
}

TEST(WlibA11y, ExtensionSecretsAreProtected) {
  InputWindow w(READER);
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  Ext ext;
  ext.count = 2;
  ext.secret = true;
  wlib_a11y_extension_set(ext_append, &ext, ext_action, &ext);
  w.step();
  ASSERT_EQ(uploaded(), 3u);
  for (unsigned i = 1; i < 3; i++) {
    HostA11yNode n = node(i);
    EXPECT_EQ(n.role, (unsigned)A11Y_PROTECTED);
    EXPECT_TRUE(n.states & A11Y_PROTECTED_TEXT);
    EXPECT_STREQ(n.name, "Kennwort") << "the label names a secret";
    EXPECT_STREQ(n.description, "");
    EXPECT_EQ(n.value, 0u);
  }
  ext.secret = false;
  ASSERT_TRUE(w.move(1, 1));
  w.step();
  EXPECT_STREQ(node(1).description, "geheim");
  EXPECT_EQ(node(1).value, 77u);
  wlib_a11y_extension_set(nullptr, nullptr, nullptr, nullptr);
}

TEST(WlibA11y, ReaderActions) {
  InputWindow w(READER);
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  u64 button = InputWindow::add(WK_BUTTON, "b", 0, 0, 40, 20);
  u64 tile = InputWindow::add(WK_TILE, "t", 0, 30, 40, 20);
  u64 check = InputWindow::add(WK_CHECKBOX, "c", 0, 60, 40, 20);
  u64 off = InputWindow::add(WK_CHECKBOX, "d", 0, 90, 40, 20);
  wd_set(off, WD_FLAGS, wd_get(off, WD_FLAGS) | WDF_DISABLED);
  u64 label = InputWindow::add(WK_LABEL, "l", 0, 120, 40, 20, false);
  u64 other = wlib_window_create(0, 0, 100, 100, "other", WIN_NORMAL);
  u64 there = InputWindow::add(WK_CHECKBOX, "e", 0, 0, 40, 20);
  (void)other;
  struct Case {
    u64 id;
    u64 result;  // 224 = none
    u64 code, value;
  };
  const Case cases[] = {
      {button, button, WR_BUTTON, 0}, {tile, tile, WR_TILE, 0}, {check, check, WR_CHECKBOX, 1},
      {check, check, WR_CHECKBOX, 0}, {off, WLIB_NO_WIDGET, 0, 0}, {label, WLIB_NO_WIDGET, 0, 0},
      {there, WLIB_NO_WIDGET, 0, 0},  {200, WLIB_NO_WIDGET, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(host_wm_inject_reader(w.handle, c.id));
    EXPECT_EQ(w.step(), c.result);
    if (c.result != WLIB_NO_WIDGET) {
      EXPECT_EQ(w.result().code, c.code);
      EXPECT_EQ(w.result().value, c.value);
    }
  }
  EXPECT_EQ(wd_get(there, WD_VALUE), 0u);
  EXPECT_EQ(wd_get(off, WD_VALUE), 0u);

  // Ids of the extension reach it only when it published them.
  Ext ext;
  ext.count = 2;
  wlib_a11y_extension_set(ext_append, &ext, ext_action, &ext);
  ASSERT_TRUE(host_wm_inject_reader(w.handle, 0x8001));
  w.step();  // this step's export publishes 0x8000 and 0x8001
  EXPECT_EQ(ext.acted, 0u) << "not yet published when the action came";
  ASSERT_TRUE(host_wm_inject_reader(w.handle, 0x8001));
  w.step();
  EXPECT_EQ(ext.acted, 0x8001u);
  ext.acted = 0;
  ASSERT_TRUE(host_wm_inject_reader(w.handle, 0x8005));
  w.step();
  EXPECT_EQ(ext.acted, 0u);
  wlib_a11y_extension_set(nullptr, nullptr, nullptr, nullptr);
}

namespace {

// The nodes of the last upload with the whole name that holds the text.
std::vector<HostA11yNode> named(const char* text) {
  std::vector<HostA11yNode> out;
  HostA11yNode n;
  for (unsigned i = 0; host_wm_a11y_node(i, &n); i++)
    if (strstr(n.whole_name(), text)) out.push_back(n);
  return out;
}

}  // namespace

// Names past the 39 bytes of the node's field go whole through the name
// table; the field keeps the head in whole characters, so a reader that
// knows no table still hears the start.
TEST(WlibA11y, LongNamesGoWholeThroughTheNameTable) {
  InputWindow w(READER);
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  // 38 ASCII bytes, then a two-byte character at bytes 38 and 39.
  static const char label[] = "Die Sprache gilt sofort in diesem Fens\xc3\xa4ter und im ganzen Programm";
  InputWindow::add(WK_LABEL, label, 0, 0, 300, 20, false);
  InputWindow::add(WK_BUTTON, "Kurz", 0, 30, 60, 24);
  w.step();
  std::vector<HostA11yNode> hits = named("ganzen Programm");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_STREQ(hits[0].whole_name(), label);
  EXPECT_STREQ(hits[0].name, "Die Sprache gilt sofort in diesem Fens") << "the head ends on a whole character";
  ASSERT_EQ(named("Kurz").size(), 1u);
  EXPECT_EQ(named("Kurz")[0].long_name, nullptr) << "a short name needs no table";
  // A change past the field's 39 bytes is a change of the tree: sent again.
  u64 commits = 0;
  static char changing[] = "Eine Zeile, die weit mehr als neununddreissig Bytes hat: A";
  InputWindow::add(WK_LABEL, changing, 0, 60, 300, 20, false);
  for (int i = 0; i < 16 && named("Bytes hat: A").empty(); i++) w.step();
  ASSERT_EQ(named("Bytes hat: A").size(), 1u);
  commits = host_wm_stats().a11y_commits;
  changing[sizeof changing - 2] = 'B';
  for (int i = 0; i < 16 && named("Bytes hat: B").empty(); i++) w.step();
  EXPECT_GT(host_wm_stats().a11y_commits, commits);
  EXPECT_EQ(named("Bytes hat: A").size(), 0u);
  EXPECT_EQ(named("Bytes hat: B").size(), 1u);
}

// A dropdown is heard under the choice it shows; a tab bar is one node per
// tab, each found by its name and selected by a reader action as a press
// selects it.
TEST(WlibA11y, DropdownChoiceAndEveryTabByName) {
  InputWindow w(READER);
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  u64 drop = InputWindow::add(WK_DROPDOWN, "Light\nDark\nBy the clock", 0, 0, 120, 24);
  wd_set(drop, WD_VALUE, 2);
  u64 tabs = InputWindow::add(WK_TABS, "General\nNetwork\nAbout", 0, 40, 300, 28);
  wd_set(tabs, WD_VALUE, 1);
  w.step();
  ASSERT_EQ(named("By the clock").size(), 1u);
  EXPECT_EQ(named("By the clock")[0].role, (unsigned)A11Y_DROPDOWN);
  EXPECT_TRUE(named("Light").empty());
  unsigned previous_right = 0;
  u64 index = 0;
  for (const char* tab : {"General", "Network", "About"}) {
    std::vector<HostA11yNode> hits = named(tab);
    ASSERT_EQ(hits.size(), 1u) << tab;
    const HostA11yNode& n = hits[0];
    EXPECT_EQ(n.role, (unsigned)A11Y_TABS) << tab;
    bool selected = std::string(tab) == "Network";
    EXPECT_EQ((n.states & A11Y_SELECTED) != 0, selected) << tab;
    EXPECT_EQ(n.value, selected ? 1u : 0u) << tab;
    EXPECT_GE(n.x, previous_right) << tab << " stands right of the tab before it";
    EXPECT_GT(n.w, 0u);
    EXPECT_EQ(n.y, 40u);
    previous_right = n.x + n.w;
    // A press at the node's centre lands on that tab.
    EXPECT_EQ(wlib_tab_at(tabs, n.x + n.w / 2, n.y + n.h / 2), index++) << tab;
  }
  // A reader action on the "About" node selects that tab.
  ASSERT_TRUE(host_wm_inject_reader(w.handle, named("About")[0].widget));
  EXPECT_EQ(w.step(), tabs);
  EXPECT_EQ(w.result().code, (u64)WR_TAB);
  EXPECT_EQ(w.result().value, 2u);
  EXPECT_EQ(wd_get(tabs, WD_VALUE), 2u);
}

// An open menu window lists its items, each a button in the window's own
// pixels; a reader action on an item chooses it for the owner.
TEST(WlibA11y, AnOpenDropdownsItemsAreInTheTree) {
  InputWindow w(READER);
  ASSERT_NE(w.win, WLIB_NO_WINDOW);
  u64 drop = InputWindow::add(WK_DROPDOWN, "Light\nDark\nBy the clock", 0, 0, 120, 24);
  u64 menu = wlib_dropdown_open(drop);
  ASSERT_LT(menu, (u64)WLIB_WINDOWS);
  w.step();
  std::vector<HostA11yNode> dark = named("Dark");
  ASSERT_EQ(dark.size(), 1u);
  EXPECT_EQ(dark[0].role, (unsigned)A11Y_BUTTON);
  EXPECT_EQ(dark[0].window, (unsigned)menu);
  EXPECT_EQ(dark[0].y, (unsigned)wlib_menu_item_top(1));
  EXPECT_EQ(dark[0].h, (unsigned)wlib_menu_item_height());
  ASSERT_EQ(named("By the clock").size(), 1u);
  ASSERT_TRUE(host_wm_inject_reader(wlib_window_handle(menu), dark[0].widget));
  EXPECT_EQ(w.step(), drop);
  EXPECT_EQ(w.result().code, (u64)WR_MENU);
  EXPECT_EQ(w.result().value, 1u);
}
