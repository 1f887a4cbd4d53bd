// Accessibility nodes as the host's window server receives them, decoded
// from its last upload, and reader actions carried back into the input step.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lib/qexapp/a11y_nodes.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/text_entry.h"
#include "lib/qexapp/roles.h"
#include "tests/qexapp/ui_fixture.h"
#include "tests/support/screen_reader.h"

namespace {

constexpr ElementId OK = 9, TOGGLE = 13, SLIDER = 40, NAME = 5, PIN = 6, DROP = 60, LIST = 70;
i64 g_label, g_ok, g_toggle, g_slider, g_name, g_pin, g_drop, g_sep, g_list;
bool g_swap = false;

void build_readable() {
  i64 root = ui_content_parent();
  g_label = label_create(root, "Netz und Verbindungen mit einem sehr langen Namen");
  g_ok = button_create(root, g_swap ? "Neu" : "OK", g_swap ? 99 : OK);
  g_toggle = toggle_row_create(root, "WLAN", TOGGLE, true);
  g_slider = slider_create(root, SLIDER, 200, 500);
  g_name = text_field_create(root, NAME, 200, "abc\tdef");
  g_pin = text_field_create(root, PIN, 200, "geheim");
  text_field_set_secret(PIN, true);
  a11y_name_set(PIN, "Neues Passwort");
  g_drop = dropdown_create(root, "Deutsch", DROP);
  g_sep = separator_create(root);
  SceneTree* scene = ui_scene();
  u64 list = scene_add(scene, (u64)root, SCENE_WIDGET);
  scene_set_widget_type(scene, list, WIDGET_TABLE_FRAME);
  scene_set_fixed_size(scene, list, 200, 60);
  scene_set_id(scene, list, LIST);
  g_list = (i64)list;
}

struct ReaderRoot : UiRoot {
  ReaderRoot() : UiRoot("screen_reader=1\n") { g_swap = false; }
  // Steps until the server holds an upload with the element layer's nodes
  // and a step passes without a new one: the tree of the settled frame (a
  // frame is exported in the step after it is painted).
  bool published() {
    bool seen = false;
    for (int i = 0; i < 64; ++i) {
      u64 commits = host_wm_stats().a11y_commits;
      ui_step();
      if (seen && host_wm_stats().a11y_commits == commits) return true;
      HostA11yNode n;
      for (unsigned k = 0; host_wm_a11y_node(k, &n); ++k)
        if (n.widget >= 0x8000) seen = true;
    }
    return false;
  }
  static bool node_of(i64 scene_node, HostA11yNode* out) {
    for (unsigned k = 0; host_wm_a11y_node(k, out); ++k)
      if (out->widget == a11y_node_id(0, (u64)scene_node)) return true;
    return false;
  }
};

}  // namespace

TEST(UiA11y, ExportedTreeDecodedFromTheServer) {
  ReaderRoot r;
  ASSERT_TRUE(r.start(build_readable));
  element_focus(TOGGLE);
  ASSERT_TRUE(r.published());
  struct Case {
    const char* what;
    i64 node;
    unsigned role, states;
    u64 value;
    const char* name;
  };
  const Case cases[] = {
      {"label past the 39 bytes of the field, whole", g_label, 2, 1, 0,
       "Netz und Verbindungen mit einem sehr langen Namen"},
      {"button", g_ok, 3, 3, 0, "OK"},
      {"focused toggle that is on", g_toggle, 4, 1 | 2 | 4 | 32, 1, "WLAN"},
      {"slider", g_slider, 16, 3, 500, ""},
      {"text field: the entry's text, its tab heard as a blank", g_name, 5, 3, 0, "abc def"},
      {"password field: protected, named by its label", g_pin, 6, 1 | 2 | 64, 0, "Neues Passwort"},
      {"dropdown", g_drop, 11, 3, 0, "Deutsch"},
      {"separator", g_sep, 12, 1, 0, ""},
      {"list without a table slot", g_list, 7, 3, 0, ""},
  };
  for (const Case& c : cases) {
    HostA11yNode n;
    ASSERT_TRUE(ReaderRoot::node_of(c.node, &n)) << c.what;
    EXPECT_EQ(n.role, c.role) << c.what;
    EXPECT_EQ(n.states, c.states) << c.what;
    EXPECT_EQ(n.value, c.value) << c.what;
    EXPECT_STREQ(n.whole_name(), c.name) << c.what;
    EXPECT_EQ(std::string(c.name).rfind(n.name, 0), 0u) << c.what << ": the field holds the name's head";
    EXPECT_STREQ(n.description, "") << c.what;
    EXPECT_EQ(n.window, (unsigned)ui_window()) << c.what;
    EXPECT_EQ(n.x, (unsigned)element_x(c.node)) << c.what;
    EXPECT_EQ(n.y, (unsigned)element_y(c.node)) << c.what;
    EXPECT_EQ(n.w, (unsigned)element_width(c.node)) << c.what;
    // As far as it is seen: a node running past the canvas ends at its edge.
    i64 bottom = std::min<i64>(element_y(c.node) + element_height(c.node), (i64)canvas_host_height());
    EXPECT_EQ(n.h, (unsigned)(bottom - element_y(c.node))) << c.what;
  }
  // The secret text appears nowhere in the upload.
  const uint8_t* raw = nullptr;
  unsigned count = host_wm_a11y(&raw);
  std::string bytes((const char*)raw, count * 96);
  EXPECT_EQ(bytes.find("geheim"), std::string::npos);
  // Boxes and the root are not exported; no two nodes share an id.
  HostA11yNode a, b;
  for (unsigned i = 0; host_wm_a11y_node(i, &a); ++i)
    for (unsigned j = i + 1; host_wm_a11y_node(j, &b); ++j)
      if (a.widget >= 0x8000) { EXPECT_NE(a.widget, b.widget); }
  EXPECT_FALSE(ReaderRoot::node_of(ui_content_parent(), &a));
}

TEST(UiA11y, ReaderActionsActivateElements) {
  ReaderRoot r;
  ASSERT_TRUE(r.start(build_readable));
  ASSERT_TRUE(r.published());
  // A toggle flips and its id is reported.
  ASSERT_TRUE(host_wm_inject_reader(UiRoot::handle(), a11y_node_id(0, (u64)g_toggle)));
  EXPECT_EQ(ui_step(), TOGGLE);
  EXPECT_EQ(control_value(TOGGLE), 0);
  EXPECT_EQ(ui_step(), 0);
  // A button is activated.
  ASSERT_TRUE(r.published());
  ASSERT_TRUE(host_wm_inject_reader(UiRoot::handle(), a11y_node_id(0, (u64)g_ok)));
  EXPECT_EQ(ui_step(), OK);
  // A label only repaints.
  ASSERT_TRUE(host_wm_inject_reader(UiRoot::handle(), a11y_node_id(0, (u64)g_label)));
  EXPECT_EQ(ui_step(), 0);
  // An id that was never published does nothing.
  ASSERT_TRUE(host_wm_inject_reader(UiRoot::handle(), a11y_node_id(0, 4000)));
  EXPECT_EQ(ui_step(), 0);
}

TEST(UiA11y, ActionOnANodeRebuiltSinceTheExportDoesNothing) {
  ReaderRoot r;
  ASSERT_TRUE(r.start(build_readable));
  ASSERT_TRUE(r.published());
  u64 id = a11y_node_id(0, (u64)g_ok);
  // The same node now carries another element; the reader still has the old tree.
  g_swap = true;
  ui_rebuild();
  a11y_activate(nullptr, id);
  EXPECT_EQ(ui_state()->a11y.pending, 0);
  g_swap = false;
  ui_rebuild();
  a11y_activate(nullptr, id);
  EXPECT_EQ(ui_state()->a11y.pending, OK);
}

TEST(UiA11y, IdsReachEveryNodeOfASlot) {
  // Every node of every slot has an id of its own inside the 16-bit field.
  EXPECT_EQ(a11y_node_id(0, 0), 0x8000u);
  EXPECT_EQ(a11y_node_id(0, 300), 0x8000u + 300);
  EXPECT_EQ(a11y_node_id(7, 4095), 0xFFFFu);
  EXPECT_NE(a11y_node_id(0, 256), a11y_node_id(1, 0));
}

namespace {

constexpr ElementId HEADER = 21, SEARCH = 22, SECRET = 23;

void header_paint(u64, i64, i64, i64, i64) {}

// A drawn header that has an accessible name, a drawn area that has none, a
// text field and a secret field.
i64 g_header;

void build_form() {
  i64 root = ui_content_parent();
  g_header = drawn_area_create(root, HEADER, 300, 40, UiAreaPaint{header_paint, 0});
  a11y_name_set(HEADER, "Konten");
  drawn_area_create(root, 0, 300, 20, UiAreaPaint{header_paint, 0});
  text_field_create(root, SEARCH, 200, "sichtbar");
  text_field_create(root, SECRET, 200, "");
  text_field_set_secret(SECRET, true);
}

}  // namespace

TEST(UiA11y, DrawnElementWithAnAccessibleNameIsText) {
  ReaderRoot r;
  ASSERT_TRUE(r.start(build_form));
  ASSERT_TRUE(r.published());
  unsigned labels = 0;
  HostA11yNode n;
  for (unsigned k = 0; host_wm_a11y_node(k, &n); ++k) {
    if (n.role != A11Y_LABEL) continue;
    ++labels;
    EXPECT_STREQ(n.name, "Konten");
    EXPECT_STREQ(n.description, "");
    EXPECT_EQ(n.states, (unsigned)A11Y_ENABLED);
    EXPECT_EQ(n.x, (unsigned)element_x(g_header));
    EXPECT_EQ(n.y, (unsigned)element_y(g_header));
    EXPECT_EQ(n.w, (unsigned)element_width(g_header));
    EXPECT_EQ(n.h, 40u);
  }
  EXPECT_EQ(labels, 1u);  // the drawn area without a name stays out
}

TEST(UiA11y, FramePaintedBetweenStepsIsExportedAtTheNextStep) {
  // The element layer paints and presents after the window library's step;
  // the step that follows exports the new tree at once, not only on its
  // periodic hash.
  ReaderRoot r;
  ASSERT_TRUE(r.start(build_readable));
  ASSERT_TRUE(r.published());
  for (int round = 0; round < 3; ++round) {
    g_swap = !g_swap;
    ui_rebuild();
    ui_step();  // rebuilds and paints after its window step
    ui_step();
    HostA11yNode n;
    ASSERT_TRUE(ReaderRoot::node_of(g_ok, &n)) << round;
    EXPECT_STREQ(n.name, g_swap ? "Neu" : "OK") << round;
  }
}

TEST(UiA11y, SecretFieldThroughTheDrivingTool) {
  // No reader is configured: the tool registers one, as a reader would.
  UiRoot r;
  ASSERT_TRUE(r.start(build_form));
  element_focus(SECRET);
  ASSERT_TRUE(host_wm_inject_bytes(UiRoot::handle(), "hunter2", 7));
  for (int i = 0; i < 8; ++i) ui_step();
  ASSERT_STREQ(text_field_text(SECRET), "hunter2");
  auto run = [&](const std::vector<std::string>& args) {
    return wmctl_run(r.root.path, getpid(), args, [] { ui_step(); });
  };
  ToolResult text = run({"tree"});
  ASSERT_EQ(text.status, 0) << text.err;
  // The secret field: role and states, then nothing.
  EXPECT_NE(text.out.find(" password [focusable focused protected] "), std::string::npos) << text.out;
  std::string pw_line = text.out.substr(text.out.find(" password "));
  pw_line = pw_line.substr(0, pw_line.find('\n'));
  EXPECT_EQ(pw_line.find("value"), std::string::npos) << pw_line;
  EXPECT_EQ(pw_line.find('"'), std::string::npos) << pw_line;
  EXPECT_NE(text.out.find(" textfield [focusable] "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\"sichtbar\""), std::string::npos) << text.out;
  EXPECT_NE(text.out.find(" label [] "), std::string::npos) << text.out;
  ToolResult json = run({"tree", "--json"});
  ToolResult raw = run({"tree", "--raw"});
  ToolResult find = run({"find", "hunter"});
  ASSERT_EQ(json.status, 0) << json.err;
  ASSERT_EQ(raw.status, 0) << raw.err;
  EXPECT_EQ(find.status, 1);
  EXPECT_EQ(find.error_line(), "wmctl: no node's name contains \"hunter\"");
  EXPECT_NE(json.out.find("\"role\": \"password\""), std::string::npos) << json.out;
  // "hunter2" in hex is 68756e74657232; no part of the secret goes out (the
  // error of find repeats only what was asked).
  for (const ToolResult* t : {&text, &json, &raw, &find})
    for (const char* part : {"hunter", "68756e746572", "unter"}) {
      EXPECT_EQ(t->out.find(part), std::string::npos) << part << "\n" << t->out;
      if (t != &find) {
        EXPECT_EQ(t->err.find(part), std::string::npos) << part << "\n" << t->err;
      }
    }
}
