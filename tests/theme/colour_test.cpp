#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "lib/theme/colour.h"

namespace {

// WCAG 2 relative luminance and contrast ratio in double precision.
double wcag_linear(unsigned c) {
  double s = c / 255.0;
  return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}
double wcag_luminance(unsigned rgb) {
  return 0.2126 * wcag_linear((rgb >> 16) & 255) + 0.7152 * wcag_linear((rgb >> 8) & 255) +
         0.0722 * wcag_linear(rgb & 255);
}
double wcag_ratio(unsigned a, unsigned b) {
  double la = wcag_luminance(a), lb = wcag_luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ColourMaths, FixedPointValues) {
  EXPECT_EQ(theme_channel_linear(255), 16777213u);
  EXPECT_EQ(theme_channel_linear(10), 50923u);
  EXPECT_EQ(theme_channel_linear(11), 56145u);
  EXPECT_EQ(theme_channel_linear(0), 0u);
  EXPECT_EQ(theme_luminance(0xFFFFFF), 16777213u);
  EXPECT_EQ(theme_luminance(0), 0u);
  EXPECT_EQ(theme_fifth_root(1u << 24), 1u << 24);
  EXPECT_EQ(theme_fifth_root(1u << 23), 14605415u);
  EXPECT_EQ(theme_fifth_root(0), 0u);
  EXPECT_EQ(theme_fx_mul(3u << 24, 1u << 23), 3u << 23);
}

TEST(ColourMaths, LuminanceIgnoresHighBits) {
  EXPECT_EQ(theme_luminance(0xFF2563EBull), theme_luminance(0x2563EB));
  EXPECT_EQ(theme_luminance(0x123456000000ull), 0u);
}

TEST(ColourMaths, ContrastValues) {
  struct Case {
    unsigned long long a, b, want;
  } cases[] = {
      {0xFFFFFF, 0, 2100}, {0, 0xFFFFFF, 2100}, {0x2563EB, 0xFFFFFF, 516},
      {0x777777, 0xFFFFFF, 447}, {0x123456, 0x123456, 100}, {0, 0, 100},
  };
  for (auto& c : cases) EXPECT_EQ(theme_contrast(c.a, c.b), c.want) << std::hex << c.a << " " << c.b;
}

TEST(ColourMaths, Mix) {
  EXPECT_EQ(theme_mix(0x2563EB, 0xFFFFFF, 88), 0xE4ECFCu);
  EXPECT_EQ(theme_mix(0x2563EB, 0, 50), 0x123175u);
  EXPECT_EQ(theme_mix(0x2563EB, 0xFFFFFF, 0), 0x2563EBu);
  EXPECT_EQ(theme_mix(0x2563EB, 0xFFFFFF, 100), 0xFFFFFFu);
  EXPECT_EQ(theme_mix(0xFF2563EBull, 0, 0), 0x2563EBu);  // never produces high bits
}

// The fixed-point contrast is floor(100 x the WCAG 2 ratio). Truncations in
// 8.24 can lift a ratio that lies within a hair below a hundredth step (about
// one pair in several thousand, all within 0.002 of the step) by one; those
// pairs may be one above, every other pair must match exactly.
TEST(ColourMaths, ContrastMatchesWcagForRandomPairs) {
  std::mt19937 rng(20240611);
  int near_step = 0;
  for (int i = 0; i < 20000; i++) {
    unsigned a = rng() & 0xFFFFFF, b = rng() & 0xFFFFFF;
    double exact = 100.0 * wcag_ratio(a, b);
    unsigned long long want = (unsigned long long)std::floor(exact);
    unsigned long long got = theme_contrast(a, b);
    double to_next = std::ceil(exact) - exact;
    if (to_next > 0 && to_next < 0.002) {
      near_step++;
      EXPECT_TRUE(got == want || got == want + 1) << std::hex << a << " " << b << std::dec << " " << exact;
    } else {
      EXPECT_EQ(got, want) << std::hex << a << " " << b << std::dec << " " << exact;
    }
    EXPECT_EQ(got, theme_contrast(b, a));
  }
  EXPECT_LT(near_step, 100);
}

// Every channel against the curve: the fixed point stays within 2^-20 of it.
TEST(ColourMaths, ChannelLinearFollowsTheSrgbCurve) {
  for (unsigned c = 0; c < 256; c++)
    EXPECT_NEAR(theme_channel_linear(c) / 16777216.0, wcag_linear(c), 1.0 / (1 << 20)) << c;
}

}  // namespace
