// The real program seen as a screen reader sees it, through the driving
// tool: the accessibility tree of the navigation and the page header, its
// bounds against the window's pixels, search, clicks and reader actions by
// name, and the tool's errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "tests/settings/screen_test.h"
#include "tests/support/running_settings.h"

namespace {

// The navigation in tree order: categories System, Display, Network,
// Accounts, Personal, Time and language, Update, About, then the default
// root's two package pages under App settings.
const std::vector<std::string> ROWS = {
    "Assistant bridge", "System settings", "Mouse",    "Power",   "Apps",          "Display",  "Network",
    "Net view",         "Password",        "Accounts", "Sync",    "Appearance",    "Presets",  "Date and time",
    "Language",         "Updates",         "Rights",   "Audit log", "Information", "Notes", "Music player"};

class ReaderView : public ScreenTest {
 protected:
  static std::vector<std::string> names(const std::vector<const A11yViewNode*>& nodes) {
    std::vector<std::string> out;
    for (const A11yViewNode* n : nodes) out.push_back(n->name);
    return out;
  }
  // The nodes of a role in the navigation column (the page's own controls
  // stand right of it).
  static std::vector<const A11yViewNode*> in_nav(const std::vector<const A11yViewNode*>& nodes) {
    std::vector<const A11yViewNode*> out;
    for (const A11yViewNode* n : nodes)
      if (n->x < 248) out.push_back(n);
    return out;
  }
  // The page header: the text node at the top of the page column.
  static std::string header(const A11yTree& t) {
    for (const A11yViewNode* n : t.of_role("label"))
      if (n->x >= 248 && n->y < 64) return n->name;
    return "";
  }
  static long page(const RunningSettings& app) { return trace_field(app.out(), "settings: stand ", "reiter"); }

  // Text ink: dark grey pixels (the accent bar and the light panels are not).
  static bool ink(uint32_t p) {
    int r = (int)(p >> 16) & 255, g = (int)(p >> 8) & 255, b = (int)p & 255;
    int hi = std::max(r, std::max(g, b)), lo = std::min(r, std::min(g, b));
    return hi - lo < 48 && (r * 299 + g * 587 + b * 114) / 1000 < 150;
  }
  static bool inside(const A11yViewNode& n, long x, long y) {
    return x >= (long)n.x && y >= (long)n.y && x < (long)(n.x + n.w) && y < (long)(n.y + n.h);
  }

  // What the tree says against what the window shows: every text pixel of
  // the window lies in the bounds of a node, and each navigation row holds
  // ink as wide as its name is long.
  static void expect_bounds_hold_the_text(RunningSettings& app, const std::string& png) {
    A11yTree t = app.tree();
    ASSERT_TRUE(t.ok);
    ASSERT_TRUE(app.snapshot(png_path(png)));
    long outside = 0;
    for (long y = 0; y < app.height(); y++)
      for (long x = 0; x < app.width(); x++) {
        if (!ink(app.pixel(x, y))) continue;
        bool held = false;
        for (const A11yViewNode& n : t.nodes) held = held || (!n.is_window() && inside(n, x, y));
        // A slider's value is written beside it, on its row.
        for (const A11yViewNode* n : t.of_role("slider"))
          held = held || (x >= (long)(n->x + n->w) && x < (long)(n->x + n->w) + 70 && y + 8 >= (long)n->y &&
                          y < (long)(n->y + n->h) + 8);
        if (!held && outside++ < 5) ADD_FAILURE() << png << ": text pixel outside every node at " << x << "," << y;
      }
    EXPECT_EQ(outside, 0) << png;
    std::vector<const A11yViewNode*> rows = in_nav(t.of_role("button"));
    ASSERT_EQ(rows.size(), ROWS.size()) << png;
    for (const A11yViewNode* row : rows) {
      long left = -1, right = -1, count = 0;
      for (long y = row->y; y < (long)(row->y + row->h); y++)
        for (long x = row->x; x < (long)(row->x + row->w); x++)
          if (ink(app.pixel(x, y))) {
            count++;
            if (left < 0 || x < left) left = x;
            if (x > right) right = x;
          }
      ASSERT_GT(count, 20) << png << " " << row->name;
      // About 4 to 11 pixels a character at the rows' 14-pixel text: a name
      // drawn in another row's bounds would be far off for most rows.
      double per_char = double(right - left + 1) / double(row->name.size());
      EXPECT_GE(per_char, 4.0) << png << " " << row->name;
      EXPECT_LE(per_char, 11.0) << png << " " << row->name;
    }
  }
};

}  // namespace

TEST_F(ReaderView, StartPageListsTheNavigationRowsAndTheHeader) {
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  A11yTree t = app.tree();
  ASSERT_TRUE(t.ok);
  std::vector<const A11yViewNode*> rows = in_nav(t.of_role("button"));
  EXPECT_EQ(names(rows), ROWS);
  // The rows' bounds are the rectangles the program traces for them.
  std::set<std::vector<long>> traced, exported;
  for (int p = 0; p < 19; p++) {
    Rect r = app.tab(p);
    traced.insert({r.x, r.y, r.w, r.h});
  }
  for (const char* name : {"ptaba", "ptabb"}) {
    Rect r = app.rect(name);
    traced.insert({r.x, r.y, r.w, r.h});
  }
  for (const A11yViewNode* n : rows) exported.insert({(long)n->x, (long)n->y, (long)n->w, (long)n->h});
  EXPECT_EQ(traced, exported);
  EXPECT_EQ(header(t), "Appearance");
  ASSERT_TRUE(t.find("Ready", "label"));  // the status line

  // The text view: the window first, then a line per node one level in.
  ToolResult text = app.run_tool({"tree"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out.rfind("0 window [] 0,0 1000x700 value=0 \"Settings\" handle=", 0), 0u) << text.out;
  const A11yViewNode* mouse = t.find("Mouse", "button");
  ASSERT_TRUE(mouse);
  std::string line = "\n  " + std::to_string(mouse->id) + " button [focusable] 8," + std::to_string(mouse->y) +
                     " 232x" + std::to_string(mouse->h) + " value=0 \"Mouse\"\n";
  EXPECT_NE(text.out.find(line), std::string::npos) << text.out;
  // The JSON view holds the same nodes (read back by Python).
  ToolResult json = app.run_tool({"tree", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  root.write("/tree.json", json.out);
  root.write("/names.py", "import json,sys\nfor n in json.load(open(sys.argv[1])): print(n['id'], n['name'])\n");
  RunResult names_of = run_program("/usr/bin/python3", {root.host_path("/names.py"), root.host_path("/tree.json")},
                                   root.path);
  ASSERT_EQ(names_of.status, 0) << names_of.err;
  std::string want;
  for (const A11yViewNode& n : t.nodes) want += std::to_string(n.id) + " " + n.name + "\n";
  EXPECT_EQ(names_of.out, want);
  EXPECT_EQ(app.close_and_wait(), 0);
}

TEST_F(ReaderView, RowBoundsHoldTheirTextInThePixels) {
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  expect_bounds_hold_the_text(app, "a11y-start");
  ASSERT_TRUE(app.click_name("Network", "button"));
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(page(app), 3);
  expect_bounds_hold_the_text(app, "a11y-network");
  ASSERT_TRUE(app.click_name("Date and time"));
  ASSERT_TRUE(app.idle());
  expect_bounds_hold_the_text(app, "a11y-time");
  EXPECT_EQ(header(app.tree()), "Date and time");
  EXPECT_EQ(app.close_and_wait(), 0);
}

// A script that starts the program and the tool together: the tool, whichever
// runs first, waits for the program's window and then clicks by name.
TEST_F(ReaderView, ToolStartedWithTheProgramWaitsForIt) {
  std::future<ToolResult> click = std::async(std::launch::async, [this] {
    return wmctl_run(root.path, 0, {"--timeout", "60", "click", "--name", "network", "--role", "button"}, nullptr, 90);
  });
  RunningSettings app(root, {"debug"}, false);
  ToolResult r = click.get();
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(page(app), 3);
  EXPECT_EQ(app.close_and_wait(), 0);
}

TEST_F(ReaderView, SearchLeavesTheHitsAndEnterNamesThePage) {
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(app.key("Ctrl+F"));
  ASSERT_TRUE(app.type("batt"));
  A11yTree t = app.tree();
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(names(in_nav(t.of_role("button"))), std::vector<std::string>{"Power"});
  std::vector<const A11yViewNode*> fields = in_nav(t.of_role("textfield"));
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0]->name, "batt");
  ASSERT_TRUE(app.key("Enter"));
  ASSERT_TRUE(app.wait_name("Power", "label"));
  EXPECT_EQ(header(app.tree()), "Power");
  EXPECT_EQ(page(app), 16);
  EXPECT_EQ(app.close_and_wait(), 0);
}

TEST_F(ReaderView, ClickAndReaderByName) {
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  // "net" is in two rows' names (and a category's): the first row is used,
  // and the tool says so.
  ToolResult click = app.run_tool({"click", "--name", "net", "--role", "button"});
  ASSERT_EQ(click.status, 0) << click.err;
  EXPECT_EQ(click.error_line(), "wmctl: 2 nodes' names contain \"net\" (role button); the first in tree order is used");
  EXPECT_NE(click.out.find(" button [focusable] 8,"), std::string::npos) << click.out;
  EXPECT_NE(click.out.find("\"Network\"\n"), std::string::npos) << click.out;
  ASSERT_TRUE(app.idle());
  EXPECT_EQ(page(app), 3);
  EXPECT_EQ(header(app.tree()), "Network");
  // find lists every hit, one a line: the two rows, the category, the header
  // and what the network page shows under such names.
  ToolResult find = app.run_tool({"find", "NET"});
  ASSERT_EQ(find.status, 0) << find.err;
  A11yTree shown = app.tree();
  long hits = 0, navigation = 0;
  for (const A11yViewNode& n : shown.nodes) {
    if (n.is_window() || !a11y_view_name_has(n.name, "net")) continue;
    hits++;
    navigation += n.x < 248 || n.y < 64 ? 1 : 0;
  }
  EXPECT_EQ(navigation, 4) << find.out;
  EXPECT_EQ(std::count(find.out.begin(), find.out.end(), '\n'), hits) << find.out;
  // A reader action on a row opens its page as a click does.
  ASSERT_TRUE(app.reader_name("presets", "button"));
  ASSERT_TRUE(app.wait_name("Presets", "label"));
  EXPECT_EQ(header(app.tree()), "Presets");
  EXPECT_EQ(app.close_and_wait(), 0);
}

TEST_F(ReaderView, ErrorsAreOneLineAndNothingHangs) {
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"find", "Bluetooth"}, "wmctl: no node's name contains \"Bluetooth\""},
      {{"click", "--name", "Bluetooth"}, "wmctl: no node's name contains \"Bluetooth\""},
      {{"reader", "--name", "Mouse", "--role", "slider"}, "wmctl: no node's name contains \"Mouse\" (role slider)"},
      {{"find", "Mouse", "--role", "knopf"}, "wmctl: unknown role (see --help)"},
      {{"click", "--role", "button", "--name"}, "wmctl: --name and --role need a value (see --help)"},
      {{"--window", "99", "tree"}, "wmctl: no such window"},
  };
  for (const Case& c : cases) {
    ToolResult r = app.run_tool(c.args);
    EXPECT_EQ(r.status, 1) << c.error;
    EXPECT_EQ(r.err, std::string(c.error) + "\n");
    EXPECT_EQ(r.out, "") << c.error;
  }
  // The window closed: the program has ended.
  EXPECT_EQ(app.close_and_wait(), 0);
  ToolResult r = app.run_tool({"tree"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "wmctl: the program has ended (its window closed?)\n");
}

TEST_F(ReaderView, ProgramThatNeverExportsATree) {
  root.host_conf("a11y_refuse=1\n");
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  for (const char* cmd : {"tree", "find"}) {
    ToolResult r = app.run_tool({cmd, "Mouse"});
    if (std::string(cmd) == "tree") r = app.run_tool({"tree"});
    EXPECT_EQ(r.status, 1) << cmd;
    EXPECT_EQ(r.err, "wmctl: the program exported no accessibility tree\n") << cmd;
  }
  // The program still runs and answers.
  EXPECT_TRUE(app.idle());
  EXPECT_EQ(app.close_and_wait(), 0);
}

// The narrow window: the list view's rows scroll in their own area. The tree
// places every row where it is drawn, and a row scrolled out of the area is
// not heard at a wrapped position: its bounds stay inside the window.
TEST_F(ReaderView, NarrowListViewBoundsAreTheDrawnRows) {
  root.host_conf("wm=headless\ndisplay_width=640\ndisplay_height=480\n");
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  for (int scrolled = 0; scrolled < 2; scrolled++) {
    SCOPED_TRACE(scrolled ? "scrolled to the end" : "at the top");
    A11yTree t = app.tree();
    ASSERT_TRUE(t.ok);
    ASSERT_TRUE(app.snapshot(png_path(scrolled ? "a11y-narrow-scrolled" : "a11y-narrow")));
    for (const A11yViewNode& n : t.nodes) {
      EXPECT_LE((long)(n.y + n.h), app.height()) << n.name << " at " << n.y;
      EXPECT_LE((long)(n.x + n.w), app.width()) << n.name << " at " << n.x;
    }
    // Each visible row's bounds hold its name's ink, as drawn.
    long rows = 0;
    for (const A11yViewNode* row : t.of_role("button")) {
      if (row->h < 20 || std::find(ROWS.begin(), ROWS.end(), row->name) == ROWS.end()) continue;
      rows++;
      long ink_rows = 0, top = -1, bottom = -1;
      for (long y = row->y; y < (long)(row->y + row->h); y++)
        for (long x = row->x; x < (long)(row->x + row->w); x++)
          if (ink(app.pixel(x, y))) {
            if (top < 0) top = y;
            bottom = y;
            ink_rows++;
            break;
          }
      EXPECT_GT(ink_rows, 4) << row->name << " at " << row->y;
      // A row seen whole holds its name's ink inside, not cut by its edge (a
      // row the area's edge cuts is exported as far as it is seen).
      if (row->h < 32) continue;
      EXPECT_GT(top, (long)row->y) << row->name;
      EXPECT_LT(bottom, (long)(row->y + row->h - 1)) << row->name;
    }
    EXPECT_GT(rows, 5);
    ASSERT_TRUE(app.tool({"wheel", "down", "20", "100", "300"}));
    ASSERT_TRUE(app.idle());
  }
  EXPECT_EQ(app.close_and_wait(), 0);
}

// An open dropdown's choices are in the tree where they are drawn: a reader
// hears them and chooses one by its name.
TEST_F(ReaderView, AnOpenDropdownsChoiceIsChosenByName) {
  RunningSettings app(root, {"debug"});
  ASSERT_TRUE(app.started()) << app.out();
  ASSERT_TRUE(app.click_name("Language", "button"));
  ASSERT_TRUE(app.idle());
  A11yTree page = app.tree();
  ASSERT_TRUE(page.find("English", "dropdown"));
  // A label past the 39 bytes of a node's name field is heard whole.
  const A11yViewNode* note = page.find("takes effect in this window", "label");
  ASSERT_TRUE(note);
  EXPECT_EQ(note->name, "The language takes effect in this window at once.");
  EXPECT_TRUE(page.find("Deutsch", "button") == nullptr) << "no choice in the tree while the menu is shut";
  ASSERT_TRUE(app.click_name("English", "dropdown"));
  ASSERT_TRUE(app.wait_name("Deutsch", "button"));
  ToolResult click = app.run_tool({"click", "--name", "Deutsch", "--role", "button"});
  ASSERT_EQ(click.status, 0) << click.err;
  ASSERT_TRUE(app.idle());
  A11yTree after = app.tree();
  EXPECT_TRUE(after.find("Deutsch", "dropdown")) << "the dropdown shows the choice";
  EXPECT_TRUE(after.find("Deutsch", "button") == nullptr) << "the menu closed";
  EXPECT_EQ(app.close_and_wait(), 0);
}
