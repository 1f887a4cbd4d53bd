// Arabic shaping with DejaVu Sans: the face's GSUB lookups against HarfBuzz's
// hb-shape (tools/arabic_oracle.py), the presentation-form fallback, the plan
// and damaged fonts.
#include <gtest/gtest.h>

#include <vector>

#include "font_test_util.h"
#include "lib/qex/text/shape/shape_arabic.h"

namespace {

constexpr u32 BEH = 0x0628, ALEF = 0x0627, LAM = 0x0644, MEEM = 0x0645, FATHA = 0x064E;
constexpr u32 TATWEEL = 0x0640, ZWJ = 0x200D;

struct OracleWord {
  const char* name;
  std::vector<u32> text;
  std::vector<u32> glyphs;
};
const OracleWord ORACLE[] = {
#include "shape_arabic_oracle.inc"
};

class Shaping : public ::testing::Test {
 protected:
  void SetUp() override {
    table = char_props_create();
    ASSERT_NE(table, nullptr);
    bytes = dejavu("DejaVuSans.ttf");
    ASSERT_FALSE(bytes.empty()) << "fonts-dejavu-core is not installed";
    load(bytes);
  }
  void TearDown() override { char_props_free(table); }

  void load(const Bytes& data) {
    font_face_init(&face);
    ASSERT_TRUE(font_face_parse(&face, data.data(), data.size()));
    shape_plan_init(&plan);
    shape_plan_build(&face, &plan);
  }

  // Shapes a text; every character at `level` (odd levels mirror).
  int run(const std::vector<u32>& text, bool use_gsub, u8 level = 1) {
    cps = text;
    u64 n = text.size();
    classes.assign(n, 0);
    for (u64 i = 0; i < n; i++) classes[i] = char_bidi_class(table, text[i]);
    levels.assign(n, level);
    glyphs.assign(n, 0xEEEEEEEE);
    skip.assign(n, 0xEE);
    forms.assign(n, 0xEE);
    missing = 0;
    return arabic_shape(table, &face, &plan, use_gsub, cps.data(), classes.data(), levels.data(), n, glyphs.data(),
                        skip.data(), forms.data(), components, &missing);
  }
  // Glyphs of the characters that are drawn, in logical order.
  std::vector<u32> drawn() const {
    std::vector<u32> out;
    for (size_t i = 0; i < glyphs.size(); i++)
      if (!skip[i]) out.push_back(glyphs[i]);
    return out;
  }
  u32 g(u32 cp) const { return font_glyph_index(&face, cp); }

  CharPropsTable* table = nullptr;
  Bytes bytes;
  FontFace face;
  ShapePlan plan;
  std::vector<u32> cps, glyphs;
  std::vector<u8> classes, levels, skip, forms;
  u32 components[SHAPE_LIGATURE_COMPONENTS];
  u64 missing = 0;
};

TEST_F(Shaping, PlanOfDejaVuSans) {
  // The default language system of "arab": ccmp (no mask), fina 9, medi 11,
  // init 13, rlig 14-16, liga 17 and 19.
  ASSERT_TRUE(shape_plan_ready(&plan));
  const u16 want_index[] = {9, 11, 13, 14, 15, 16, 17, 19};
  const u32 want_mask[] = {SHAPE_FINA, SHAPE_MEDI, SHAPE_INIT, SHAPE_RLIG, SHAPE_RLIG, SHAPE_RLIG, SHAPE_LIGA,
                           SHAPE_LIGA};
  ASSERT_EQ(shape_plan_lookup_count(&plan), 8u);
  for (u32 i = 0; i < 8; i++) {
    EXPECT_EQ(plan.lookup_index[i], want_index[i]);
    EXPECT_EQ(shape_plan_lookup_mask(&plan, i), want_mask[i]);
  }
  EXPECT_NE(plan.glyph_class_def, 0u);
  EXPECT_EQ(gsub_lookup_type(&face, &plan, 0), 1);
  EXPECT_EQ(gsub_lookup_type(&face, &plan, 3), 4);
}

TEST_F(Shaping, GsubMatchesHarfBuzz) {
  for (const OracleWord& w : ORACLE) {
    EXPECT_EQ(run(w.text, true), SHAPE_GSUB) << w.name;
    EXPECT_EQ(drawn(), w.glyphs) << w.name;
  }
}

// A long text remembers lookup answers per glyph: the oracle's words joined
// by spaces, three times over, shape as each word does alone.
TEST_F(Shaping, LongTextShapesAsItsWords) {
  std::vector<u32> text, want;
  for (int round = 0; round < 3; round++)
    for (const OracleWord& w : ORACLE) {
      if (!text.empty()) {
        text.push_back(' ');
        want.push_back(g(' '));
      }
      text.insert(text.end(), w.text.begin(), w.text.end());
      want.insert(want.end(), w.glyphs.begin(), w.glyphs.end());
    }
  ASSERT_GE(text.size(), 300u);
  EXPECT_EQ(run(text, true), SHAPE_GSUB);
  EXPECT_EQ(drawn(), want);
}

// The marks taken as bits answer as the class definition's search does,
// for every glyph of the face and past it.
TEST_F(Shaping, MarkBitsAnswerAsTheSearch) {
  u64 marks = 0;
  for (u32 g = 0; g < face.glyph_count + 16; g++) {
    bool searched = gdef_is_mark_searched(&face, &plan, g);
    ASSERT_EQ(gdef_is_mark(&face, &plan, g), searched) << g;
    marks += searched;
  }
  EXPECT_GT(marks, 10u);
  EXPECT_FALSE(gdef_is_mark(&face, &plan, 0x10000));
}

// What the lookups answered is kept from text to text: the oracle's words
// shape the same a second time, and again after another face was shaped
// with in between and after the face was parsed anew.
TEST_F(Shaping, AnswersKeptAcrossTextsAndFaces) {
  for (int round = 0; round < 2; round++)
    for (const OracleWord& w : ORACLE) {
      ASSERT_EQ(run(w.text, true), SHAPE_GSUB) << w.name;
      EXPECT_EQ(drawn(), w.glyphs) << w.name << " round " << round;
    }
  Bytes bold = dejavu("DejaVuSans-Bold.ttf");
  if (!bold.empty()) {
    FontFace other;
    font_face_init(&other);
    ASSERT_TRUE(font_face_parse(&other, bold.data(), bold.size()));
    ShapePlan other_plan;
    shape_plan_init(&other_plan);
    shape_plan_build(&other, &other_plan);
    u64 n = ORACLE[0].text.size();
    std::vector<u32> out(n);
    std::vector<u8> sk(n), fo(n), cl(n), lv(n, 1);
    for (u64 i = 0; i < n; i++) cl[i] = char_bidi_class(table, ORACLE[0].text[i]);
    arabic_shape(table, &other, &other_plan, true, ORACLE[0].text.data(), cl.data(), lv.data(), n, out.data(),
                 sk.data(), fo.data(), components, &missing);
  }
  load(bytes);
  for (const OracleWord& w : ORACLE) {
    ASSERT_EQ(run(w.text, true), SHAPE_GSUB) << w.name;
    EXPECT_EQ(drawn(), w.glyphs) << w.name << " after another face";
  }
}

TEST_F(Shaping, JoiningForms) {
  struct Case {
    const char* name;
    std::vector<u32> text;
    std::vector<u8> forms;
  } cases[] = {
      {"beh", {BEH}, {FORM_ISOLATED}},
      {"beh beh beh", {BEH, BEH, BEH}, {FORM_INITIAL, FORM_MEDIAL, FORM_FINAL}},
      {"alef beh", {ALEF, BEH}, {FORM_ISOLATED, FORM_ISOLATED}},
      {"beh alef", {BEH, ALEF}, {FORM_INITIAL, FORM_FINAL}},
      {"beh a beh", {BEH, 'a', BEH}, {FORM_ISOLATED, SHAPE_FORM_NONE, FORM_ISOLATED}},
      {"beh zwj", {BEH, ZWJ}, {FORM_INITIAL, SHAPE_FORM_NONE}},
      {"beh tatweel beh", {BEH, TATWEEL, BEH}, {FORM_INITIAL, SHAPE_FORM_UNJOINED, FORM_FINAL}},
      {"lam fatha alef", {LAM, FATHA, ALEF}, {FORM_INITIAL, SHAPE_FORM_UNJOINED, FORM_FINAL}},
      {"mark after Latin", {'a', FATHA, BEH}, {SHAPE_FORM_NONE, SHAPE_FORM_NONE, FORM_ISOLATED}},
  };
  for (const Case& c : cases) {
    std::vector<u8> classes(c.text.size()), forms(c.text.size());
    for (size_t i = 0; i < c.text.size(); i++) classes[i] = char_bidi_class(table, c.text[i]);
    arabic_joining_forms(table, c.text.data(), classes.data(), c.text.size(), forms.data());
    EXPECT_EQ(forms, c.forms) << c.name;
  }
}

TEST_F(Shaping, NoArabic) {
  EXPECT_EQ(run({'(', 'a', ')'}, true, 1), SHAPE_NOTHING);
  EXPECT_EQ(glyphs, (std::vector<u32>{g(')'), g('a'), g('(')}));  // mirrored at an odd level
  EXPECT_EQ(forms, (std::vector<u8>{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(run({'(', 0x05D0, ')'}, true, 2), SHAPE_NOTHING);
  EXPECT_EQ(glyphs, (std::vector<u32>{g('('), g(0x05D0), g(')')}));
}

TEST_F(Shaping, PresentationForms) {
  struct Case {
    const char* name;
    std::vector<u32> text;
    std::vector<u32> glyphs;  // of every character, skipped ones included
    std::vector<u8> skip;
    u64 missing;
  } cases[] = {
      {"beh", {BEH}, {g(BEH)}, {0}, 0},
      {"beh beh beh", {BEH, BEH, BEH}, {g(0xFE91), g(0xFE92), g(0xFE90)}, {0, 0, 0}, 0},
      {"alef beh", {ALEF, BEH}, {g(ALEF), g(BEH)}, {0, 0}, 0},
      {"beh alef", {BEH, ALEF}, {g(0xFE91), g(0xFE8E)}, {0, 0}, 0},
      {"lam alef", {LAM, ALEF}, {g(0xFEFB), g(ALEF)}, {0, 1}, 0},
      {"beh lam alef", {BEH, LAM, ALEF}, {g(0xFE91), g(0xFEFC), g(ALEF)}, {0, 0, 1}, 0},
      {"lam fatha alef", {LAM, FATHA, ALEF}, {g(0xFEFB), g(FATHA), g(ALEF)}, {0, 0, 1}, 0},
      // DejaVu Sans has no U+FC42: the ligature is missed, and the lam takes
      // its own initial form.
      {"lam meem meem", {LAM, MEEM, MEEM}, {g(0xFEDF), g(0xFEE4), g(0xFEE2)}, {0, 0, 0}, 1},
      {"beh tatweel beh", {BEH, TATWEEL, BEH}, {g(0xFE91), g(TATWEEL), g(0xFE90)}, {0, 0, 0}, 0},
      {"beh zwj", {BEH, ZWJ}, {g(0xFE91), g(ZWJ)}, {0, 0}, 0},
      {"heh goal (no glyphs)", {0x06C1, 0x06C1}, {0, 0}, {0, 0}, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.text, false), SHAPE_FALLBACK) << c.name;
    EXPECT_EQ(glyphs, c.glyphs) << c.name;
    EXPECT_EQ(skip, c.skip) << c.name;
    EXPECT_EQ(missing, c.missing) << c.name;
  }
  EXPECT_NE(g(0xFE91), 0u);
}

TEST(ShapePlan, LookupsMergeAndStaySorted) {
  ShapePlan plan;
  shape_plan_init(&plan);
  shape_plan_add_lookup(&plan, 5, SHAPE_INIT);
  shape_plan_add_lookup(&plan, 2, SHAPE_FINA);
  shape_plan_add_lookup(&plan, 5, SHAPE_MEDI);
  ASSERT_EQ(plan.lookup_count, 2u);
  EXPECT_EQ(plan.lookup_index[0], 2);
  EXPECT_EQ(plan.lookup_index[1], 5);
  EXPECT_EQ(plan.lookup_mask[1], 12u);
  for (u16 i = 100; i < 200; i++) shape_plan_add_lookup(&plan, i, SHAPE_LIGA);
  EXPECT_EQ(plan.lookup_count, SHAPE_PLAN_LOOKUPS);
  EXPECT_EQ(plan.lookup_index[SHAPE_PLAN_LOOKUPS - 1], 145);  // the 49th distinct lookup is dropped
  shape_plan_add_lookup(&plan, 1, SHAPE_LIGA);                // so is a smaller one met later
  EXPECT_EQ(plan.lookup_index[0], 2);
  EXPECT_EQ(shape_plan_lookup_mask(&plan, SHAPE_PLAN_LOOKUPS), 0u);
}

// Offset of the "arab" Script table of a font's GSUB.
size_t arab_script(const Bytes& b) {
  size_t gsub = table_offset(b, "GSUB");
  size_t list = gsub + be16(b, gsub + 4);
  for (u16 i = 0; i < be16(b, list); i++)
    if (memcmp(&b[list + 2 + 6 * i], "arab", 4) == 0) return list + be16(b, list + 2 + 6 * i + 4);
  return 0;
}

TEST_F(Shaping, NoDefaultLanguageSystemMeansNoGsub) {
  Bytes edited = bytes;
  size_t script = arab_script(edited);
  ASSERT_NE(script, 0u);
  put16(edited, script, 0);  // only the LangSysRecords remain
  load(edited);
  EXPECT_FALSE(shape_plan_ready(&plan));
  EXPECT_EQ(run({BEH, BEH}, true), SHAPE_FALLBACK);
  EXPECT_EQ(glyphs, (std::vector<u32>{g(0xFE91), g(0xFE90)}));
}

TEST_F(Shaping, WithoutGsubTable) {
  Bytes edited = bytes;
  rename_table(edited, "GSUB", "XSUB");
  load(edited);
  EXPECT_FALSE(shape_plan_ready(&plan));
  EXPECT_EQ(run({LAM, ALEF}, true), SHAPE_FALLBACK);
  EXPECT_EQ(drawn(), (std::vector<u32>{g(0xFEFB)}));
}

// Offsets inside GSUB aimed at unrelated data (glyph outlines): the plan and
// the lookups read whatever is there through the bounds-checked reads and
// shaping still ends with one of its results.
TEST_F(Shaping, DamagedGsubOffsets) {
  size_t gsub = table_offset(bytes, "GSUB");
  for (size_t field : {4, 6, 8}) {
    Bytes edited = bytes;
    put16(edited, gsub + field, 0xFFFF);
    load(edited);
    int r = run({BEH, LAM, ALEF, BEH, FATHA}, true);
    EXPECT_TRUE(r == SHAPE_GSUB || r == SHAPE_FALLBACK) << field;
  }
  Bytes edited = bytes;
  size_t lookups = gsub + be16(edited, gsub + 8);
  for (u16 i = 0; i < be16(edited, lookups); i++) put16(edited, lookups + 2 + 2 * i, 0xFFF0);
  load(edited);
  EXPECT_EQ(run({BEH, LAM, ALEF}, true), SHAPE_GSUB);
}

}  // namespace
