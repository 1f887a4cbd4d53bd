// Scroll areas: the content size follows the content, Tab focus scrolls a
// newly focused element into view once, the offset survives rebuilds and is
// reset on request; and the small constructors.
#include <gtest/gtest.h>

#include "lib/qexapp/scroll_area.h"
#include "lib/qexapp/ui_parts.h"
#include "tests/qexapp/ui_fixture.h"

namespace {

constexpr int BUTTONS = 20;
i64 g_content, g_buttons[BUTTONS], g_note, g_paragraph, g_weighted[2];

void build_scrolled() {
  g_content = scroll_area_create(ui_content_parent(), 0, 0, 200);
  for (int i = 0; i < BUTTONS; ++i) g_buttons[i] = button_create(g_content, "Eintrag", 100 + i);
}

void build_small() {
  i64 root = ui_content_parent();
  g_paragraph = paragraph_create(root, "Ein Absatz, der umbrochen werden darf.", 2);
  g_note = note_create(root, "Hinweis");
  i64 row = row_create(root);
  g_weighted[0] = column_weighted_create(row, 1);
  g_weighted[1] = column_weighted_create(row, 3);
  label_create(g_weighted[0], "a");
  label_create(g_weighted[1], "b");
}

}  // namespace

TEST(UiScrollArea, TabRevealsOnceAndTheOffsetSurvivesRebuilds) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_scrolled));
  ui_step();  // the content size is known after the first paint
  EXPECT_EQ(scroll_area_viewport_height(0), 200);
  EXPECT_GT(scroll_area_content_height(0), 200);
  EXPECT_EQ(scroll_area_offset(0), 0);
  // Focus the last button: it lies below the viewport and is scrolled into view.
  element_focus(100 + BUTTONS - 1);
  ui_step();
  i64 offset = scroll_area_offset(0);
  EXPECT_EQ(offset, scroll_area_content_height(0) - 200);
  i64 last = element_find(100 + BUTTONS - 1);
  EXPECT_LE(element_y(last) + element_height(last), element_y(g_content) + 200 + 8);
  // Scrolling back by wheel while the focus stays does not jump again.
  r.wheel(3, 100, element_y(g_content) + 50);
  ui_step();
  i64 scrolled = scroll_area_offset(0);
  EXPECT_LT(scrolled, offset);
  ui_step();
  EXPECT_EQ(scroll_area_offset(0), scrolled);
  // A rebuild keeps the position; a reset goes back to the top.
  ui_request_rebuild();
  ui_step();
  EXPECT_EQ(scroll_area_offset(0), scrolled);
  scroll_area_reset(0);
  EXPECT_EQ(scroll_area_offset(0), 0);
  r.save_png("qexapp_scroll");
}

TEST(UiScrollArea, AccessorsBeforeCreationAndBadIndexes) {
  UiRoot r;
  ASSERT_TRUE(r.start([] {}));
  EXPECT_EQ(scroll_area_offset(0), 0);
  EXPECT_EQ(scroll_area_content_height(1), 0);
  EXPECT_EQ(scroll_area_viewport_height(2), 0);
  scroll_area_reset(1);
  EXPECT_EQ(scroll_area_create(ui_content_parent(), 2, 100, 100), -1);
}

TEST(UiScrollArea, SmallConstructors) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_small));
  // A note's id is its node + 1000, and it is muted.
  EXPECT_EQ(element_find((ElementId)(g_note + 1000)), g_note);
  EXPECT_EQ(scene_kind(ui_scene(), (u64)g_paragraph), (u32)SCENE_TEXT);
  // Weighted columns share the row 1 : 3.
  // Weighted columns carry grow weight x 1000, shrink 1000 and basis 0, and
  // stand side by side in their row.
  for (int i = 0; i < 2; ++i) {
    const SceneNode* n = scene_node(ui_scene(), (u64)g_weighted[i]);
    EXPECT_EQ(n->flex_grow, (u64)(i == 0 ? 1000 : 3000));
    EXPECT_EQ(n->flex_shrink, 1000u);
    EXPECT_EQ(n->flex_basis, 0);
  }
  EXPECT_GT(element_x(g_weighted[1]), element_x(g_weighted[0]));
}
