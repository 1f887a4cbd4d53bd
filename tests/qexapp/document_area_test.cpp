// Document areas: an editor hosted in a node, its painting and the input the
// input step routes to it, with an editor that records what it is asked to
// do and paints a face of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/qexapp/document_area.h"
#include "lib/wlib/pointer.h"
#include "tests/qexapp/ui_fixture.h"

namespace {

constexpr ElementId DOC = 90, BUTTON = 91;
constexpr u32 FACE = 0x336699, CARET = 0xCC2200;
constexpr i64 BAR = 10;  // the recording editor's scroll-bar strip at the right
i64 g_doc, g_second, g_third, g_button;

struct Call {
  std::string op;
  u64 editor;
  i64 a, b, c, d;
  bool flag;
};
std::vector<Call> g_calls;

void ed_layout(u64 e, i64 w, i64 h) { g_calls.push_back({"layout", e, w, h, 0, 0, false}); }
void ed_paint(u64 e, i64 x, i64 y, i64 w, i64 h, bool focused, bool caret) {
  g_calls.push_back({"paint", e, x, y, w, h, focused && caret});
  ui_test_fill(x, y, w, h, FACE);
  if (focused && caret) ui_test_fill(x + 5, y + 5, 2, 16, CARET);
}
void ed_key(u64 e, i64 key) { g_calls.push_back({"key", e, key, 0, 0, 0, false}); }
void ed_click(u64 e, i64 x0, i64 y0, i64 px, i64 py, bool extend) { g_calls.push_back({"click", e, x0, y0, px, py, extend}); }
void ed_drag(u64 e, i64 x0, i64 y0, i64 px, i64 py) { g_calls.push_back({"drag", e, x0, y0, px, py, false}); }
bool ed_bar(u64 e, i64 x0, i64 y0, i64 w, i64 h, i64 px, i64 py) {
  bool on = px >= x0 + w - BAR && py >= y0 && py < y0 + h;
  g_calls.push_back({"bar", e, px, py, w, h, on});
  return on;
}
const DocEditorOps EDITOR = {ed_layout, ed_paint, ed_key, ed_click, ed_drag, ed_bar};

void build_docs() {
  i64 root = ui_content_parent();
  g_doc = document_area_create(root, DOC, 7, 300, 120);
  i64 row = row_create(root);
  g_second = document_area_create(row, 0, 8, 100, 40);
  g_third = document_area_create(row, 0, 9, 100, 40);  // a third editor: no area
  g_button = button_create(root, "OK", BUTTON);
}

std::vector<Call> calls(const std::string& op) {
  std::vector<Call> out;
  for (const Call& c : g_calls)
    if (c.op == op) out.push_back(c);
  return out;
}

struct DocRoot : UiRoot {
  DocRoot() {
    g_calls.clear();
    document_area_editor_set(&EDITOR);
  }
};

}  // namespace

TEST(UiDocumentArea, PaintedByItsEditor) {
  DocRoot r;
  ASSERT_TRUE(r.start(build_docs, 480, 320));
  r.save_png("qexapp_document_area");
  EXPECT_EQ(document_area_index(g_doc), 0);
  EXPECT_EQ(document_area_index(g_second), 1);
  EXPECT_EQ(document_area_index(g_third), -1);
  EXPECT_EQ(ui_state()->docs.count, 2u);
  // Each area laid out for its node's size and painted at its place.
  std::vector<Call> layouts = calls("layout"), paints = calls("paint");
  ASSERT_EQ(layouts.size(), 2u);
  EXPECT_EQ(layouts[0].editor, 7u);
  EXPECT_EQ(layouts[0].a, element_width(g_doc));
  EXPECT_EQ(layouts[0].b, 120);
  EXPECT_EQ(paints[1].editor, 8u);
  EXPECT_EQ(paints[1].a, element_x(g_second));
  EXPECT_EQ(UiRoot::pixel(UiRoot::cx(g_doc), UiRoot::cy(g_doc)), FACE);
  EXPECT_NE(UiRoot::pixel(UiRoot::cx(g_third), UiRoot::cy(g_third)), FACE);
  // A rebuild links the areas to the new nodes.
  ui_request_rebuild();
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(ui_state()->docs.nodes[0], g_doc);
  EXPECT_EQ(ui_state()->docs.count, 2u);
}

TEST(UiDocumentArea, PointerInput) {
  DocRoot r;
  ASSERT_TRUE(r.start(build_docs, 480, 320));
  i64 x = element_x(g_doc), y = element_y(g_doc), w = element_width(g_doc);
  // A press places the caret; the release over the area reports its id.
  g_calls.clear();
  UiRoot::click(x + 40, y + 30);
  EXPECT_EQ(ui_step(), DOC);
  std::vector<Call> clicks = calls("click");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].a, x);
  EXPECT_EQ(clicks[0].b, y);
  EXPECT_EQ(clicks[0].c, x + 40);
  EXPECT_EQ(clicks[0].d, y + 30);
  EXPECT_FALSE(clicks[0].flag);
  EXPECT_EQ(element_focused_id(), DOC);
  // With Shift the click extends the selection, and moves with the button
  // held drag it; moves without the button or after the release do not.
  g_calls.clear();
  // (A step after each move: the window library keeps only the newest of
  // queued moves.)
  UiRoot::press(x + 50, y + 30, INPUT_FLAG_PRIMARY | INPUT_FLAG_EXTEND);
  UiRoot::move(x + 60, y + 40, INPUT_FLAG_PRIMARY);
  ui_step();
  UiRoot::move(x + 70, y + 40, 0);
  ui_step();
  UiRoot::move(x + 80, y + 50, INPUT_FLAG_PRIMARY);
  UiRoot::release(x + 80, y + 50);
  ui_step();
  UiRoot::move(x + 90, y + 50, INPUT_FLAG_PRIMARY);
  ui_step();
  ASSERT_EQ(calls("click").size(), 1u);
  EXPECT_TRUE(calls("click")[0].flag);
  std::vector<Call> drags = calls("drag");
  ASSERT_EQ(drags.size(), 2u);
  EXPECT_EQ(drags[0].c, x + 60);
  EXPECT_EQ(drags[1].c, x + 80);
  EXPECT_EQ(drags[1].a, x);
  EXPECT_EQ(ui_state()->docs.dragged, UI_NONE);
  // A press on the scroll-bar strip scrolls: no caret placed, no drag.
  g_calls.clear();
  UiRoot::press(x + w - 3, y + 30);
  UiRoot::move(x + w - 3, y + 60, INPUT_FLAG_PRIMARY);
  ui_step();
  EXPECT_EQ(calls("bar").size(), 1u);
  EXPECT_TRUE(calls("click").empty());
  EXPECT_TRUE(calls("drag").empty());
  UiRoot::release(x + w - 3, y + 60);
  ui_step();
  // Over the area the pointer is the text beam.
  UiRoot::move(x + 40, y + 30);
  ui_step();
  EXPECT_EQ(host_wm_stats().pointer_shape, (u64)POINTER_TEXT);
}

TEST(UiDocumentArea, KeysAndCaret) {
  DocRoot r;
  ASSERT_TRUE(r.start(build_docs, 480, 320));
  element_focus(DOC);
  EXPECT_EQ(ui_step(), 0);
  g_calls.clear();
  for (const char* k : {"a", "Enter", "Up", "Esc", "Ctrl+A", "Delete"}) {
    UiRoot::key(k);
    EXPECT_EQ(ui_step(), 0) << "keys in an area report nothing";
  }
  std::vector<Call> keys = calls("key");
  ASSERT_EQ(keys.size(), 6u);
  const i64 want[] = {'a', UKEY_ENTER, UKEY_UP, UKEY_ESCAPE, UKEY_CTRL_A, UKEY_DELETE};
  for (u64 i = 0; i < 6; ++i) {
    EXPECT_EQ(keys[i].a, want[i]) << i;
    EXPECT_EQ(keys[i].editor, 7u);
  }
  // The caret shows after a key and blinks while the area has the focus.
  i64 cx = element_x(g_doc) + 6, cy = element_y(g_doc) + 10;
  EXPECT_EQ(UiRoot::pixel(cx, cy), CARET);
  host_clock_advance_ms(500);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(UiRoot::pixel(cx, cy), FACE);
  // Tab leaves the area; the editor never sees it.
  g_calls.clear();
  UiRoot::key("Tab");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_NE(element_focused_id(), DOC);
  UiRoot::key("Shift+Tab");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(element_focused_id(), DOC);
  EXPECT_TRUE(calls("key").empty());
}

TEST(UiDocumentArea, WithoutAnEditorNothingHappens) {
  DocRoot r;
  document_area_editor_set(nullptr);
  ASSERT_TRUE(r.start(build_docs, 480, 320));
  UiRoot::click(UiRoot::cx(g_doc), UiRoot::cy(g_doc));
  UiRoot::key("a");
  EXPECT_EQ(ui_step(), DOC);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_NE(UiRoot::pixel(UiRoot::cx(g_doc), UiRoot::cy(g_doc)), FACE);
}
