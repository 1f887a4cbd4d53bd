// Pictures: placement, area and bilinear scaling, tint.
#include <gtest/gtest.h>

#include <vector>

#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/picture.h"
#include "tests/qex/gfx/gfx_test_util.h"

namespace {


// Image bytes R, G, B, A from 0xAARRGGBB values.
std::vector<u8> image(const std::vector<Colour>& colours) {
  std::vector<u8> b;
  for (Colour c : colours) {
    b.push_back((c >> 16) & 0xFF);
    b.push_back((c >> 8) & 0xFF);
    b.push_back(c & 0xFF);
    b.push_back(c >> 24);
  }
  return b;
}

}  // namespace

TEST(Picture, InitAndPixels) {
  Picture p;
  std::vector<u8> bytes = image({0xFF112233, 0x80445566});
  picture_init(&p, bytes.data(), 7, 1, 0);
  EXPECT_EQ(p.stride, 28u);
  picture_init(&p, bytes.data(), 2, 1, 0);
  EXPECT_TRUE(picture_valid(&p));
  EXPECT_EQ(picture_pixel(&p, 1, 0), 0x80445566u);
  EXPECT_EQ(picture_pixel(&p, 2, 0), 0u);
  EXPECT_EQ(picture_pixel(&p, (u64)-1, 0), 0u);
  picture_clear(&p);
  EXPECT_FALSE(picture_valid(&p));
  EXPECT_EQ(picture_pixel(&p, 0, 0), 0u);

  IconImage icon = {bytes.data(), 2, 1, 0, 1};
  picture_from_image(&p, &icon);
  EXPECT_EQ(picture_width(&p), 2);
  EXPECT_EQ(p.stride, 8u);
  icon.valid = 0;
  picture_from_image(&p, &icon);
  EXPECT_FALSE(picture_valid(&p));
}

TEST(Picture, FitModes) {
  Picture p;
  std::vector<u8> bytes(200 * 100 * 4);
  picture_init(&p, bytes.data(), 200, 100, 0);
  struct Case {
    u32 mode;
    PictureBox want;
  } cases[] = {
      {0, {0, 0, 100, 100}},
      {1, {0, 25, 100, 50}},
      {2, {-49, 0, 200, 100}},  // -49.5 truncated toward zero
      {7, {-49, 0, 200, 100}},
  };
  for (const Case& c : cases) {
    PictureBox b = picture_fit(&p, c.mode, 0, 0, 100, 100);
    EXPECT_EQ(b.x, c.want.x) << c.mode;
    EXPECT_EQ(b.y, c.want.y) << c.mode;
    EXPECT_EQ(b.w, c.want.w) << c.mode;
    EXPECT_EQ(b.h, c.want.h) << c.mode;
  }
  double ox, oy, ow, oh;
  picture_fit(&p, 1, &ox, &oy, &ow, &oh, 10, 20, 50, 50);
  EXPECT_EQ(ox, 10);
  EXPECT_EQ(oy, 20 + 13);  // (50 - 25) / 2 = 12.5 rounds up
  EXPECT_EQ(ow, 50);
  EXPECT_EQ(oh, 25);
}

TEST(Picture, ShrinkingAveragesAreas) {
  // Every other column transparent: each 10 x 10 block is half covered.
  std::vector<Colour> c(100 * 100);
  for (int y = 0; y < 100; y++)
    for (int x = 0; x < 100; x++) c[y * 100 + x] = (x % 2 == 0) ? 0xFF0AC81E : 0x00FFFFFF;
  std::vector<u8> bytes = image(c);
  Picture p;
  picture_init(&p, bytes.data(), 100, 100, 0);
  EXPECT_EQ(picture_sample_area(&p, 0, 10, 0, 10), 0x800AC81Eu);  // 127.5 rounds up; white does not bleed in
  EXPECT_EQ(picture_sample_area(&p, 0.5, 1.5, 3, 4), 0x800AC81Eu);
  EXPECT_EQ(picture_sample_area(&p, 200, 300, 0, 10), 0u);  // outside
  EXPECT_EQ(picture_sample_area(&p, 1, 2, 0, 1), 0u);       // wholly transparent

  Scene s(12, 12);
  picture_draw(&s.dc, &p, 0, 1, 1, 10, 10);
  EXPECT_EQ(s.at(0, 0), 0u);
  for (int y = 1; y < 11; y++)
    for (int x = 1; x < 11; x++) EXPECT_EQ(s.at(x, y) >> 24, 128u) << x << "," << y;
  EXPECT_EQ(s.at(11, 11), 0u);
}

TEST(Picture, MagnifyingIsBilinearAndClampsEveryEdge) {
  std::vector<u8> bytes = image({0xFFFF0000, 0xFF0000FF, 0xFF00FF00, 0xFFFFFFFF});
  Picture p;
  picture_init(&p, bytes.data(), 2, 2, 0);
  Scene s(4, 4);
  picture_draw(&s.dc, &p, 0, 0, 0, 4, 4);
  // Canvas words are A<<24 | B<<16 | G<<8 | R. Alpha stays full at every edge.
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) EXPECT_EQ(s.at(x, y) >> 24, 255u) << x << "," << y;
  EXPECT_EQ(s.at(0, 0), 0xFF0000FFu);  // red repeats at the top-left
  EXPECT_EQ(s.at(3, 0), 0xFFFF0000u);  // blue at the top-right
  EXPECT_EQ(s.at(3, 3), 0xFFFFFFFFu);  // white at the bottom-right
  EXPECT_EQ(s.at(1, 0), 0xFF4000BFu);  // 3/4 red, 1/4 blue: 191, 0, 64
  EXPECT_EQ(picture_sample_bilinear(&p, 0.5, 0), 0xFF800080u);
  EXPECT_EQ(picture_sample_bilinear(&p, 5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(picture_sample_bilinear(&p, -3, -3), 0xFFFF0000u);

  // Transparent neighbours do not darken the colour.
  std::vector<u8> half = image({0xFF204060, 0x00000000});
  picture_init(&p, half.data(), 2, 1, 0);
  EXPECT_EQ(picture_sample_bilinear(&p, 0.5, 0), 0x80204060u);
}

TEST(Picture, Tint) {
  std::vector<u8> bytes = image({0xFF102030, 0x80102030});
  Picture p;
  picture_init(&p, bytes.data(), 2, 1, 0);
  Scene keep(2, 1), tinted(2, 1);
  picture_draw(&keep.dc, &p, 0, 0, 0, 2, 1);
  picture_draw(&tinted.dc, &p, 0x00FF00, 0, 0, 2, 1);
  EXPECT_EQ(keep.at(0, 0), 0xFF302010u);
  EXPECT_EQ(tinted.at(0, 0), 0xFF00FF00u);
  EXPECT_EQ(tinted.at(1, 0), 0x80008000u);  // the picture's alpha is the coverage
  Scene fit(8, 4);
  picture_draw_fit(&fit.dc, &p, 1, 0x0000FF, 0, 0, 8, 4);  // 2 x 1 contained: 8 x 4
  EXPECT_EQ(fit.at(0, 0), 0xFFFF0000u);

  Scene none(4, 4);  // empty boxes and invalid pictures draw nothing
  picture_draw(&none.dc, &p, 0, 0, 0, 0, 4);
  picture_draw(&none.dc, &p, 0, -10, -10, 5, 5);
  Picture empty;
  picture_clear(&empty);
  picture_draw_fit(&none.dc, &empty, 0, 0, 0, 0, 4, 4);
  for (u32 v : none.px) EXPECT_EQ(v, 0u);
}
