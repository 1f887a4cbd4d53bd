// The TrueType reader on small fonts built to show one rule each, and on
// edited DejaVu faces.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/qex/text/font/font_face.h"
#include "tests/qex/text/font_test_util.h"

namespace {


// ---------------------------------------------------------------- parsing

TEST(FontParse, RefusesWhatIsNotATrueTypeFile) {
  Bytes sans = dejavu("DejaVuSans.ttf");
  struct Case {
    const char* what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"CFF outlines (OTTO)", fixture("cff.otf")});
  cases.push_back({"11 bytes", Bytes(sans.begin(), sans.begin() + 11)});
  Bytes twelve(sans.begin(), sans.begin() + 12);
  twelve[4] = twelve[5] = 0;  // no tables
  cases.push_back({"12 bytes without head", twelve});
  Bytes version = sans;
  version[0] = 'O', version[1] = 'T', version[2] = 'T', version[3] = 'O';
  cases.push_back({"OTTO tag on glyf data", version});
  for (const char* tag : {"head", "hhea", "maxp", "hmtx"}) {
    Bytes b = sans;
    rename_table(b, tag, "zzzz");
    cases.push_back({tag, b});
  }
  Bytes noglyf = sans;
  rename_table(noglyf, "glyf", "zzzz");
  cases.push_back({"no glyf and no CBDT", noglyf});
  Bytes noloca = sans;
  rename_table(noloca, "loca", "zzzz");
  cases.push_back({"no loca and no CBDT", noloca});
  Bytes far = sans;
  put16(far, table_record(far, "head") + 8, 0x7FFF);  // head offset far beyond the file
  cases.push_back({"head outside the file", far});

  for (auto& c : cases) {
    FontFace f;
    font_face_init(&f);
    EXPECT_FALSE(font_face_parse(&f, c.bytes.data(), c.bytes.size())) << c.what;
    EXPECT_EQ(f.parsed, 0u) << c.what;
    EXPECT_EQ(font_glyph_index(&f, 'A'), 0u) << c.what;
    EXPECT_EQ(font_glyph_advance(&f, 36), 0u) << c.what;
    u64 off, len;
    EXPECT_FALSE(font_table_find(&f, 'h', 'e', 'a', 'd', &off, &len)) << c.what;
  }
}

TEST(FontParse, AcceptsTheOldAppleTag) {
  Bytes b = dejavu("DejaVuSans.ttf");
  b[0] = 't', b[1] = 'r', b[2] = 'u', b[3] = 'e';
  Parsed p(b);
  EXPECT_TRUE(p.ok);
  EXPECT_EQ(font_glyph_index(&p.face, 'A'), 36u);
}

TEST(FontParse, BitmapOnlyFaceHasAdvancesButNoOutlines) {
  Bytes b = dejavu("DejaVuSans.ttf");
  rename_table(b, "glyf", "CBDT");
  Parsed p(b);
  ASSERT_TRUE(p.ok);
  u32 g = font_glyph_index(&p.face, 'A');
  EXPECT_EQ(g, 36u);
  EXPECT_EQ(font_glyph_advance(&p.face, g), 1401u);
  u64 off, len;
  i32 x0, y0, x1, y1;
  EXPECT_FALSE(font_glyph_location(&p.face, g, &off, &len));
  EXPECT_FALSE(font_glyph_bounds(&p.face, g, &x0, &y0, &x1, &y1));
}

TEST(FontParse, UnitsPerEmZeroMeansAThousand) {
  Bytes b = dejavu("DejaVuSans.ttf");
  put16(b, table_offset(b, "head") + 18, 0);
  Parsed p(b);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(font_face_upem(&p.face), 1000u);
}

TEST(FontParse, NoHorizontalMetricsMeansNoAdvances) {
  Bytes b = dejavu("DejaVuSans.ttf");
  put16(b, table_offset(b, "hhea") + 34, 0);
  Parsed p(b);
  ASSERT_TRUE(p.ok);
  for (u32 g : {0u, 3u, 36u, 6000u}) EXPECT_EQ(font_glyph_advance(&p.face, g), 0u);
}

TEST(FontParse, InitialisedFaceAnswersDefaults) {
  FontFace f;
  font_face_init(&f);
  EXPECT_EQ(f.units_per_em, 1000u);
  EXPECT_EQ(f.ascent, 800);
  EXPECT_EQ(f.descent, 200);
  EXPECT_EQ(f.line_gap, 0);
  EXPECT_EQ(font_glyph_index(&f, 'A'), 0u);
  EXPECT_EQ(font_glyph_kern(&f, 1, 2), 0);
  EXPECT_FALSE(font_has_kerning(&f));
}

// ------------------------------------------------------------------ cmap

TEST(FontCmap, Format12IsPreferredAndReachesBeyondThe16BitPlane) {
  Parsed p(fixture("cmap12.ttf"));
  ASSERT_TRUE(p.ok);
  const FontFace& f = p.face;
  EXPECT_EQ(f.cmap_format, 12u);
  EXPECT_EQ(font_glyph_index(&f, 0x61), 1u);
  EXPECT_EQ(font_glyph_index(&f, 0x1F600), 2u);
  EXPECT_EQ(font_glyph_index(&f, 0x1D400), 3u);
  EXPECT_EQ(font_glyph_index(&f, 0x1F601), 0u);
  // Each subtable by itself: format 4 cannot name U+1F600.
  u64 cmap = table_offset(p.bytes, "cmap");
  for (u16 i = 0; i < be16(p.bytes, cmap + 2); i++) {
    u64 rec = cmap + 4 + 8 * i;
    u64 st = cmap + be32(p.bytes, rec + 4);
    u16 platform = be16(p.bytes, rec), format = be16(p.bytes, st);
    SCOPED_TRACE(testing::Message() << "platform " << platform << " format " << format);
    EXPECT_EQ(font_cmap_subtable_lookup(&f, st, 0x61), 1u);
    EXPECT_EQ(font_cmap_subtable_lookup(&f, st, 0x1F600), format == 12 ? 2u : 0u);
    EXPECT_EQ(font_cmap_subtable_lookup(&f, st, 0x62), platform == 1 ? 3u : 0u);
  }
}

TEST(FontCmap, OnlyMacintoshSubtablesGiveNoGlyphs) {
  Bytes b = fixture("cmap12.ttf");
  u64 cmap = table_offset(b, "cmap");
  for (u16 i = 0; i < be16(b, cmap + 2); i++)
    if (be16(b, cmap + 4 + 8 * i) != 1) put16(b, cmap + 4 + 8 * i, 2);  // ISO platform: never chosen
  Parsed p(b);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.face.cmap_subtable, 0u);
  EXPECT_EQ(font_glyph_index(&p.face, 0x61), 0u);
  EXPECT_EQ(font_glyph_index(&p.face, 0x1F600), 0u);
}

TEST(FontCmap, FirstSubtableWinsAmongEqualScores) {
  // (0,3) format 4 and (3,1) format 4 score alike; with format 12 gone the
  // Unicode-platform record, which comes first, is chosen.
  Bytes b = fixture("cmap12.ttf");
  u64 cmap = table_offset(b, "cmap");
  u64 first4 = 0;
  for (u16 i = 0; i < be16(b, cmap + 2); i++) {
    u64 rec = cmap + 4 + 8 * i;
    u64 st = cmap + be32(b, rec + 4);
    if (be16(b, st) == 12) put16(b, rec, 2);
    if (be16(b, st) == 4 && !first4) first4 = st;
  }
  Parsed p(b);
  EXPECT_EQ(p.face.cmap_subtable, first4);
  EXPECT_EQ(p.face.cmap_format, 4u);
  EXPECT_EQ(font_glyph_index(&p.face, 0x61), 1u);
  EXPECT_EQ(font_glyph_index(&p.face, 0x1F600), 0u);
}

TEST(FontCmap, LowCodePointsAreAnsweredWithoutTheFile) {
  Parsed p(dejavu("DejaVuSans.ttf"));
  u32 a = font_glyph_index(&p.face, 'A');
  u32 eacute = font_glyph_index(&p.face, 0xE9);
  u32 omega = font_glyph_index(&p.face, 0x3A9);
  ASSERT_NE(omega, 0u);
  // Wipe the chosen subtable (and what was remembered of it): only the
  // small cmap still answers.
  for (u64 i = 0; i < 4096; i++) p.bytes[p.face.cmap_subtable + i] = 0;
  font_cmap_memo_forget();
  EXPECT_EQ(font_glyph_index(&p.face, 'A'), a);
  EXPECT_EQ(font_glyph_index(&p.face, 0xE9), eacute);
  EXPECT_EQ(font_glyph_index(&p.face, 0x3A9), 0u);
}

u32 g_fallback_calls;
u32 fake_fallback(u32 cp, u32 upem, void* user) {
  g_fallback_calls++;
  EXPECT_EQ(upem, 2048u);
  return cp == 0xE0AA ? (*(u32*)user | 0x1000000) : 0;
}

TEST(FontCmap, FallbackOnlyFromU00A0On) {
  Parsed p(dejavu("DejaVuSans.ttf"));
  Parsed other(fixture("cmap12.ttf"));
  u32 smile = 2;
  font_set_fallbacks(&p.face, &other.face, nullptr, FontFallback{fake_fallback, &smile});
  g_fallback_calls = 0;
  EXPECT_EQ(font_glyph_index(&p.face, 0x9F), 0u);  // missing, below 160: no question
  EXPECT_EQ(font_glyph_index(&p.face, 0x80), 0u);
  EXPECT_EQ(g_fallback_calls, 0u);
  EXPECT_EQ(font_glyph_index(&p.face, 'A'), 36u);  // present: no question
  EXPECT_EQ(g_fallback_calls, 0u);
  u32 tagged = font_glyph_index(&p.face, 0xE0AA);
  EXPECT_EQ(tagged, 0x1000002u);
  EXPECT_EQ(font_glyph_index(&p.face, 0xE0AB), 0u);
  EXPECT_EQ(g_fallback_calls, 2u);
  // Advances and bounds follow the tag; kerning with a tagged id is 0.
  EXPECT_EQ(font_glyph_advance(&p.face, tagged), font_glyph_advance(&other.face, 2));
  i32 b[4], c[4];
  ASSERT_TRUE(font_glyph_bounds(&p.face, tagged, &b[0], &b[1], &b[2], &b[3]));
  ASSERT_TRUE(font_glyph_bounds(&other.face, 2, &c[0], &c[1], &c[2], &c[3]));
  EXPECT_EQ(std::vector<i32>(b, b + 4), std::vector<i32>(c, c + 4));
  EXPECT_EQ(font_glyph_kern(&p.face, tagged, 36), 0);
  EXPECT_EQ(font_glyph_kern(&p.face, 36, tagged), 0);
  // Tag 2 names the missing second face, tag 3 no face at all.
  EXPECT_EQ(font_glyph_advance(&p.face, 0x2000002), 0u);
  EXPECT_EQ(font_glyph_advance(&p.face, 0x3000002), 0u);
  EXPECT_FALSE(font_glyph_bounds(&p.face, 0x3000002, &b[0], &b[1], &b[2], &b[3]));
}

// --------------------------------------------------------------- kerning

TEST(FontKern, KernTableBeforeGpos) {
  Parsed k(fixture("kerning.ttf"));
  Parsed g(fixture("gposonly.ttf"));
  ASSERT_TRUE(k.ok && g.ok);
  struct Row {
    char left, right;
    i32 with_kern_table, gpos_only;
  } rows[] = {
      {'A', 'V', -100, -30},  // the kern table wins
      {'A', 'W', -40, -40},   // 0 in the kern table: GPOS
      {'W', 'A', -60, 0},     // only in the kern table
      {'V', 'A', -25, -25},   // only in GPOS, second subtable of its lookup
      {'Z', 'Z', -5, -5},     // first subtable
      {'T', 'A', -50, -50},   // class pair
      {'X', 'Y', -50, -50},
      {'T', 'Z', 0, 0},       // covered, class 0 on the right: ends the lookup at 0
      {'Y', 'Y', -7, -7},     // behind an extension subtable
      {'A', 'T', -11, -11},   // not in the single pairs: on to the next lookup
      {'V', 'V', 0, 0},
  };
  for (auto& r : rows) {
    u32 l = font_glyph_index(&k.face, (u8)r.left), rr = font_glyph_index(&k.face, (u8)r.right);
    EXPECT_EQ(font_glyph_kern(&k.face, l, rr), r.with_kern_table) << r.left << r.right;
    EXPECT_EQ(font_glyph_kern(&g.face, l, rr), r.gpos_only) << r.left << r.right;
  }
  EXPECT_TRUE(font_has_kerning(&k.face));
  EXPECT_TRUE(font_has_kerning(&g.face));
}

// Pairs are remembered per face record; parsing the record again over
// another font must not answer from the old one.
TEST(FontKern, RememberedPairsFollowAReparsedFace) {
  Parsed k(fixture("kerning.ttf"));
  Parsed g(fixture("gposonly.ttf"));
  ASSERT_TRUE(k.ok && g.ok);
  FontFace f{};
  ASSERT_TRUE(font_face_parse(&f, k.face.data, k.face.length));
  u32 a = font_glyph_index(&f, 'A'), v = font_glyph_index(&f, 'V');
  EXPECT_EQ(font_glyph_kern(&f, a, v), -100);
  EXPECT_EQ(font_glyph_kern(&f, a, v), -100);
  ASSERT_TRUE(font_face_parse(&f, g.face.data, g.face.length));
  EXPECT_EQ(font_glyph_kern(&f, a, v), -30);
}

TEST(FontKern, SeventeenthLookupIsIgnored) {
  Parsed p(fixture("kern17.ttf"));
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.face.kern_lookup_count, 16u);
  for (u32 i = 0; i < 16; i++) EXPECT_EQ(p.face.kern_lookups[i], i);
  u32 x = font_glyph_index(&p.face, 'X');
  EXPECT_EQ(font_glyph_kern(&p.face, x, x), -136);  // -(1 + 2 + ... + 16), not -153
}

TEST(FontKern, NoKerningWithoutTables) {
  Parsed p(dejavu("DejaVuSansMono.ttf"));
  EXPECT_FALSE(font_has_kerning(&p.face));
  EXPECT_EQ(font_glyph_kern(&p.face, 36, 57), 0);
}

// ------------------------------------------------------------ reading rule

TEST(FontRead, ReadsPastTheEndAreZeros) {
  u8 data[5] = {0x12, 0x34, 0x56, 0x78, 0x9A};
  FontFace f;
  font_face_init(&f);
  f.data = data;
  f.length = 5;
  EXPECT_EQ(font_read_u16(&f, 3), 0x789Au);
  EXPECT_EQ(font_read_u16(&f, 4), 0x9A00u);  // one byte left: shifted up
  EXPECT_EQ(font_read_u16(&f, 5), 0u);
  EXPECT_EQ(font_read_u32(&f, 1), 0x3456789Au);
  EXPECT_EQ(font_read_u32(&f, 2), 0x56789A00u);
  EXPECT_EQ(font_read_u32(&f, 3), 0x789A0000u);
  EXPECT_EQ(font_read_u8(&f, ~0ull), 0u);
  EXPECT_EQ(font_read_u16(&f, ~0ull), 0u);
  EXPECT_EQ(font_read_u32(&f, ~0ull - 1), 0u);
  EXPECT_EQ(font_read_s16(&f, 3), 0x789A);
  data[3] = 0xFF;
  EXPECT_EQ(font_read_s16(&f, 3), (i32)0xFF9A - 0x10000);
}

// The bytes in a mapping fenced by unreadable pages: placed against the
// upper fence (a read past the end faults) or the lower one (a read before
// the start faults), in every build, not only where a sanitizer watches.
struct Fenced {
  u8* base = nullptr;
  size_t mapped = 0;
  u8* data = nullptr;
  Fenced(const Bytes& bytes, bool at_end) {
    size_t page = (size_t)sysconf(_SC_PAGESIZE);
    size_t body = (bytes.size() + page - 1) / page * page;
    mapped = body + 2 * page;
    base = (u8*)mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) std::abort();
    mprotect(base, page, PROT_NONE);
    mprotect(base + page + body, page, PROT_NONE);
    data = base + page + (at_end ? body - bytes.size() : 0);
    memcpy(data, bytes.data(), bytes.size());
  }
  ~Fenced() { munmap(base, mapped); }
};

// The face with the tables a parse needs first and those the look-ups read
// after them, every other table left out: its prefixes parse and cut what
// the look-ups read (in the file as it ships, the parse's tables come last).
Bytes lookup_tables_last(const Bytes& face) {
  Bytes out(face.begin(), face.begin() + 12 + 16 * be16(face, 4));
  for (size_t rec = 12; rec < out.size(); rec += 16) memcpy(&out[rec], "zzzz", 4);
  for (const char* tag : {"head", "hhea", "maxp", "hmtx", "loca", "cmap", "kern", "GPOS", "glyf"}) {
    long rec = table_record(face, tag);
    if (rec < 0) continue;
    u32 at = be32(face, (size_t)rec + 8), length = be32(face, (size_t)rec + 12);
    while (out.size() % 4) out.push_back(0);
    u32 to = (u32)out.size();
    out.insert(out.end(), face.begin() + at, face.begin() + at + length);
    memcpy(&out[(size_t)rec], tag, 4);
    for (int i = 0; i < 4; i++) out[(size_t)rec + 8 + i] = (u8)(to >> (24 - 8 * i));
  }
  return out;
}

// Parses every 7919th prefix of the face between the fences and looks
// glyphs up in it; exits 0 when each one parsed, or was refused and answers
// glyph 0, else 1 (2 when too few parsed). A read outside a prefix faults.
[[noreturn]] void walk_prefixes(const Bytes& whole, bool at_end) {
  u64 parsed = 0;
  for (u64 len = 12; len < whole.size(); len += 7919) {
    Fenced b(Bytes(whole.begin(), whole.begin() + (long)len), at_end);
    FontFace f;
    font_face_init(&f);
    bool ok = font_face_parse(&f, b.data, len);
    if (ok != (f.parsed == 1)) std::_Exit(1);
    parsed += ok;
    for (u32 cp : {0x41u, 0x3A9u, 0x1D400u, 0xFFFDu}) {
      u32 g = font_glyph_index(&f, cp);
      if (!ok && g != 0) std::_Exit(1);
      font_glyph_advance(&f, g);
      i32 x0, y0, x1, y1;
      font_glyph_bounds(&f, g, &x0, &y0, &x1, &y1);
      font_glyph_kern(&f, g, 36);
      font_glyph_kern(&f, 36, g);
    }
  }
  std::_Exit(parsed > 10 ? 0 : 2);  // the look-ups ran on cut tables
}

TEST(FontRead, TruncatedFacesNeverReadOutside) {
  // Every prefix parses or is refused, and lookups on it stay inside it.
  Bytes whole = lookup_tables_last(dejavu("DejaVuSans.ttf"));
  Parsed p(whole);
  ASSERT_TRUE(p.ok);
  ASSERT_EQ(font_glyph_index(&p.face, 'A'), 36u);
  EXPECT_EXIT(walk_prefixes(whole, true), ::testing::ExitedWithCode(0), "") << "past the end";
  EXPECT_EXIT(walk_prefixes(whole, false), ::testing::ExitedWithCode(0), "") << "before the start";
}

}  // namespace

namespace {

// The fonts of our own under root/lib and the fixtures are the generator's
// output; a change to one without the other shows here.
TEST(FontFiles, CommittedFontsMatchTheirGenerator) {
  std::string dir = testing::TempDir() + "ivra-fonts-" + std::to_string(getpid());
  std::string src = IVRA_SOURCE_DIR;
  for (const char* what : {"own", "fixtures"}) {
    std::string cmd = "/usr/bin/python3 " + src + "/tools/make_fonts.py " + what + " " + dir + "/" + what;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  for (const char* f : {"icons.ttf", "symbols.ttf"})
    EXPECT_EQ(file_bytes(dir + "/own/" + f), file_bytes(src + "/root/lib/" + f)) << f;
  for (const char* f : {"outlines.ttf", "cmap12.ttf", "kerning.ttf", "gposonly.ttf", "kern17.ttf", "cff.otf"})
    EXPECT_EQ(file_bytes(dir + "/fixtures/" + f), fixture(f)) << f;
  std::system(("rm -rf " + dir).c_str());
}

}  // namespace
