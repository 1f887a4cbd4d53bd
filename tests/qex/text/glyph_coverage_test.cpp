// The one-pass glyph coverage of simple glyphs against exact coverage: the 95
// printable ASCII glyphs of DejaVu Sans at several sizes. The reference is
// the exact-area Raster run at k times the size and box-filtered back down
// (area adds up, so a k x k block's mean is the pixel's coverage of an
// outline flattened k times finer); the general path's bytes are measured
// against the same reference, and both are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "lib/qex/gfx/raster.h"
#include "lib/qex/gfx/raster_glyph.h"
#include "lib/qex/text/font/font_glyph_coverage.h"
#include "lib/qex/text/font/font_outline.h"
#include "tests/qex/text/font_test_util.h"

namespace {

// The glyph's pixel box, as the render callback takes it from the bounds.
struct Box {
  i64 left, top;
  u64 w, h;
};

Box glyph_box(const FontFace* f, u32 g, double s) {
  i32 x0, y0, x1, y1;
  if (!font_glyph_bounds(f, g, &x0, &y0, &x1, &y1) || x0 >= x1 || y0 >= y1) return Box{0, 0, 0, 0};
  i64 left = (i64)std::floor(x0 * s), right = (i64)std::ceil(x1 * s);
  i64 bottom = (i64)std::floor(y0 * s), top = (i64)std::ceil(y1 * s);
  return Box{left, top, (u64)(right - left), (u64)(top - bottom)};
}

struct Rasters {
  std::vector<double> cells = std::vector<double>(1 << 20);
  std::vector<float> glyph_cells = std::vector<float>(1 << 16);
  std::vector<u32> points = std::vector<u32>(4096);
  Raster r;
  GlyphRaster g;
  Rasters() {
    raster_init(&r);
    raster_bind(&r, cells.data(), cells.size() * sizeof(double));
    glyph_raster_bind(&g, glyph_cells.data(), glyph_cells.size() * sizeof(float));
  }
  // Coverage 0..1 of each pixel, from the exact raster at k times the size.
  std::vector<double> reference(const FontFace* f, u32 glyph, double s, const Box& b, u64 k) {
    std::vector<double> cov(b.w * b.h, 0.0);
    EXPECT_TRUE(raster_begin(&r, b.w * k, b.h * k, (double)(b.left * (i64)k), (double)(-b.top * (i64)k)));
    EXPECT_TRUE(font_glyph_draw(f, glyph, &r, points.data(), points.size() * 4, 0, 0, 0, s * (double)k));
    raster_finish(&r);
    for (u64 y = 0; y < b.h * k; y++)
      for (u64 x = 0; x < b.w * k; x++) cov[(y / k) * b.w + x / k] += raster_coverage(&r, x, y);
    for (double& c : cov) c /= (double)(k * k);
    return cov;
  }
  // Bytes of the general path, as the render callback made them before.
  std::vector<u8> general(const FontFace* f, u32 glyph, double s, const Box& b) {
    std::vector<u8> out(b.w * b.h);
    EXPECT_TRUE(raster_begin(&r, b.w, b.h, (double)b.left, (double)-b.top));
    raster_mark_whole(&r);
    EXPECT_TRUE(font_glyph_draw(f, glyph, &r, points.data(), points.size() * 4, 0, 0, 0, s));
    raster_finish_octets(&r, out.data());
    return out;
  }
};

struct Errors {
  double max = 0, sum = 0;
  u64 pixels = 0;
  void add(double e) {
    max = std::max(max, e);
    sum += e;
    pixels++;
  }
  double mean() const { return pixels ? sum / (double)pixels : 0; }
};

}  // namespace

TEST(GlyphCoverage, PrintableAsciiAgainstExactCoverage) {
  Parsed p(dejavu("DejaVuSans.ttf"));
  ASSERT_TRUE(p.ok);
  const FontFace* f = &p.face;
  Rasters t;
  struct Size {
    u64 px, k;  // pixel size, reference oversampling
  };
  Errors all_fast, all_general;
  for (Size sz : {Size{9, 16}, Size{15, 16}, Size{30, 8}, Size{48, 5}}) {
    const double s = (double)sz.px / f->units_per_em;
    Errors fast_err, general_err, fast_vs_general;
    u64 differing = 0, drawn = 0;
    for (u32 cp = 0x20; cp <= 0x7E; cp++) {
      u32 g = font_glyph_index(f, cp);
      Box b = glyph_box(f, g, s);
      if (b.w * b.h == 0) continue;
      std::vector<u8> fast(b.w * b.h, 0xEE);
      if (font_glyph_coverage(f, g, s, b.left, b.top, b.w, b.h, &t.g, fast.data()) != FONT_COVERAGE_DONE) continue;
      drawn++;
      std::vector<double> ref = t.reference(f, g, s, b, sz.k);
      std::vector<u8> gen = t.general(f, g, s, b);
      for (u64 i = 0; i < fast.size(); i++) {
        double want = ref[i] * 255;
        fast_err.add(std::fabs(fast[i] - want));
        general_err.add(std::fabs(gen[i] - want));
        fast_vs_general.add(std::fabs((double)fast[i] - gen[i]));
        differing += fast[i] != gen[i];
      }
    }
    std::printf("%2llu px, %llu glyphs, %llu px: against exact max %.2f mean %.3f (general path max %.2f mean %.3f); "
                "against the general path max %.0f mean %.3f, %llu px differ\n",
                (unsigned long long)sz.px, (unsigned long long)drawn, (unsigned long long)fast_err.pixels,
                fast_err.max, fast_err.mean(), general_err.max, general_err.mean(), fast_vs_general.max,
                fast_vs_general.mean(), (unsigned long long)differing);
    // Every printable glyph but the space is simple and inside its box.
    EXPECT_EQ(drawn, 94u) << sz.px << " px";
    // Within a few levels of exact coverage (the general path: 5.7 at most).
    EXPECT_LE(fast_err.max, 8.0) << sz.px << " px";
    EXPECT_LE(fast_err.mean(), 0.7) << sz.px << " px";
    EXPECT_LE(fast_vs_general.max, 8.0) << sz.px << " px";
    all_fast.sum += fast_err.sum, all_fast.pixels += fast_err.pixels;
    all_general.sum += general_err.sum, all_general.pixels += general_err.pixels;
  }
  // Overall within a tenth of a level of the general path's distance from exact coverage.
  EXPECT_LE(all_fast.mean(), all_general.mean() + 0.1);
}

// What the fast path leaves to the general one.
TEST(GlyphCoverage, LeavesOtherGlyphsToTheGeneralPath) {
  Parsed p(dejavu("DejaVuSans.ttf"));
  ASSERT_TRUE(p.ok);
  Rasters t;
  std::vector<u8> out(256 * 256, 0xEE);
  const double s = 20.0 / p.face.units_per_em;
  // A composite glyph: the first glyph whose contour count is negative.
  u32 composite = 0;
  for (u32 g = 1; g < p.face.glyph_count && composite == 0; g++) {
    u64 at = 0, len = 0;
    if (font_glyph_location(&p.face, g, &at, &len) && font_read_s16(&p.face, at) < 0) composite = g;
  }
  ASSERT_NE(composite, 0u);
  Box b = glyph_box(&p.face, composite, s);
  ASSERT_GT(b.w * b.h, 0u);
  EXPECT_EQ(font_glyph_coverage(&p.face, composite, s, b.left, b.top, b.w, b.h, &t.g, out.data()),
            FONT_COVERAGE_GENERAL);
  // A box that does not hold the outline (one pixel too narrow and too low).
  u32 a = font_glyph_index(&p.face, 'A');
  b = glyph_box(&p.face, a, s);
  EXPECT_EQ(font_glyph_coverage(&p.face, a, s, b.left + 1, b.top, b.w - 1, b.h, &t.g, out.data()),
            FONT_COVERAGE_GENERAL);
  EXPECT_EQ(font_glyph_coverage(&p.face, a, s, b.left, b.top - 1, b.w, b.h, &t.g, out.data()), FONT_COVERAGE_GENERAL);
  // A box larger than the raster's buffer.
  EXPECT_EQ(font_glyph_coverage(&p.face, a, 255.0 / p.face.units_per_em, 0, 255, 256, 256, &t.g, out.data()),
            FONT_COVERAGE_GENERAL);
  for (u8 v : out) ASSERT_EQ(v, 0xEE) << "wrote on a refusal";
  // The same glyph in its box is drawn.
  EXPECT_EQ(font_glyph_coverage(&p.face, a, s, b.left, b.top, b.w, b.h, &t.g, out.data()), FONT_COVERAGE_DONE);
}

// A face whose glyph g reads `glyph` (bytes appended at the very end of the
// file, so that a read past them leaves the buffer).
struct MovedGlyph {
  std::unique_ptr<u8[]> bytes;
  FontFace face;
  u64 at = 0;
  MovedGlyph(const Parsed& p, u32 g, const std::vector<u8>& glyph) {
    u64 size = p.bytes.size() + glyph.size();
    bytes.reset(new u8[size]);
    std::copy(p.bytes.begin(), p.bytes.end(), bytes.get());
    std::copy(glyph.begin(), glyph.end(), bytes.get() + p.bytes.size());
    auto put32 = [&](u64 o, u64 v) {
      for (int i = 0; i < 4; i++) bytes[o + i] = (u8)(v >> (24 - 8 * i));
    };
    u64 rel = p.bytes.size() - p.face.glyf_offset;
    put32(p.face.loca_offset + 4 * (u64)g, rel);
    put32(p.face.loca_offset + 4 * (u64)g + 4, rel + glyph.size());
    face = p.face;
    face.data = bytes.get();
    face.length = size;
    u64 len = 0;
    EXPECT_TRUE(font_glyph_location(&face, g, &at, &len));
    EXPECT_EQ(at + len, size);
  }
};

// Damaged glyph data: each byte of the glyph set to 0x00 and to 0xFF. Drawn
// or refused, never a read past the glyph's bytes nor a write past the box
// (the sanitizer run checks both).
TEST(GlyphCoverage, DamagedGlyphData) {
  Parsed p(dejavu("DejaVuSans.ttf"));
  ASSERT_TRUE(p.ok);
  ASSERT_NE(p.face.index_to_loc_format, 0);  // long offsets
  Rasters t;
  u32 g = font_glyph_index(&p.face, '&');
  u64 at = 0, len = 0;
  ASSERT_TRUE(font_glyph_location(&p.face, g, &at, &len));
  const double s = 30.0 / p.face.units_per_em;
  Box b = glyph_box(&p.face, g, s);
  MovedGlyph m(p, g, std::vector<u8>(p.bytes.begin() + (long)at, p.bytes.begin() + (long)(at + len)));
  std::vector<u8> out(b.w * b.h);
  ASSERT_EQ(font_glyph_coverage(&m.face, g, s, b.left, b.top, b.w, b.h, &t.g, out.data()), FONT_COVERAGE_DONE);
  u64 refused = 0;
  for (u64 i = 0; i < len; i++) {
    u8 keep = m.bytes[m.at + i];
    for (u8 v : {(u8)0x00, (u8)0xFF}) {
      m.bytes[m.at + i] = v;
      std::vector<u8> box(b.w * b.h);
      refused += font_glyph_coverage(&m.face, g, s, b.left, b.top, b.w, b.h, &t.g, box.data()) ==
                 FONT_COVERAGE_GENERAL;
    }
    m.bytes[m.at + i] = keep;
  }
  EXPECT_GT(refused, 10u);
  EXPECT_LT(refused, 2 * len);
}

// A hand-made triangle (0,0) (0,100) (100,100) whose last point repeats its
// y, so that its y takes no byte, followed by 0 to 2 spare bytes at the end
// of the file: every reading of the coordinates stays inside the data.
TEST(GlyphCoverage, CoordinatesEndingOnARepeatedValue) {
  Parsed p(dejavu("DejaVuSans.ttf"));
  ASSERT_TRUE(p.ok);
  Rasters t;
  const std::vector<u8> triangle = {
      0x00, 0x01,                                      // one contour
      0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x64,  // bounds 0,0 - 100,100
      0x00, 0x02,                                      // last point 2
      0x00, 0x00,                                      // no instructions
      0x37, 0x35, 0x33,                                // flags
      0x00, 0x64,                                      // x: +0, (same), +100
      0x00, 0x64,                                      // y: +0, +100, (same)
  };
  u32 g = font_glyph_index(&p.face, 'A');
  for (u64 spare = 0; spare <= 2; spare++) {
    std::vector<u8> glyph = triangle;
    glyph.resize(triangle.size() + spare, 0);
    MovedGlyph m(p, g, glyph);
    std::vector<u8> out(100);
    ASSERT_EQ(font_glyph_coverage(&m.face, g, 0.1, 0, 10, 10, 10, &t.g, out.data()), FONT_COVERAGE_DONE) << spare;
    double sum = 0;
    for (u8 v : out) sum += v / 255.0;
    EXPECT_NEAR(sum, 50.0, 0.05) << spare;
    // y grows downward in the box: the triangle fills the top-left half.
    EXPECT_EQ(out[0 * 10 + 0], 255) << spare;
    EXPECT_EQ(out[0 * 10 + 9], 128) << spare;  // on the diagonal
    EXPECT_EQ(out[9 * 10 + 9], 0) << spare;
  }
}

// The bytes of the 94 drawn printable glyphs at every size from 8 to 48 px,
// one FNV-1a hash per size, against the hashes of the rasteriser's output as
// it was first measured against exact coverage above: a faster walk of the
// same segments must not move a single level.
TEST(GlyphCoverage, PrintableAsciiBytesUnchangedAtEverySize) {
  Parsed p(dejavu("DejaVuSans.ttf"));
  ASSERT_TRUE(p.ok);
  const FontFace* f = &p.face;
  Rasters t;
  constexpr u64 kFrom = 8, kTo = 48;
  const u64 kWant[kTo - kFrom + 1] = {
      0x089f8afd9329c282ull, 0x9acf5052f33cd8c5ull, 0xd48410d551ce591bull,
      0xd323fffd4b21346eull, 0x7ac8a674a81887e4ull, 0x790b9d9547b42bacull,
      0x9aa5f9c35b96f475ull, 0x0178af6d4e988edbull, 0x8cd12f0bd701c1d2ull,
      0x67a73f47b99e7fc8ull, 0xb5f2e6ff5c005ac1ull, 0x2be6b29f0ef5a9f6ull,
      0x2ff00148c62f66cdull, 0xae46e6035186159cull, 0x56bf065f9b56edcfull,
      0x17c25bfb03df94cbull, 0x9909936a5e4274c8ull, 0xf19f5e5e431581d6ull,
      0xfa3200465ce74176ull, 0x600b8ea9218aea61ull, 0xb6041fc8b2d5367aull,
      0xf69be9eb8bdcfd39ull, 0x8d96a93df3160377ull, 0x90c08e0884d23378ull,
      0x6b306a881c34bbcdull, 0x5163dd6cf0e4fd5eull, 0x49b67d1172e06197ull,
      0xa701208656fa71e0ull, 0x4da65fd240490b34ull, 0x729587329dca348dull,
      0xbf41dcaa071b23beull, 0xb968dbbf40bb8a7cull, 0x08847c0c0205fe06ull,
      0x53adcf68a17decfbull, 0xf4b9c8f473bd524full, 0xd219dab2244d8ea9ull,
      0x0e1a2d58bea7523bull, 0x09fa0c94887dfb5eull, 0xdc305bcabc901978ull,
      0xfacd5d653955c083ull, 0x706298e85089c4c6ull,
  };
  std::vector<u8> out;
  for (u64 px = kFrom; px <= kTo; px++) {
    const double s = (double)px / f->units_per_em;
    u64 hash = 0xcbf29ce484222325ull;
    u64 drawn = 0;
    for (u32 cp = 0x21; cp <= 0x7E; cp++) {
      u32 g = font_glyph_index(f, cp);
      Box b = glyph_box(f, g, s);
      out.assign(b.w * b.h, 0xEE);
      if (font_glyph_coverage(f, g, s, b.left, b.top, b.w, b.h, &t.g, out.data()) != FONT_COVERAGE_DONE) continue;
      drawn++;
      for (u8 v : out) hash = (hash ^ v) * 0x100000001b3ull;
    }
    EXPECT_EQ(drawn, 94u) << px << " px";
    EXPECT_EQ(hash, kWant[px - kFrom]) << px << " px";
  }
}
