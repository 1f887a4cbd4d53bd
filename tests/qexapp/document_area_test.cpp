// Document areas: the toolkit's code editors hosted in nodes, painted into
// them and driven by the input the input step routes there.
#include <gtest/gtest.h>

#include <string>

#include "lib/qex/scene/editor/editor.h"
#include "lib/qexapp/document_area.h"
#include "lib/wlib/pointer.h"
#include "tests/qexapp/ui_fixture.h"

namespace {

constexpr ElementId DOC = 90, BUTTON = 91;
i64 g_doc, g_second, g_third, g_button;

void build_docs() {
  i64 root = ui_content_parent();
  g_doc = document_area_create(root, DOC, 0, 300, 120);
  i64 row = row_create(root);
  g_second = document_area_create(row, 0, 1, 100, 40);
  g_third = document_area_create(row, 0, 5, 100, 40);  // the toolkit has no editor 5: no area
  g_button = button_create(root, "OK", BUTTON);
}

void load(u64 editor, const std::string& text) {
  ASSERT_EQ(editor_load(editor, (const u8*)text.data(), text.size()) & (EDITOR_LINE_LIMIT | EDITOR_NO_MEMORY), 0u);
}

std::string text_of(u64 editor) {
  std::string s(editor_text_size(editor), '\0');
  s.resize(editor_text_write(editor, (u8*)s.data(), s.size() + 1));
  return s;
}

// The pixel where column col of line line starts in an area's node.
struct Cells {
  i64 x0, y0, cw, lh;
  i64 x(i64 col) const { return x0 + col * cw; }
  i64 y(i64 line) const { return y0 + line * lh + lh / 2; }
};
Cells cells_of(i64 node, u64 editor) {
  EditorMetrics m = editor_metrics(editor);
  return {element_x(node) + (i64)m.gutter + 2, element_y(node) + 2, (i64)m.cell_width, (i64)m.line_height};
}

// The editors take their memory from the window library: they are loaded
// once it runs, and the frame is built again with the texts.
struct DocRoot : UiRoot {
  bool start_docs(const std::string& first = "alpha\nbeta gamma\ndelta") {
    if (!start(build_docs, 480, 320)) return false;
    load(0, first);
    load(1, "x");
    ui_request_rebuild();
    return ui_step() == 0;
  }
};

}  // namespace

TEST(UiDocumentArea, EachEditorPaintedInItsNode) {
  DocRoot r;
  ASSERT_TRUE(r.start_docs());
  r.save_png("qexapp_document_area");  // looked at: both editors in their nodes
  EXPECT_EQ(document_area_index(g_doc), 0);
  EXPECT_EQ(document_area_index(g_second), 1);
  EXPECT_EQ(document_area_index(g_third), -1);
  EXPECT_EQ(ui_state()->docs.count, 2u);
  // Laid out for the node's size: the rows and columns that fit it.
  EditorMetrics m = editor_metrics(0);
  EXPECT_EQ(editor_get(0, EDITOR_VISIBLE_ROWS), (u64)((element_height(g_doc) - 4) / (i64)m.line_height));
  EXPECT_GT(editor_get(0, EDITOR_VISIBLE_COLUMNS), 10u);
  // Text is drawn in the first line's cells and the gutter holds the line
  // numbers; the node of no editor shows nothing inside its frame.
  u32 face = UiRoot::pixel(element_x(g_doc) + element_width(g_doc) / 2, element_y(g_doc) + element_height(g_doc) - 3);
  auto ink = [face](i64 x0, i64 y0, i64 x1, i64 y1) {
    u64 n = 0;
    for (i64 x = x0; x < x1; ++x)
      for (i64 y = y0; y < y1; ++y) n += UiRoot::pixel(x, y) != face;
    return n;
  };
  Cells c = cells_of(g_doc, 0);
  EXPECT_GT(ink(c.x(0), c.y(0) - c.lh / 2, c.x(5), c.y(0) + c.lh / 2), 20u);
  EXPECT_GT(ink(element_x(g_doc) + 2, c.y(2) - c.lh / 2, c.x(0) - 4, c.y(2) + c.lh / 2), 5u) << "line number 3";
  i64 tx = element_x(g_third), ty = element_y(g_third);
  EXPECT_EQ(ink(tx + 4, ty + 4, tx + element_width(g_third) - 4, ty + element_height(g_third) - 4), 0u);
  // A rebuild links the areas to the new nodes.
  ui_request_rebuild();
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(ui_state()->docs.nodes[0], g_doc);
  EXPECT_EQ(ui_state()->docs.count, 2u);
}

TEST(UiDocumentArea, PointerPlacesAndDragsTheCaret) {
  DocRoot r;
  ASSERT_TRUE(r.start_docs());
  Cells c = cells_of(g_doc, 0);
  // A press places the caret; the release over the area reports its id.
  UiRoot::click(c.x(3) + 1, c.y(1));
  EXPECT_EQ(ui_step(), DOC);
  EXPECT_EQ(editor_get(0, EDITOR_CARET_LINE), 1u);
  EXPECT_EQ(editor_get(0, EDITOR_CARET_COLUMN), 3u);
  EXPECT_FALSE(editor_has_selection(0));
  EXPECT_EQ(element_focused_id(), DOC);
  // With Shift the press extends the selection from the caret; moves with the
  // button held drag it, moves without the button or after the release do not.
  // (A step after each move: the window library keeps only the newest.)
  UiRoot::press(c.x(1) + 1, c.y(0), INPUT_FLAG_PRIMARY | INPUT_FLAG_EXTEND);
  ui_step();
  EXPECT_EQ(editor_get(0, EDITOR_ANCHOR_LINE), 1u);
  EXPECT_EQ(editor_get(0, EDITOR_CARET_COLUMN), 1u);
  UiRoot::move(c.x(2) + 1, c.y(2), INPUT_FLAG_PRIMARY);
  ui_step();
  EXPECT_EQ(editor_get(0, EDITOR_CARET_LINE), 2u);
  EXPECT_EQ(editor_get(0, EDITOR_CARET_COLUMN), 2u);
  UiRoot::release(c.x(2) + 1, c.y(2));
  ui_step();
  UiRoot::move(c.x(4) + 1, c.y(0), INPUT_FLAG_PRIMARY);
  ui_step();
  EXPECT_EQ(editor_get(0, EDITOR_CARET_LINE), 2u) << "the release ended the drag";
  EXPECT_EQ(ui_state()->docs.dragged, UI_NONE);
  // Over the area the pointer is the text beam.
  UiRoot::move(c.x(1), c.y(1));
  ui_step();
  EXPECT_EQ(host_wm_stats().pointer_shape, (u64)POINTER_TEXT);
}

TEST(UiDocumentArea, ScrollBarTakesItsPress) {
  std::string many;
  for (int i = 0; i < 60; ++i) many += "line " + std::to_string(i) + "\n";
  DocRoot r;
  ASSERT_TRUE(r.start_docs(many));
  ASSERT_EQ(editor_get(0, EDITOR_TOP_LINE), 0u);
  i64 x = element_x(g_doc), y = element_y(g_doc), w = element_width(g_doc), h = element_height(g_doc);
  // Low on the vertical bar: the view pages down; the caret stays put.
  UiRoot::click(x + w - 4, y + h - 20);
  ui_step();
  EXPECT_GT(editor_get(0, EDITOR_TOP_LINE), 0u);
  EXPECT_EQ(editor_get(0, EDITOR_CARET_LINE), 0u);
  EXPECT_EQ(editor_get(0, EDITOR_CARET_COLUMN), 0u);
}

TEST(UiDocumentArea, KeysEditTheFocusedArea) {
  DocRoot r;
  ASSERT_TRUE(r.start_docs());
  element_focus(DOC);
  EXPECT_EQ(ui_step(), 0);
  // x at the end of the first line, y on a new line after it, then up to
  // column 1 (the column kept from the line below) and Backspace.
  for (const char* k : {"End", "x", "Enter", "y", "Up", "Backspace"}) {
    UiRoot::key(k);
    EXPECT_EQ(ui_step(), 0) << "keys in an area report nothing";
  }
  EXPECT_EQ(text_of(0), "lphax\ny\nbeta gamma\ndelta");
  EXPECT_EQ(text_of(1), "x") << "the other editor is untouched";
  // The caret shows after a key and blinks while the area has the focus.
  EXPECT_NE(ui_state()->text.caret_visible, 0u);
  host_clock_advance_ms(500);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(ui_state()->text.caret_visible, 0u);
  // Tab leaves the area and Shift+Tab comes back; the editor sees neither.
  UiRoot::key("Tab");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_NE(element_focused_id(), DOC);
  UiRoot::key("Shift+Tab");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(element_focused_id(), DOC);
  EXPECT_EQ(text_of(0), "lphax\ny\nbeta gamma\ndelta");
}
