// The DejaVu faces as fontTools reads them: header values, cmap answers,
// advances, bounds, kerning and outline areas (tools/font_oracle.py), checked
// against the reader and the outline decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "lib/qex/gfx/raster.h"
#include "lib/qex/text/font/font_face.h"
#include "lib/qex/text/font/font_outline.h"
#include "tests/qex/text/font_test_util.h"

namespace {


// Compares the font reader and the outline decoder with tables of expected values, once per entry
// of ORACLE_FACES. The structs give those tables their row types, so they must be declared before
// the include that fills them. One test first proves that the font on disk is the one the tables
// describe, then compares header fields, character lookups, advances, bounds and kerning. The
// other draws glyphs into a raster and compares the summed coverage and the extent of the ink with
// the expected area and bounds.
struct OracleCmap {
  u32 cp, format4, format12;
};
struct OracleGlyph {
  u32 glyph, advance;
  // When false, the bounds call must also return false and the four coordinates are not compared.
  bool has_bounds;
  i32 x_min, y_min, x_max, y_max;
};
struct OracleKern {
  u32 left, right;
  // Kept apart because each source is queried by itself; the combined answer takes kern unless it
  // is 0, then gpos.
  i32 kern, gpos;
};
struct OracleArea {
  u32 glyph;
  double area;  // square font units
};
struct OracleFace {
  const char* file;
  u64 size;
  u32 checksum_adjustment;
  u32 upem;
  i32 ascent, descent, line_gap;
  u32 glyph_count, hmetrics;
  // Both offsets count from the start of the file, not of the cmap table, as the reader's
  // cmap_subtable does.
  u64 cmap4_offset, cmap12_offset;
  int has_kern_table;
  const u32* lookups;
  u64 lookup_count;
  const OracleCmap* cmap;
  u64 cmap_count;
  const OracleGlyph* glyphs;
  u64 glyph_rows;
  const OracleKern* kern;
  u64 kern_count;
  const OracleArea* areas;
  u64 area_count;
};

#include "tests/qex/text/font_dejavu_oracle.inc"

// ---------------------------------------------------------------- oracle

class DejaVuOracle : public ::testing::TestWithParam<int> {};

TEST_P(DejaVuOracle, MatchesFontTools) {
  const OracleFace& o = *ORACLE_FACES[GetParam()];
  Parsed p(dejavu(o.file));
  ASSERT_EQ(p.bytes.size(), o.size) << o.file << " differs from the one the table was made from; "
                                    << "run tools/font_oracle.py";
  // Byte 8 of head holds the file's checksum adjustment, which tells apart two builds of a face
  // that happen to have the same size.
  ASSERT_EQ(be32(p.bytes, table_offset(p.bytes, "head") + 8), o.checksum_adjustment);
  ASSERT_TRUE(p.ok);
  const FontFace& f = p.face;
  EXPECT_EQ(f.units_per_em, o.upem);
  EXPECT_EQ(f.ascent, o.ascent);
  EXPECT_EQ(f.descent, o.descent);
  EXPECT_EQ(f.line_gap, o.line_gap);
  EXPECT_EQ(f.glyph_count, o.glyph_count);
  EXPECT_EQ(f.number_of_hmetrics, o.hmetrics);
  // Of (3,1) format 4 and (3,10) format 12 the format 12 subtable is chosen.
  EXPECT_EQ(f.cmap_subtable, o.cmap12_offset);
  EXPECT_EQ(f.cmap_format, 12u);

  for (u64 i = 0; i < o.cmap_count; i++) {
    const OracleCmap& c = o.cmap[i];
    EXPECT_EQ(font_cmap_subtable_lookup(&f, o.cmap4_offset, c.cp), c.format4) << std::hex << "U+" << c.cp;
    EXPECT_EQ(font_cmap_subtable_lookup(&f, o.cmap12_offset, c.cp), c.format12) << std::hex << "U+" << c.cp;
    EXPECT_EQ(font_glyph_index(&f, c.cp), c.format12) << std::hex << "U+" << c.cp;
  }
  for (u64 i = 0; i < o.glyph_rows; i++) {
    const OracleGlyph& g = o.glyphs[i];
    EXPECT_EQ(font_glyph_advance(&f, g.glyph), g.advance) << "glyph " << g.glyph;
    i32 b[4] = {0, 0, 0, 0};
    EXPECT_EQ(font_glyph_bounds(&f, g.glyph, &b[0], &b[1], &b[2], &b[3]), g.has_bounds) << "glyph " << g.glyph;
    if (g.has_bounds) {
      EXPECT_EQ(b[0], g.x_min) << "glyph " << g.glyph;
      EXPECT_EQ(b[1], g.y_min) << "glyph " << g.glyph;
      EXPECT_EQ(b[2], g.x_max) << "glyph " << g.glyph;
      EXPECT_EQ(b[3], g.y_max) << "glyph " << g.glyph;
    }
  }
  // Must stop the test on a mismatch, because the next loop indexes both lists by this count.
  ASSERT_EQ(f.kern_lookup_count, o.lookup_count);
  for (u64 i = 0; i < o.lookup_count; i++) EXPECT_EQ(f.kern_lookups[i], o.lookups[i]);
  EXPECT_EQ(font_has_kerning(&f), o.has_kern_table || o.lookup_count > 0);
  int nonzero = 0;
  for (u64 i = 0; i < o.kern_count; i++) {
    const OracleKern& k = o.kern[i];
    EXPECT_EQ(font_kern_table_pair(&f, k.left, k.right), k.kern) << k.left << "," << k.right;
    EXPECT_EQ(font_gpos_pair(&f, k.left, k.right), k.gpos) << k.left << "," << k.right;
    EXPECT_EQ(font_glyph_kern(&f, k.left, k.right), k.kern != 0 ? k.kern : k.gpos);
    nonzero += k.kern != 0 || k.gpos != 0;
  }
  if (o.has_kern_table) {
    // Keeps the pair checks from passing on rows that are nearly all zero.
    EXPECT_GT(nonzero, 50);
  }
}

// The filled area of an outline, summed over the coverage cells, matches the
// exact area of its quadratic outline.
TEST_P(DejaVuOracle, OutlineAreasMatchFontTools) {
  const OracleFace& o = *ORACLE_FACES[GetParam()];
  Parsed p(dejavu(o.file));
  ASSERT_TRUE(p.ok);
  std::vector<double> cells(256 * 1024);
  // 4096 words make 16384 bytes; the draw call takes its capacity in bytes, hence the factor 4
  // there.
  std::vector<u32> points(4096);
  Raster r;
  raster_init(&r);
  raster_bind(&r, cells.data(), cells.size() * sizeof(double));
  // 96 pixels per em: with 2048 units, one unit is 0.046875 pixels.
  const double scale = 96.0 / o.upem;
  ASSERT_GT(o.area_count, 10u);
  for (u64 i = 0; i < o.area_count; i++) {
    u32 g = o.areas[i].glyph;
    i32 x0, y0, x1, y1;
    ASSERT_TRUE(font_glyph_bounds(&p.face, g, &x0, &y0, &x1, &y1));
    // Font y grows upwards and raster y downwards, so the top edge comes from y1 negated. The 3
    // pixels leave a margin in which stray ink would show.
    double left = x0 * scale - 3, top = -y1 * scale - 3;
    // The cast drops the fraction, so the far margin is between 2 and 3 pixels: 1000 units are
    // 46.875 pixels, giving 46 + 6 = 52 cells.
    u64 w = (u64)((x1 - x0) * scale) + 6, h = (u64)((y1 - y0) * scale) + 6;
    ASSERT_TRUE(raster_begin(&r, w, h, left, top));
    ASSERT_TRUE(font_glyph_draw(&p.face, g, &r, points.data(), points.size() * 4, 0, 0, 0, scale));
    raster_finish(&r);
    double sum = 0;
    double ink_x0 = 1e9, ink_y0 = 1e9, ink_x1 = -1e9, ink_y1 = -1e9;
    for (u64 y = 0; y < h; y++)
      for (u64 x = 0; x < w; x++) {
        double c = raster_coverage(&r, x, y);
        sum += c;
        // Ignores rounding residue, which would otherwise stretch the ink box.
        if (c > 1e-6) {
          ink_x0 = std::min(ink_x0, left + x), ink_x1 = std::max(ink_x1, left + x + 1);
          ink_y0 = std::min(ink_y0, top + y), ink_y1 = std::max(ink_y1, top + y + 1);
        }
      }
    // Area scales with the square: 1000000 square units become about 2197 square pixels.
    double expected = o.areas[i].area * scale * scale;
    EXPECT_NEAR(sum, expected, expected * 0.002) << "glyph " << g;
    // The ink reaches the glyph's bounds and stays within them.
    EXPECT_NEAR(ink_x0, x0 * scale, 1) << "glyph " << g;
    // The ink box is made of whole cells, so an edge inside a cell may be off by up to one pixel.
    EXPECT_NEAR(ink_x1, x1 * scale, 1) << "glyph " << g;
    EXPECT_NEAR(ink_y0, -y1 * scale, 1) << "glyph " << g;
    EXPECT_NEAR(ink_y1, -y0 * scale, 1) << "glyph " << g;
  }
}

INSTANTIATE_TEST_SUITE_P(Faces, DejaVuOracle, ::testing::Range(0, (int)std::size(ORACLE_FACES)),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string out;
                           // Test names may not hold punctuation, so the name stops at the first
                           // dot and drops the rest: "DejaVuSans-Bold.ttf" would become
                           // DejaVuSansBold.
                           for (const char* c = ORACLE_FACES[info.param]->file; *c && *c != '.'; c++)
                             if (isalnum((unsigned char)*c)) out += *c;
                           return out;
                         });

}  // namespace
