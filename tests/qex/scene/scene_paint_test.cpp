// The paint pass (ink bounds, culling, opacity, merged backgrounds) and the
// hit tests, over trees painted headless into a canvas.
#include <gtest/gtest.h>

#include "lib/qex/gfx/layer.h"
#include "lib/qex/scene/input/scroll_view.h"
#include "lib/qex/scene/paint/paint_styled.h"
#include "lib/qex/scene/layout/transform.h"
#include "tests/qex/scene/scene_test_util.h"

namespace {

// Gives each test a 200 x 150 canvas cleared to white, an initialised tree and a sheet to add
// rules to, so a white pixel reads as unpainted. Tests set up rules and nodes, render, and then
// read pixels, positions and pass results.
struct ScenePaint : ::testing::Test {
  std::unique_ptr<SceneHarness> h = make_harness(200, 150);
  std::unique_ptr<StyleSheet> sheet = make_sheet();
  SceneTree tree;
  SceneTree* t = &tree;
  void SetUp() override {
    scene_init(t);
    harness_clear(h.get(), 0xFFFFFF);
  }
  void render() { harness_render(h.get(), t, sheet.get()); }
  // Children are stacked from the top left corner with no gap, which the tests count on when they
  // name pixels: after a child 40 high the next one starts at y = 40.
  u64 root_box() { return scene_add_box(t, SCENE_NONE, 0, FLEX_COLUMN, FLEX_JUSTIFY_START, FLEX_ALIGN_START); }
  // Class 0 stands for none, so such a box matches no class rule and serves as plain structure.
  // The height is called hh because h is the harness.
  u64 box(u64 parent, double w, double hh, u32 cls = 0) {
    u64 n = scene_add(t, parent, SCENE_BOX);
    scene_set_fixed_size(t, n, w, hh);
    if (cls) scene_add_class(t, n, cls);
    return n;
  }
  void rule(u32 cls, StyleProps p) { stylesheet_add_rule(sheet.get(), selector_for_class(cls), p); }
};

StyleProps background(u32 rgb) { return style_with_background(style_initial(), colour_ref_rgb(rgb)); }

TEST_F(ScenePaint, PaintsBackgroundsAndText) {
  rule(1, background(0x3366CC));
  u64 root = root_box();
  scene_set_padding(t, root, 10, 10, 10, 10);
  box(root, 50, 20, 1);
  u64 label = add_text(t, root, "Settings");
  render();
  EXPECT_EQ(t->pass_state, u32(SCENE_PASS_PAINTED));
  // The padding of 10 puts the 50 x 20 box at (10, 10), so this point is inside it and (5, 5) is
  // still in the padding.
  EXPECT_EQ(harness_pixel(h.get(), 30, 20), 0x3366CCu);
  EXPECT_EQ(harness_pixel(h.get(), 5, 5), 0xFFFFFFu);
  // Pixels are compared as whole numbers, so the red byte decides first. The box's 0x3366CC would
  // count as dark too, which is why the scan keeps to the label's own rows.
  u64 dark = 0;
  for (u64 y = u64(scene_y(t, label)); y < u64(scene_y(t, label) + scene_height(t, label)); ++y)
    for (u64 x = 10; x < 10 + u64(scene_width(t, label)); ++x) dark += harness_pixel(h.get(), x, y) < 0x808080;
  EXPECT_GT(dark, 20u);
  EXPECT_EQ(t->paint_mismatches, 0u);
  if (const char* dir = std::getenv("IVRA_PNG_DIR")) harness_write_png(h.get(), std::string(dir) + "/scene_paint.png");
}

TEST_F(ScenePaint, OpacityZeroAndHiddenPaintNothing) {
  rule(1, background(0x00AA00));
  u64 root = root_box();
  u64 a = box(root, 40, 40, 1);
  u64 child = box(a, 10, 10, 1);
  (void)child;
  scene_set_opacity(t, a, 0);
  u64 b = box(root, 40, 40, 1);
  scene_set_hidden(t, b, true);
  render();
  // Node a would fill y 0 to 40 and b the 40 rows below it, so the column at x = 20 crosses both
  // places.
  for (u64 y = 0; y < 80; y += 5) EXPECT_EQ(harness_pixel(h.get(), 20, y), 0xFFFFFFu) << y;
}

TEST_F(ScenePaint, OpacityBelowFullPaintsThroughALayer) {
  rule(1, background(0x000000));
  u64 root = root_box();
  u64 a = box(root, 40, 40, 1);
  scene_set_opacity(t, a, 128);
  render();
  u32 px = harness_pixel(h.get(), 20, 20);
  // Black at 128 of 255 over white leaves 255 - 128 = 127; the tolerance allows for rounding in
  // the blend.
  EXPECT_NEAR(double(px & 0xFF), 127, 2);
  // A depth of zero shows that the layer opened for the node was closed again after painting.
  EXPECT_EQ(layer_depth(), 0u);
  scene_set_opacity(t, a, 255);
  harness_clear(h.get(), 0xFFFFFF);
  render();
  EXPECT_EQ(harness_pixel(h.get(), 20, 20), 0u);
}

TEST_F(ScenePaint, InkMarginsByWidgetAndShadow) {
  u64 root = root_box();
  u64 button = scene_add(t, root, SCENE_WIDGET);
  scene_set_widget_type(t, button, WIDGET_BUTTON);
  u64 card = scene_add(t, root, SCENE_WIDGET);
  scene_set_widget_type(t, card, WIDGET_CARD);
  u64 shadowed = box(root, 10, 10, 3);
  StyleProps sh = style_initial();
  sh.shadow_lift = -4;
  sh.shadow_blur = 6;
  sh.shadow_alpha = 80;
  sh.text_shadow_dx = 3;
  sh.text_shadow_dy = -5;
  sh.outline_width = 2;
  // The fields above are written directly, so the groups they belong to are marked as set by hand.
  sh.set_bits |= STYLE_SHADOW | STYLE_TEXT_SHADOW | STYLE_OUTLINE;
  rule(3, sh);
  scene_set_culling(t, true);
  render();
  EXPECT_EQ(scene_ink_margin(t, &h->pc, button), 6);
  EXPECT_EQ(scene_ink_margin(t, &h->pc, card), 32);
  // The general margin of 32 grows by each effect: lift 4, twice the blur of 6, the larger text
  // shadow offset 5 and outline 2, 55 in all. Negative offsets count by their size, so -4 adds 4
  // and -5 outweighs 3.
  EXPECT_EQ(scene_ink_margin(t, &h->pc, shadowed), 32 + 4 + 12 + 5 + 2);
  double l, tp, r, b;
  ASSERT_TRUE(scene_ink_bounds(t, shadowed, &l, &tp, &r, &b));
  // The margin is added on every side of the box, so the left edge moves out by 55 and the bottom
  // edge lies 55 below the box's height of 10.
  EXPECT_EQ(l, scene_x(t, shadowed) - 55);
  EXPECT_EQ(b, scene_y(t, shadowed) + 10 + 55);
  // The root's ink holds its children's.
  double rl, rt, rr, rb;
  ASSERT_TRUE(scene_ink_bounds(t, root, &rl, &rt, &rr, &rb));
  EXPECT_LE(rl, l);
  EXPECT_GE(rb, b);
  // Buttons the application draws on: a callback that states its extent
  // keeps the button's margin (plus the extent); one that does not, the
  // general margin.
  const double extents[3] = {0, 3, -1};
  const double margins[3] = {6, 6 + 3, 32};
  for (u64 i = 0; i < 3; ++i) {
    u64 drawn = scene_add(t, root, SCENE_WIDGET);
    scene_set_widget_type(t, drawn, WIDGET_BUTTON);
    // The callback is null, which does no harm here because the tree is not painted again; just
    // the margin is asked for.
    scene_set_paint_callback(t, drawn, 0, nullptr);
    scene_set_callback_ink_margin(t, drawn, extents[i]);
    EXPECT_EQ(scene_ink_margin(t, &h->pc, drawn), margins[i]) << extents[i];
  }
  // Scale is in thousandths and the margin is worked out when asked, so the button's 6 becomes 12
  // without another render.
  h->theme.scale = 2000;
  EXPECT_EQ(scene_ink_margin(t, &h->pc, button), 12);
}

TEST_F(ScenePaint, InkBoundsNeedCullingAndAPaintPass) {
  u64 root = root_box();
  double l, tp, r, b;
  EXPECT_FALSE(scene_ink_bounds(t, root, &l, &tp, &r, &b));
  render();
  EXPECT_FALSE(scene_ink_bounds(t, root, &l, &tp, &r, &b));  // culling off
  scene_set_culling(t, true);
  // A style pass on its own puts the tree back into an unpainted state, so the bounds stay
  // unavailable until the next full render.
  scene_style_pass(t, sheet.get());
  EXPECT_FALSE(scene_ink_bounds(t, root, &l, &tp, &r, &b));  // not painted yet
  render();
  EXPECT_TRUE(scene_ink_bounds(t, root, &l, &tp, &r, &b));
  // The tree holds just the root, so index 5 names no node and the query fails instead of reading
  // past the nodes.
  EXPECT_FALSE(scene_ink_bounds(t, 5, &l, &tp, &r, &b));
}

TEST_F(ScenePaint, CullingAtTheClipEdge) {
  // A 10-node subtree below the clip counts once; a node whose ink ends
  // exactly at the clip's left edge is culled, one pixel further it is not.
  rule(1, background(0x000000));
  u64 root = scene_add_box(t, SCENE_NONE, 0, FLEX_ROW, FLEX_JUSTIFY_START, FLEX_ALIGN_START);
  u64 a = box(root, 10, 10, 1);
  u64 group = box(root, 10, 10);
  for (int i = 0; i < 9; ++i) box(group, 1, 1);
  scene_set_culling(t, true);
  // The passes are run one by one so that a clip and a shift can be put between layout and
  // painting.
  scene_style_pass(t, sheet.get());
  scene_measure_pass(t, &h->pc);
  scene_layout_pass(t, &h->pc, 0, 0, 200, 150);
  double m = scene_ink_margin(t, &h->pc, a);  // 32
  // Node a spans x 0 to 10 and its ink reaches 10 + 32 = 42, exactly the clip's left edge. The
  // second clip starts at 41 and leaves one column of that ink visible.
  canvas_push_clip(&h->canvas, 10 + m, 0, 200, 150);
  // With a margin of 32 the group's ink now starts at y = 168, below the canvas height of 150. Its
  // nine children are skipped with it and add nothing to the count.
  scene_shift_subtree(t, group, 0, 200);  // moved well below the canvas
  scene_paint_pass(t, &h->pc);
  EXPECT_EQ(t->culled, 2u);  // node a and the group
  scene_shift_subtree(t, group, 0, -200);
  canvas_pop_clip(&h->canvas);
  canvas_push_clip(&h->canvas, 10 + m - 1, 0, 200, 150);
  // The count starts afresh with each paint pass: it was 2 after the first and is 0 here, with the
  // group moved back and a within reach.
  scene_paint_pass(t, &h->pc);
  EXPECT_EQ(t->culled, 0u);
  canvas_pop_clip(&h->canvas);
}

// Draws nothing; having a callback at all is what matters to the test.
void ink_callback(u64, PaintContext*, WidgetNode*) {}

// A callback that states no ink extent, or a paint offset, leaves a node without bounds. The lack
// passes upwards: b has the callback, so its parent a and the root have no bounds either.
TEST_F(ScenePaint, CallbacksAndOffsetsAreNeverCulled) {
  u64 root = root_box();
  u64 a = box(root, 10, 10);
  u64 b = box(a, 5, 5);
  scene_set_paint_callback(t, b, 0, ink_callback);
  u64 c = box(root, 10, 10);
  scene_set_paint_offset(t, c, 3, 0);
  scene_set_culling(t, true);
  render();
  double l, tp, r, bt;
  EXPECT_FALSE(scene_ink_bounds(t, b, &l, &tp, &r, &bt));
  EXPECT_FALSE(scene_ink_bounds(t, a, &l, &tp, &r, &bt));
  EXPECT_FALSE(scene_ink_bounds(t, root, &l, &tp, &r, &bt));
  EXPECT_FALSE(scene_ink_bounds(t, c, &l, &tp, &r, &bt));
  // The offset is undone after painting.
  EXPECT_EQ(scene_x(t, c), 0);
  // The offset moves the node for the time it is painted, and that must not be taken for a change
  // made during painting.
  EXPECT_EQ(t->paint_mismatches, 0u);
}

// Widens its widget while it is being painted, the kind of change the mismatch count is there to
// report.
void resizing_callback(u64, PaintContext*, WidgetNode* w) { w->width += 1; }

TEST_F(ScenePaint, ChangesDuringPaintingAreCounted) {
  u64 root = root_box();
  u64 a = box(root, 10, 10);
  scene_set_paint_callback(t, a, 0, resizing_callback);
  render();
  EXPECT_EQ(t->paint_mismatches, 1u);
}

// The row puts a at x 0 to 30 and b at 34 to 64. With a merge blend on the parent both children
// are told to leave out their own backgrounds, yet their colour still appears, so it comes from
// the merged shape.
TEST_F(ScenePaint, MergedChildrenSuppressTheirBackgrounds) {
  rule(1, background(0xCC0000));
  u64 root = scene_add_box(t, SCENE_NONE, 0, FLEX_ROW, FLEX_JUSTIFY_START, FLEX_ALIGN_START);
  scene_set_gap(t, root, 4, 0);
  scene_set_merge_blend(t, root, 8);
  u64 a = box(root, 30, 30, 1);
  u64 b = box(root, 30, 30, 1);
  render();
  EXPECT_EQ(scene_node(t, a)->suppress_background, 1u);
  EXPECT_EQ(scene_node(t, b)->suppress_background, 1u);
  EXPECT_EQ(harness_pixel(h.get(), 15, 15), 0xCC0000u);
  EXPECT_EQ(harness_pixel(h.get(), 45, 15), 0xCC0000u);
  // x = 32 is the middle of the 4 pixel gap, which neither child covers.
  EXPECT_NE(harness_pixel(h.get(), 32, 15), 0xFFFFFFu);  // the gap is bridged
  // The flag in the context must be back at 0 after the pass, or nodes painted later would lose
  // their backgrounds.
  EXPECT_EQ(h->pc.suppress_background, 0u);
}

TEST_F(ScenePaint, HitTestTakesTheDeepestNode) {
  u64 root = root_box();
  u64 a = box(root, 100, 50);
  // Packs c into the top left corner of a, so (5, 5) falls in both and (60, 10) in a alone.
  scene_set_layout(t, a, FLEX_COLUMN, FLEX_JUSTIFY_START, FLEX_ALIGN_START);
  u64 c = box(a, 40, 40);
  render();
  EXPECT_EQ(scene_hit_test(t, 5, 5), c);
  EXPECT_EQ(scene_hit_test(t, 60, 10), a);
  EXPECT_EQ(scene_hit_test(t, 100, 10), root);  // the right edge of a is outside it
  EXPECT_EQ(scene_hit_test(t, 250, 10), SCENE_NONE);
  // Hiding takes effect on the next hit test without a new render, and the point falls through to
  // the parent.
  scene_set_hidden(t, c, true);
  EXPECT_EQ(scene_hit_test(t, 5, 5), a);
  EXPECT_EQ(scene_hit_node(t, 99, 5, 5), SCENE_NONE);
}

TEST_F(ScenePaint, LaterSiblingCoversAWidget) {
  u64 root = scene_add(t, SCENE_NONE, SCENE_BOX);
  u64 w1 = scene_add(t, root, SCENE_WIDGET);
  u64 w2 = scene_add(t, root, SCENE_WIDGET);
  render();
  // Both widgets are given the same rectangle after the render, since layout would place them
  // itself. The node's rectangle and the widget's are written together so that the two agree.
  for (u64 n : {w1, w2}) {
    scene_node(t, n)->x = 10;
    scene_node(t, n)->y = 10;
    scene_node(t, n)->width = 50;
    scene_node(t, n)->height = 20;
    widget_set_rect(scene_widget(t, n), 10, 10, 50, 20);
  }
  EXPECT_EQ(scene_hit_test(t, 20, 20), w2);
  EXPECT_FALSE(scene_widget_hit(t, scene_widget(t, w1), 20, 20));
  EXPECT_TRUE(scene_widget_hit(t, scene_widget(t, w2), 20, 20));
  // Being on top is not enough: a disabled widget does not report a hit, even at a point it
  // covers.
  widget_set_disabled(scene_widget(t, w2), true);
  EXPECT_FALSE(scene_widget_hit(t, scene_widget(t, w2), 20, 20));
  EXPECT_FALSE(scene_widget_hit(t, scene_widget(t, root), 5, 5));  // not a widget node
}

TEST_F(ScenePaint, ScrolledAndClippedChildren) {
  rule(1, background(0xCC0000));
  u64 area = scene_add(t, SCENE_NONE, SCENE_SCROLL);
  ScrollView view;
  // The view starts with a viewport 60 high over content 200 high, which is the eight rows of 25.
  // The offset of 30 still fits once the viewport has grown to 150, because 200 - 150 leaves room
  // to scroll by 50.
  scroll_init(&view, 0, 0, 100, 60, 188, 200);
  scroll_set_offset(&view, 0, 30);
  scene_set_scroll_view(t, area, &view);
  u64 rows[8];
  for (u64& r : rows) r = box(area, 300, 25, 1);
  u64 label = add_text(t, rows[1], "row");
  scene_style_pass(t, sheet.get());
  scene_measure_pass(t, &h->pc);
  EXPECT_EQ(scene_node(t, area)->measured_height, 60);  // the viewport it was made with
  // Measuring runs before arranging, so a new viewport height shows up one frame late: this render
  // measures 60 and arranges 150, and the next one measures 150.
  render();
  EXPECT_EQ(scene_node(t, area)->measured_height, 60);  // measured before this frame's arrange
  render();
  EXPECT_EQ(scene_node(t, area)->measured_height, 150);  // the last arrange's viewport
  // Children are placed from the scrolled origin: the second row at 25 - 30.
  EXPECT_EQ(scene_y(t, rows[1]), -5);
  // The rows are cut where the vertical bar begins, and the bar's thumb is painted.
  double bx, by, bw, bh;
  ASSERT_TRUE(scroll_vbar_rect(&view, &bx, &by, &bw, &bh));
  // The rows are 300 wide, more than the canvas, so they would run under the bar if they were not
  // cut at its left edge.
  EXPECT_EQ(harness_pixel(h.get(), u64(bx) - 2, 30), 0xCC0000u);
  EXPECT_NE(harness_pixel(h.get(), u64(bx) + 1, 30), 0xCC0000u);
  u64 thumb = 0;
  for (u64 y = 0; y < 150; ++y) thumb += harness_pixel(h.get(), u64(bx + bw / 2), y) != 0xFFFFFFu;
  EXPECT_GT(thumb, 20u);
  // With the offset of 30, row 1 spans y -5 to 20 and row 2 spans 20 to 45, so these two points
  // fall in different rows.
  EXPECT_EQ(scene_hit_test(t, 10, 10), label);
  EXPECT_EQ(scene_hit_test(t, 10, 30), rows[2]);
  EXPECT_EQ(scene_hit_test(t, bx + 2, 30), SCENE_NONE);  // on the bar: neither area nor row
  EXPECT_EQ(scene_hit_test(t, 10, -10), SCENE_NONE);      // row 0 lies above the viewport
  EXPECT_EQ(scene_scroll_container_at(t, 10, 10), area);
  EXPECT_EQ(scene_scroll_container_at(t, bx + 2, 10), SCENE_NONE);
  if (const char* dir = std::getenv("IVRA_PNG_DIR")) harness_write_png(h.get(), std::string(dir) + "/scene_scroll.png");
}

// Painting follows the rotation but hit testing keeps to the upright rectangle, so (45, 20) gives
// the root although the turned corner reaches that far.
TEST_F(ScenePaint, TransformedNodesPaintTurnedAndHitByTheirRectangle) {
  u64 root = root_box();
  u64 a = scene_add(t, root, SCENE_WIDGET);
  scene_set_fixed_size(t, a, 40, 40);
  scene_add_class(t, a, 4);
  rule(4, background(0x000000));
  StyleDecl d;
  style_decl_init(&d);
  d.transform_bits = STYLE_XFORM_ROTATE;
  d.rotate = 45;
  // The rotation is appended as a declaration of its own for the class that already has the
  // background rule, and the node takes both.
  stylesheet_append(sheet.get(), selector_for_class(4), d);
  scene_set_culling(t, true);
  render();
  // Turned about its centre (20, 20): a corner reaches x = 48 on the middle row.
  EXPECT_EQ(harness_pixel(h.get(), 44, 20), 0u);
  // The turned square leaves its old corners empty: (2, 2) is 18 + 18 = 36 from the centre along
  // the axes, beyond the 28 that the diamond covers.
  EXPECT_EQ(harness_pixel(h.get(), 2, 2), 0xFFFFFFu);
  EXPECT_EQ(t->transforms_ignored, 0u);
  double l, tp, r, b;
  EXPECT_FALSE(scene_ink_bounds(t, a, &l, &tp, &r, &b));  // unbounded
  EXPECT_EQ(scene_hit_test(t, 20, 20), a);
  EXPECT_TRUE(scene_widget_hit(t, scene_widget(t, a), 20, 20));
  EXPECT_EQ(scene_hit_test(t, 45, 20), root);
}

// Unlike the untyped widget in the previous test, a slider is not turned. The rotation is dropped
// and counted, and the background fills the upright 40 x 40 square, so the two probes swap
// colours.
TEST_F(ScenePaint, WidgetsThatCannotTurnAreCountedAndPaintedUpright) {
  u64 root = root_box();
  u64 a = scene_add(t, root, SCENE_WIDGET);
  scene_set_widget_type(t, a, WIDGET_SLIDER);
  scene_set_fixed_size(t, a, 40, 40);
  scene_add_class(t, a, 4);
  rule(4, background(0x000000));
  StyleDecl d;
  style_decl_init(&d);
  d.transform_bits = STYLE_XFORM_ROTATE;
  d.rotate = 45;
  stylesheet_append(sheet.get(), selector_for_class(4), d);
  render();
  EXPECT_EQ(t->transforms_ignored, 1u);
  EXPECT_EQ(harness_pixel(h.get(), 2, 2), 0u);
  EXPECT_EQ(harness_pixel(h.get(), 44, 20), 0xFFFFFFu);
}

// A translation without its bit changes nothing and reports false. Once the bit is set, two
// applications add up: 5 + 5 = 10 across and -3 - 3 = -6 down.
TEST(StyleDeclTransform, AppliesOnlyWhenABitIsSet) {
  StyleDecl d;
  style_decl_init(&d);
  TransformStack xf;
  xform_init(&xf);
  d.translate_x = 5;
  EXPECT_FALSE(style_decl_apply_transform(d, &xf, 10, 10));
  EXPECT_EQ(xform_top(&xf).e, 0);
  d.transform_bits = STYLE_XFORM_TRANSLATE;
  d.translate_y = -3;
  EXPECT_TRUE(style_decl_apply_transform(d, &xf, 10, 10));
  EXPECT_TRUE(style_decl_apply_transform(d, &xf, 10, 10));  // multiplies onto what is there
  EXPECT_EQ(xform_top(&xf).e, 10);
  EXPECT_EQ(xform_top(&xf).f, -6);
}

}  // namespace
