// The font manager: roles and their fallbacks, file refusals, the glyph
// callbacks and the GlyphBitmap they write. The manager's state lives for
// the whole program, so every case relies on running in its own process (as
// CTest runs them).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "lib/qex/text/font/font_manager.h"
#include "lib/qex/text/font/glyph_source.h"
#include "tests/qex/text/font_test_util.h"
#include "tests/support/temp_root.h"

namespace {

// The window library's transfer buffer: a header and 256 x 256 coverage bytes.
constexpr u64 GLYPH_TRANSFER_BYTES = 48 + 256 * 256;

struct Bitmap {
  u64 bytes;
  GlyphBitmap h;
  std::vector<u8> cov;
};

i64 le64(const u8* p) {
  u64 v = 0;
  for (int i = 7; i >= 0; i--) v = (v << 8) | p[i];
  return (i64)v;
}

Bitmap render(u64 role, u64 size, u32 cp, u64 capacity = GLYPH_TRANSFER_BYTES) {
  std::vector<u8> buf(capacity + 16, 0xEE);
  Bitmap b{};
  b.bytes = font_glyph_render_cb(role, size, cp, buf.data(), capacity);
  if (b.bytes >= GLYPH_BITMAP_HEADER) {
    const u8* p = buf.data();
    b.h = GlyphBitmap{(u64)le64(p), (u64)le64(p + 8), le64(p + 16), le64(p + 24), le64(p + 32), (u64)le64(p + 40)};
    b.cov.assign(p + GLYPH_BITMAP_HEADER, p + b.bytes);
  }
  EXPECT_EQ(buf[capacity], 0xEE) << "wrote past the capacity";
  return b;
}

// Stands in for the window library's glyph cache.
GlyphRenderCallback g_render{};
GlyphKernCallback g_kern{};
int g_installs = 0;
void fake_install(GlyphRenderCallback render, GlyphKernCallback kern) {
  g_render = render;
  g_kern = kern;
  g_installs++;
}

class FontManager : public ::testing::Test {
 protected:
  TempRoot root;
  void SetUp() override { root.populate_default(); }
  // Starts the manager and gives what it printed.
  std::string start(bool* ok = nullptr) {
    testing::internal::CaptureStdout();
    bool r = font_manager_init();
    if (ok) *ok = r;
    return testing::internal::GetCapturedStdout();
  }
};

// ------------------------------------------------------------------ roles

TEST_F(FontManager, DefaultRootServesEveryRole) {
  bool ok = false;
  EXPECT_EQ(start(&ok), "qexglyph: qex fonts=4\n");
  ASSERT_TRUE(ok);
  EXPECT_TRUE(font_manager_init());
  for (u64 role = 0; role < FONT_ROLES; role++) {
    Font* f = font_for_role(role);
    ASSERT_NE(f, nullptr) << role;
    EXPECT_TRUE(font_loaded(f));
    EXPECT_EQ(font_for_role(role), f);  // built once
    // Every role but the icons gets the symbols and emoji faces.
    EXPECT_EQ(f->face.fallback_on, role == FONT_ROLE_ICONS ? 0u : 1u) << role;
  }
  EXPECT_EQ(font_for_role(6), nullptr);
  EXPECT_EQ(font_for_role(~0ull), nullptr);
  EXPECT_EQ(font_role_slot(FONT_ROLE_SERIF_BOLD), FONT_SLOT_SERIF_BOLD);
  EXPECT_EQ(font_role_slot(6), -1);
  // The icon face answers the eye icons.
  EXPECT_NE(font_glyph_index(font_face(font_for_role(FONT_ROLE_ICONS)), 0xE0AA), 0u);
}

TEST_F(FontManager, OnlyMonoServesSansMonoAndBold) {
  for (const char* f : {"/lib/sans.ttf", "/lib/bold.ttf", "/lib/icons.ttf"}) root.remove(f);
  EXPECT_EQ(start(), "qexglyph: qex fonts=1\n");
  for (u64 role : {FONT_ROLE_SANS, FONT_ROLE_MONO, FONT_ROLE_BOLD}) {
    EXPECT_EQ(font_role_slot(role), FONT_SLOT_MONO) << role;
    EXPECT_EQ(font_face(font_for_role(role))->glyph_count, 3377u) << role;  // DejaVu Sans Mono
  }
  EXPECT_EQ(font_for_role(FONT_ROLE_ICONS), nullptr);
}

TEST_F(FontManager, MissingSansIsReplacedByMonoAndBoldFollowsSans) {
  root.remove("/lib/sans.ttf");
  root.remove("/lib/bold.ttf");
  start();
  EXPECT_EQ(font_role_slot(FONT_ROLE_SANS), FONT_SLOT_MONO);
  EXPECT_EQ(font_role_slot(FONT_ROLE_BOLD), FONT_SLOT_MONO);
  root.remove("/lib/mono.ttf");
}

TEST_F(FontManager, MissingMonoIsReplacedBySans) {
  root.remove("/lib/mono.ttf");
  start();
  EXPECT_EQ(font_role_slot(FONT_ROLE_MONO), FONT_SLOT_SANS);
  EXPECT_EQ(font_role_slot(FONT_ROLE_BOLD), FONT_SLOT_BOLD);
}

TEST_F(FontManager, NoSansAndNoMonoLeavesTheKernelsGlyphs) {
  root.remove("/lib/sans.ttf");
  root.remove("/lib/mono.ttf");
  bool ok = true;
  EXPECT_EQ(start(&ok), "qexglyph: kernel fallback\n");
  EXPECT_FALSE(ok);
  testing::internal::CaptureStdout();
  for (u64 role = 0; role < FONT_ROLES; role++) EXPECT_EQ(font_for_role(role), nullptr) << role;
  font_glyph_target_set(fake_install);
  EXPECT_FALSE(font_attach_wlib());
  EXPECT_FALSE(font_manager_init());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // failed for good: no second try
  EXPECT_EQ(g_installs, 0);
  EXPECT_EQ(render(FONT_ROLE_SANS, 16, 'A').bytes, 0u);
  EXPECT_EQ(font_kern_cb(FONT_ROLE_SANS, 16, 'A', 'V'), 0);
}

TEST_F(FontManager, SerifRolesNeverFallBackToSans) {
  root.remove("/lib/serif.ttf");
  start();
  EXPECT_EQ(font_role_slot(FONT_ROLE_SERIF), -1);  // not asked for yet
  EXPECT_EQ(font_for_role(FONT_ROLE_SERIF), nullptr);
  Font* bold = font_for_role(FONT_ROLE_SERIF_BOLD);
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(font_role_slot(FONT_ROLE_SERIF_BOLD), FONT_SLOT_SERIF_BOLD);
}

TEST_F(FontManager, SerifBoldFallsBackToSerifOnly) {
  root.remove("/lib/serifb.ttf");
  start();
  ASSERT_NE(font_for_role(FONT_ROLE_SERIF_BOLD), nullptr);
  EXPECT_EQ(font_role_slot(FONT_ROLE_SERIF_BOLD), FONT_SLOT_SERIF);
  root.remove("/lib/serif.ttf");
}

TEST_F(FontManager, SerifGlyphsServedOnceTheSerifRoleWasAskedFor) {
  start();
  // The serif files load on the first request for a serif role; until then
  // the window library's serif glyphs come from the kernel.
  EXPECT_EQ(render(FONT_ROLE_SERIF, 16, 'A').bytes, 0u);
  ASSERT_NE(font_for_role(FONT_ROLE_SERIF), nullptr);
  EXPECT_GT(render(FONT_ROLE_SERIF, 16, 'A').bytes, 48u);
}

TEST_F(FontManager, NoSerifFilesNoSerifRoles) {
  root.remove("/lib/serif.ttf");
  root.remove("/lib/serifb.ttf");
  start();
  EXPECT_EQ(font_for_role(FONT_ROLE_SERIF), nullptr);
  EXPECT_EQ(font_for_role(FONT_ROLE_SERIF_BOLD), nullptr);
  EXPECT_EQ(render(FONT_ROLE_SERIF, 16, 'A').bytes, 0u);
}

// ------------------------------------------------------------ file loading

TEST_F(FontManager, FileRefusals) {
  Bytes sans = dejavu("DejaVuSans.ttf");
  Bytes exact = sans;
  exact.resize(FONT_FILE_MAX, 0);
  Bytes over = exact;
  over.push_back(0);
  root.write("/lib/exact.ttf", std::string(exact.begin(), exact.end()));
  root.write("/lib/over.ttf", std::string(over.begin(), over.end()));
  root.write("/lib/empty.ttf", "");
  Bytes cff = fixture("cff.otf");
  root.write("/lib/cff.otf", std::string(cff.begin(), cff.end()));
  root.write("/lib/short.ttf", std::string(sans.begin(), sans.begin() + 11));
  struct Case {
    const char* path;
    bool loads;
  } cases[] = {
      {"/lib/exact.ttf", true}, {"/lib/over.ttf", false}, {"/lib/empty.ttf", false},
      {"/lib/none.ttf", false}, {"/lib/cff.otf", false},  {"/lib/short.ttf", false},
      {"/lib", false},
  };
  for (auto& c : cases) {
    EXPECT_EQ(font_file_load(FONT_SLOT_EMOJI, c.path), c.loads) << c.path;
    EXPECT_EQ(font_slot_loaded(FONT_SLOT_EMOJI), c.loads) << c.path;
    if (c.loads) {
      EXPECT_EQ(font_slot_face(FONT_SLOT_EMOJI)->length, FONT_FILE_MAX);
    }
  }
  EXPECT_FALSE(font_file_load(FONT_SLOTS, "/lib/sans.ttf"));
}

// ------------------------------------------------------------- rendering

TEST_F(FontManager, RenderRefusals) {
  EXPECT_EQ(render(FONT_ROLE_SANS, 16, 'A').bytes, 0u);  // not started
  start();
  EXPECT_GT(render(FONT_ROLE_SANS, 16, 'A').bytes, GLYPH_BITMAP_HEADER);
  EXPECT_EQ(render(FONT_ROLE_SANS, 0, 'A').bytes, 0u);
  EXPECT_EQ(render(FONT_ROLE_SANS, 201, 'A').bytes, 0u);
  EXPECT_GT(render(FONT_ROLE_SANS, 200, '.').bytes, 0u);
  EXPECT_GT(render(FONT_ROLE_SANS, 1, 'A').bytes, 0u);
  EXPECT_EQ(render(FONT_ROLE_SANS, 16, ' ', 47).bytes, 0u);
  EXPECT_EQ(render(FONT_ROLE_SANS, 16, ' ', 48).bytes, 48u);
  EXPECT_EQ(render(6, 16, 'A').bytes, 0u);
  EXPECT_EQ(font_glyph_render_cb(FONT_ROLE_SANS, 16, 'A', nullptr, 2048), 0u);
}

TEST_F(FontManager, GlyphBitmapLayout) {
  start();
  // Sans 'A' at 16 px: bounds (16, 0)-(1384, 1493) in 2048 units, advance
  // 1401 units, filled area 678360 square units (fontTools).
  Bitmap b = render(FONT_ROLE_SANS, 16, 'A');
  const double s = 16.0 / 2048;
  ASSERT_EQ(b.bytes, GLYPH_BITMAP_HEADER + b.h.width * b.h.height);
  EXPECT_EQ(b.h.left, (i64)std::floor(16 * s));
  EXPECT_EQ(b.h.top, (i64)std::ceil(1493 * s));
  EXPECT_EQ(b.h.width, (u64)(std::ceil(1384 * s) - std::floor(16 * s)));
  EXPECT_EQ(b.h.height, (u64)(std::ceil(1493 * s) - std::floor(0 * s)));
  EXPECT_EQ(b.h.pixels, b.h.width * b.h.height);
  EXPECT_EQ(b.h.advance, (1401 * ((16 << 16) / 2048)) >> 10);  // 700: 10.94 px
  double sum = 0;
  for (u8 c : b.cov) sum += c / 255.0;
  EXPECT_NEAR(sum, 678360 * s * s, 0.5);
  // Rows run from the top: the apex is in the first row, the feet in the
  // last, and the bitmap is tight around the ink.
  auto row_ink = [&](u64 y) {
    u64 n = 0;
    for (u64 x = 0; x < b.h.width; x++) n += b.cov[y * b.h.width + x];
    return n;
  };
  auto col_ink = [&](u64 x) {
    u64 n = 0;
    for (u64 y = 0; y < b.h.height; y++) n += b.cov[y * b.h.width + x];
    return n;
  };
  EXPECT_GT(row_ink(0), 0u);
  EXPECT_GT(row_ink(b.h.height - 1), row_ink(0));  // two feet against one apex
  EXPECT_GT(col_ink(0), 0u);
  EXPECT_GT(col_ink(b.h.width - 1), 0u);
}

// Every printable glyph's whole bitmap (header and coverage) at every size
// from 8 to 48 px, hashed: the render path gives the same bytes it gave when
// the value was taken.
TEST_F(FontManager, PrintableAsciiBitmapsUnchangedAtEverySize) {
  start();
  u64 hash = 0xcbf29ce484222325ull;
  for (u64 px = 8; px <= 48; px++) {
    for (u32 cp = 0x20; cp <= 0x7E; cp++) {
      Bitmap b = render(FONT_ROLE_SANS, px, cp);
      ASSERT_GE(b.bytes, GLYPH_BITMAP_HEADER) << px << " " << cp;
      const u64 words[6] = {b.h.width, b.h.height, (u64)b.h.left, (u64)b.h.top, (u64)b.h.advance, b.h.pixels};
      for (u64 w : words)
        for (int i = 0; i < 8; i++) hash = (hash ^ ((w >> (8 * i)) & 0xFF)) * 0x100000001b3ull;
      for (u8 c : b.cov) hash = (hash ^ c) * 0x100000001b3ull;
    }
  }
  EXPECT_EQ(hash, 0xd16db6296545ad30ull) << std::hex << hash;
}

TEST_F(FontManager, SpaceHasAdvanceButNoPixels) {
  start();
  Bitmap b = render(FONT_ROLE_SANS, 16, ' ');
  EXPECT_EQ(b.bytes, 48u);
  EXPECT_EQ(b.h.width, 0u);
  EXPECT_EQ(b.h.height, 0u);
  EXPECT_EQ(b.h.left, 0);
  EXPECT_EQ(b.h.top, 0);
  EXPECT_EQ(b.h.advance, (651 * 512) >> 10);  // DejaVu's space: 651 units
}

TEST_F(FontManager, InvisibleCharactersAreEmptyWithoutAdvance) {
  start();
  // Mono lacks U+200B; so does the icon face, which never takes fallbacks.
  for (u64 role : {FONT_ROLE_MONO, FONT_ROLE_ICONS}) {
    for (u32 cp : {0x200Bu, 0x2060u}) {
      std::vector<u8> buf(2048, 0xEE);
      ASSERT_EQ(font_glyph_render_cb(role, 16, cp, buf.data(), buf.size()), 48u) << role;
      EXPECT_EQ(std::vector<u8>(buf.begin(), buf.begin() + 48), std::vector<u8>(48, 0)) << role;
    }
  }
  // Sans has U+200B itself: its own (empty) glyph, with its advance.
  Bitmap b = render(FONT_ROLE_SANS, 16, 0x200B);
  EXPECT_EQ(b.bytes, 48u);
  EXPECT_EQ(b.h.advance, 0);
}

TEST_F(FontManager, MissingSymbolComesFromTheSymbolsFaceAtItsOwnScale) {
  start();
  testing::internal::CaptureStdout();
  Bitmap b = render(FONT_ROLE_SANS, 16, 0x23FB);  // power sign: in no DejaVu face
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "qexglyph: fallback sym=1 emo=0\n");
  ASSERT_GT(b.bytes, 48u);
  EXPECT_EQ(b.h.advance, (2048 * ((16 << 16) / 2048)) >> 10);  // one em: 16 px
  const FontFace* sym = font_slot_face(FONT_SLOT_SYMBOLS);
  u32 g = font_glyph_index(sym, 0x23FB);
  i32 x0, y0, x1, y1;
  ASSERT_TRUE(font_glyph_bounds(sym, g, &x0, &y0, &x1, &y1));
  EXPECT_EQ(b.h.width, (u64)(std::ceil(x1 * 16.0 / 2048) - std::floor(x0 * 16.0 / 2048)));
  // The second question prints nothing.
  testing::internal::CaptureStdout();
  EXPECT_EQ(font_fallback_slot(FONT_ROLE_SANS, 0x2B50), FONT_SLOT_SYMBOLS);
  EXPECT_EQ(font_fallback_slot(FONT_ROLE_SANS, 0x1F600), -1);
  EXPECT_EQ(font_fallback_slot(FONT_ROLE_ICONS, 0x2B50), -1);
  EXPECT_EQ(font_fallback_slot(FONT_ROLE_SANS, 0x9F), -1);
  EXPECT_EQ(font_fallback_slot(FONT_ROLE_SANS, 0x110000), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(FontManager, RoleObjectsReachTheSymbolsFaceThroughTaggedIds) {
  start();
  Font* sans = font_for_role(FONT_ROLE_SANS);
  testing::internal::CaptureStdout();
  u32 g = font_glyph_index(font_face(sans), 0x1F512);  // lock, format 12 in the symbols face
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(g & 0xFF000000u, FONT_TAG_SYMBOLS);
  EXPECT_EQ(g & FONT_GLYPH_LOCAL_MASK, font_glyph_index(font_slot_face(FONT_SLOT_SYMBOLS), 0x1F512));
  EXPECT_DOUBLE_EQ(font_advance_px(sans, 0x1F512, 16), 16);
  // A face of another em size is not used: the icon face has 1000 units.
  EXPECT_EQ(font_fallback_cb(0x23FB, 1000, nullptr), 0u);
  EXPECT_EQ(font_fallback_cb(0x23FB, 2048, nullptr) & 0xFF000000u, FONT_TAG_SYMBOLS);
  EXPECT_EQ(font_fallback_cb(0x1F600, 2048, nullptr), 0u);
}

TEST_F(FontManager, MissingCharacterDrawsTheMissingGlyphShape) {
  start();
  Bitmap notdef_sans = render(FONT_ROLE_SANS, 16, 0x80);  // below 160: no fallback
  ASSERT_GT(notdef_sans.bytes, 48u);
  const FontFace* sans = font_slot_face(FONT_SLOT_SANS);
  EXPECT_EQ(notdef_sans.h.advance, font_units_to_26_6(font_glyph_advance(sans, 0), font_scale_16(sans, 16)));
  // The icon role takes no fallbacks: a letter is its missing-glyph box.
  Bitmap icon_a = render(FONT_ROLE_ICONS, 16, 'A');
  Bitmap icon_star = render(FONT_ROLE_ICONS, 16, 0x2B50);
  ASSERT_GT(icon_a.bytes, 48u);
  EXPECT_EQ(icon_a.cov, icon_star.cov);
  const FontFace* icons = font_slot_face(FONT_SLOT_ICONS);
  EXPECT_EQ(icon_a.h.advance, font_units_to_26_6(1000, font_scale_16(icons, 16)));  // a full em: 1023/64
}

TEST_F(FontManager, BufferAndRasterLimits) {
  start();
  // 'M' at 70 px needs more than the window library's 2048 bytes.
  Bitmap big = render(FONT_ROLE_SANS, 70, 'M', 65536);
  ASSERT_GT(big.bytes, 2048u);
  u64 need = big.bytes;
  EXPECT_EQ(render(FONT_ROLE_SANS, 70, 'M', 2048).bytes, 0u);
  EXPECT_EQ(render(FONT_ROLE_SANS, 70, 'M', need - 1).bytes, 0u);
  EXPECT_EQ(render(FONT_ROLE_SANS, 70, 'M', need).bytes, need);
  // At 200 px the glyph fits a large buffer but not the 64 KiB raster.
  EXPECT_EQ(render(FONT_ROLE_SANS, 200, 'M', 1 << 20).bytes, 0u);
  // Repeated renders give the same bytes (the shared raster is cleared).
  EXPECT_EQ(render(FONT_ROLE_SANS, 70, 'M', need).cov, big.cov);
}

// ---------------------------------------------------------------- kerning

TEST_F(FontManager, KerningIn26Dot6) {
  start();
  // A-V is -131 units in DejaVu Sans: -131 * 512 / 1024 = -65.5, rounded down.
  EXPECT_EQ(font_kern_cb(FONT_ROLE_SANS, 16, 'A', 'V'), -66);
  EXPECT_EQ(font_kern_cb(FONT_ROLE_SANS, 16, 'A', 'A'), font_units_to_26_6(57, 512));
  EXPECT_EQ(font_kern_cb(FONT_ROLE_MONO, 16, 'A', 'V'), 0);
  EXPECT_EQ(font_kern_cb(FONT_ROLE_SANS, 16, 'A', 0x23FB), 0);  // missing: no fallbacks here
  EXPECT_EQ(font_kern_cb(6, 16, 'A', 'V'), 0);
}

TEST(FontUnits, ScaleAndFixedPoint) {
  FontFace f;
  font_face_init(&f);
  f.units_per_em = 2048;
  EXPECT_EQ(font_scale_16(&f, 16), 512u);
  f.units_per_em = 1000;
  EXPECT_EQ(font_scale_16(&f, 15), 983u);  // 983.04 truncated
  f.units_per_em = 0;
  EXPECT_EQ(font_scale_16(&f, 15), 0u);
  EXPECT_EQ(font_units_to_26_6(1401, 512), 700);
  EXPECT_EQ(font_units_to_26_6(-1, 512), -1);
  EXPECT_EQ(font_units_to_26_6(-2, 512), -1);
  EXPECT_EQ(font_units_to_26_6(-3, 512), -2);
  for (u32 cp : {0x200Bu, 0x200Cu, 0x200Du, 0x2060u, 0xFE0Eu, 0xFE0Fu, 0xFEFFu}) EXPECT_TRUE(font_is_invisible(cp));
  for (u32 cp : {0x20u, 0xA0u, 0x200Au, 0x200Eu, 0xFE0Du}) EXPECT_FALSE(font_is_invisible(cp));
}

// ------------------------------------------------------ the glyph installer

TEST_F(FontManager, AttachRegistersTheCallbacks) {
  font_glyph_target_set(fake_install);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(font_attach_wlib());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(g_installs, 1);
  // Through the registered callbacks, as the window library calls them.
  u8 buf[GLYPH_TRANSFER_BYTES];
  u64 n = g_render.fn(FONT_ROLE_SANS, 15, 'A', buf, sizeof buf, g_render.user);
  EXPECT_EQ(n, render(FONT_ROLE_SANS, 15, 'A').bytes);
  EXPECT_EQ(g_kern.fn(FONT_ROLE_SANS, 16, 'A', 'V', g_kern.user), -66);
}

}  // namespace
