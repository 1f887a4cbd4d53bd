// Bidirectional algorithm: the stated edge cases, then Unicode's conformance
// files BidiTest.txt and BidiCharacterTest.txt (Debian's unicode-data).
//
// The harness allows for what this implementation does by design:
// - direction codes: files say 1 auto / 2 LTR / 4 RTL (BidiTest bitset) and
//   0 LTR / 1 RTL / 2 auto (BidiCharacterTest); here 0 auto, 1 LTR, 2 RTL;
// - characters removed by rule X9 get a level here, "x" in the files: their
//   levels are not compared and they are left out of the visual order;
// - rule L3 is not applied (neither file exercises it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/qex/text/unicode/bidi.h"

namespace {

// Folder of the Unicode data files: Debian's unicode-data, or IVRA_UCD_DIR to
// run the conformance files of another Unicode version.
std::string ucd_file(const char* name) {
  const char* dir = getenv("IVRA_UCD_DIR");
  return std::string(dir && *dir ? dir : "/usr/share/unicode") + "/" + name;
}

struct Bidi {
  CharPropsTable* table = char_props_create();
  std::vector<u32> cps;
  std::vector<u8> classes, resolved, levels, para, work, line;
  std::vector<u32> order;
  BidiContext ctx{};
  u8 paragraph = 0;

  ~Bidi() { char_props_free(table); }

  void run(const std::vector<u32>& text, u32 mode) {
    if (&text != &cps) cps = text;
    u64 n = cps.size();
    // One spare byte past each array shows a write beyond the count.
    classes.assign(n + 1, 0xEE);
    resolved.assign(n + 1, 0xEE);
    levels.assign(n + 1, 0xEE);
    para.assign(n + 1, 0xEE);
    work.assign(bidi_work_size(n), 0xEE);
    line.assign(n + 1, 0);
    order.assign(n + 1, 0);
    bidi_context_init(&ctx, table, cps.data(), n, classes.data(), resolved.data(), levels.data(), para.data(),
                      work.data());
    paragraph = bidi_resolve_paragraphs(&ctx, mode);
    bidi_line_levels(&ctx, 0, n, line.data());
    bidi_reorder_line(line.data(), n, order.data());
  }
  std::vector<int> line_levels() const { return std::vector<int>(line.begin(), line.begin() + cps.size()); }
  std::vector<int> visual() const { return std::vector<int>(order.begin(), order.begin() + cps.size()); }
  std::vector<int> resolved_classes() const {
    return std::vector<int>(resolved.begin(), resolved.begin() + cps.size());
  }
};

constexpr u32 ALEF_HE = 0x05D0, BET = 0x05D1, GIMEL = 0x05D2;

TEST(Bidi, NeedsReorder) {
  Bidi b;
  std::vector<u32> latin = {'a', 'b', 'c'};
  EXPECT_EQ(bidi_needs_reorder(b.table, latin.data(), 3, BIDI_DIR_AUTO), 0);
  EXPECT_EQ(bidi_needs_reorder(b.table, latin.data(), 3, BIDI_DIR_RTL), 1);
  EXPECT_EQ(bidi_needs_reorder(b.table, latin.data(), 0, BIDI_DIR_RTL), 1);
  for (u32 cp : {0x05D0u, 0x0627u, 0x0660u, 0x202Bu, 0x202Eu, 0x2067u}) {
    std::vector<u32> t = {'a', cp};
    EXPECT_EQ(bidi_needs_reorder(b.table, t.data(), 2, BIDI_DIR_AUTO), 1) << std::hex << cp;
  }
  std::vector<u32> fsi = {0x2068, 'a', 0x2069};
  EXPECT_EQ(bidi_needs_reorder(b.table, fsi.data(), 3, BIDI_DIR_LTR), 0);
}

struct Case {
  const char* name;
  std::vector<u32> text;
  u32 mode;
  int paragraph;
  std::vector<int> levels;
  std::vector<int> order;
};

TEST(Bidi, StatedCases) {
  const Case cases[] = {
      {"three Hebrew letters", {ALEF_HE, BET, GIMEL}, BIDI_DIR_AUTO, 1, {1, 1, 1}, {2, 1, 0}},
      {"Latin then Hebrew", {'a', 'b', 'c', ' ', ALEF_HE, BET, GIMEL}, BIDI_DIR_AUTO, 0,
       {0, 0, 0, 0, 1, 1, 1}, {0, 1, 2, 3, 6, 5, 4}},
      {"Hebrew then digits", {ALEF_HE, BET, ' ', '1', '2'}, BIDI_DIR_AUTO, 1, {1, 1, 1, 2, 2}, {3, 4, 2, 1, 0}},
      {"brackets around Latin", {ALEF_HE, BET, ' ', '(', 'a', 'b', ')'}, BIDI_DIR_AUTO, 1,
       {1, 1, 1, 1, 2, 2, 1}, {6, 4, 5, 3, 2, 1, 0}},
      {"two paragraphs", {ALEF_HE, BET, '\n', 'a'}, BIDI_DIR_AUTO, 1, {1, 1, 1, 0}, {2, 1, 0, 3}},
      {"trailing space in RTL", {'a', ' '}, BIDI_DIR_RTL, 1, {2, 1}, {1, 0}},
      {"FSI with Hebrew", {'a', 0x2068, ALEF_HE, 'b', 0x2069, 'c'}, BIDI_DIR_AUTO, 0,
       {0, 0, 1, 2, 0, 0}, {0, 1, 3, 2, 4, 5}},
      {"FSI without strong", {'a', 0x2068, '1', 0x2069, 'c'}, BIDI_DIR_AUTO, 0, {0, 0, 2, 0, 0}, {0, 1, 2, 3, 4}},
      {"isolate skipped for the paragraph level", {0x2068, 0x2069, ALEF_HE}, BIDI_DIR_AUTO, 1, {1, 1, 1}, {2, 1, 0}},
      {"lone PDI", {'a', 0x2069, 'b'}, BIDI_DIR_AUTO, 0, {0, 0, 0}, {0, 1, 2}},
      {"lone PDF", {ALEF_HE, 0x202C, BET}, BIDI_DIR_AUTO, 1, {1, 1, 1}, {2, 1, 0}},
      {"mode 7 acts as LTR", {ALEF_HE}, 7, 0, {1}, {0}},
  };
  Bidi b;
  for (const Case& c : cases) {
    b.run(c.text, c.mode);
    EXPECT_EQ(b.paragraph, c.paragraph) << c.name;
    EXPECT_EQ(b.line_levels(), c.levels) << c.name;
    EXPECT_EQ(b.visual(), c.order) << c.name;
  }
  b.run({ALEF_HE, BET, ' ', '1', '2'}, BIDI_DIR_AUTO);
  EXPECT_EQ(b.resolved_classes(), (std::vector<int>{BIDI_R, BIDI_R, BIDI_R, BIDI_EN, BIDI_EN}));
  // The line feed has its paragraph's level; the second paragraph is LTR.
  b.run({ALEF_HE, BET, '\n', 'a'}, BIDI_DIR_AUTO);
  EXPECT_EQ(b.para, (std::vector<u8>{1, 1, 1, 0, 0xEE}));
}

TEST(Bidi, EmbeddingOverflow) {
  Bidi b;
  // In a left-to-right paragraph the 63rd RLE reaches level 125 and the
  // other seven overflow.
  std::vector<u32> text(70, 0x202B);  // RLE
  text.push_back(ALEF_HE);
  b.run(text, BIDI_DIR_LTR);
  EXPECT_EQ(b.levels[70], 125);
  text.back() = 'a';
  b.run(text, BIDI_DIR_LTR);
  EXPECT_EQ(b.levels[70], 126);
  // Seven PDFs count the overflow down; the eighth pops back to 123.
  text.back() = ALEF_HE;
  for (int i = 0; i < 8; i++) text.push_back(0x202C);
  text.push_back(BET);
  b.run(text, BIDI_DIR_LTR);
  EXPECT_EQ(b.levels[70], 125);
  EXPECT_EQ(b.levels[79], 123);
  // Removed characters take the level of the kept character before them.
  EXPECT_EQ(b.levels[71], 125);
  EXPECT_EQ(b.levels[0], 0);
}

// In a right-to-left paragraph, "c ( d ) alef": paired, the brackets take L
// from the L inside and the L before (level 2); unpaired, the closing one
// sits between L and R and takes the paragraph's R (level 1).
TEST(Bidi, OpenerStackLimit) {
  Bidi b;
  const std::vector<u32> pair = {'c', '(', 'd', ')', ALEF_HE};
  auto text_with = [&](int openers) {
    std::vector<u32> text = pair;
    for (int i = 0; i < openers; i++) text.push_back('(');
    text.insert(text.end(), pair.begin(), pair.end());
    return text;
  };
  std::vector<u32> text = text_with(64);
  b.run(text, BIDI_DIR_RTL);
  EXPECT_EQ(b.levels[3], 2);                // closed before the stack filled
  EXPECT_EQ(b.levels[text.size() - 2], 1);  // after the 64th opener: no pair
  text = text_with(62);
  b.run(text, BIDI_DIR_RTL);
  EXPECT_EQ(b.levels[text.size() - 2], 2);  // the 63rd opener still pairs
}

// The same fixture as above, with brackets that pair only through their
// canonical equivalents.
TEST(Bidi, CanonicalBrackets) {
  Bidi b;
  for (auto [open, close] : {std::pair<u32, u32>{0x2329, 0x3009}, {0x3008, 0x232A}, {0x2329, 0x232A}}) {
    b.run({'c', open, 'd', close, ALEF_HE}, BIDI_DIR_RTL);
    EXPECT_EQ(b.line_levels(), (std::vector<int>{2, 2, 2, 2, 1})) << std::hex << open << " " << close;
  }
  b.run({'c', 0x2329, 'd', 0x3008, ALEF_HE}, BIDI_DIR_RTL);  // two openers: no pair
  EXPECT_EQ(b.line_levels(), (std::vector<int>{2, 2, 2, 1, 1}));
}

// A line end past the text is cut back to the text's end.
TEST(Bidi, LineBeyondText) {
  Bidi b;
  b.run({ALEF_HE, 'a'}, BIDI_DIR_AUTO);
  std::vector<u8> out(4, 0xEE);
  bidi_line_levels(&b.ctx, 0, 4, out.data());
  EXPECT_EQ(out, (std::vector<u8>{1, 2, 0xEE, 0xEE}));
}

// A paragraph of one strong direction is resolved at once: for strings of
// letters of one side with marks among them (and, to show the shortcut
// declines, with a mark first, a digit or a space), in every mode, the levels,
// resolved classes and paragraph levels equal those of all the rules.
TEST(Bidi, OneDirectionParagraphsAsTheRules) {
  const u32 alphabet[] = {'a', 'Z', 0x05D0, 0x0627, 0x0628, 0x064E, 0x0301, '7', ' ', 0x2029};
  u32 seed = 0xB1D1;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  Bidi shortcut, full;
  u64 cases = 0;
  for (int round = 0; round < 2000; round++) {
    // Letters of one side mostly, now and then anything of the alphabet.
    std::vector<u32> text;
    u64 n = 1 + next() % 12;
    bool rtl = next() & 1;
    for (u64 i = 0; i < n; i++) {
      u32 pick = next() % 16;
      if (pick < 10) text.push_back(rtl ? alphabet[2 + next() % 3] : alphabet[next() % 2]);
      else if (pick < 14) text.push_back(alphabet[5 + next() % 2]);  // marks
      else text.push_back(alphabet[next() % 10]);
    }
    for (u32 mode : {BIDI_DIR_AUTO, BIDI_DIR_LTR, BIDI_DIR_RTL}) {
      shortcut.run(text, mode);
      full.cps = text;
      u64 m = text.size();
      full.classes.assign(m + 1, 0xEE);
      full.resolved.assign(m + 1, 0xEE);
      full.levels.assign(m + 1, 0xEE);
      full.para.assign(m + 1, 0xEE);
      full.work.assign(bidi_work_size(m), 0xEE);
      bidi_context_init(&full.ctx, full.table, full.cps.data(), m, full.classes.data(), full.resolved.data(),
                        full.levels.data(), full.para.data(), full.work.data());
      u8 p = bidi_resolve_paragraphs_in_full(&full.ctx, mode);
      SCOPED_TRACE("round " + std::to_string(round) + " mode " + std::to_string(mode));
      ASSERT_EQ(shortcut.paragraph, p);
      ASSERT_EQ(shortcut.levels, full.levels);
      ASSERT_EQ(shortcut.resolved, full.resolved);
      ASSERT_EQ(shortcut.para, full.para);
      ++cases;
    }
  }
  EXPECT_EQ(cases, 6000u);
}

TEST(Bidi, WorkSize) {
  EXPECT_EQ(bidi_work_size(4096), 103288u);
  EXPECT_EQ(bidi_work_size(0), 888u);
  EXPECT_EQ(bidi_work_size(1), 920u);
}

// ---- Conformance files.

std::vector<std::string> tokens(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isspace((unsigned char)s[i])) i++;
    size_t j = i;
    while (j < s.size() && !isspace((unsigned char)s[j])) j++;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// Levels as numbers, -1 for "x".
std::vector<int> parse_levels(const std::string& s) {
  std::vector<int> out;
  for (auto& t : tokens(s)) out.push_back(t == "x" ? -1 : atoi(t.c_str()));
  return out;
}

std::vector<int> parse_order(const std::string& s) {
  std::vector<int> out;
  for (auto& t : tokens(s)) out.push_back(atoi(t.c_str()));
  return out;
}

// A code point of each class, none of them a bracket.
u32 sample_of(const char* cls, size_t len) {
  static const std::pair<const char*, u32> samples[] = {
      {"L", 'a'},      {"R", 0x05D0},   {"AL", 0x0627},  {"EN", '1'},      {"ES", '+'},     {"ET", '$'},
      {"AN", 0x0660},  {"CS", ','},     {"NSM", 0x0300}, {"BN", 0x00AD},   {"B", 0x2029},   {"S", 0x09},
      {"WS", ' '},     {"ON", '!'},     {"LRE", 0x202A}, {"LRO", 0x202D},  {"RLE", 0x202B}, {"RLO", 0x202E},
      {"PDF", 0x202C}, {"LRI", 0x2066}, {"RLI", 0x2067}, {"FSI", 0x2068},  {"PDI", 0x2069}};
  for (auto& s : samples)
    if (strlen(s.first) == len && memcmp(s.first, cls, len) == 0) return s.second;
  return 0xFFFFFFFF;
}

// Compares levels (ignoring removed characters, "x" in the files) and the
// visual order of the characters that are not removed.
bool matches(const Bidi& b, const std::vector<int>& want_levels, const std::vector<int>& want_order) {
  u64 n = b.cps.size();
  if (want_levels.size() != n) return false;
  for (u64 i = 0; i < n; i++) {
    if (want_levels[i] < 0) continue;
    if (bidi_is_removed(b.classes[i]) || want_levels[i] != b.line[i]) return false;
  }
  size_t k = 0;
  for (u64 v = 0; v < n; v++) {
    u32 i = b.order[v];
    if (bidi_is_removed(b.classes[i])) continue;
    if (k >= want_order.size() || want_order[k++] != (int)i) return false;
  }
  return k == want_order.size();
}

TEST(BidiConformance, BidiTest) {
  FILE* f = fopen(ucd_file("BidiTest.txt").c_str(), "r");
  ASSERT_NE(f, nullptr) << "unicode-data is not installed";
  Bidi b;
  std::vector<int> levels, order;
  char buf[4096];
  u64 cases = 0, failures = 0;
  while (fgets(buf, sizeof buf, f)) {
    if (buf[0] == '#' || buf[0] == '\n' || buf[0] == '\r') continue;
    if (strncmp(buf, "@Levels:", 8) == 0) {
      levels = parse_levels(buf + 8);
      continue;
    }
    if (strncmp(buf, "@Reorder:", 9) == 0) {
      order = parse_order(buf + 9);
      continue;
    }
    if (buf[0] == '@') continue;
    char* semi = strchr(buf, ';');
    if (!semi) continue;
    b.cps.clear();
    for (char* p = buf; p < semi;) {
      while (p < semi && (*p == ' ' || *p == '\t')) p++;
      char* q = p;
      while (q < semi && *q != ' ' && *q != '\t') q++;
      if (q > p) b.cps.push_back(sample_of(p, q - p));
      p = q;
    }
    int bits = (int)strtol(semi + 1, nullptr, 16);
    const std::pair<int, u32> modes[] = {{1, BIDI_DIR_AUTO}, {2, BIDI_DIR_LTR}, {4, BIDI_DIR_RTL}};
    for (auto [bit, mode] : modes) {
      if (!(bits & bit)) continue;
      cases++;
      b.run(b.cps, mode);
      // Without R, AL, AN, RLE, RLO or RLI an automatic or LTR paragraph
      // shows in logical order, so the text path may skip the algorithm.
      bool skip_ok = bidi_needs_reorder(b.table, b.cps.data(), b.cps.size(), mode) ||
                     std::is_sorted(order.begin(), order.end());
      if (!matches(b, levels, order) || !skip_ok) {
        if (failures++ < 10) ADD_FAILURE() << "BidiTest: " << buf << " (mode " << mode << ")";
      }
    }
  }
  fclose(f);
  printf("BidiTest.txt: %llu cases, %llu passed, %llu failed\n", (unsigned long long)cases,
         (unsigned long long)(cases - failures), (unsigned long long)failures);
  EXPECT_GT(cases, 490000u);
  EXPECT_EQ(failures, 0u);
}

TEST(BidiConformance, BidiCharacterTest) {
  FILE* f = fopen(ucd_file("BidiCharacterTest.txt").c_str(), "r");
  ASSERT_NE(f, nullptr) << "unicode-data is not installed";
  Bidi b;
  char buf[4096];
  u64 cases = 0, failures = 0;
  while (fgets(buf, sizeof buf, f)) {
    std::string line = buf;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
      size_t p = line.find(';', start);
      fields.push_back(line.substr(start, p == std::string::npos ? std::string::npos : p - start));
      if (p == std::string::npos) break;
      start = p + 1;
    }
    if (fields.size() < 5) continue;
    std::vector<u32> text;
    for (auto& t : tokens(fields[0])) text.push_back((u32)strtoul(t.c_str(), nullptr, 16));
    int dir = atoi(fields[1].c_str());
    u32 mode = dir == 0 ? BIDI_DIR_LTR : dir == 1 ? BIDI_DIR_RTL : BIDI_DIR_AUTO;
    cases++;
    b.run(text, mode);
    bool ok = b.paragraph == atoi(fields[2].c_str()) && matches(b, parse_levels(fields[3]), parse_order(fields[4]));
    if (!ok && failures++ < 10) ADD_FAILURE() << "BidiCharacterTest: " << line;
  }
  fclose(f);
  printf("BidiCharacterTest.txt: %llu cases, %llu passed, %llu failed\n", (unsigned long long)cases,
         (unsigned long long)(cases - failures), (unsigned long long)failures);
  EXPECT_GT(cases, 90000u);
  EXPECT_EQ(failures, 0u);
}

}  // namespace
