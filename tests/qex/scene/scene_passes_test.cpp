// The style, measure and layout passes over small trees, painted headless.
#include <gtest/gtest.h>

#include <cstring>

#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qex/scene/input/scroll_view.h"
#include "lib/qex/text/layout/text_measure.h"
#include "tests/qex/scene/scene_test_util.h"

namespace {

// Googletest builds a new fixture for each test, so every test starts with an empty tree, an empty
// sheet and its own 400 by 300 harness. The pointer t aliases the member tree, so the scene
// functions can be called without taking its address each time.
struct Fixture : ::testing::Test {
  std::unique_ptr<SceneHarness> h = make_harness(400, 300);
  std::unique_ptr<StyleSheet> sheet = make_sheet();
  SceneTree tree;
  SceneTree* t = &tree;
  void SetUp() override { scene_init(t); }
  PaintContext* pc() { return &h->pc; }
  // Runs the three passes in the order they depend on each other: styles settle fonts and fixed
  // sizes, measuring needs those, and arranging needs the measured sizes. Calling it again on the
  // same tree lays it out afresh at the new size.
  void layout(double w = 400, double hh = 300) {
    scene_style_pass(t, sheet.get());
    scene_measure_pass(t, pc());
    scene_layout_pass(t, pc(), 0, 0, w, hh);
  }
};

using ScenePasses = Fixture;

TEST_F(ScenePasses, SmallTreeRectangles) {
  u64 root = scene_add_box(t, SCENE_NONE, 0, FLEX_COLUMN, FLEX_JUSTIFY_START, FLEX_ALIGN_START);
  scene_set_padding(t, root, 10, 10, 10, 10);
  scene_set_gap(t, root, 5, 0);
  u64 a = scene_add(t, root, SCENE_BOX);
  scene_set_fixed_size(t, a, 100, 20);
  u64 row = scene_add_box(t, root, 0, FLEX_ROW, FLEX_JUSTIFY_START, FLEX_ALIGN_STRETCH);
  scene_set_fixed_size(t, row, 300, 40);
  u64 r1 = scene_add(t, row, SCENE_BOX);
  // With a basis of 0 for both children the whole 300 is shared by grow weight: 300 * 1000 / 4000
  // = 75 for the first and 225 for the second.
  scene_set_flex(t, r1, 1000, 1000);
  scene_set_basis(t, r1, 0);
  u64 r2 = scene_add(t, row, SCENE_BOX);
  scene_set_flex(t, r2, 3000, 1000);
  scene_set_basis(t, r2, 0);
  layout();
  EXPECT_EQ(t->pass_state, u32(SCENE_PASS_ARRANGED));
  EXPECT_EQ(rect_of(t, root), (RectD{0, 0, 400, 300}));
  EXPECT_EQ(rect_of(t, a), (RectD{10, 10, 100, 20}));
  // The row starts at 35: 10 of padding, 20 for the first box and a gap of 5. Its children get the
  // height of 40 from the stretch alignment, as they set none themselves.
  EXPECT_EQ(rect_of(t, row), (RectD{10, 35, 300, 40}));
  EXPECT_EQ(rect_of(t, r1), (RectD{10, 35, 75, 40}));
  EXPECT_EQ(rect_of(t, r2), (RectD{85, 35, 225, 40}));
  // The widget carries the same rectangle.
  EXPECT_EQ(scene_widget(t, r2)->x, 85);
  EXPECT_EQ(scene_widget(t, r2)->width, 225);
  EXPECT_EQ(scene_kind_code(t, a), 1001);
}

TEST_F(ScenePasses, UiScaleAppliesToLengths) {
  // The scale is in thousandths, so 1500 means 1.5. Padding is scaled as well as sizes, which
  // moves the box from 10 to 15.
  h->theme.scale = 1500;
  u64 root = scene_add_box(t, SCENE_NONE, 0, FLEX_COLUMN, FLEX_JUSTIFY_START, FLEX_ALIGN_START);
  scene_set_padding(t, root, 10, 10, 10, 10);
  u64 a = scene_add(t, root, SCENE_BOX);
  scene_set_fixed_size(t, a, 100, 21);
  layout();
  EXPECT_EQ(rect_of(t, a), (RectD{15, 15, 150, 32}));  // 21 x 1.5 = 31.5, rounded up
  // Zero and negative design lengths both come out as 0, so a negative length cannot turn into a
  // negative pixel size.
  EXPECT_EQ(scene_design_px(pc(), 0), 0);
  EXPECT_EQ(scene_design_px(pc(), -3), 0);
}

TEST_F(ScenePasses, TextMeasuredWithTheRealFont) {
  // Kind 1002 selects the text nodes. The rule has to be in the sheet before layout() runs,
  // because the measured width depends on the font size that the style pass resolves.
  stylesheet_add_rule(sheet.get(), kind_selector(1002), style_with_font(style_initial(), 0, 20));
  u64 root = scene_add_box(t, SCENE_NONE, 0, FLEX_COLUMN, FLEX_JUSTIFY_START, FLEX_ALIGN_START);
  u64 a = add_text(t, root, "Hello, world");
  u64 b = add_text(t, root, "iiii");
  layout();
  double wa = text_width(&h->dc, "Hello, world", 12, 20);
  double hb = text_ascent(&h->dc, 20) + text_descent(&h->dc, 20);
  EXPECT_GT(wa, 100);
  EXPECT_EQ(scene_node(t, a)->measured_width, wa);
  EXPECT_EQ(scene_node(t, a)->measured_height, hb);
  // Four of twelve characters would take exactly a third of the width in a fixed pitch font, so a
  // strictly smaller width shows that glyph widths are used.
  EXPECT_LT(scene_node(t, b)->measured_width, wa / 3);  // proportional, not fixed pitch
  EXPECT_EQ(scene_widget(t, a)->style.props.font_size, 20);
  // The column places the second line under the first, each rounded up to whole pixels.
  EXPECT_EQ(scene_y(t, b), std::ceil(hb));
}

TEST_F(ScenePasses, DepthBeyondSixteenIsNotStyled) {
  StyleProps bg = style_with_background(style_initial(), colour_ref_rgb(0x123456));
  stylesheet_add_rule(sheet.get(), kind_selector(1001), bg);
  u64 n = scene_add(t, SCENE_NONE, SCENE_BOX);
  // Builds a single chain of 18 nodes, so each node's index equals its depth: 0 for the root and
  // 17 for the deepest.
  for (int d = 1; d <= 17; ++d) n = scene_add(t, n, SCENE_BOX);
  StyleProps own = style_with_radius(style_initial(), 9);
  // Gives node 16 a style of its own on the widget, to show that a node too deep for the cascade
  // still keeps what was set on it directly.
  widget_set_style_props(scene_widget(t, 16), own);
  layout();
  // Nodes 16 and 17 are both too deep, yet the counter rises by one for the chain and not by one
  // for each node.
  EXPECT_EQ(t->depth_overflows, 1u);
  EXPECT_TRUE(scene_node(t, 15)->computed.props.set_bits & STYLE_BACKGROUND);
  EXPECT_EQ(scene_node(t, 16)->computed.props.set_bits, 0u);
  EXPECT_EQ(scene_widget(t, 16)->style.props.radius, 9);
  EXPECT_EQ(scene_widget(t, 17)->style.props.set_bits, 0u);
  EXPECT_EQ(t->pass_state, u32(SCENE_PASS_ARRANGED));
}

TEST_F(ScenePasses, SeventyChildrenLayOutSixtyFour) {
  u64 root = scene_add_box(t, SCENE_NONE, 0, FLEX_ROW, FLEX_JUSTIFY_START, FLEX_ALIGN_START);
  // The root is index 0, so the children take indices 1 to 70 and the 64th child is node 64.
  for (int i = 0; i < 70; ++i) scene_set_fixed_size(t, scene_add(t, root, SCENE_BOX), 5, 5);
  scene_style_pass(t, sheet.get());
  scene_measure_pass(t, pc());
  EXPECT_EQ(t->child_overflows, 1u);
  // The first 64 children count towards the size: 64 * 5 = 320, where all 70 would give 350.
  EXPECT_EQ(scene_node(t, root)->measured_width, 320);
  scene_layout_pass(t, pc(), 0, 0, 400, 300);
  // The layout pass meets the same surplus but does not count it a second time. Node 64 sits at 63
  // * 5 = 315, and node 65 keeps an empty rectangle.
  EXPECT_EQ(t->child_overflows, 1u);
  EXPECT_EQ(rect_of(t, 64), (RectD{315, 0, 5, 5}));
  EXPECT_EQ(rect_of(t, 65), (RectD{0, 0, 0, 0}));
}

TEST_F(ScenePasses, WrappingLabelSettlesAndCarriesItsWidthToTheNextBuild) {
  const char* text = "The quick brown fox jumps over the lazy dog and keeps on running far away";
  auto build = [&] {
    // Every build resets the tree and adds the nodes in the same order, so the label gets the same
    // index each time and results can be compared between builds.
    scene_reset(t);
    u64 root = scene_add_box(t, SCENE_NONE, 0, FLEX_COLUMN, FLEX_JUSTIFY_START, FLEX_ALIGN_START);
    scene_set_padding(t, root, 10, 10, 10, 10);
    u64 l = add_text(t, root, text);
    scene_set_max_lines(t, l, 3);
    return l;
  };
  u64 l = build();
  layout(300, 300);
  // Guards the premise: the padding leaves 300 - 20 = 280, and the text has to be wider than that
  // on one line or nothing below would wrap.
  EXPECT_GT(text_width(&h->dc, text, std::strlen(text), 14), 280);
  // The label's final width is known only after arranging, so the first layout needs one extra
  // pass to wrap it. The second build starts with that width already in place and needs none.
  EXPECT_EQ(t->wrap_passes, 1u);
  EXPECT_EQ(scene_node(t, l)->wrap_width, 280);
  EXPECT_EQ(scene_width(t, l), 280);
  EXPECT_GE(scene_node(t, l)->line_count, 2u);
  EXPECT_EQ(scene_widget(t, l)->line_count, scene_node(t, l)->line_count);
  l = build();
  EXPECT_EQ(scene_node(t, l)->wrap_width, 280);  // survives the reset
  layout(300, 300);
  EXPECT_EQ(t->wrap_passes, 0u);
  EXPECT_EQ(scene_width(t, l), 280);
}

TEST_F(ScenePasses, FixedSizesAndBasis) {
  u64 root = scene_add_box(t, SCENE_NONE, 0, FLEX_ROW, FLEX_JUSTIFY_START, FLEX_ALIGN_START);
  u64 a = scene_add(t, root, SCENE_BOX);
  StyleProps fw = style_initial();
  fw.fixed_width = 50;
  // Writing the field is not enough, since a style value counts only when its bit in set_bits is
  // raised as well.
  fw.set_bits |= STYLE_FIXED_WIDTH;
  stylesheet_add_rule(sheet.get(), kind_selector(1001), fw);
  scene_set_fixed_size(t, a, 80, 10);
  u64 b = scene_add(t, root, SCENE_BOX);  // the style's 50
  u64 c = scene_add(t, root, SCENE_BOX);
  scene_set_basis(t, c, 0);
  layout();
  // The size set on the node itself beats the 50 from the style rule.
  EXPECT_EQ(scene_node(t, a)->measured_width, 80);
  EXPECT_EQ(scene_node(t, b)->measured_width, 50);
  FlexItem items[FLEX_MAX_ITEMS];
  // The item list is built from measured sizes, so layout() has to come first. The assertion stops
  // the test before it reads items that were not filled in.
  ASSERT_EQ(scene_flex_items(t, pc(), root, items), 3u);
  EXPECT_EQ(items[1].main, 50);
  EXPECT_EQ(items[2].main, 0);  // basis 0, not the measured size
  // A basis of 0 changes the starting size but not the floor, which is still the measured 50.
  EXPECT_EQ(items[2].min, 50);
}

// A window's root column: a weighted body whose content is taller than its
// basis of 0 still takes the free height, so the last line sits at the
// bottom; inside, two weighted columns share the width by weight although
// one holds content wider than its share would start from.
TEST_F(ScenePasses, WeightedChildrenWithContentFillTheirContainer) {
  u64 root = scene_add_box(t, SCENE_NONE, 0, FLEX_COLUMN, FLEX_JUSTIFY_START, FLEX_ALIGN_STRETCH);
  scene_set_padding(t, root, 8, 8, 8, 8);
  scene_set_gap(t, root, 8, 8);
  u64 body = scene_add_box(t, root, 0, FLEX_ROW, FLEX_JUSTIFY_START, FLEX_ALIGN_STRETCH);
  // The body is the only weighted child, so it takes all that the fixed parts leave: 300 - 16 of
  // padding - 8 of gap - 24 for the status line = 252.
  scene_set_flex(t, body, 1000, 1000);
  scene_set_basis(t, body, 0);
  u64 cols[2];
  for (u64 i = 0; i < 2; ++i) {
    cols[i] = scene_add_box(t, body, 0, FLEX_COLUMN, FLEX_JUSTIFY_START, FLEX_ALIGN_STRETCH);
    scene_set_flex(t, cols[i], (i + 1) * 1000, 1000);
    scene_set_basis(t, cols[i], 0);
  }
  u64 wide = scene_add(t, cols[0], SCENE_BOX);
  scene_set_fixed_size(t, wide, 120, 60);  // wider than a third of 384
  u64 status = scene_add(t, root, SCENE_BOX);
  // A fixed width of 0 leaves the width open, so the stretch alignment widens the line to the
  // inner 384.
  scene_set_fixed_size(t, status, 0, 24);
  layout(400, 300);
  EXPECT_EQ(rect_of(t, body), (RectD{8, 8, 384, 300 - 8 - 8 - 8 - 24}));
  EXPECT_EQ(rect_of(t, status), (RectD{8, 300 - 8 - 24, 384, 24}));
  EXPECT_EQ(rect_of(t, cols[0]).w, 128);  // 384 by weights 1:2
  EXPECT_EQ(rect_of(t, cols[1]).w, 256);
}

// A scroll container that takes a column's free space follows the column
// down as well as up, although it measures as its last viewport.
TEST_F(ScenePasses, AGrowingScrollContainerAlsoShrinks) {
  ScrollView view;
  scroll_init(&view, 0, 0, 100, 100, 100, 100);
  u64 root = scene_add_box(t, SCENE_NONE, 0, FLEX_COLUMN, FLEX_JUSTIFY_START, FLEX_ALIGN_STRETCH);
  u64 head = scene_add(t, root, SCENE_BOX);
  scene_set_fixed_size(t, head, 0, 30);
  u64 area = scene_add(t, root, SCENE_SCROLL);
  scene_set_scroll_view(t, area, &view);
  scene_set_flex(t, area, 1000, 1000);
  scene_set_basis(t, area, 0);
  u64 fixed = scene_add(t, root, SCENE_SCROLL);  // a fixed height is kept
  ScrollView view2;
  scroll_init(&view2, 0, 0, 100, 100, 100, 100);
  scene_set_scroll_view(t, fixed, &view2);
  scene_set_fixed_size(t, fixed, 0, 40);
  // With both weights 0 this container neither grows nor shrinks, so its 40 is simply taken off
  // the free height.
  scene_set_flex(t, fixed, 0, 0);
  // The heights go down, up and down again on one tree without a rebuild, so each layout starts
  // from sizes left by the one before. The growing area becomes 330, 130, 230 and 50. The loop
  // variable hides the fixture's h here, while layout() still uses the harness.
  for (double h : {400.0, 200.0, 300.0, 120.0}) {
    layout(400, h);
    EXPECT_EQ(scene_height(t, area), h - 30 - 40) << "height " << h;
    EXPECT_EQ(scene_height(t, fixed), 40) << "height " << h;
  }
}

TEST_F(ScenePasses, WrappingChildInARowMayShrink) {
  u64 root = scene_add_box(t, SCENE_NONE, 0, FLEX_ROW, FLEX_JUSTIFY_START, FLEX_ALIGN_START);
  u64 a = add_text(t, root, "some words that wrap");
  scene_set_max_lines(t, a, 2);
  u64 b = add_text(t, root, "plain");
  layout();
  FlexItem items[FLEX_MAX_ITEMS];
  ASSERT_EQ(scene_flex_items(t, pc(), root, items), 2u);
  // Text that may wrap can be squeezed to any width, so its floor is 0. The one-line label keeps
  // its measured width, rounded up to a whole pixel.
  EXPECT_EQ(items[0].min, 0);
  EXPECT_EQ(items[1].min, flex_ceil(scene_node(t, b)->measured_width));
}

TEST_F(ScenePasses, AChainAsDeepAsTheTreeAllows) {
  u64 n = scene_add_box(t, SCENE_NONE, 0, FLEX_COLUMN, FLEX_JUSTIFY_START, FLEX_ALIGN_START);
  // Uses every slot for one chain, the deepest tree that fits, so the passes, painting and hit
  // testing must all cope with that depth. Beyond the styled depth, sizes still travel from the
  // leaf up to the root.
  for (u64 i = 1; i < SCENE_MAX_NODES; ++i) n = scene_add(t, n, SCENE_BOX);
  scene_set_fixed_size(t, n, 7, 3);
  scene_set_culling(t, true);
  harness_render(h.get(), t, sheet.get());
  EXPECT_EQ(t->depth_overflows, 1u);
  EXPECT_EQ(scene_node(t, 0)->measured_width, 7);
  EXPECT_EQ(rect_of(t, n), (RectD{0, 0, 7, 3}));
  // Every node in the chain covers the same point, and the hit goes to the deepest of them.
  EXPECT_EQ(scene_hit_test(t, 1, 1), n);
}

TEST_F(ScenePasses, NoRootDoesNothing) {
  // A node is added first so that the reset has something to remove. The passes then find no root
  // and leave the state untouched.
  scene_add(t, SCENE_NONE, SCENE_BOX);
  scene_reset(t);
  layout();
  EXPECT_EQ(t->pass_state, u32(SCENE_PASS_NONE));
}

}  // namespace
