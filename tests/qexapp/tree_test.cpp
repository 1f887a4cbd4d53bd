// Start, the state block, the builders and the rebuild.
#include <gtest/gtest.h>

#include <string>

#include "lib/qex/gfx/theme_record.h"
#include "tests/qexapp/ui_fixture.h"

namespace {

// Drives the element layer through start, steps and rebuilds, and checks the tree, focus, press
// state, counters and painted pixels afterwards. The build callbacks read their page's shape from
// globals and write the new node numbers back. A rebuild can move an element to another node, so
// tests look it up again by its id. ui_request_rebuild takes effect in the next ui_step, which
// also returns the id of a clicked element, or 0. The shape globals outlive the fixture, so
// reset_page has to restore them between tests.
void build_nothing() {}

// A page whose shape the test changes between rebuilds.
u64 g_leading_labels = 0;
// The primaries get ids from 100 upwards, clear of the plain buttons' 1 and 2.
u64 g_primaries = 1;
bool g_with_field_button = true;
// Numbers from the latest build. Entry 1 keeps its old value when the second button is left out,
// and entry 2 holds only the last primary.
i64 g_nodes[16];

// Nodes are numbered in creation order, so each leading label raises the number of everything
// built after it by one.
void build_page() {
  i64 root = ui_content_parent();
  for (u64 i = 0; i < g_leading_labels; ++i) label_create(root, "Zeile");
  i64 row = row_create(root);
  g_nodes[0] = button_create(row, "Eins", 1);
  if (g_with_field_button) g_nodes[1] = button_create(row, "Zwei", 2);
  for (u64 i = 0; i < g_primaries; ++i) g_nodes[2] = button_primary_create(row, "Los", (ElementId)(100 + i));
}

void reset_page() {
  g_leading_labels = 0;
  g_primaries = 1;
  g_with_field_button = true;
}

u64 g_draw_a, g_draw_b;
void draw_a(u64, i64, i64, i64, i64, u32) { ++g_draw_a; }
void draw_b(u64, i64, i64, i64, i64, u32) { ++g_draw_b; }
void build_two_custom() {
  i64 root = ui_content_parent();
  custom_button_create(root, 1, "a", 40, 20, 0, draw_a);
  custom_row_create(root, 2, "b", 40, 20, 0, draw_b);
}

// Fills the tree to its limit: the root and then labels until the scene refuses.
i64 g_last_ok, g_first_refused, g_after_full, g_button;
// The button comes first, so it has a node before the labels use up the rest. The loop leaves
// exactly one free node: "letzte" takes it, and the two calls after it are refused.
void build_full() {
  i64 root = ui_content_parent();
  g_button = button_create(root, "Weiter", 9);
  g_last_ok = g_first_refused = g_after_full = 0;
  while (scene_node_count(ui_scene()) < SCENE_MAX_NODES - 1) label_create(root, "x");
  g_last_ok = label_create(root, "letzte");
  g_first_refused = label_create(root, "zu viel");
  g_after_full = button_create(root, "auch zu viel", 10);
}

}  // namespace

TEST(UiStart, StateRightAfterStart) {
  UiRoot r;
  // Calls the start stages one by one instead of r.start(), so the state can be seen before the
  // first step.
  ASSERT_TRUE(ui_init());
  EXPECT_TRUE(ui_init());  // again: already initialised
  EXPECT_EQ(ui_scale(), 1u);
  EXPECT_EQ(ui_key_serial(), 0u);
  EXPECT_EQ(ui_state()->text.count, 0u);
  EXPECT_EQ(ui_state()->tables.count, 0u);
  EXPECT_EQ(ui_state()->controls.count, 0u);
  EXPECT_EQ(ui_state()->tables.slots[3].row_height, 28u);
  EXPECT_EQ(ui_state()->text.node[UI_TEXT_ENTRIES - 1], UI_NONE);
  EXPECT_EQ(ui_state()->dialog.progress, 255u);
  EXPECT_EQ(ui_state()->rebuild_flag, 1);
  // Nothing is painted before the first step, and a requested rebuild waits for it.
  ASSERT_TRUE(canvas_host_open(0, 0, 200, 100, "t"));
  ASSERT_TRUE(ui_tree_init(build_page));
  // The rebuild flag is already set, yet this call must leave the count at 0 until a step has run.
  ui_rebuild_if_requested();
  EXPECT_EQ(ui_state()->rebuild_count, 0u);
  // This one step does both the first rebuild and the first paint.
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(ui_state()->rebuild_count, 1u);
  EXPECT_EQ(ui_state()->frames_painted, 1u);
  EXPECT_TRUE(ui_window_open());
  ui_set_app_name("settings");
  HostWmWindow w;
  ASSERT_TRUE(host_wm_window(ui_window_handle(), &w));
  EXPECT_STREQ(w.title, "settings");
  EXPECT_EQ(w.w, 200u);
  EXPECT_TRUE(w.has_surface);
}

TEST(UiStart, ScaleAndCanvasSizes) {
  // The fixture adds this text after its own display_scale=1, so the test relies on the later line
  // winning.
  UiRoot r("display_scale=2\n");
  ASSERT_TRUE(r.start(build_nothing, 500, 350));
  EXPECT_EQ(ui_scale(), 2u);
  EXPECT_EQ(canvas_host_width(), 1000u);
  // The element layer keeps reporting unscaled sizes, while the host canvas is 500 * 2 = 1000
  // wide.
  EXPECT_EQ(ui_canvas_width(), 500u);
  EXPECT_EQ(ui_canvas_height(), 350u);
  EXPECT_EQ(popup_row_height(), 56);
  EXPECT_EQ(ui_scaled(7), 14);
  // The theme holds its scale in thousandths, so 2 becomes 2000.
  EXPECT_EQ(qexb_theme()->scale, 2000u);
  EXPECT_EQ(ui_control_radius(), uitheme_metrics(qexb_theme())[UI_RADIUS_CONTROL] * 2);
}

TEST(UiTree, EmptyBuildLeavesTheRootColumnAlone) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_nothing));
  EXPECT_EQ(scene_node_count(ui_scene()), 1u);
  EXPECT_EQ(ui_content_parent(), 0);
  // Node 0 is the root, and 480 is the fixture's default window width.
  EXPECT_EQ(element_width(0), 480);
  EXPECT_EQ(element_focused_id(), 0);
}

TEST(UiTree, FocusFollowsItsIdAcrossARebuild) {
  UiRoot r;
  reset_page();
  ASSERT_TRUE(r.start(build_page));
  element_focus(2);
  i64 before = element_find(2);
  // Two labels more in front: the focused button moves to another node.
  g_leading_labels = 2;
  ui_request_rebuild();
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(element_focused_id(), 2);
  // The id stays 2 while the node number rises by one for each added label.
  EXPECT_EQ(element_find(2), before + 2);
  EXPECT_TRUE(widget_is_focused(scene_widget(ui_scene(), (u64)element_find(2))));
  // The focused element is dropped: nothing is focused.
  g_with_field_button = false;
  ui_request_rebuild();
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(element_focused_id(), 0);
  reset_page();
}

TEST(UiTree, CaretOldRestoresFocusWithoutClearing) {
  UiRoot r;
  // Written before start(), as in the other tests that switch a mode on by a file.
  r.root.write("/etc/caretold", "");
  reset_page();
  ASSERT_TRUE(r.start(build_page));
  EXPECT_TRUE(ui_caret_old());
  element_focus(1);
  ui_request_rebuild();
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(element_focused_id(), 1);
  EXPECT_TRUE(widget_is_focused(scene_widget(ui_scene(), (u64)element_find(1))));
}

TEST(UiTree, HeldButtonIsPressedAgainAfterARebuild) {
  UiRoot r;
  reset_page();
  ASSERT_TRUE(r.start(build_page));
  // These coordinates stay valid after the rebuild because the page keeps its shape.
  i64 x = UiRoot::cx(g_nodes[0]), y = UiRoot::cy(g_nodes[0]);
  UiRoot::press(x, y);
  EXPECT_EQ(ui_step(), 0);
  ui_request_rebuild();
  EXPECT_EQ(ui_step(), 0);
  // The repress was carried out within the rebuilding step, so none is left waiting.
  EXPECT_EQ(ui_pending_repress(), 0);
  EXPECT_TRUE(widget_is_pressed(scene_widget(ui_scene(), (u64)element_find(1))));
  UiRoot::release(x, y);
  // The release completes the press made before the rebuild, and the step reports the click as id
  // 1.
  EXPECT_EQ(ui_step(), 1);

  // The pointer left the button before the rebuild: nothing is pressed again.
  UiRoot::press(x, y);
  EXPECT_EQ(ui_step(), 0);
  // Flag 1 is the same as in press(), so the pointer moves away with the button still held.
  UiRoot::move(2, 2, 1);
  EXPECT_EQ(ui_step(), 0);
  ui_request_rebuild();
  EXPECT_EQ(ui_step(), 0);
  EXPECT_FALSE(widget_is_pressed(scene_widget(ui_scene(), (u64)element_find(1))));
}

TEST(UiBuilders, FocusFramesOnlyForTheFirstEightPrimaries) {
  UiRoot r;
  reset_page();
  g_primaries = 9;
  ASSERT_TRUE(r.start(build_page, 900, 200));
  EXPECT_EQ(ui_state()->focus_frame_count, 8u);
  // The nine primaries have ids 100 to 108; the eighth entry is 107, and 108 gets none.
  EXPECT_EQ(ui_state()->focus_frames[7], 107);
  // A focused primary button gets a frame 3 pixels outside it; a plain one does not.
  element_focus(100);
  EXPECT_EQ(ui_step(), 0);
  r.save_png("qexapp_focus_frame");
  i64 p = element_find(100);
  // The palette and the server order red and blue differently, so they are swapped and the alpha
  // byte is masked off before comparing.
  u32 text = qexb_swap_rb(uitheme_palette(qexb_theme())[UI_TEXT]) & 0xFFFFFF;
  u32 frame = UiRoot::pixel(element_x(p) + element_width(p) / 2, element_y(p) - 3);
  EXPECT_EQ(frame, text);
  element_focus(1);
  EXPECT_EQ(ui_step(), 0);
  i64 b = element_find(1);
  EXPECT_NE(UiRoot::pixel(element_x(b) + element_width(b) / 2, element_y(b) - 3), text);
  reset_page();
}

TEST(UiBuilders, CustomButtonsShareTheLastDrawCallback) {
  UiRoot r;
  // Cleared before start(), because start() already paints the first frame.
  g_draw_a = g_draw_b = 0;
  ASSERT_TRUE(r.start(build_two_custom));
  EXPECT_EQ(g_draw_a, 0u);
  // Both elements were painted once, each through draw_b, which was registered last.
  EXPECT_EQ(g_draw_b, 2u);
  EXPECT_EQ(ui_custom_draw_callback(), &draw_b);
  EXPECT_TRUE(scene_has_class(ui_scene(), (u64)element_find(2), UI_CLASS_DRAWN_ROW));
  EXPECT_TRUE(scene_has_class(ui_scene(), (u64)element_find(2), UI_CLASS_DRAWN_BUTTON));
  // The three class rules are added once per rebuild.
  EXPECT_EQ(ui_stylesheet()->rule_count, 3u);
  ui_request_rebuild();
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(ui_stylesheet()->rule_count, 3u);
}

TEST(UiBuilders, AccessorsAndSetters) {
  UiRoot r;
  reset_page();
  ASSERT_TRUE(r.start(build_page));
  // Writes the layout position directly to test the conversion; the old value is put back before
  // the hit tests need it.
  SceneNode* n = scene_node(ui_scene(), (u64)g_nodes[0]);
  double keep = n->x;
  // A negative position means not placed, a fraction is cut off and not rounded (12.9 gives 12),
  // and 0 is a valid place.
  const std::pair<double, i64> xs[] = {{-0.5, UI_NOT_PLACED}, {12.9, 12}, {0, 0}};
  for (auto [x, want] : xs) {
    n->x = x;
    EXPECT_EQ(element_x(g_nodes[0]), want);
  }
  n->x = keep;
  EXPECT_EQ(element_at_point(UiRoot::cx(g_nodes[0]), UiRoot::cy(g_nodes[0])), 1);
  EXPECT_EQ(element_at_point(1, 1), 0);
  EXPECT_EQ(element_find(999), -1);
  // Setters ignore nodes outside the tree.
  element_set_size(-1, 10, 10);
  element_set_enabled(-1, false);
  element_keep_opaque(5000);
  element_set_enabled(g_nodes[0], false);
  EXPECT_TRUE(widget_is_disabled(scene_widget(ui_scene(), (u64)g_nodes[0])));
  element_keep_opaque(g_nodes[0]);
  EXPECT_TRUE(scene_has_class(ui_scene(), (u64)g_nodes[0], UI_CLASS_KEEP_OPAQUE));
  // The colour is in the upper 32 bits: 0x00332211 has its red and blue swapped and its alpha set
  // to 0xFF.
  EXPECT_EQ(ui_colour_from_packed(0x00332211'00000000ull), 0xFF112233u);
  // Worked out in thousandths with 500 added for rounding: 14000 + 4134 + 500 = 18634, which gives
  // 18 and a baseline of 28.
  EXPECT_EQ(ui_row_baseline(10, 28, 13), 10 + (28 * 500 + 13 * 318 + 500) / 1000);
  EXPECT_GT(ui_text_width("Einstellungen", 15), ui_text_width("Ein", 15));
}

TEST(UiBuilders, DuplicateIdsFindTheFirstInTreeOrder) {
  UiRoot r;
  ASSERT_TRUE(r.start([] {
    i64 root = ui_content_parent();
    button_create(root, "erst", 3);
    button_create(root, "dann", 3);
  }));
  // The root is node 0, so the button created first is node 1.
  EXPECT_EQ(element_find(3), 1);
}

TEST(UiBuilders, CompactLabelsAreLower) {
  UiRoot r;
  ASSERT_TRUE(ui_init());
  // Set before start(), because the label's height is decided while the page is built.
  ui_set_compact(true);
  ASSERT_TRUE(r.start([] { label_create(ui_content_parent(), "klein"); }));
  EXPECT_EQ(element_height(1), UI_LABEL_HEIGHT_COMPACT);
  ui_set_compact(false);
}

TEST(UiBuilders, FullTreeRefusesAndStaysUsable) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_full));
  EXPECT_EQ(g_last_ok, (i64)SCENE_MAX_NODES - 1);
  EXPECT_EQ(g_first_refused, -1);
  EXPECT_EQ(g_after_full, -1);
  EXPECT_EQ(scene_node_count(ui_scene()), SCENE_MAX_NODES);
  // Refusals come back as -1, whether the parent is invalid, as here, or the tree is full, as
  // below.
  EXPECT_EQ(row_create(-1), -1);
  EXPECT_EQ(spacer_create(0, 1, 1), -1);
  EXPECT_EQ(separator_create(0), -1);
  EXPECT_EQ(custom_button_create(0, 4, "", 1, 1, 0, draw_a), -1);
  // The page still works: the button built first is clicked.
  UiRoot::click(UiRoot::cx(g_button), UiRoot::cy(g_button));
  // Press and release are both handled in this one step, which returns the button's id.
  EXPECT_EQ(ui_step(), 9);
}
