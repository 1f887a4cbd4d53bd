// The driving tool's view of the accessibility tree: the server's node lines
// read with every field checked, depth by containment, the text and JSON
// views (JSON checked by Python's json module), the search by name and the
// click point.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/tools/wmctl/a11y_view.h"
#include "tests/support/temp_root.h"

namespace {

std::string hex(const std::string& s) {
  if (s.empty()) return "-";
  std::string out;
  char b[3];
  for (unsigned char c : s) {
    snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

// A node line as the window server sends it.
std::string line(unsigned id, unsigned role, unsigned states, unsigned x, unsigned y, unsigned w, unsigned h,
                 const std::string& name, uint64_t value = 0, const std::string& description = "",
                 uint64_t handle = 1, unsigned window = 0) {
  return std::to_string(handle) + " " + std::to_string(id) + " " + std::to_string(role) + " " +
         std::to_string(states) + " " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y) +
         " " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(value) + " " + hex(name) + " " +
         hex(description) + "\n";
}

std::vector<A11yViewNode> parse(const std::string& answer) {
  std::vector<A11yViewNode> nodes;
  EXPECT_TRUE(a11y_view_parse(answer, &nodes)) << answer;
  return nodes;
}

// A settings window: the search field, a category, two rows with their
// label inside, a password field and the status line.
std::string sample() {
  return line(0, 1, 1, 0, 0, 1000, 700, "Settings") + line(32771, 5, 3, 8, 8, 232, 30, "wifi") +
         line(32773, 2, 1, 8, 44, 232, 20, "Network") + line(32774, 3, 3 | 4, 8, 64, 232, 22, "Network") +
         line(32775, 2, 1, 26, 66, 100, 18, "Network") + line(32776, 3, 3, 8, 86, 232, 22, "Net view") +
         line(32777, 6, 3 | 0x40, 300, 100, 200, 30, "") + line(32778, 2, 1, 8, 672, 984, 20, "Ready");
}

}  // namespace

TEST(WmctlView, MalformedLinesAreRefused) {
  const std::string good = line(32771, 3, 3, 8, 64, 232, 22, "Mouse");
  ASSERT_EQ(parse(good).size(), 1u);
  const char* bad[] = {
      "1 32771 3 3 0 8 64 232 22 0 4d6f757365\n",             // no description field
      "1 32771 3 3 0 8 64 232 22 0 4d6f757365 - extra\n",      // a field too many
      "1 32771 3 3 0 8 64 232 22 0 4d6f75736 -\n",             // odd hex
      "1 32771 3 3 0 8 64 232 22 0 4d6f7g7365 -\n",            // not hex
      "1 32771 3 3 0 8 64 232 22 0 4d6f007365 -\n",            // a NUL inside the name
      "1 32771 300 3 0 8 64 232 22 0 4d6f757365 -\n",          // role beyond 8 bits
      "1 32771 3 3 0 70000 64 232 22 0 4d6f757365 -\n",        // x beyond 16 bits
      "1 99999 3 3 0 8 64 232 22 0 4d6f757365 -\n",            // id beyond 16 bits
      "1 32771 3 3 0 8 -64 232 22 0 4d6f757365 -\n",           // a sign
      "1 32771 3 3 0 8 64 232 22 0 4d6f757365  -\n",           // two blanks
      "1 32771 3 3 0 8 64 232 22 99999999999999999999 - -\n",  // value beyond 64 bits
  };
  for (const char* b : bad) {
    std::vector<A11yViewNode> nodes;
    EXPECT_FALSE(a11y_view_parse(good + b, &nodes)) << b;
    EXPECT_TRUE(nodes.empty()) << b;
  }
  // A whole name longer than the node's field (from the name table) is read
  // whole, up to the table's 32,767 bytes.
  std::vector<A11yViewNode> nodes;
  ASSERT_TRUE(a11y_view_parse(line(1, 2, 1, 0, 0, 1, 1, std::string(40, 'a')), &nodes));
  EXPECT_EQ(nodes[0].name, std::string(40, 'a'));
  EXPECT_TRUE(a11y_view_parse(line(1, 2, 1, 0, 0, 1, 1, std::string(32767, 'a')), &nodes));
  EXPECT_FALSE(a11y_view_parse(line(1, 2, 1, 0, 0, 1, 1, std::string(32768, 'a')), &nodes));
}

TEST(WmctlView, ProtectedNodesKeepOnlyTheNameOfTheirLabel) {
  // Even when a line carries a value or a description for a protected node,
  // none is kept or shown; the name (its label) is.
  std::string answer = line(32790, 6, 3, 10, 10, 200, 30, "New password", 7, "hunter2") +
                       line(32791, 5, 3 | 0x40, 10, 50, 200, 30, "", 9, "hunter3");
  std::vector<A11yViewNode> nodes = parse(answer);
  ASSERT_EQ(nodes.size(), 2u);
  for (const A11yViewNode& n : nodes) {
    EXPECT_TRUE(n.is_protected());
    EXPECT_EQ(n.value, 0u);
    EXPECT_EQ(n.description, "");
  }
  EXPECT_EQ(nodes[0].name, "New password");
  EXPECT_EQ(a11y_view_line(nodes[0]), "32790 password [focusable] 10,10 200x30 \"New password\"");
  EXPECT_EQ(a11y_view_line(nodes[1]), "32791 textfield [focusable protected] 10,50 200x30");
  std::string all = a11y_view_text(nodes) + a11y_view_json(nodes);
  EXPECT_EQ(all.find("hunter"), std::string::npos) << all;
  EXPECT_EQ(all.find("value"), std::string::npos) << all;
  EXPECT_TRUE(a11y_view_find(nodes, "hunter", 0).empty());
  ASSERT_EQ(a11y_view_find(nodes, "new password", 0).size(), 1u);
}

TEST(WmctlView, TextViewIndentsByContainment) {
  std::vector<A11yViewNode> nodes = parse(sample());
  EXPECT_EQ(a11y_view_text(nodes),
            "0 window [] 0,0 1000x700 value=0 \"Settings\" handle=1\n"
            "  32771 textfield [focusable] 8,8 232x30 value=0 \"wifi\"\n"
            "  32773 label [] 8,44 232x20 value=0 \"Network\"\n"
            "  32774 button [focusable focused] 8,64 232x22 value=0 \"Network\"\n"
            "    32775 label [] 26,66 100x18 value=0 \"Network\"\n"
            "  32776 button [focusable] 8,86 232x22 value=0 \"Net view\"\n"
            "  32777 password [focusable protected] 300,100 200x30\n"
            "  32778 label [] 8,672 984x20 value=0 \"Ready\"\n");
  // A second window starts again at depth 0; a node beyond its window's
  // bounds stays at depth 1, and what follows nests below it as usual.
  std::string two = sample() + line(0, 14, 1, 0, 0, 100, 80, "Menu", 0, "", 2, 1) +
                    line(5, 3, 3, 0, 90, 100, 20, "Off", 0, "", 2, 1) + line(6, 2, 1, 2, 92, 20, 10, "In", 0, "", 2, 1);
  nodes = parse(two);
  ASSERT_EQ(nodes.size(), 11u);
  EXPECT_EQ(nodes[8].depth, 0u);
  EXPECT_EQ(nodes[9].depth, 1u);
  EXPECT_EQ(nodes[10].depth, 2u);
  // Rows scrolled out of a list are lines of no area at the list's edge: each
  // stays beside the others below the window, none nested in the one before
  // or in the row whose edge they touch.
  std::string hidden = sample() + line(40, 3, 1 | 0x10, 8, 672, 232, 0, "Language") +
                       line(41, 2, 0x10, 8, 672, 232, 0, "Update") + line(42, 3, 1 | 0x10, 8, 672, 232, 0, "Rights");
  nodes = parse(hidden);
  ASSERT_EQ(nodes.size(), 11u);
  for (size_t i = 8; i < 11; i++) EXPECT_EQ(nodes[i].depth, 1u) << nodes[i].name;
}

TEST(WmctlView, NamesStatesAndRoles) {
  struct Case {
    unsigned states;
    const char* names;
  } cases[] = {
      {1, ""},
      {0, "disabled"},
      {1 | 2 | 4 | 8 | 0x10 | 0x20 | 0x40, "focusable focused selected hidden checked protected"},
      {1 | 0x80, "0x80"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& s : a11y_view_state_names(c.states)) joined += (joined.empty() ? "" : " ") + s;
    EXPECT_EQ(joined, c.names) << c.states;
  }
  unsigned role = 0;
  EXPECT_TRUE(a11y_view_role_parse("button", &role));
  EXPECT_EQ(role, 3u);
  EXPECT_TRUE(a11y_view_role_parse("16", &role));
  EXPECT_EQ(a11y_view_role_name(role), "slider");
  EXPECT_TRUE(a11y_view_role_parse("role40", &role));
  EXPECT_EQ(a11y_view_role_name(role), "role40");
  EXPECT_FALSE(a11y_view_role_parse("knopf", &role));
  EXPECT_FALSE(a11y_view_role_parse("0", &role));
  // Quotes, backslashes, control bytes and bytes that are not UTF-8 are
  // escaped in the text view; other UTF-8 passes.
  std::vector<A11yViewNode> nodes = parse(line(9, 2, 1, 0, 0, 1, 1, "a\"b\\c\x01\xff \xc3\xbc"));
  EXPECT_EQ(a11y_view_line(nodes[0]), "9 label [] 0,0 1x1 value=0 \"a\\\"b\\\\c\\x01\\xff \xc3\xbc\"");
}

TEST(WmctlView, JsonReadsBackInPython) {
  std::string answer = sample() + line(9, 2, 1, 0, 0, 1, 1, "a\"b\\c\x01\xff \xc3\xbc", 0, "d\te");
  std::vector<A11yViewNode> nodes = parse(answer);
  TempRoot root;
  root.write("/tree.json", a11y_view_json(nodes));
  // The oracle prints each node as "depth id role states x,y wxh value name|description".
  const char* script =
      "import json,sys\n"
      "for n in json.load(open(sys.argv[1], encoding='utf-8')):\n"
      "  v = n.get('value', '-')\n"
      "  print(n['depth'], n['id'], n['role'], '+'.join(n['states']), '%d,%d %dx%d' % (n['x'], n['y'], n['w'], "
      "n['h']), v, ascii(n.get('name')) + '|' + ascii(n.get('description')), n['window'])\n";
  root.write("/oracle.py", script);
  RunResult r = run_program("/usr/bin/python3", {root.host_path("/oracle.py"), root.host_path("/tree.json")}, root.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "0 0 window  0,0 1000x700 0 'Settings'|'' 1\n"
            "1 32771 textfield focusable 8,8 232x30 0 'wifi'|'' 1\n"
            "1 32773 label  8,44 232x20 0 'Network'|'' 1\n"
            "1 32774 button focusable+focused 8,64 232x22 0 'Network'|'' 1\n"
            "2 32775 label  26,66 100x18 0 'Network'|'' 1\n"
            "1 32776 button focusable 8,86 232x22 0 'Net view'|'' 1\n"
            "1 32777 password focusable+protected 300,100 200x30 - ''|None 1\n"
            "1 32778 label  8,672 984x20 0 'Ready'|'' 1\n"
            "1 9 label  0,0 1x1 0 'a\"b\\\\c\\x01\\ufffd \\xfc'|'d\\te' 1\n");
}

TEST(WmctlView, SearchIgnoresCase) {
  struct Case {
    const char* name;
    const char* text;
    bool found;
  } cases[] = {
      {"Net view", "NET", true},
      {"Net view", "t v", true},
      {"Net view", "", true},
      {"Net view", "views", false},
      {"\xc3\x9c" "bersicht", "\xc3\xbc" "BERS", true},     // Übersicht, übers
      {"\xce\xa3\xce\x91\xce\xa3", "\xcf\x83\xce\xb1", true},  // ΣΑΣ, σα
      {"\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0", "\xd0\xbc\xd0\x9e\xd0\xa1", true},  // Москва, мОС
      {"\xc5\x81\xc3\xb3" "d\xc5\xba", "\xc5\x82\xc3\x93" "D\xc5\xb9", true},  // Łódź, łÓDŹ
      {"Stra\xc3\x9f" "e", "STRASSE", false},  // no expansion of ß
  };
  for (const Case& c : cases) EXPECT_EQ(a11y_view_name_has(c.name, c.text), c.found) << c.name << " / " << c.text;
  std::vector<A11yViewNode> nodes = parse(sample());
  std::vector<const A11yViewNode*> hits = a11y_view_find(nodes, "net", 0);
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_EQ(hits[0]->id, 32773u);  // tree order
  hits = a11y_view_find(nodes, "net", 3);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[1]->name, "Net view");
}

TEST(WmctlView, ClickPointIsInsideTheVisiblePart) {
  std::string answer = sample() + line(40, 3, 3, 900, 650, 200, 100, "half out") +
                       line(41, 3, 3, 100, 720, 50, 20, "below") + line(42, 3, 3, 10, 10, 0, 20, "flat");
  std::vector<A11yViewNode> nodes = parse(answer);
  struct Case {
    size_t node;
    bool ok;
    unsigned x, y;
  } cases[] = {{3, true, 124, 75}, {8, true, 950, 675}, {9, false, 0, 0}, {10, false, 0, 0}};
  for (const Case& c : cases) {
    unsigned x = 0, y = 0;
    EXPECT_EQ(a11y_view_click_point(nodes, nodes[c.node], &x, &y), c.ok) << c.node;
    if (c.ok) {
      EXPECT_EQ(x, c.x) << c.node;
      EXPECT_EQ(y, c.y) << c.node;
    }
  }
}
