// Glyph drawing and effects on the block font at size 10: the glyph 'a' at
// pen (10, 20) inks exactly the pixels [11, 15) x [13, 20). Each effect must
// change the pixels it is meant to change and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "lib/qex/text/draw/text_draw.h"
#include "lib/qex/text/layout/text_measure.h"
#include "tests/qex/text/text_test_util.h"

namespace {

constexpr Colour BLUE = 0xFF0000FF;
constexpr Colour RED = 0xFFFF0000;
constexpr Colour GREEN = 0xFF00FF00;

struct TextDraw : ::testing::Test {
  TestFont blocks{blocks_font_bytes()};
  TextScene scene{100, 40, &blocks.font};
  DrawContext* dc = &scene.dc;
  TextStyle s = style_of(10);
  double line(const TextStyle& st, Colour c, const std::string& t, u64 align = 0, double x = 10, double width = 0) {
    return text_draw_line(dc, &st, c, t.data(), t.size(), align, x, 20, width);
  }
  u64 box_x0, box_y0, box_x1, box_y1;
  void expect_box(u64 x0, u64 y0, u64 x1, u64 y1) {
    ASSERT_TRUE(scene.ink_box(&box_x0, &box_y0, &box_x1, &box_y1));
    EXPECT_EQ(box_x0, x0);
    EXPECT_EQ(box_y0, y0);
    EXPECT_EQ(box_x1, x1);
    EXPECT_EQ(box_y1, y1);
  }
};

}  // namespace

TEST_F(TextDraw, PlainGlyphAtItsPixels) {
  EXPECT_EQ(line(s, BLUE, "a"), 16);
  expect_box(11, 13, 15, 20);
  EXPECT_EQ(scene.ink(), 4u * 7);
  EXPECT_EQ(scene.at(11, 13), BLUE);
  EXPECT_EQ(scene.at(14, 19), BLUE);
  scene.clear();
  EXPECT_EQ(line(s, BLUE, "a", 0, 10.3), 16);  // the line start is rounded to a pixel
  expect_box(11, 13, 15, 20);
}

TEST_F(TextDraw, NothingWithoutTextFontOrBinding) {
  EXPECT_EQ(line(s, BLUE, ""), 10);
  draw_set_font(dc, nullptr);
  EXPECT_EQ(line(s, BLUE, "a"), 10);
  EXPECT_EQ(text_draw_ellipsis(dc, &s, BLUE, "a", 1, 0, 10, 20, 50), 10);
  DrawContext unbound;
  draw_init(&unbound);
  draw_set_font(&unbound, &blocks.font);
  EXPECT_EQ(text_draw_line(&unbound, &s, BLUE, "a", 1, 0, 10, 20, 0), 10);
  EXPECT_TRUE(scene.blank());
}

// Text gamma corrects the partly covered cells of the text by its colour;
// full cells, gradients, shadows and outlines are left as rasterised.
TEST_F(TextDraw, GammaCorrectsPartialCoverageOfTheText) {
  text_gamma_set(GAMMA_DEFAULT, GAMMA_CONTRAST_DEFAULT);
  double w = text_measure(dc, &s, "a", 1);
  // Pen at 10.5: columns 11 and 15 are half covered.
  text_draw_run(dc, &s, 0xFF000000, "a", 1, 0, 10.5, 20, w);
  EXPECT_NEAR(scene.alpha(11, 16), 0.4201 * 255, 1);  // black text: row 0 at 0.5
  EXPECT_EQ(scene.alpha(12, 16), 255u);
  scene.clear();
  TextStyle t;
  text_style_with_gradient(&t, &s, 0xFF000000);
  text_draw_run(dc, &t, 0xFF000000, "a", 1, 0, 10.5, 20, w);
  EXPECT_NEAR(scene.alpha(11, 16), 128, 1);
  scene.clear();
  text_style_with_shadow(&t, &s, 0xFF000000, 0, 10);  // the shadow lands below the text
  text_draw_run(dc, &t, 0xFF000000, "a", 1, 0, 10.5, 20, w);
  EXPECT_NEAR(scene.alpha(11, 26), 128, 1);
  EXPECT_NEAR(scene.alpha(11, 16), 0.4201 * 255, 1);
}

TEST_F(TextDraw, AlphaZeroDrawsOpaque) {
  line(s, 0x000000FF, "a");
  EXPECT_EQ(scene.at(12, 15), BLUE);
}

TEST_F(TextDraw, Alignment) {
  // "mmmm" is 40 wide in a width of 100 from x 5.
  struct Case {
    u64 align;
    u64 ink_x0;
  } cases[] = {{TEXT_ALIGN_LEFT, 6}, {TEXT_ALIGN_CENTRE, 36}, {TEXT_ALIGN_RIGHT, 66}, {7, 6}};
  for (const Case& c : cases) {
    scene.clear();
    EXPECT_EQ(line(s, BLUE, "mmmm", c.align, 5, 100), (double)c.ink_x0 - 1 + 40) << c.align;
    ASSERT_TRUE(scene.ink_box(&box_x0, &box_y0, &box_x1, &box_y1));
    EXPECT_EQ(box_x0, c.ink_x0) << c.align;
  }
  // Without a width the alignment places the text against x.
  scene.clear();
  line(s, BLUE, "mmmm", TEXT_ALIGN_CENTRE, 50, 0);
  ASSERT_TRUE(scene.ink_box(&box_x0, &box_y0, &box_x1, &box_y1));
  EXPECT_EQ(box_x0, 31u);
  EXPECT_EQ(text_draw(dc, BLUE, "a", 1, 0, 10, 20, 0, 10), 16);
}

TEST_F(TextDraw, CutToTheWidth) {
  // A's advance towards V is 5 (kerned): a narrower width draws nothing.
  EXPECT_EQ(line(s, BLUE, "AV", 0, 10, 4.9), 10);
  EXPECT_TRUE(scene.blank());
  EXPECT_EQ(line(s, BLUE, "AV", 0, 10, 5), 16);  // A alone, measured plain
  expect_box(11, 13, 15, 20);
}

TEST_F(TextDraw, Ellipsis) {
  // Fits: the same as a plain line.
  EXPECT_EQ(text_draw_ellipsis(dc, &s, BLUE, "abc", 3, TEXT_ALIGN_RIGHT, 10, 20, 30), 40);
  expect_box(23, 13, 39, 20);
  scene.clear();
  // "abcdef" in 30: "abc" and "..." as one block; the periods at 29-30, 33-34, 37-38.
  EXPECT_EQ(text_draw_ellipsis(dc, &s, BLUE, "abcdef", 6, TEXT_ALIGN_LEFT, 10, 20, 30), 40);
  EXPECT_EQ(scene.ink(0, 13, 100, 20), 3u * 7 * 4 + 3 * 2 * 2);
  for (u64 x : {29u, 30u, 33u, 34u, 37u, 38u}) EXPECT_EQ(scene.at(x, 19), BLUE) << x;
  EXPECT_EQ(scene.ink(39, 0, 100, 40), 0u);
  scene.clear();
  // Centred: "abcd..." is 36 wide in 40, so it starts 2 in.
  text_draw_ellipsis(dc, &s, BLUE, "abcdefgh", 8, TEXT_ALIGN_CENTRE, 10, 20, 40);
  ASSERT_TRUE(scene.ink_box(&box_x0, &box_y0, &box_x1, &box_y1));
  EXPECT_EQ(box_x0, 13u);
  scene.clear();
  // Narrower than the ellipsis: nothing.
  EXPECT_EQ(text_draw_ellipsis(dc, &s, BLUE, "abcdef", 6, TEXT_ALIGN_LEFT, 10, 20, 11), 10);
  EXPECT_TRUE(scene.blank());
}

TEST_F(TextDraw, Caret) {
  text_caret_draw(dc, BLUE, 10.4, 5, 10, 0.3);
  EXPECT_EQ(scene.ink(), 10u);
  EXPECT_EQ(scene.ink(10, 5, 11, 15), 10u);
  scene.clear();
  text_caret_draw(dc, BLUE, 10.6, 5, 10, 2);
  EXPECT_EQ(scene.ink(11, 5, 13, 15), 20u);
}

TEST_F(TextDraw, Outline) {
  TextStyle t;
  text_style_with_outline(&t, &s, RED, 1);
  EXPECT_EQ(line(t, BLUE, "a"), 16);  // the advance does not change
  expect_box(10, 12, 16, 21);          // one pixel around the glyph
  EXPECT_EQ(scene.at(12, 16), BLUE);   // the text on top
  EXPECT_EQ(scene.at(10, 16), RED);
  EXPECT_EQ(scene.at(15, 16), RED);
  EXPECT_EQ(scene.at(12, 12), RED);
  EXPECT_EQ(scene.at(12, 20), RED);
  EXPECT_LT(scene.alpha(10, 12), 255u);  // corners only by the diagonal copies
  // Width 0 with the flag on draws no outline.
  scene.clear();
  text_style_with_outline(&t, &s, RED, 0);
  line(t, BLUE, "a");
  expect_box(11, 13, 15, 20);
}

TEST_F(TextDraw, HardShadow) {
  TextStyle t;
  text_style_with_shadow(&t, &s, GREEN, 3, 2);
  EXPECT_EQ(line(t, BLUE, "a"), 16);
  expect_box(11, 13, 18, 22);
  EXPECT_EQ(scene.at(12, 14), BLUE);
  EXPECT_EQ(scene.at(14, 16), BLUE);  // text over the shadow
  EXPECT_EQ(scene.at(17, 16), GREEN);
  EXPECT_EQ(scene.at(16, 21), GREEN);  // sharp: fully covered to its edge
  EXPECT_EQ(scene.ink(), 4u * 7 + 4u * 7 - 1 * 5);  // two glyphs overlapping in 1 x 5
  // A negative offset reaches left and up.
  scene.clear();
  text_style_with_shadow(&t, &s, GREEN, -4, -3);
  line(t, BLUE, "a", 0, 20);
  expect_box(17, 10, 25, 20);
}

TEST_F(TextDraw, FakeBoldWidensInkNotAdvance) {
  TextStyle t;
  text_style_with_weight(&t, &s, 700);
  EXPECT_EQ(line(t, BLUE, "a"), 16);
  // The copies at +0.35 and +0.7 reach 0.7 pixel into column 15; the
  // overlapping copies add up there, so it reads fully covered.
  expect_box(11, 13, 16, 20);
  EXPECT_EQ(scene.ink(15, 13, 16, 20), 7u);
  EXPECT_EQ(scene.alpha(11, 16), 255u);  // the left edge stays
  EXPECT_EQ(scene.ink(11, 0, 15, 13) + scene.ink(11, 20, 15, 40), 0u);  // and the height
}

TEST_F(TextDraw, ItalicShearsAboveTheBaseline) {
  TextStyle t;
  text_style_with_italic(&t, &s, 1);
  EXPECT_EQ(line(t, BLUE, "a"), 16);
  expect_box(11, 13, 17, 20);
  // Row 19 (0..1 above the baseline) moves by 0..0.21; row 13 by 1.26..1.47.
  EXPECT_NEAR(scene.alpha(11, 19), (1 - 0.105) * 255, 3);
  EXPECT_EQ(scene.alpha(11, 13), 0u);
  EXPECT_NEAR(scene.alpha(12, 13), (1 - 0.365) * 255, 3);
  EXPECT_NEAR(scene.alpha(16, 13), 0.365 * 255, 3);
  EXPECT_EQ(scene.alpha(16, 19), 0u);
}

// From the text colour at the ascent line (y 12) to the gradient colour at
// the descent line (y 22), opaque although both colours carry alpha 0x80.
TEST_F(TextDraw, Gradient) {
  TextStyle t;
  text_style_with_gradient(&t, &s, 0x80FF0000);
  EXPECT_EQ(line(t, 0x800000FF, "a"), 16);
  expect_box(11, 13, 15, 20);
  EXPECT_EQ(scene.at(12, 13), 0xFF1A00E5u);  // t = 0.1
  EXPECT_EQ(scene.at(12, 19), 0xFFB3004Cu);  // t = 0.7
  EXPECT_EQ(scene.at(11, 16), scene.at(14, 16));  // one colour per row
}

TEST_F(TextDraw, CulledOutsideTheClip) {
  ASSERT_EQ(canvas_push_clip(&scene.canvas, 60, 0, 100, 40), 1u);
  EXPECT_EQ(line(s, BLUE, "a"), 16);
  EXPECT_TRUE(scene.blank());
  // A clip that cuts the glyph lets through only its own part.
  canvas_pop_clip(&scene.canvas);
  ASSERT_EQ(canvas_push_clip(&scene.canvas, 13, 0, 100, 40), 1u);
  line(s, BLUE, "a");
  expect_box(13, 13, 15, 20);
}

// With a renderer attached the run is handed to it whole, effects included,
// and nothing reaches the canvas pixels; without one the processor draws.
TEST_F(TextDraw, RendererTakesTheRun) {
  alignas(16) static u8 renderer_stand_in[64];
  canvas_set_gpu(&scene.canvas, (GpuContext*)(void*)renderer_stand_in);
  TextStyle t;
  text_style_with_outline(&t, &s, RED, 1);
  EXPECT_EQ(line(t, BLUE, "ab"), 22);
  EXPECT_EQ(line(s, BLUE, "ab"), 22);
  EXPECT_TRUE(scene.blank());
  canvas_set_gpu(&scene.canvas, nullptr);
  line(s, BLUE, "ab");
  EXPECT_EQ(scene.ink(), 2u * 4 * 7);
}
