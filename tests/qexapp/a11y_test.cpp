// Accessibility nodes as the host's window server receives them, decoded
// from its last upload, and reader actions carried back into the input step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/qexapp/a11y_nodes.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/text_entry.h"
#include "tests/qexapp/ui_fixture.h"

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
  // Steps until the server holds an upload with the element layer's nodes.
  bool published() {
    for (int i = 0; i < 64; ++i) {
      ui_step();
      HostA11yNode n;
      for (unsigned k = 0; host_wm_a11y_node(k, &n); ++k)
        if (n.widget >= 0x8000) return true;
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
      {"label cut at 39 bytes", g_label, 2, 1, 0, "Netz und Verbindungen mit einem sehr la"},
      {"button", g_ok, 3, 3, 0, "OK"},
      {"focused toggle that is on", g_toggle, 4, 1 | 2 | 4 | 32, 1, "WLAN"},
      {"slider", g_slider, 16, 3, 500, ""},
      {"text field: the entry's text up to the tab", g_name, 5, 3, 0, "abc"},
      {"password field: protected, nameless", g_pin, 6, 1 | 2 | 64, 0, ""},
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
    EXPECT_STREQ(n.name, c.name) << c.what;
    EXPECT_STREQ(n.description, "") << c.what;
    EXPECT_EQ(n.window, (unsigned)ui_window()) << c.what;
    EXPECT_EQ(n.x, (unsigned)element_x(c.node)) << c.what;
    EXPECT_EQ(n.y, (unsigned)element_y(c.node)) << c.what;
    EXPECT_EQ(n.w, (unsigned)element_width(c.node)) << c.what;
    EXPECT_EQ(n.h, (unsigned)element_height(c.node)) << c.what;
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
  char out[8];
  struct Case {
    const char* text;
    u64 length;
    const char* want;
  };
  const Case cases[] = {{"abcdefghij", 10, "abcdefg"}, {"ab\tcd", 5, "ab"}, {"ab\ncd", 5, "ab"}, {"abcd", 2, "ab"}, {"", 0, ""}};
  for (const Case& c : cases) {
    a11y_copy_bounded(out, c.text, c.length, sizeof out);
    EXPECT_STREQ(out, c.want) << c.text;
  }
}
