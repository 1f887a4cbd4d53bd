// The frost image passes against references written out plainly here: sums
// over clamped windows, per-channel block means, a floating-point Gaussian.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "lib/qex/gfx/frost_passes.h"
#include "tests/qex/gfx/gfx_test_util.h"

namespace {

// Checks the frost image passes one at a time: an image is built, the pass runs over raw pixel
// buffers, and the result is held against values worked out here channel by channel. Integer
// passes must match their references exactly, so rounding and pass order count as much as the
// formula; the Gaussian and the scalar approximations get tolerances. Channel c is byte c of the
// packed pixel, red lowest and alpha highest, and lane c sits at bit 16 * c once unpacked. The
// generators have fixed seeds, so a failure repeats on the next run.
u32 channel(u32 p, int c) { return (p >> (8 * c)) & 0xFF; }

// A premultiplied image: every colour byte at most its alpha.
std::vector<u32> random_image(std::mt19937& rng, i64 w, i64 h) {
  std::vector<u32> v((u64)(w * h));
  for (u32& p : v) {
    u32 a = rng() % 256;
    // A quarter of the pixels are forced opaque, which a uniform alpha would give only once in
    // 256.
    if (rng() % 4 == 0) a = 255;
    // Drawing from 0..a keeps the colour premultiplied. A zero alpha draws nothing, so the
    // generator's position depends on the alphas before it.
    u32 r = a ? rng() % (a + 1) : 0, g = a ? rng() % (a + 1) : 0, b = a ? rng() % (a + 1) : 0;
    p = r | g << 8 | b << 16 | a << 24;
  }
  return v;
}

// One box pass by its definition: the window of 2r + 1 pixels with the
// coordinate clamped into the line, each channel (sum * inv + 0x8000) >> 16.
std::vector<u32> box_reference(const std::vector<u32>& in, i64 w, i64 h, i64 r, bool vertical) {
  std::vector<u32> out(in.size());
  // 65536 / (2r + 1) rounded to the nearest integer, r being half the divisor rounded down. For r
  // = 1 it is 65537 / 3 = 21845, and a sum of 600 gives (600 * 21845 + 32768) >> 16 = 200.
  u64 inv = (65536 + (u64)r) / (u64)(2 * r + 1);
  for (i64 y = 0; y < h; y++)
    for (i64 x = 0; x < w; x++) {
      u32 o = 0;
      for (int c = 0; c < 4; c++) {
        u64 sum = 0;
        for (i64 k = -r; k <= r; k++) {
          // Clamping repeats the edge pixel, so the window holds 2r + 1 samples everywhere and one
          // inv serves the whole line. At x = 0 with r = 2 the columns read are 0, 0, 0, 1, 2.
          i64 xx = vertical ? x : std::clamp<i64>(x + k, 0, w - 1);
          i64 yy = vertical ? std::clamp<i64>(y + k, 0, h - 1) : y;
          sum += channel(in[(u64)(yy * w + xx)], c);
        }
        o |= (u32)(((sum * inv + 0x8000) >> 16) & 0xFF) << (8 * c);
      }
      out[(u64)(y * w + x)] = o;
    }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- lanes

TEST(FrostLanes, PackUnpackScaleLerpMean) {
  std::mt19937 rng(7);
  for (int n = 0; n < 1000; n++) {
    u32 p = rng();
    u64 u = swar_unpack(p);
    for (int c = 0; c < 4; c++) ASSERT_EQ((u >> (16 * c)) & 0xFFFF, channel(p, c));
    ASSERT_EQ(swar_pack(u), p);
  }
  // lane * b / 255, exactly rounded, for every lane value and factor.
  for (u64 v = 0; v < 256; v++)
    for (u64 b = 0; b < 256; b++) {
      // Lanes 2 and 0 carry different values through one call, so a carry between lanes shows. The
      // shift by 32 leaves lane 3 above lane 2, and a stray bit there fails the comparison as
      // well.
      u64 got = swar_scale(v << 32 | (255 - v), b);
      // (2vb + 255) / 510 is vb / 255 rounded to nearest; no tie can occur because 255 is odd. For
      // v = b = 128 it is 33023 / 510 = 64.
      ASSERT_EQ(got >> 32, (v * b * 2 + 255) / 510) << v << " " << b;
      ASSERT_EQ(got & 0xFFFF, ((255 - v) * b * 2 + 255) / 510);
    }
  // The factor is in 256ths, so 256 must give the second pixel exactly. The result is cut, not
  // rounded: halfway between 0 and 255 is 127.
  for (u64 t : {0u, 1u, 128u, 255u, 256u}) {
    u64 got = swar_lerp(swar_unpack(0xFF804000u), swar_unpack(0x00FF10FFu), t);
    const u64 a[4] = {0x00, 0x40, 0x80, 0xFF}, b[4] = {0xFF, 0x10, 0xFF, 0x00};
    for (int c = 0; c < 4; c++) ASSERT_EQ((got >> (16 * c)) & 0xFFFF, (a[c] * (256 - t) + b[c] * t) >> 8);
  }
  // Three pixels of 200 with r = 1 average to 200.
  EXPECT_EQ(swar_mean(swar_unpack(0xC8C8C8C8u) * 3, (65536 + 1) / 3), 0xC8C8C8C8u);
}

// ---------------------------------------------------------------- box passes

TEST(FrostBox, PassesMatchTheWindowSums) {
  std::mt19937 rng(11);
  struct Case {
    i64 w, h, r;
  };
  // Besides ordinary sizes, these include windows longer than the line (17 over 16 pixels, 25 over
  // 5), a single column, and the radius 60 at which frost_box_blur stops growing.
  const Case cases[] = {{37, 23, 1}, {37, 23, 3}, {16, 9, 8}, {5, 40, 12}, {1, 7, 2}, {130, 3, 60}};
  for (const Case& k : cases) {
    std::vector<u32> img = random_image(rng, k.w, k.h), out(img.size());
    // The vertical pass gets one running-sum slot per column, so the size follows the width and
    // not the height.
    std::vector<u64> sums((u64)k.w);
    box2(img.data(), out.data(), k.w, k.h, k.r);
    ASSERT_EQ(out, box_reference(img, k.w, k.h, k.r, false)) << k.w << "x" << k.h << " r " << k.r;
    // out still holds the horizontal result here, so a pixel the vertical pass failed to write
    // would normally show as a mismatch.
    box2_vertical(img.data(), out.data(), sums.data(), k.w, k.h, k.r);
    ASSERT_EQ(out, box_reference(img, k.w, k.h, k.r, true)) << k.w << "x" << k.h << " r " << k.r;
  }
}

TEST(FrostBox, BlurIsThreePassesEachWay) {
  std::mt19937 rng(12);
  const i64 w = 29, h = 17;
  std::vector<u32> img = random_image(rng, w, h);
  std::vector<u32> temp(img.size());
  std::vector<u64> sums((u64)w);
  // r = 0 leaves the image; r = 100 blurs as r = 60.
  for (i64 r : {0, 2, 5, 100}) {
    std::vector<u32> got = img, want = img;
    frost_box_blur(got.data(), temp.data(), sums.data(), w, h, r);
    i64 used = r > 60 ? 60 : r;
    if (used > 0) {
      // Each pass rounds to bytes, so swapping the horizontal and vertical groups could change low
      // bits and break the exact comparison.
      for (int pass = 0; pass < 3; pass++) want = box_reference(want, w, h, used, false);
      for (int pass = 0; pass < 3; pass++) want = box_reference(want, w, h, used, true);
    }
    EXPECT_EQ(got, want) << "r " << r;
  }
}

TEST(FrostBox, ConstantAndOnePixelWideImagesStay) {
  std::vector<u32> flat(24 * 10, 0x80402010u), temp(flat.size());
  std::vector<u64> sums(24);
  std::vector<u32> blurred = flat;
  // With r = 7 the multiplier is 65543 / 15 = 4369. A constant byte v sums to 15v and becomes
  // (65535v + 32768) >> 16 = v, so repeated passes do not drift.
  frost_box_blur(blurred.data(), temp.data(), sums.data(), 24, 10, 7);
  EXPECT_EQ(blurred, flat);
  std::mt19937 rng(3);
  std::vector<u32> column = random_image(rng, 1, 9), out(9);
  // All nine samples clamp to the row's single pixel, so the horizontal pass must return the
  // column unchanged.
  box2(column.data(), out.data(), 1, 9, 4);
  EXPECT_EQ(out, column);
}

// ---------------------------------------------------------------- Gaussian

TEST(FrostGauss, ScalarsAndKernel) {
  // The expected value is the approximation's own result: the true root, 1.41421356237310, differs
  // by more than the tolerance. An exact square root would fail this line and the two after it.
  EXPECT_NEAR(frost_sqrt(2), 1.41421356237469, 1e-13);
  EXPECT_NEAR(frost_sqrt(0.25), 0.50015, 5e-5);  // coarse below 1
  EXPECT_NEAR(frost_sqrt(0.01), 0.15026, 5e-5);
  EXPECT_NEAR(frost_sqrt(1e6), 1000, 1e-4);  // three Newton steps from a power-of-two start
  EXPECT_EQ(frost_sqrt(-4), 0);
  // A fifth-order series on x / 2^k, squared k times: about 1e-4 relative.
  for (double x : {0.0, 0.1, 0.5, 1.0, 3.7, 12.5, 40.0})
    EXPECT_NEAR(frost_exp_neg(x), std::exp(-x), 5e-4 * std::exp(-x)) << x;
  // Negative input is cut to 0 before the exponential counts, giving exactly 1 instead of e.
  EXPECT_EQ(frost_exp_neg(-1), 1);

  for (double sigma : {0.1, 1.0, 2.8, 9.0, 30.0}) {
    FrostGaussKernel k;
    frost_gauss_kernel(&k, sigma);
    // Three sigma rounded up, nearly, then held to 1..64: 2.8 gives 9.399 and so 9, while 30 gives
    // 90 and is cut to 64.
    i64 want_r = std::clamp<i64>((i64)(3 * sigma + 0.999), 1, 64);
    ASSERT_EQ(k.radius, want_r) << sigma;
    i64 sum = 0;
    for (i64 i = 0; i <= 2 * k.radius; i++) sum += k.weight[i];
    // The weights are in 65536ths and must add up exactly, or a flat image would brighten or
    // darken.
    EXPECT_EQ(sum, 65536) << sigma;
    // Symmetric, and near the normalised Gaussian.
    double total = 0;
    // The total covers only the kept window, so a kernel cut at radius 64 is still compared with
    // weights normalised over that window.
    for (i64 i = -k.radius; i <= k.radius; i++) total += std::exp(-(double)(i * i) / (2 * sigma * sigma));
    for (i64 i = -k.radius; i <= k.radius; i++) {
      EXPECT_EQ(k.weight[k.radius + i], k.weight[k.radius - i]);
      // The centre has no tolerance of its own; the exact sum and the bounds on the other weights
      // confine it.
      if (i != 0) {
        EXPECT_NEAR(k.weight[k.radius + i], std::exp(-(double)(i * i) / (2 * sigma * sigma)) / total * 65536, 2);
      }
    }
  }
  FrostGaussKernel tiny;
  frost_gauss_kernel(&tiny, 0.1);
  EXPECT_EQ(tiny.radius, 1);
}

TEST(FrostGauss, BlurNearAFloatingPointGaussian) {
  std::mt19937 rng(21);
  const i64 w = 31, h = 19;
  std::vector<u32> img = random_image(rng, w, h);
  const double sigma = 2.0;
  std::vector<u32> got = img;
  ASSERT_TRUE(frost_gauss_blur(got.data(), w, h, sigma));
  i64 R = (i64)(3 * sigma + 0.999);
  std::vector<double> g;
  double total = 0;
  for (i64 i = -R; i <= R; i++) {
    g.push_back(std::exp(-(double)(i * i) / (2 * sigma * sigma)));
    total += g.back();
  }
  for (int c = 0; c < 4; c++) {
    std::vector<double> mid((u64)(w * h)), fin((u64)(w * h));
    for (i64 y = 0; y < h; y++)
      for (i64 x = 0; x < w; x++) {
        double s = 0;
        for (i64 l = -R; l <= R; l++) s += g[(u64)(l + R)] * channel(img[(u64)(y * w + std::clamp<i64>(x + l, 0, w - 1))], c);
        // The horizontal result is rounded to whole values before the vertical pass, as storing it
        // in bytes would do.
        mid[(u64)(y * w + x)] = std::floor(s / total + 0.5);
      }
    for (i64 y = 0; y < h; y++)
      for (i64 x = 0; x < w; x++) {
        double s = 0;
        for (i64 l = -R; l <= R; l++) s += g[(u64)(l + R)] * mid[(u64)(std::clamp<i64>(y + l, 0, h - 1) * w + x)];
        fin[(u64)(y * w + x)] = s / total;
      }
    // fin is left unrounded, so the 1.5 has to cover the final rounding as well as differences in
    // the weights.
    for (u64 i = 0; i < fin.size(); i++) ASSERT_NEAR((double)channel(got[i], c), fin[i], 1.5) << i << " channel " << c;
  }
  std::vector<u32> same = img;
  // Sigma 0 counts as success and must leave every pixel alone.
  EXPECT_TRUE(frost_gauss_blur(same.data(), w, h, 0));
  EXPECT_EQ(same, img);
}

// ---------------------------------------------------------------- downscale and halve

TEST(FrostDownscale, BlockMeansWithTheEdgeRepeated) {
  std::mt19937 rng(5);
  const i64 W = 23, H = 17;
  std::vector<u32> src = random_image(rng, W, H);
  Canvas c;
  canvas_init(&c);
  canvas_bind_pixels(&c, src.data(), (u64)W, (u64)H);
  struct Case {
    i64 sx, sy, w, h, level;
  };
  // Inside the canvas; across each edge; level 0 copies.
  const Case cases[] = {{0, 0, 5, 4, 2}, {2, 1, 10, 8, 1}, {-5, -3, 9, 7, 2}, {15, 12, 4, 3, 3}, {-2, 4, 30, 5, 0},
                        {-40, -40, 2, 2, 4}};
  for (const Case& k : cases) {
    // sx and sy are in canvas pixels, while w and h count output pixels, each covering an n x n
    // block.
    i64 n = (i64)1 << k.level;
    std::vector<u32> out((u64)(k.w * k.h));
    frost_downscale(&c, k.sx, k.sy, k.w, k.h, k.level, out.data());
    for (i64 i = 0; i < k.h; i++)
      for (i64 j = 0; j < k.w; j++) {
        u32 want = 0;
        for (int ch = 0; ch < 4; ch++) {
          u64 sum = 0;
          for (i64 a = 0; a < n; a++)
            for (i64 b = 0; b < n; b++) {
              // Each sample is clamped by itself, so a block across an edge mixes real and
              // repeated pixels. With sx = 15 at level 3, the second block's columns 23 to 30 all
              // read column 22.
              i64 yy = std::clamp<i64>(k.sy + i * n + a, 0, H - 1), xx = std::clamp<i64>(k.sx + j * n + b, 0, W - 1);
              sum += channel(src[(u64)(yy * W + xx)], ch);
            }
          // Half the block's area rounds the mean to nearest. At level 0 that half is 0 and the
          // pixel passes through.
          want |= (u32)((sum + (u64)(n * n / 2)) / (u64)(n * n)) << (8 * ch);
        }
        ASSERT_EQ(out[(u64)(i * k.w + j)], want) << k.sx << "," << k.sy << " level " << k.level << " at " << j << "," << i;
      }
  }
}

TEST(FrostDownscale, HalveRepeatsTheLastColumnAndRow) {
  const u32 in[] = {0x04040404, 0x08080808, 0x10101010,  //
                    0x0C0C0C0C, 0x00000000, 0x20202020};
  u32 out[4];
  // The odd width 3 needs two output columns. The second output row lies wholly below the input
  // and reads its last row twice.
  frost_halve(in, 3, 2, out, 2, 2);
  EXPECT_EQ(out[0], 0x06060606u);  // (4 + 8 + 12 + 0 + 2) >> 2
  EXPECT_EQ(out[1], 0x18181818u);  // (16 + 16 + 32 + 32 + 2) >> 2
  EXPECT_EQ(out[2], 0x06060606u);  // (12 + 0 + 12 + 0 + 2) >> 2, the second row repeated
  EXPECT_EQ(out[3], 0x20202020u);
}

// ---------------------------------------------------------------- saturation, sampling, overlay

TEST(FrostSaturate, AroundTheLumaWithinAlpha) {
  struct Case {
    u32 in;
    // In 256ths: 0 gives grey, 256 changes nothing. The luma weights 54, 183 and 19 add up to 256,
    // which is why grey keeps its value.
    i64 s;
    u32 want;
  };
  // Luma of (200, 100, 50) = (10800 + 18300 + 950) >> 8 = 117.
  const Case cases[] = {
      {0xFF3264C8, 256, 0xFF3264C8},  // unchanged
      {0xFF3264C8, 0, 0xFF757575},    // grey at its luma
      {0xFF3264C8, 512, 0xFF0053FF},  // twice the distance: 283 cut to 255, 83, -17 cut to 0
      {0x80204060, 0, 0x80444444},    // luma (5184 + 11712 + 608) >> 8 = 68
      {0x10101010, 512, 0x10101010},  // grey stays grey
  };
  for (const Case& k : cases) {
    u32 p = k.in;
    frost_saturate(&p, 1, k.s);
    EXPECT_EQ(p, k.want) << std::hex << k.in << " s " << std::dec << k.s;
  }
  // Never above alpha.
  std::mt19937 rng(9);
  std::vector<u32> img = random_image(rng, 64, 4);
  // At about 2.7 times the distance many channels overshoot. Cutting them at 255 alone would break
  // the premultiplied rule for translucent pixels.
  frost_saturate(img.data(), img.size(), 700);
  for (u32 p : img)
    for (int c = 0; c < 3; c++) ASSERT_LE(channel(p, c), p >> 24);
}

TEST(FrostSample, BilinearInSixteenths) {
  // A 3 x 2 image sampled at level 0: one pixel is 16 sixteenths.
  const u32 img[] = {0x00000000, 0x00000080, 0x000000FF,  //
                     0x00000040, 0x000000C0, 0x00000010};
  // The sample comes back in unpacked lanes, so the low 16 bits are red.
  auto red = [&](i64 x, i64 y) { return frost_sample(img, 3, 2, 0, x, y) & 0xFFFF; };
  EXPECT_EQ(red(0, 0), 0x00u);
  EXPECT_EQ(red(16, 0), 0x80u);   // a whole pixel is the pixel itself
  EXPECT_EQ(red(8, 0), 0x40u);    // halfway: (0 * 128 + 128 * 128) >> 8
  EXPECT_EQ(red(16, 8), 0xA0u);   // (128 + 192) / 2
  EXPECT_EQ(red(-5, -5), 0x00u);  // before the start: the first pixel
  // Past the right edge: the last pair at fraction 255, (128 + 255 * 255) >> 8.
  EXPECT_EQ(red(100, 0), (0x80u + 0xFFu * 255) >> 8);
  // At level 2 a small pixel is 64 sixteenths.
  EXPECT_EQ(frost_sample(img, 3, 2, 2, 64, 0) & 0xFFFF, 0x80u);
}

TEST(FrostOverlay, PremultipliedSourceOver) {
  u64 backdrop = swar_unpack(0xFF0080FF);
  u32 overlay = 0x40202020;  // white-ish at alpha 64, premultiplied
  u64 got = frost_overlay(backdrop, overlay);
  const u32 b[4] = {0xFF, 0x80, 0x00, 0xFF};
  const u32 o[4] = {0x20, 0x20, 0x20, 0x40};
  // The backdrop is scaled by 255 - 64 = 191 with the rounding of swar_scale, then the overlay is
  // added. Red gives 32 + 191 = 223, and alpha 64 + 191 = 255 stays opaque.
  for (int c = 0; c < 4; c++) EXPECT_EQ((got >> (16 * c)) & 0xFFFF, o[c] + (b[c] * 191 * 2 + 255) / 510);
}

// ---------------------------------------------------------------- buffers

TEST(FrostBuf, ReserveKeepsOrReplaces) {
  FrostBuf b;
  frost_buf_init(&b);
  ASSERT_TRUE(frost_buf_reserve(&b, 1000));
  u8* first = b.data;
  // The marker tells a kept buffer from a replaced one; an unchanged pointer alone would not prove
  // the contents survived.
  first[0] = 42;
  ASSERT_TRUE(frost_buf_reserve(&b, 500));  // smaller: kept as it is
  EXPECT_EQ(b.data, first);
  EXPECT_EQ(b.data[0], 42);
  ASSERT_TRUE(frost_buf_reserve(&b, 1 << 20));  // larger: fresh memory, contents lost
  EXPECT_GE(b.capacity, 1u << 20);
  EXPECT_EQ(b.data[0], 0);
  frost_buf_free(&b);
  // Freeing must also reset the pointer and the capacity, so a later reserve cannot take the old
  // size for usable memory.
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.capacity, 0u);
}
