// The transform stack, transformed shapes, pictures and text, and hit tests.
// Shape coverage is checked against a dense point sampling of the exact
// shape through the inverse transform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/qex/gfx/picture.h"
#include "lib/qex/scene/layout/transform.h"
#include "lib/qex/scene/tree/widget.h"
#include "tests/qex/text/text_test_util.h"

namespace {

constexpr Colour WHITE = 0xFFFFFFFF;

TransformStack fresh() {
  TransformStack s;
  xform_init(&s);
  return s;
}

void expect_maps(const TransformStack& s, double x, double y, double wx, double wy) {
  Affine m = xform_top(&s);
  EXPECT_NEAR(affine_apply_x(m, x, y), wx, 1e-12) << x << "," << y;
  EXPECT_NEAR(affine_apply_y(m, x, y), wy, 1e-12) << x << "," << y;
}

TEST(TransformStack, InitIsIdentityAtDepthOne) {
  TransformStack s;
  s.depth = 9;
  xform_init(&s);
  EXPECT_EQ(s.depth, 1);
  EXPECT_EQ(s.refused, 0u);
  for (u64 i = 0; i < XFORM_STACK_CAPACITY; i++) {
    const Affine& m = s.matrices[i];
    EXPECT_TRUE(m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0) << i;
  }
}

TEST(TransformStack, NewestOperationAppliesFirst) {
  TransformStack s = fresh();
  xform_translate(&s, 10, 0);
  xform_rotate(&s, 90);
  expect_maps(s, 1, 0, 10, 1);  // rotated first, then moved

  s = fresh();
  xform_rotate(&s, 90);
  xform_translate(&s, 10, 0);
  expect_maps(s, 1, 0, 0, 11);  // moved first, then rotated

  s = fresh();
  xform_scale_at(&s, 2, 2, 50, 50);
  expect_maps(s, 50, 50, 50, 50);
  expect_maps(s, 60, 50, 70, 50);

  s = fresh();
  xform_rotate_about(&s, 90, 5, 5);
  expect_maps(s, 5, 5, 5, 5);
  expect_maps(s, 10, 5, 5, 10);  // clockwise on a y-down screen

  s = fresh();
  xform_scale_at(&s, 3, 1, 0, 0);
  xform_multiply(&s, Affine{1, 0, 0, 1, 2, 0});
  expect_maps(s, 1, 0, 9, 0);  // the multiplied shift is scaled too
}

TEST(TransformStack, DepthLimit) {
  TransformStack s = fresh();
  for (int i = 0; i < 40; i++) xform_rotate(&s, 7);
  EXPECT_EQ(s.depth, 1);  // operations work on the top, never push

  s = fresh();
  xform_translate(&s, 3, 4);
  for (u64 i = 1; i < XFORM_STACK_CAPACITY; i++) {
    EXPECT_TRUE(xform_push(&s)) << i;
    xform_translate(&s, 1, 0);
  }
  EXPECT_EQ(s.depth, (i64)XFORM_STACK_CAPACITY);
  expect_maps(s, 0, 0, 3 + 15, 4);
  EXPECT_FALSE(xform_push(&s));
  EXPECT_FALSE(xform_push(&s));
  EXPECT_EQ(s.refused, 2u);
  EXPECT_EQ(s.depth, (i64)XFORM_STACK_CAPACITY);
  expect_maps(s, 0, 0, 3 + 15, 4);  // a refused push leaves the top alone

  for (u64 i = 1; i < XFORM_STACK_CAPACITY; i++) xform_pop(&s);
  EXPECT_EQ(s.depth, 1);
  expect_maps(s, 0, 0, 3, 4);  // each pop restored the level below
  xform_pop(&s);
  EXPECT_EQ(s.depth, 1);
  expect_maps(s, 0, 0, 3, 4);
}

TEST(TransformStack, HitRect) {
  struct Row {
    const char* what;
    double deg, sx;
    double px, py;
    bool hit;
  } rows[] = {
      {"centre", 90, 1, 5, 5, true},
      {"beyond the right edge", 90, 1, 10.5, 5, false},
      {"left edge", 0, 1, 0, 5, true},
      {"right edge is outside", 0, 1, 10, 5, false},
      {"bottom edge is outside", 0, 1, 5, 10, false},
      {"corner after 45 degrees is cut", 45, 1, 0.5, 0.5, false},
      {"tip after 45 degrees", 45, 1, 5, -1.5, true},
      {"singular", 0, 0, 5, 5, false},
  };
  for (const Row& r : rows) {
    TransformStack s = fresh();
    xform_rotate_about(&s, r.deg, 5, 5);
    if (r.sx != 1) xform_scale_at(&s, r.sx, 1, 5, 5);
    EXPECT_EQ(xform_hit_rect(&s, 0, 0, 10, 10, r.px, r.py), r.hit) << r.what;
  }
}

TEST(TransformStack, HitWidgetsThroughTheStack) {
  WidgetNode a, b;
  widget_init(&a, WIDGET_BUTTON);
  widget_init(&b, WIDGET_BUTTON);
  widget_set_rect(&a, 0, 0, 10, 10);
  widget_set_rect(&b, 0, 0, 10, 10);
  TransformStack s = fresh();
  xform_translate(&s, 100, 0);  // a widget drawn 100 pixels to the right
  EXPECT_TRUE(xform_hit_widget(&s, &a, 105, 5));
  EXPECT_FALSE(xform_hit_widget(&s, &a, 5, 5));
  widget_set_disabled(&a, true);
  EXPECT_FALSE(xform_hit_widget(&s, &a, 105, 5));  // disabled: never hit
  widget_set_disabled(&a, false);

  // No context: every widget takes the plain test.
  EXPECT_TRUE(xform_hit_callback(nullptr, &a, 5, 5));
  EXPECT_FALSE(xform_hit_callback(nullptr, &a, 105, 5));
  // Only a is transformed; b keeps the plain test.
  XformHitContext only_a{&s, &a};
  EXPECT_TRUE(xform_hit_callback(&only_a, &a, 105, 5));
  EXPECT_FALSE(xform_hit_callback(&only_a, &a, 5, 5));
  EXPECT_TRUE(xform_hit_callback(&only_a, &b, 5, 5));
  EXPECT_FALSE(xform_hit_callback(&only_a, &b, 105, 5));
  // No widget named: all go through the stack.
  XformHitContext all{&s, nullptr};
  EXPECT_TRUE(xform_hit_callback(&all, &b, 105, 5));
  EXPECT_FALSE(xform_hit_callback(&all, &b, 5, 5));
  widget_set_disabled(&b, true);
  EXPECT_FALSE(xform_hit_callback(&all, &b, 105, 5));
  EXPECT_FALSE(xform_hit_callback(&only_a, &b, 5, 5));
}

// ---------------------------------------------------------------- shapes

struct Canvas40 {
  TestFont blocks{blocks_font_bytes()};
  TextScene scene{40, 40, &blocks.font};
  DrawContext* dc = &scene.dc;
};

// Coverage of pixel (px, py) by the local rounded box (x, y, w, h, r) under
// m, from an n x n grid of sample points mapped back through the inverse.
double sampled_coverage(const Affine& m, double x, double y, double w, double h, double r, u64 px, u64 py, int n) {
  bool ok = false;
  Affine inv = affine_invert(m, &ok);
  int in = 0;
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) {
      double dx = px + (i + 0.5) / n, dy = py + (j + 0.5) / n;
      double lx = affine_apply_x(inv, dx, dy), ly = affine_apply_y(inv, dx, dy);
      if (lx < x || lx > x + w || ly < y || ly > y + h) continue;
      double cx = lx < x + r ? x + r : lx > x + w - r ? x + w - r : lx;
      double cy = ly < y + r ? y + r : ly > y + h - r ? y + h - r : ly;
      if ((lx - cx) * (lx - cx) + (ly - cy) * (ly - cy) > r * r) continue;
      in++;
    }
  return (double)in / (n * n);
}

TEST(TransformDraw, RectanglesMatchSampledCoverage) {
  struct Row {
    const char* what;
    double deg, sx, sy, tx, ty;
    double x, y, w, h, r;
  } rows[] = {
      {"identity", 0, 1, 1, 0, 0, 3.3, 4.6, 20.2, 9.5, 0},
      {"rotated 30", 30, 1, 1, 0, 0, 8, 6, 22, 12, 0},
      {"rotated -70, rounded", -70, 1, 1, 0, 0, 8, 8, 24, 14, 5},
      {"scaled and moved", 0, 1.7, 0.6, 2.5, 1.25, 2, 10, 18, 30, 3},
      {"sheared by rotate and scale", 20, 1.5, 0.8, 0, 0, 6, 6, 20, 20, 0},
  };
  for (const Row& r : rows) {
    Canvas40 c;
    TransformStack s = fresh();
    xform_translate(&s, r.tx, r.ty);
    xform_rotate_about(&s, r.deg, 20, 20);
    xform_scale_at(&s, r.sx, r.sy, 20, 20);
    xform_fill_rrect(c.dc, &s, WHITE, r.x, r.y, r.w, r.h, r.r);
    Affine m = xform_top(&s);
    u64 full = 0;
    for (u64 py = 0; py < 40; py++)
      for (u64 px = 0; px < 40; px++) {
        double want = sampled_coverage(m, r.x, r.y, r.w, r.h, r.r, px, py, 32);
        EXPECT_NEAR(c.scene.alpha(px, py) / 255.0, want, 0.04) << r.what << " at " << px << "," << py;
        full += c.scene.alpha(px, py) == 255;
      }
    EXPECT_GT(full, 40u) << r.what;
  }
}

TEST(TransformDraw, RectangleAtChosenPixels) {
  // (2, 3, 10, 5) turned a quarter about its centre (7, 5.5) lies over
  // x 4.5..9.5, y 0.5..10.5.
  Canvas40 c;
  TransformStack s = fresh();
  xform_rotate_about(&s, 90, 7, 5.5);
  xform_fill_rrect(c.dc, &s, 0x00FF0000, 2, 3, 10, 5, 0);  // alpha 0 draws opaque
  struct Px {
    u64 x, y, alpha;
  } px[] = {{5, 5, 255}, {8, 1, 255}, {8, 9, 255}, {4, 5, 128}, {9, 5, 128}, {7, 0, 128},
            {7, 10, 128}, {4, 0, 64}, {3, 5, 0}, {10, 5, 0}, {7, 11, 0}, {12, 4, 0}};
  for (const Px& p : px) EXPECT_NEAR(c.scene.alpha(p.x, p.y), p.alpha, 1) << p.x << "," << p.y;
  EXPECT_EQ(c.scene.at(6, 6), 0xFFFF0000u);
}

TEST(TransformDraw, RadiusLimits) {
  TransformStack s = fresh();
  xform_rotate_about(&s, 25, 20, 20);
  auto draw = [&](double radius) {
    Canvas40 c;
    xform_fill_rrect(c.dc, &s, WHITE, 0, 15, 40, 10, radius);
    return c.scene.px;
  };
  EXPECT_EQ(draw(30), draw(5));   // limited to half the shorter side
  EXPECT_NE(draw(4), draw(5));
  EXPECT_EQ(draw(-3), draw(0));   // no corners: the plain quadrilateral
  Canvas40 q;
  Affine m = xform_top(&s);
  auto X = [&](double x, double y) { return affine_apply_x(m, x, y); };
  auto Y = [&](double x, double y) { return affine_apply_y(m, x, y); };
  xform_fill_quad(q.dc, WHITE, X(0, 15), Y(0, 15), X(40, 15), Y(40, 15), X(40, 25), Y(40, 25), X(0, 25), Y(0, 25));
  EXPECT_EQ(q.scene.px, draw(0));
}

TEST(TransformDraw, NothingForEmptyOrSingular) {
  Canvas40 c;
  TransformStack s = fresh();
  xform_fill_rrect(c.dc, &s, WHITE, 5, 5, 0, 10, 2);
  xform_fill_rrect(c.dc, &s, WHITE, 5, 5, 10, -1, 0);
  xform_scale_at(&s, 0, 1, 10, 10);
  xform_fill_rrect(c.dc, &s, WHITE, 5, 5, 10, 10, 0);
  xform_fill_rrect(c.dc, &s, WHITE, 5, 5, 10, 10, 3);
  xform_fill_quad(c.dc, WHITE, 1, 1, 30, 30, 1, 1, 30, 30);  // a line, no area
  EXPECT_TRUE(c.scene.blank());
}

TEST(TransformDraw, ShapesFarBeyondTheCanvas) {
  // Masks stop at the canvas's right and bottom edges, so a huge shape costs
  // a canvas-sized mask and still covers what it should.
  Canvas40 c;
  TransformStack s = fresh();
  xform_scale_at(&s, 1e9, 1e9, 20, 20);
  xform_fill_rrect(c.dc, &s, WHITE, 10, 10, 20, 20, 4);
  for (u64 y = 0; y < 40; y++)
    for (u64 x = 0; x < 40; x++) ASSERT_EQ(c.scene.alpha(x, y), 255u) << x << "," << y;
  Canvas40 d;
  s = fresh();
  xform_translate(&s, -1e12, 1e12);
  xform_fill_rrect(d.dc, &s, WHITE, 0, 0, 20, 20, 4);
  xform_translate(&s, 2e12, -2e12);
  xform_fill_rrect(d.dc, &s, WHITE, 0, 0, 20, 20, 4);
  EXPECT_TRUE(d.scene.blank());
  // Half off the right edge: the part on the canvas is whole.
  Canvas40 e;
  s = fresh();
  xform_fill_rrect(e.dc, &s, WHITE, 30, 10, 500, 10, 0);
  EXPECT_EQ(e.scene.alpha(39, 15), 255u);
  EXPECT_EQ(e.scene.alpha(29, 15), 0u);
}

TEST(TransformDraw, ShapeMask) {
  ShapeMask m = shape_mask_begin(10.5, 3.2, 20.1, 8);
  ASSERT_TRUE(m.ok);
  EXPECT_EQ(m.x, 9);
  EXPECT_EQ(m.y, 2);
  EXPECT_EQ(raster_width(&m.raster), 22u - 9u);
  EXPECT_EQ(raster_height(&m.raster), 9u - 2u);
  EXPECT_EQ(m.bytes, raster_buffer_size(13, 7));
  shape_mask_free(&m);
  EXPECT_EQ(m.buffer, nullptr);
  m = shape_mask_begin(-5.5, -0.5, 3, 2);
  EXPECT_TRUE(m.ok);
  EXPECT_EQ(m.x, 0);  // clamped at the left and top
  EXPECT_EQ(m.y, 0);
  shape_mask_free(&m);
  m = shape_mask_begin(-30, -30, -5, -5);  // entirely above and left
  EXPECT_FALSE(m.ok);
  shape_mask_free(&m);
}

// ---------------------------------------------------------------- pictures

// Canvas bytes R, G, B, A (premultiplied) as 0xRRGGBB.
u32 rgb_at(const TextScene& s, u64 x, u64 y) { return s.at(x, y) & 0xFFFFFF; }

struct PictureFixture {
  // 2 x 2: red, green / blue, white, opaque.
  u8 px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  Picture pic;
  PictureFixture() { picture_init(&pic, px, 2, 2, 0); }
};

TEST(TransformPicture, IdentityEdges) {
  PictureFixture f;
  Canvas40 c;
  TransformStack s = fresh();
  xform_draw_picture(c.dc, &s, &f.pic, 0, 0, 10, 10, 1.0);
  EXPECT_EQ(c.scene.alpha(0, 0), 255u);
  EXPECT_EQ(rgb_at(c.scene, 0, 0), 0xFF0000u);
  EXPECT_EQ(rgb_at(c.scene, 9, 0), 0x00FF00u);
  EXPECT_EQ(rgb_at(c.scene, 0, 9), 0x0000FFu);
  EXPECT_EQ(rgb_at(c.scene, 9, 9), 0xFFFFFFu);
  for (u64 y = 0; y < 12; y++) EXPECT_EQ(c.scene.alpha(10, y), 0u) << y;
  for (u64 x = 0; x < 12; x++) EXPECT_EQ(c.scene.alpha(x, 10), 0u) << x;

  Canvas40 w;
  xform_draw_picture(w.dc, &s, &f.pic, 0, 0, 10.25, 10, 1.0);
  EXPECT_NEAR(w.scene.alpha(10, 2), 64, 1);  // a quarter of column 10
  EXPECT_EQ(w.scene.alpha(11, 2), 0u);
}

TEST(TransformPicture, RotatedQuarterTurn) {
  PictureFixture f;
  Canvas40 c;
  TransformStack s = fresh();
  xform_rotate_about(&s, 90, 15, 15);
  xform_draw_picture(c.dc, &s, &f.pic, 10, 10, 10, 10, 1.0);
  // Clockwise: the top-left (red) goes to the top right, the bottom-left
  // (blue) to the top left.
  EXPECT_EQ(rgb_at(c.scene, 18, 11), 0xFF0000u);
  EXPECT_EQ(rgb_at(c.scene, 11, 11), 0x0000FFu);
  EXPECT_EQ(rgb_at(c.scene, 11, 18), 0xFFFFFFu);
  EXPECT_EQ(rgb_at(c.scene, 18, 18), 0x00FF00u);
  EXPECT_EQ(c.scene.alpha(10, 10), 255u);
  EXPECT_EQ(c.scene.alpha(9, 15), 0u);
  EXPECT_EQ(c.scene.alpha(20, 15), 0u);
}

TEST(TransformPicture, OpacityTintAndRefusals) {
  PictureFixture f;
  TransformStack s = fresh();
  {
    Canvas40 c;
    xform_draw_picture(c.dc, &s, &f.pic, 0, 0, 10, 10, 0.0);
    xform_draw_picture(c.dc, &s, &f.pic, 0, 0, 0, 10, 1.0);
    Picture empty;
    picture_clear(&empty);
    xform_draw_picture(c.dc, &s, &empty, 0, 0, 10, 10, 1.0);
    TransformStack flat = fresh();
    xform_scale_at(&flat, 1, 0, 0, 0);
    xform_draw_picture(c.dc, &flat, &f.pic, 0, 0, 10, 10, 1.0);
    EXPECT_TRUE(c.scene.blank());
  }
  {
    Canvas40 c;
    xform_draw_picture(c.dc, &s, &f.pic, 0, 0, 10, 10, 0.5);
    EXPECT_NEAR(c.scene.alpha(2, 2), 128, 1);
    Canvas40 full, over;
    xform_draw_picture(full.dc, &s, &f.pic, 0.3, 0.3, 10, 10, 1.0);
    xform_draw_picture(over.dc, &s, &f.pic, 0.3, 0.3, 10, 10, 3.0);
    EXPECT_EQ(over.scene.px, full.scene.px);  // opacity above 1 is full
  }
  {
    Canvas40 c;
    xform_draw_picture_tinted(c.dc, &s, &f.pic, 0x0000FF00, 0, 0, 10, 10, 1.0);
    EXPECT_EQ(c.scene.at(1, 1), 0xFF00FF00u);
    EXPECT_EQ(c.scene.at(8, 8), 0xFF00FF00u);
  }
  {
    // A transparent picture pixel stays transparent under a tint.
    u8 clear[16] = {};
    Picture p;
    picture_init(&p, clear, 2, 2, 0);
    Canvas40 c;
    xform_draw_picture_tinted(c.dc, &s, &p, 0x00FF0000, 0, 0, 10, 10, 1.0);
    EXPECT_TRUE(c.scene.blank());
  }
}

// ---------------------------------------------------------------- text

// blocks.ttf at size 10: 'a' advances 6 and inks x 1..5, y -7..0 from the pen.
struct TransformText : ::testing::Test {
  TestFont blocks{blocks_font_bytes()};
  TextScene scene{60, 60, &blocks.font};
  DrawContext* dc = &scene.dc;
  double draw(const TransformStack& s, const std::string& t, u32 align, double width) {
    return xform_draw_text(dc, &s, 0xFF0000FF, t.data(), t.size(), align, 10, 20, width, 10);
  }
  void expect_box(u64 x0, u64 y0, u64 x1, u64 y1) {
    u64 a, b, c, d;
    ASSERT_TRUE(scene.ink_box(&a, &b, &c, &d));
    EXPECT_EQ(a, x0);
    EXPECT_EQ(b, y0);
    EXPECT_EQ(c, x1);
    EXPECT_EQ(d, y1);
  }
};

TEST_F(TransformText, IdentityAndAlignment) {
  TransformStack s = fresh();
  EXPECT_EQ(draw(s, "aa", XFORM_ALIGN_LEFT, 40), 22);
  expect_box(11, 13, 21, 20);
  EXPECT_EQ(scene.ink(), 2u * 4 * 7);
  EXPECT_EQ(scene.at(11, 13), 0xFF0000FFu);
  scene.clear();
  EXPECT_EQ(draw(s, "aa", XFORM_ALIGN_RIGHT, 40), 50);  // ends at x + width
  expect_box(39, 13, 49, 20);
  scene.clear();
  EXPECT_EQ(draw(s, "aa", XFORM_ALIGN_CENTRE, 40), 36);
  expect_box(25, 13, 35, 20);
}

TEST_F(TransformText, CutToTheWidth) {
  TransformStack s = fresh();
  EXPECT_EQ(draw(s, "aaaa", XFORM_ALIGN_LEFT, 13), 22);  // the third 'a' is under x + 13
  expect_box(11, 13, 21, 20);
  scene.clear();
  EXPECT_EQ(draw(s, "aaaa", XFORM_ALIGN_RIGHT, 3), 10);  // not even one fits
  EXPECT_EQ(draw(s, "", XFORM_ALIGN_LEFT, 40), 10);
  EXPECT_EQ(draw(s, "a", XFORM_ALIGN_LEFT, 0), 10);
  EXPECT_EQ(xform_draw_text(dc, &s, 0xFF0000FF, "a", 1, 0, 10, 20, 40, 0), 10);
  EXPECT_TRUE(scene.blank());
}

TEST_F(TransformText, TransformedOutlines) {
  TransformStack s = fresh();
  xform_rotate_about(&s, 90, 10, 20);
  EXPECT_EQ(draw(s, "aa", XFORM_ALIGN_LEFT, 40), 22);
  expect_box(10, 21, 17, 31);  // x' = 30 - y, y' = 10 + x
  EXPECT_EQ(scene.ink(), 2u * 4 * 7);
  scene.clear();
  s = fresh();
  xform_scale_at(&s, 2, 2, 10, 20);
  draw(s, "aa", XFORM_ALIGN_LEFT, 40);
  expect_box(12, 6, 32, 20);
  EXPECT_EQ(scene.ink(), 2u * 8 * 14);
  scene.clear();
  s = fresh();
  xform_scale_at(&s, 0, 1, 10, 20);
  EXPECT_EQ(draw(s, "aa", XFORM_ALIGN_LEFT, 40), 10);  // singular: nothing, answers x
  draw_set_font(dc, nullptr);
  EXPECT_EQ(draw(fresh(), "aa", XFORM_ALIGN_LEFT, 40), 10);
  EXPECT_TRUE(scene.blank());
}

TEST(TransformUtf8, LenientDecoding) {
  struct Row {
    std::string text;
    u64 at;
    u32 cp;
    u64 n;
  } rows[] = {
      {"a", 0, 'a', 1},
      {"\xC3\xA9", 0, 0xE9, 2},
      {"\xE2\x82\xAC", 0, 0x20AC, 3},
      {"\xF0\x9F\x98\x80", 0, 0x1F600, 4},
      {"x\xE2\x82", 1, 0x82, 2},      // cut three-byte form read by the two-byte rule
      {"x\xE2", 1, 0xE2, 1},          // a lone lead byte stands for itself
      {"\xF0\x9F\x98", 0, 0x7D8, 3},  // cut four-byte form read as three bytes
      {"\x80", 0, 0x80, 1},           // a stray continuation byte
      {"\xC3" "A", 0, 0xC1, 2},       // continuation bytes are not checked
  };
  for (const Row& r : rows) {
    u64 n = 0;
    EXPECT_EQ(xform_utf8_next(r.text.data(), r.text.size(), r.at, &n), r.cp) << r.at;
    EXPECT_EQ(n, r.n) << r.at;
  }
}

}  // namespace
