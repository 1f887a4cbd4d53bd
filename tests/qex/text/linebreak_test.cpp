// Line-break classes and opportunities: the stated edge cases, then Unicode's
// LineBreakTest.txt (Debian's unicode-data).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "lib/qex/text/unicode/linebreak.h"
#include "lib/qex/text/unicode/linebreak_words.h"

namespace {

// Folder of the Unicode data files: Debian's unicode-data, or IVRA_UCD_DIR to
// run the conformance files of another Unicode version.
std::string ucd_file(const char* name) {
  const char* dir = getenv("IVRA_UCD_DIR");
  return std::string(dir && *dir ? dir : "/usr/share/unicode") + "/" + name;
}

class LineBreak : public ::testing::Test {
 protected:
  void SetUp() override {
    table = linebreak_table_create();
    ASSERT_NE(table, nullptr);
  }
  // Flags of a text, one per byte plus one.
  std::vector<int> flags_of(const std::string& text) {
    std::vector<u8> flags(text.size() + 1, 0xEE);
    linebreak_opportunities(table, (const u8*)text.data(), text.size(), flags.data());
    return std::vector<int>(flags.begin(), flags.end());
  }
  LineBreakTable* table = nullptr;
};

std::string utf8(std::initializer_list<u32> cps) {
  std::string s;
  for (u32 cp : cps) {
    if (cp < 0x80) {
      s += (char)cp;
    } else if (cp < 0x800) {
      s += (char)(0xC0 | cp >> 6);
      s += (char)(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += (char)(0xE0 | cp >> 12);
      s += (char)(0x80 | ((cp >> 6) & 0x3F));
      s += (char)(0x80 | (cp & 0x3F));
    } else {
      s += (char)(0xF0 | cp >> 18);
      s += (char)(0x80 | ((cp >> 12) & 0x3F));
      s += (char)(0x80 | ((cp >> 6) & 0x3F));
      s += (char)(0x80 | (cp & 0x3F));
    }
  }
  return s;
}

TEST_F(LineBreak, Classes) {
  struct Case {
    u32 cp;
    u8 props;
  } cases[] = {
      {'a', LB_AL},
      {' ', LB_SP},
      {0x10FFFF, LB_AL},                   // in no range
      {0x20C1, LB_PR},                     // unassigned Currency Symbols: PR
      {0x4E00, LB_ID | LINEBREAK_WIDE},    // CJK ideograph
      {0x3002, LB_CL | LINEBREAK_WIDE},    // IDEOGRAPHIC FULL STOP
      {0x0E01, LB_AL},                     // Thai letter: SA stored as AL
      {0x0E31, LB_CM},                     // Thai vowel sign (Mn): SA stored as CM
      {0x3041, LB_NS | LINEBREAK_WIDE},    // CJ stored as NS
      {0x00A7, LB_AL},                     // AI stored as AL
      {0xD800, LB_AL},                     // SG stored as AL
      {0x1F3FB, LB_EM | LINEBREAK_WIDE},
      {0x1FA89, LB_ID},                    // assigned in 16.0: no pictograph bit
      {0x1FA8A, LB_ID},                    // assigned in 17.0: no pictograph bit
      {0x1FFFD, LB_ID | LINEBREAK_PICTOGRAPH},  // still unassigned
      {0x2060, LB_WJ},
      {0x200B, LB_ZW},
      {0x200D, LB_ZWJ},
  };
  for (const Case& c : cases) EXPECT_EQ(linebreak_lookup(table, c.cp), c.props) << std::hex << c.cp;
  EXPECT_EQ(linebreak_class(table, 0x4E00), LB_ID);
  EXPECT_EQ(linebreak_lookup(nullptr, 0x4E00), 0);
  // Ranges sorted, disjoint, and never two neighbours with one property byte.
  for (u32 i = 1; i < LINEBREAK_RANGE_COUNT; i++) {
    u64 a = table->ranges[i - 1], b = table->ranges[i];
    ASSERT_LT((a >> 21) & 0x1FFFFF, b & 0x1FFFFF) << i;
    if (((a >> 21) & 0x1FFFFF) + 1 == (b & 0x1FFFFF)) {
      ASSERT_NE((a >> 42) & 0xFF, (b >> 42) & 0xFF) << i;
    }
    ASSERT_NE((b >> 42) & 0xFF, 0u) << i;
    ASSERT_EQ(b >> 50, 0u) << i;
  }
  // The direct answers for the first code points match the ranges, gaps (0)
  // included, and the search takes over at the bound.
  u32 k = 0;
  for (u32 cp = 0; cp <= LINEBREAK_DIRECT_COUNT; cp++) {
    while (k < LINEBREAK_RANGE_COUNT && ((table->ranges[k] >> 21) & 0x1FFFFF) < cp) k++;
    u64 r = table->ranges[k];
    u8 want = (r & 0x1FFFFF) <= cp ? (u8)(r >> 42) : 0;
    ASSERT_EQ(linebreak_lookup(table, cp), want) << std::hex << cp;
  }
}

TEST_F(LineBreak, StrictDecoding) {
  struct Case {
    std::string bytes;
    u32 cp;
    u64 len;
  } cases[] = {
      {"A", 'A', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xFF", 0xFFFD, 1},
      {"\xC0\x80", 0xFFFD, 1},          // overlong lead
      {"\xE0\x80\x80", 0xFFFD, 1},      // overlong
      {"\xED\xA0\x80", 0xFFFD, 1},      // surrogate
      {"\xF4\x90\x80\x80", 0xFFFD, 1},  // above U+10FFFF
      {"\xE2\x82", 0xFFFD, 1},          // cut off
      {"\xC3(", 0xFFFD, 1},             // bad continuation
  };
  for (const Case& c : cases) {
    u64 n = 99;
    EXPECT_EQ(linebreak_utf8_decode((const u8*)c.bytes.data(), c.bytes.size(), 0, &n), c.cp);
    EXPECT_EQ(n, c.len);
  }
  u64 n = 99;
  EXPECT_EQ(linebreak_utf8_decode((const u8*)"a", 1, 1, &n), 0xFFFDu);  // at the end: nothing read
  EXPECT_EQ(n, 1u);
}

TEST_F(LineBreak, StatedCases) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> flags;
  } cases[] = {
      {"words", "ab cd", {0, 0, 0, 1, 0, 2}},
      {"CR LF", "a\r\nb", {0, 0, 0, 2, 2}},
      {"CR alone", "a\rb", {0, 0, 2, 2}},
      {"mark after letter", "a\xCC\x88" "b", {0, 0, 0, 0, 2}},
      {"mark after space", "a \xCC\x88" "b", {0, 0, 1, 0, 0, 2}},
      {"word joiner", "a\xE2\x81\xA0" "b", {0, 0, 0, 0, 0, 2}},
      {"zero width space", "a\xE2\x80\x8B" "b", {0, 0, 0, 0, 1, 2}},
      {"two ideographs", utf8({0x4E00, 0x4E8C}), {0, 0, 0, 1, 0, 0, 2}},
      {"ideograph and full stop", utf8({0x4E00, 0x3002}), {0, 0, 0, 0, 0, 0, 2}},
      {"number", "1,000.50", {0, 0, 0, 0, 0, 0, 0, 0, 2}},
      {"dollars", "$100", {0, 0, 0, 0, 2}},
      {"percent", "100%", {0, 0, 0, 0, 2}},
      {"lone 0xFF", "a\xFF" "b", {0, 0, 0, 2}},
      {"single character", "a", {0, 2}},
      {"hard break at the start", "\nab", {0, 2, 0, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(flags_of(c.text), c.flags) << c.name;

  // Four regional indicators: a break only between the second and the third.
  std::string ri = utf8({0x1F1E6, 0x1F1E7, 0x1F1E8, 0x1F1E9});
  auto f = flags_of(ri);
  EXPECT_EQ(f[4], 0);
  EXPECT_EQ(f[8], 1);
  EXPECT_EQ(f[12], 0);
  EXPECT_EQ(f[16], 2);
  for (int i : {1, 2, 3, 5, 9, 13, 15}) EXPECT_EQ(f[i], 0) << i;

  std::vector<u8> empty(1, 0xEE);
  linebreak_opportunities(table, (const u8*)"", 0, empty.data());
  EXPECT_EQ(empty[0], 0);
}

// Without a table every character is AL except the few that end lines and
// words, so breaks remain after spaces and at hard breaks.
TEST_F(LineBreak, NullTableBreaksOnlyAtSpaces) {
  std::string text = utf8({0x4E00, 0x4E8C, ' ', 'a', '\n', 'b'});
  std::vector<u8> flags(text.size() + 1);
  linebreak_opportunities(nullptr, (const u8*)text.data(), text.size(), flags.data());
  EXPECT_EQ(std::vector<int>(flags.begin(), flags.end()),
            (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 2}));
}

TEST_F(LineBreak, Predicates) {
  for (u8 c = 0; c <= LB_B2; c++) {
    EXPECT_EQ(linebreak_is_hard(c), c == LB_BK || c == LB_CR || c == LB_LF || c == LB_NL);
    EXPECT_EQ(linebreak_is_alphabetic(c), c == LB_AL || c == LB_HL);
    EXPECT_EQ(linebreak_is_hangul(c), c == LB_JL || c == LB_JT || c == LB_JV || c == LB_H2 || c == LB_H3);
  }
}

// ---- joiners and marks in the middle of a text

// A mark after a zero width joiner joins the character before the joiner
// (LB8a, then LB9): after an ideograph the next letter may start a line.
TEST_F(LineBreak, MarkAfterJoinerKeepsTheClassBeforeIt) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> flags;
  } cases[] = {
      {"ID ZWJ CM AL", utf8({0x4E00, 0x200D, 0x0301, 'a'}), {0, 0, 0, 0, 0, 0, 0, 0, 1, 2}},
      {"ID ZWJ AL", utf8({0x4E00, 0x200D, 'a'}), {0, 0, 0, 0, 0, 0, 0, 2}},
      {"AL ZWJ CM AL", utf8({'a', 0x200D, 0x0301, 'b'}), {0, 0, 0, 0, 0, 0, 0, 2}},
      {"SP ZWJ CM AL", utf8({' ', 0x200D, 0x0301, 'b'}), {0, 1, 0, 0, 0, 0, 0, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(flags_of(c.text), c.flags) << c.name;
}

// The same with a character of every class before and after the joiner,
// against ICU's line break iterator (tools/linebreak_joiner_oracle.py).
struct JoinerSequence {
  const char* name;
  u32 cps[3];
  u64 count;
};
struct JoinerCase {
  const char* before;
  const char* after;
  u32 before_cp, after_cp;
  const char* flags;  // per sequence: before each code point from it on, and the end
};
#include "tests/qex/text/linebreak_joiner_oracle.inc"

TEST_F(LineBreak, JoinerSequencesAgreeWithIcu) {
  u64 failed = 0;
  for (const JoinerCase& c : JOINER_CASES) {
    std::string got;
    for (const JoinerSequence& j : JOINER_SEQUENCES) {
      std::vector<u32> cps = {0x78, c.before_cp};
      cps.insert(cps.end(), j.cps, j.cps + j.count);
      cps.push_back(c.after_cp);
      std::string text;
      std::vector<size_t> starts;
      for (u32 cp : cps) {
        starts.push_back(text.size());
        text += utf8({cp});
      }
      auto flags = flags_of(text);
      if (!got.empty()) got += ' ';
      for (size_t k = 2; k < cps.size(); k++) got += (char)('0' + flags[starts[k]]);
      got += (char)('0' + flags[text.size()]);
    }
    if (got != c.flags && ++failed <= 20) ADD_FAILURE() << c.before << " before, " << c.after << " after: " << got << " want " << c.flags;
  }
  EXPECT_GT(std::size(JOINER_CASES), 900u);
  EXPECT_EQ(failed, 0u);
}

// ---- LineBreakTest.txt

struct Boundary {
  bool allowed;  // ÷ in the file
  std::string rule;
};

TEST_F(LineBreak, Conformance) {
  FILE* f = fopen(ucd_file("auxiliary/LineBreakTest.txt").c_str(), "r");
  ASSERT_NE(f, nullptr) << "unicode-data is not installed";
  char buf[8192];
  u64 cases = 0, failed_cases = 0;
  std::map<std::string, u64> failures_by_rule;
  while (fgets(buf, sizeof buf, f)) {
    std::string line = buf;
    if (line.empty() || line[0] == '#' || line[0] == '\n') continue;
    size_t hash = line.find('#');
    std::string body = line.substr(0, hash), comment = hash == std::string::npos ? "" : line.substr(hash + 1);
    std::vector<u32> cps;
    std::vector<Boundary> want;
    for (size_t i = 0; i < body.size();) {
      if (body.compare(i, 2, "\xC3\x97") == 0) {  // ×
        want.push_back({false, ""});
        i += 2;
      } else if (body.compare(i, 2, "\xC3\xB7") == 0) {  // ÷
        want.push_back({true, ""});
        i += 2;
      } else if (isxdigit((unsigned char)body[i])) {
        size_t j = i;
        while (j < body.size() && isxdigit((unsigned char)body[j])) j++;
        cps.push_back((u32)strtoul(body.substr(i, j - i).c_str(), nullptr, 16));
        i = j;
      } else {
        i++;
      }
    }
    size_t r = 0;
    for (Boundary& b : want) {
      size_t open = comment.find('[', r), close = open == std::string::npos ? open : comment.find(']', open);
      if (close == std::string::npos) break;
      b.rule = comment.substr(open + 1, close - open - 1);
      r = close;
    }
    std::string text;
    std::vector<size_t> starts;
    for (u32 cp : cps) {
      starts.push_back(text.size());
      text += utf8({cp});
    }
    starts.push_back(text.size());
    auto got = flags_of(text);
    cases++;
    bool ok = true;
    for (size_t k = 0; k < want.size(); k++) {
      bool allowed = got[starts[k]] != 0;
      if (allowed != want[k].allowed) {
        ok = false;
        failures_by_rule[want[k].rule]++;
      }
    }
    if (!ok) failed_cases++;
  }
  fclose(f);
  printf("LineBreakTest.txt: %llu cases, %llu passed, %llu failed\n", (unsigned long long)cases,
         (unsigned long long)(cases - failed_cases), (unsigned long long)failed_cases);
  // A difference would name the rule the file's reference used at that
  // boundary (the file's comments carry it), to tell a left-out rule (LB15a
  // and later) from a fault.
  for (auto& [rule, count] : failures_by_rule) {
    printf("  boundaries decided by rule %s differ: %llu\n", rule.c_str(), (unsigned long long)count);
  }
  EXPECT_GT(cases, 7000u);
  EXPECT_EQ(failed_cases, 0u);
}

}  // namespace
