// Colour interpolation: the premultiplied sRGB mix by its rules, and the
// OKLab conversions and mix against the culori package on random colours.
#include <gtest/gtest.h>

#include "lib/qex/scene/animation/colour_interp.h"

namespace {

struct OklabCase {
  u32 colour;
  double l, a, b;
};

struct OklabMixCase {
  u32 c0, c1;
  double t, l, a, b, r, g, bl;
};

#include "tests/qex/scene/oklab_oracle.inc"

double unit(u32 c, u32 shift) { return ((c >> shift) & 0xFF) / 255.0; }

// Each channel byte within `tol` of the other's.
void expect_bytes_near(u32 got, u32 want, u32 tol) {
  for (u32 s = 0; s < 32; s += 8) {
    int d = (int)((got >> s) & 0xFF) - (int)((want >> s) & 0xFF);
    EXPECT_LE(std::abs(d), (int)tol) << std::hex << got << " vs " << want << " byte " << s / 8;
  }
}

TEST(ColourInterp, Packing) {
  EXPECT_EQ(anim_channel(0x80FF4000, 24), 128 / 255.0);
  EXPECT_EQ(anim_channel(0x80FF4000, 16), 1.0);
  EXPECT_EQ(anim_channel(0x80FF4000, 8), 64 / 255.0);
  struct Row {
    double x;
    u8 byte;
  } rows[] = {{0.0, 0}, {1.0, 255}, {-0.5, 0}, {1.7, 255}, {0.5, 128}, {0.4999, 127}, {1.0 / 255.0, 1}};
  for (const Row& r : rows) EXPECT_EQ(anim_unit_to_byte(r.x), r.byte) << r.x;
  EXPECT_EQ(anim_pack(1.0, 0.0, 0.5, 1.0), 0xFF0080FFu);
  EXPECT_EQ(anim_lerp(2.0, 4.0, 1.5), 5.0);  // not clamped
}

TEST(ColourInterp, PremultipliedMix) {
  struct Row {
    u32 c0, c1;
    double t;
    u32 want;
  } rows[] = {
      // Opaque black to transparent white: alpha halves, the colour stays
      // black (the transparent end brings no white).
      {0xFF000000, 0x00FFFFFF, 0.5, 0x80000000},
      {0x00123456, 0x00FFFFFF, 0.5, 0x00000000},  // two transparent colours
      {0xFF000000, 0xFFFFFFFF, 0.5, 0xFF808080},
      {0xFF102030, 0xFFF0E0D0, 0.0, 0xFF102030},
      {0xFF102030, 0xFFF0E0D0, 1.0, 0xFFF0E0D0},
      {0xFF102030, 0xFFF0E0D0, -4.0, 0xFF102030},  // t clamped
      {0xFF102030, 0xFFF0E0D0, 9.0, 0xFFF0E0D0},
      // Half-transparent red (alpha 128/255) to opaque blue at 0.5: alpha
      // 0.751 (192), red weighs 0.251 / 0.751 (85), blue 0.5 / 0.751 (170).
      {0x80FF0000, 0xFF0000FF, 0.5, 0xC05500AA},
  };
  for (const Row& r : rows)
    EXPECT_EQ(anim_colour_lerp(r.c0, r.c1, r.t), r.want) << std::hex << r.c0 << " " << r.c1 << " " << r.t;
}

TEST(ColourInterp, TransferCurveAndCubeRoot) {
  EXPECT_EQ(anim_srgb_to_linear(0.04045), 0.04045 / 12.92);
  EXPECT_NEAR(anim_srgb_to_linear(0.5), 0.21404114, 1e-8);
  EXPECT_EQ(anim_linear_to_srgb(0.0031308), 12.92 * 0.0031308);
  for (int i = 0; i <= 20; i++) {
    double x = i / 20.0;
    EXPECT_NEAR(anim_linear_to_srgb(anim_srgb_to_linear(x)), x, 1e-12);
  }
  EXPECT_EQ(anim_cbrt(0.0), 0.0);
  EXPECT_NEAR(anim_cbrt(27.0), 3.0, 1e-12);
  EXPECT_NEAR(anim_cbrt(-8.0), -2.0, 1e-12);
}

TEST(ColourInterp, OklabMatchesOracle) {
  for (const OklabCase& c : OKLAB_CASES) {
    OkLab lab = anim_oklab_from_rgb(unit(c.colour, 16), unit(c.colour, 8), unit(c.colour, 0));
    EXPECT_NEAR(lab.l, c.l, 1e-6) << std::hex << c.colour;
    EXPECT_NEAR(lab.a, c.a, 1e-6) << std::hex << c.colour;
    EXPECT_NEAR(lab.b, c.b, 1e-6) << std::hex << c.colour;
    UnitRgb back = anim_rgb_from_oklab(c.l, c.a, c.b);
    EXPECT_NEAR(back.r, unit(c.colour, 16), 1e-6) << std::hex << c.colour;
    EXPECT_NEAR(back.g, unit(c.colour, 8), 1e-6) << std::hex << c.colour;
    EXPECT_NEAR(back.b, unit(c.colour, 0), 1e-6) << std::hex << c.colour;
    // A colour mixed with itself comes back.
    expect_bytes_near(anim_colour_lerp_oklab(c.colour, c.colour, 0.37), c.colour, 1);
  }
}

TEST(ColourInterp, OklabMixMatchesOracle) {
  for (const OklabMixCase& m : OKLAB_MIX_CASES) {
    OkLab p = anim_oklab_from_rgb(unit(m.c0, 16), unit(m.c0, 8), unit(m.c0, 0));
    OkLab q = anim_oklab_from_rgb(unit(m.c1, 16), unit(m.c1, 8), unit(m.c1, 0));
    double l = anim_lerp(p.l, q.l, m.t), a = anim_lerp(p.a, q.a, m.t), b = anim_lerp(p.b, q.b, m.t);
    EXPECT_NEAR(l, m.l, 1e-6);
    EXPECT_NEAR(a, m.a, 1e-6);
    EXPECT_NEAR(b, m.b, 1e-6);
    UnitRgb rgb = anim_rgb_from_oklab(m.l, m.a, m.b);
    EXPECT_NEAR(rgb.r, m.r, 1e-6) << std::hex << m.c0 << " " << m.c1;
    EXPECT_NEAR(rgb.g, m.g, 1e-6) << std::hex << m.c0 << " " << m.c1;
    EXPECT_NEAR(rgb.b, m.bl, 1e-6) << std::hex << m.c0 << " " << m.c1;
    u32 want = anim_pack(1.0, m.r, m.g, m.bl);
    expect_bytes_near(anim_colour_lerp_oklab(m.c0, m.c1, m.t), want, 0);
  }
}

TEST(ColourInterp, OklabMixEndsAndAlpha) {
  // The ends of the mix are the colours themselves (within a step), t clamped.
  expect_bytes_near(anim_colour_lerp_oklab(0xFF336699, 0xFFCC9933, -1.0), 0xFF336699, 1);
  expect_bytes_near(anim_colour_lerp_oklab(0xFF336699, 0xFFCC9933, 2.0), 0xFFCC9933, 1);
  // Alpha is mixed straight, whatever the colours.
  EXPECT_EQ(anim_colour_lerp_oklab(0x00000000, 0xFF000000, 0.5) >> 24, 128u);
  EXPECT_EQ(anim_colour_lerp_oklab(0x00FFFFFF, 0x40FFFFFF, 0.5) >> 24, 32u);
  // Halfway from black to white is lightness 0.5: linear light 0.125, a
  // neutral grey of 0.3885 (99), not the sRGB average 128.
  EXPECT_EQ(anim_colour_lerp_oklab(0xFF000000, 0xFFFFFFFF, 0.5), 0xFF636363u);
}

}  // namespace
