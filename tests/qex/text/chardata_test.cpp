// Character data table: the stated values and edge cases, and a check of
// every code point against Debian's Unicode data files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/qex/text/unicode/chardata.h"

namespace {

// Checks the character table through its lookup functions, first with hand-picked values and edge
// cases, then by reading the stored words directly, and last against Unicode data files on the
// machine. Each fixture test gets a newly created table that is freed afterwards, while the null
// test runs without one. For the file comparison, read_ranges turns a data file into code point
// ranges, and bidi_index turns their class names into the numbers that the table answers with.
class CharData : public ::testing::Test {
 protected:
  void SetUp() override {
    table = char_props_create();
    // A fatal failure here makes gtest skip the test body but still run TearDown, so
    // char_props_free must accept null, as CharDataNull also checks.
    ASSERT_NE(table, nullptr);
  }
  void TearDown() override { char_props_free(table); }
  CharPropsTable* table = nullptr;
};

TEST_F(CharData, ClassesAndJoiningTypes) {
  struct Case {
    u32 cp;
    u8 cls;
    u8 join;
  } cases[] = {
      {0x0041, BIDI_L, JOIN_U},     {0x05D0, BIDI_R, JOIN_U},   {0x0627, BIDI_AL, JOIN_R},
      {0x0628, BIDI_AL, JOIN_D},    {0x064B, BIDI_NSM, JOIN_T}, {0x200D, BIDI_BN, JOIN_C},
      {0x0640, BIDI_AL, JOIN_C},    {0x000A, BIDI_B, JOIN_U},   {0x0009, BIDI_S, JOIN_U},
      {0x2067, BIDI_RLI, JOIN_U},
      // Defaults of unassigned code points.
      {0x05FF, BIDI_R, JOIN_U},     {0x074B, BIDI_AL, JOIN_U},  {0xFDD0, BIDI_BN, JOIN_U},
      {0xFFFF, BIDI_BN, JOIN_U},    {0x10FFFF, BIDI_BN, JOIN_U}, {0x20C1, BIDI_ET, JOIN_U},
      {0x20CF, BIDI_ET, JOIN_U},    {0xE0080, BIDI_BN, JOIN_U},
      // Beyond Unicode.
      {0x110000, BIDI_L, JOIN_U},   {0xFFFFFFFF, BIDI_L, JOIN_U},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(char_bidi_class(table, c.cp), c.cls) << std::hex << c.cp;
    EXPECT_EQ(char_joining_type(table, c.cp), c.join) << std::hex << c.cp;
  }
  // The case list holds only the two ends of this run, so the loop covers the code points between
  // them.
  for (u32 cp = 0x20C1; cp <= 0x20CF; cp++) EXPECT_EQ(char_bidi_class(table, cp), BIDI_ET) << std::hex << cp;
}

TEST_F(CharData, MirrorsAndBrackets) {
  // A character without a mirror answers itself, but one without a bracket partner answers 0.
  // U+2264 shows that the two are separate: it has a mirror, yet it is no bracket.
  EXPECT_EQ(char_mirror(table, 0x28), 0x29u);
  EXPECT_EQ(char_mirror(table, 0x2264), 0x2265u);
  EXPECT_EQ(char_mirror(table, 0x41), 0x41u);
  EXPECT_EQ(char_bracket_type(table, 0x28), BRACKET_OPEN);
  EXPECT_EQ(char_bracket_type(table, 0x29), BRACKET_CLOSE);
  EXPECT_EQ(char_bracket_type(table, 0x2264), BRACKET_NONE);
  EXPECT_EQ(char_bracket_pair(table, 0x5B), 0x5Du);
  EXPECT_EQ(char_bracket_pair(table, 0x2264), 0u);
  // U+2329 and U+232A are canonically equivalent to U+3008 and U+3009, so both spellings must
  // compare equal when brackets are paired. Other brackets answer themselves.
  EXPECT_EQ(char_bracket_canonical(table, 0x232A), 0x3009u);
  EXPECT_EQ(char_bracket_canonical(table, 0x2329), 0x3008u);
  EXPECT_EQ(char_bracket_canonical(table, 0x29), 0x29u);
  EXPECT_EQ(char_bracket_entry(table, 0x41), 0u);
  // First and last entries of the searched region.
  EXPECT_EQ(char_bracket_entry(table, 0x28) & 0x1FFFFF, 0x28u);
  EXPECT_EQ(char_mirror(table, 0xFF63), 0xFF62u);
}

TEST_F(CharData, PresentationFormsAndLigatures) {
  EXPECT_EQ(char_arabic_form(table, 0x0628, FORM_INITIAL), 0xFE91u);
  EXPECT_EQ(char_arabic_form(table, 0x0628, FORM_MEDIAL), 0xFE92u);
  EXPECT_EQ(char_arabic_form(table, 0x0628, FORM_FINAL), 0xFE90u);
  EXPECT_EQ(char_arabic_form(table, 0x0628, FORM_ISOLATED), 0xFE8Fu);
  EXPECT_EQ(char_arabic_form(table, 0x0627, FORM_INITIAL), 0u);
  EXPECT_EQ(char_arabic_form(table, 0x0621, FORM_FINAL), 0u);
  EXPECT_EQ(char_arabic_form(table, 0x06D3, FORM_FINAL), 0xFBB1u);  // last record
  EXPECT_EQ(char_arabic_form(table, 0x0041, FORM_FINAL), 0u);
  // The low 16 bits of 0x10628 are 0x0628, so a lookup that cut the code point to 16 bits would
  // wrongly find a form here.
  EXPECT_EQ(char_arabic_form(table, 0x10628, FORM_FINAL), 0u);
  EXPECT_EQ(char_arabic_form(table, 0x0628, 4), 0u);

  // The last argument picks the isolated (0) or final (1) ligature, and 2 finds nothing. The order
  // of the letters counts: the same pair reversed has no ligature.
  EXPECT_EQ(char_arabic_ligature(table, 0x0644, 0x0627, 0), 0xFEFBu);
  EXPECT_EQ(char_arabic_ligature(table, 0x0644, 0x0627, 1), 0xFEFCu);
  EXPECT_EQ(char_arabic_ligature(table, 0x0644, 0x0627, 2), 0u);
  EXPECT_EQ(char_arabic_ligature(table, 0x0627, 0x0644, 0), 0u);
  EXPECT_EQ(char_arabic_ligature(table, 0x0626, 0x0649, 0), 0xFC03u);
  EXPECT_EQ(char_arabic_ligature(table, 0x0626, 0x0649, 1), 0xFC68u);
  struct Lam {
    u32 second, isolated, final_form;
  } lams[] = {{0x0622, 0xFEF5, 0xFEF6}, {0x0623, 0xFEF7, 0xFEF8}, {0x0625, 0xFEF9, 0xFEFA},
              {0x0627, 0xFEFB, 0xFEFC}, {0x0645, 0xFC42, 0xFC85}, {0x0649, 0xFC43, 0xFC86},
              {0x064A, 0xFC44, 0xFC87}};
  for (const Lam& l : lams) {
    EXPECT_EQ(char_arabic_ligature(table, 0x0644, l.second, 0), l.isolated) << std::hex << l.second;
    EXPECT_EQ(char_arabic_ligature(table, 0x0644, l.second, 1), l.final_form) << std::hex << l.second;
  }
}

TEST(CharDataNull, AnswersAsForNoData) {
  EXPECT_EQ(char_props_lookup(nullptr, 0x05D0), 0);
  EXPECT_EQ(char_bidi_class(nullptr, 0x05D0), BIDI_L);
  EXPECT_EQ(char_joining_type(nullptr, 0x0628), JOIN_U);
  EXPECT_EQ(char_mirror(nullptr, 0x28), 0x28u);
  EXPECT_EQ(char_bracket_type(nullptr, 0x28), BRACKET_NONE);
  EXPECT_EQ(char_bracket_canonical(nullptr, 0x232A), 0x232Au);
  EXPECT_EQ(char_arabic_form(nullptr, 0x0628, FORM_INITIAL), 0u);
  EXPECT_EQ(char_arabic_ligature(nullptr, 0x0644, 0x0627, 0), 0u);
  char_props_free(nullptr);
}

TEST_F(CharData, LayoutCounts) {
  // The stages are packed into the 64-bit words as smaller units, one byte per stage 1 entry and
  // two per stage 2 entry, so they are read here through a byte pointer.
  const u8* bytes = (const u8*)table->words;
  // Stage 1 numbers blocks in order of first use, so it begins 0, 1, 2.
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 1);
  u32 highest_block = 0, highest_leaf = 0;
  for (u64 i = 0; i < CHAR_PROPS_STAGE1_COUNT; i++) highest_block = std::max<u32>(highest_block, bytes[i]);
  for (u64 i = 0; i < CHAR_PROPS_STAGE2_BLOCKS * 32; i++) {
    // Stage 2 entries are stored low byte first: the bytes 0x34, 0x01 give leaf 0x134.
    u32 leaf = bytes[CHAR_PROPS_STAGE2_OFFSET + i * 2] | bytes[CHAR_PROPS_STAGE2_OFFSET + i * 2 + 1] << 8;
    highest_leaf = std::max(highest_leaf, leaf);
  }
  // Numbering starts at 0, so the highest number plus one must equal the block count. A larger
  // number would point past the stage, and a smaller one would mean that the last block is never
  // reached.
  EXPECT_EQ(highest_block + 1, CHAR_PROPS_STAGE2_BLOCKS);
  EXPECT_EQ(highest_leaf + 1, CHAR_PROPS_LEAF_BLOCKS);
  u32 nonzero = 0, brackets = 0;
  for (u64 i = 0; i < CHAR_PROPS_WORD_COUNT; i++) nonzero += table->words[i] != 0;
  for (u64 i = 0; i < CHAR_PROPS_BRACKET_COUNT; i++) {
    // An entry packs its own code point in bits 0 to 20, a second one in bits 21 to 41 and the
    // bracket type in bits 42 and 43. The second must be nonzero in each entry, but the type is
    // zero for pairs that only mirror.
    u64 e = table->words[CHAR_PROPS_BRACKET_WORD + i];
    EXPECT_NE((e >> 21) & 0x1FFFFF, 0u);
    brackets += ((e >> 42) & 3) != 0;
    if (i > 0) {
      // Strict ascent keeps the region searchable by code point and rules out two entries for the
      // same one.
      EXPECT_LT(table->words[CHAR_PROPS_BRACKET_WORD + i - 1] & 0x1FFFFF, e & 0x1FFFFF);
    }
  }
  EXPECT_EQ(nonzero, 2094u);
  EXPECT_EQ(brackets, 128u);
}

// ---- Oracle: Debian's Unicode 15.0 data files.

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) return out;
    start = p + 1;
  }
}

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  // For a blank string both positions are npos, and substr would throw if it were given that
  // start.
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Each data line of a UCD property file as (first, last, field 1).
struct Range {
  u32 lo, hi;
  std::string value;
};
// A file that can't be opened gives an empty list, so callers must check for that or their loops
// would pass without comparing anything. Ranges stay in file order. Without a missing list, the
// @missing lines are dropped as ordinary comments.
std::vector<Range> read_ranges(const char* path, std::vector<Range>* missing = nullptr) {
  std::vector<Range> out;
  FILE* f = fopen(path, "r");
  if (!f) return out;
  char line[1024];
  while (fgets(line, sizeof line, f)) {
    std::string s = line;
    // This has to come before the '#' stripping below, which would leave nothing of such a line.
    // The 11 is the length of the prefix.
    if (missing && s.rfind("# @missing:", 0) == 0) {
      auto parts = split(s.substr(11), ';');
      if (parts.size() < 2) continue;
      auto cps = split(trim(parts[0]), '.');
      missing->push_back({(u32)strtoul(cps[0].c_str(), nullptr, 16), (u32)strtoul(cps.back().c_str(), nullptr, 16),
                          trim(parts[1])});
      continue;
    }
    s = s.substr(0, s.find('#'));
    if (trim(s).empty()) continue;
    auto parts = split(s, ';');
    if (parts.size() < 2) continue;
    auto cps = split(trim(parts[0]), '.');
    out.push_back({(u32)strtoul(cps[0].c_str(), nullptr, 16), (u32)strtoul(cps.back().c_str(), nullptr, 16),
                   trim(parts[1])});
  }
  fclose(f);
  return out;
}

// A name's position is the number compared with char_bidi_class, so the order must follow the
// BIDI_ constants.
const char* const BIDI_NAMES[] = {"L",  "R",   "AL",  "EN",  "ES",  "ET",  "AN",  "CS",
                                  "NSM", "BN", "B",   "S",   "WS",  "ON",  "LRE", "LRO",
                                  "RLE", "RLO", "PDF", "LRI", "RLI", "FSI", "PDI"};
// Long names, as used by @missing lines, are first changed to short ones. An unknown name gives
// -1, which callers store as 255, a value that matches no position in BIDI_NAMES.
int bidi_index(const std::string& name) {
  static const char* const LONG[][2] = {{"Left_To_Right", "L"},       {"Right_To_Left", "R"},
                                        {"Arabic_Letter", "AL"},      {"European_Terminator", "ET"},
                                        {"Boundary_Neutral", "BN"}};
  std::string n = name;
  for (auto& l : LONG)
    if (n == l[0]) n = l[1];
  for (int i = 0; i < 23; i++)
    if (n == BIDI_NAMES[i]) return i;
  return -1;
}

// Code points assigned in Unicode 15.0 whose values changed by 17.0: U+1171E
// AHOM CONSONANT SIGN MEDIAL RA became a spacing mark (L, non-joining), and
// the mathematical nabla symbols became ON.
bool changed_after_15(u32 cp) {
  return cp == 0x1171E || cp == 0x1D6C1 || cp == 0x1D6FB || cp == 0x1D735 || cp == 0x1D76F || cp == 0x1D7A9;
}

TEST_F(CharData, EveryAssignedCodePointMatchesUnicode15) {
  std::vector<Range> missing;
  auto bidi = read_ranges("/usr/share/unicode/extracted/DerivedBidiClass.txt", &missing);
  auto joining = read_ranges("/usr/share/unicode/extracted/DerivedJoiningType.txt");
  auto categories = read_ranges("/usr/share/unicode/extracted/DerivedGeneralCategory.txt");
  ASSERT_FALSE(bidi.empty());
  ASSERT_FALSE(joining.empty());
  ASSERT_FALSE(categories.empty());
  std::vector<u8> cls(0x110000, 0), join(0x110000, 0), assigned(0x110000, 1);
  // Defaults go in first so that the explicit ranges written next override them. Among the
  // defaults themselves, a later line overrides an earlier, broader one.
  for (auto& r : missing)
    for (u32 cp = r.lo; cp <= r.hi; cp++) cls[cp] = (u8)bidi_index(r.value);
  for (auto& r : bidi)
    for (u32 cp = r.lo; cp <= r.hi; cp++) cls[cp] = (u8)bidi_index(r.value);
  // The position of the letter is the expected joining type, from U = 0 to T = 5. Code points that
  // the file doesn't list keep 0, which is U.
  const char* joins = "URLDCT";
  for (auto& r : joining)
    for (u32 cp = r.lo; cp <= r.hi; cp++) join[cp] = (u8)(strchr(joins, r.value[0]) - joins);
  for (auto& r : categories)
    if (r.value == "Cn")
      for (u32 cp = r.lo; cp <= r.hi; cp++) assigned[cp] = 0;
  u32 checked = 0, unassigned_same = 0, unassigned = 0;
  for (u32 cp = 0; cp < 0x110000; cp++) {
    if (!assigned[cp]) {
      // Unassigned in 15.0: either still the default or assigned since.
      unassigned++;
      // Counts only when both properties agree. A difference is not a failure by itself, since the
      // code point may have been assigned later; the total is bounded after the loop.
      unassigned_same += char_bidi_class(table, cp) == cls[cp] && char_joining_type(table, cp) == join[cp];
      continue;
    }
    if (changed_after_15(cp)) continue;
    // ASSERT stops at the first mismatch, as one systematic error could otherwise report hundreds
    // of thousands of code points.
    ASSERT_EQ(char_bidi_class(table, cp), cls[cp]) << std::hex << cp;
    ASSERT_EQ(char_joining_type(table, cp), join[cp]) << std::hex << cp;
    checked++;
  }
  // Guards against a misread category file that marks nearly everything unassigned, which would
  // leave the strict checks above with little to compare.
  EXPECT_GT(checked, 280000u);
  // Unicode 16.0 and 17.0 assigned fewer than a thousand of these.
  EXPECT_GT(unassigned_same, unassigned - 1000);
}

TEST_F(CharData, MirrorsAndBracketsMatchUnicode15) {
  auto mirrors = read_ranges("/usr/share/unicode/BidiMirroring.txt");
  // Equal counts, together with the loop below, show that the region holds no mirror pairs beyond
  // those in the file.
  ASSERT_EQ(mirrors.size(), CHAR_PROPS_BRACKET_COUNT);
  for (auto& m : mirrors)
    EXPECT_EQ(char_mirror(table, m.lo), strtoul(m.value.c_str(), nullptr, 16)) << std::hex << m.lo;
  FILE* f = fopen("/usr/share/unicode/BidiBrackets.txt", "r");
  ASSERT_NE(f, nullptr);
  char line[512];
  int brackets = 0;
  while (fgets(line, sizeof line, f)) {
    std::string s = line;
    s = s.substr(0, s.find('#'));
    if (trim(s).empty()) continue;
    auto p = split(s, ';');
    u32 cp = (u32)strtoul(p[0].c_str(), nullptr, 16);
    // strtoul skips leading blanks and stops after the digits, so this field needs no trimming,
    // unlike the type below, which is compared as a whole string.
    EXPECT_EQ(char_bracket_pair(table, cp), strtoul(p[1].c_str(), nullptr, 16)) << std::hex << cp;
    EXPECT_EQ(char_bracket_type(table, cp), trim(p[2]) == "o" ? BRACKET_OPEN : BRACKET_CLOSE) << std::hex << cp;
    brackets++;
  }
  fclose(f);
  EXPECT_EQ(brackets, 128);
}

}  // namespace
