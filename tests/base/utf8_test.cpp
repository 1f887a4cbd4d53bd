// The UTF-8 decoder against Python's decoder with 'replace', which substitutes
// one U+FFFD per maximal subpart as the Unicode Standard recommends.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "lib/base/utf8.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Advances by the length each decode reports, so malformed bytes must also yield at least 1. The
// EXPECT checks do not stop the loop. The break on length 0 does, because off would otherwise stay
// put and the test would hang.
std::vector<uint32_t> decode_all(const Bytes& b) {
  std::vector<uint32_t> out;
  uint64_t off = 0;
  while (off < b.size()) {
    Utf8Decoded d = utf8_decode(b.data(), b.size(), off);
    EXPECT_GE(utf8_len(d), 1u);
    EXPECT_LE(utf8_len(d), 4u);
    if (utf8_len(d) == 0) break;
    out.push_back(utf8_cp(d));
    off += utf8_len(d);
  }
  return out;
}

std::string hex(const Bytes& b) {
  std::string s;
  // Two hex digits and the terminating NUL need three bytes, so each snprintf fits.
  char buf[4];
  for (uint8_t c : b) {
    snprintf(buf, sizeof buf, "%02x", c);
    s += buf;
  }
  return s;
}

// Python decodes every case in one run: one line of code points per case.
std::vector<std::vector<uint32_t>> python_decode(const std::vector<Bytes>& cases) {
  // mkstemp writes the final name over the X characters, so this has to be a writable array.
  char path[] = "/tmp/utf8-cases-XXXXXX";
  int fd = mkstemp(path);
  FILE* f = fdopen(fd, "w");
  // Hex keeps newline and NUL bytes inside a case from breaking the one-line-per-case format.
  for (auto& c : cases) fprintf(f, "%s\n", hex(c).c_str());
  // Closing flushes the buffered lines, and has to come before Python opens the file.
  fclose(f);
  std::string cmd = std::string("/usr/bin/python3 -c \"import sys\nfor l in open(sys.argv[1]):\n"
                                " print(' '.join(str(ord(c)) for c in bytes.fromhex(l.strip()).decode('utf-8','replace')))\" ") +
                    path;
  FILE* p = popen(cmd.c_str(), "r");
  std::vector<std::vector<uint32_t>> out;
  char line[1 << 16];
  // If Python prints nothing, out stays empty and the caller's size check reports it.
  while (p && fgets(line, sizeof line, p)) {
    std::vector<uint32_t> cps;
    char* s = line;
    // A line "8364 65" becomes {8364, 65}: strtoul stops at the space, which is then skipped. An
    // empty line still adds an empty entry, so results keep the index of their case.
    while (*s && *s != '\n') {
      char* end;
      cps.push_back((uint32_t)strtoul(s, &end, 10));
      s = end;
      while (*s == ' ') s++;
    }
    out.push_back(cps);
  }
  if (p) pclose(p);
  unlink(path);
  return out;
}

// One expected decode: the code point and the bytes it consumes. Within a case the lengths add up
// to the whole input.
struct Step {
  uint32_t cp;
  uint64_t len;
};

struct EdgeCase {
  const char* name;
  Bytes bytes;
  std::vector<Step> steps;
};

}  // namespace

TEST(Utf8, EdgeCasesStepByStep) {
  const uint32_t R = UTF8_REPLACEMENT;
  // The lengths show where a malformed sequence is cut. E2 82 is a valid start, so with 'A' after
  // it both bytes become one replacement of length 2. E0 cannot be followed by 80, so E0 80 80
  // gives three replacements of length 1.
  const EdgeCase cases[] = {
      {"euro sign", {0xE2, 0x82, 0xAC}, {{0x20AC, 3}}},
      {"overlong three-byte", {0xE0, 0x80, 0x80}, {{R, 1}, {R, 1}, {R, 1}}},
      {"surrogate", {0xED, 0xA0, 0x80}, {{R, 1}, {R, 1}, {R, 1}}},
      {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, {{R, 1}, {R, 1}, {R, 1}, {R, 1}}},
      {"cut three-byte then letter", {0xE2, 0x82, 'A'}, {{R, 2}, {'A', 1}}},
      {"four-byte cut at the end", {0xF0, 0x9F, 0x98}, {{R, 3}}},
      {"overlong two-byte", {0xC0, 0xAF}, {{R, 1}, {R, 1}}},
      {"lead byte at the end", {0xC2}, {{R, 1}}},
      {"NUL is a character", {0x00, 'a'}, {{0, 1}, {'a', 1}}},
      {"largest code point", {0xF4, 0x8F, 0xBF, 0xBF}, {{0x10FFFF, 4}}},
      {"stray continuation", {0x80, 0xBF}, {{R, 1}, {R, 1}}},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t off = 0;
    for (const Step& s : c.steps) {
      Utf8Decoded d = utf8_decode(c.bytes.data(), c.bytes.size(), off);
      EXPECT_EQ(utf8_cp(d), s.cp);
      EXPECT_EQ(utf8_len(d), s.len);
      off += utf8_len(d);
    }
    EXPECT_EQ(off, c.bytes.size());
    // At the end of the text the packed result is 0, which a NUL character cannot produce because
    // its length of 1 is packed in.
    EXPECT_EQ(utf8_decode(c.bytes.data(), c.bytes.size(), off), 0u);
    EXPECT_EQ(utf8_char_len(c.bytes.data(), c.bytes.size(), off), 0u);
  }
}

TEST(Utf8, EmptyTextAndPacking) {
  EXPECT_EQ(utf8_decode("", 0, 0), 0u);
  // An offset beyond the end answers like empty text.
  EXPECT_EQ(utf8_decode("a", 1, 5), 0u);
  EXPECT_EQ(utf8_decode("\0", 1, 0), 1u);  // NUL: code point 0, length 1
  // The length sits in the low three bits and the code point above them: 0x20AC is 8364, so the
  // packed value is 8364 * 8 + 3 = 66915.
  EXPECT_EQ(utf8_pack(0x20AC, 3), (0x20ACull << 3) | 3);
  // Continuation bytes run from 0x80 to 0xBF; these four checks take both ends and their outer
  // neighbours.
  EXPECT_TRUE(utf8_is_continuation(0x80));
  EXPECT_TRUE(utf8_is_continuation(0xBF));
  EXPECT_FALSE(utf8_is_continuation(0xC0));
  EXPECT_FALSE(utf8_is_continuation(0x7F));
}

TEST(Utf8, CountTreatsEachReplacementAsOneCharacter) {
  const uint8_t text[] = {'a', 0xE2, 0x82, 0xAC, 0xFF};
  // 'a', the three-byte euro sign and the invalid FF make three.
  EXPECT_EQ(utf8_count(text, sizeof text), 3u);
  EXPECT_EQ(utf8_count(text, 1), 1u);
  EXPECT_EQ(utf8_count(text, 0), 0u);
}

TEST(Utf8, MatchesPythonOnMalformedAndRandomInput) {
  std::vector<Bytes> cases = {
      {0xE0, 0x80, 0x80}, {0xED, 0xA0, 0x80},       {0xF4, 0x90, 0x80, 0x80}, {0xE2, 0x82, 'A'},
      {0xF0, 0x9F, 0x98}, {0xC0, 0xAF},             {0xC2},                   {0xF5, 0x80},
      {0xFF, 0xFE},       {0xE0, 0xA0},             {0xF0, 0x90, 0x80},       {0xF1, 0x80, 0x80, 0xC0},
      {0xED, 0x9F, 0xBF}, {0xEE, 0x80, 0x80},       {0xF0, 0x8F, 0xBF, 0xBF}, {0xC1, 0xBF},
      {0xE1, 0x80, 0xE1}, {0xF4, 0x8F, 0xBF, 0xC0}, {0xDF, 0xC0},             {'a', 0x80, 'b'},
  };
  // Random texts drawn mostly from the bytes that matter to the decoder.
  std::mt19937 rng(12345);
  const uint8_t interesting[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
  for (int i = 0; i < 3000; i++) {
    // Lengths run from 1 to 12. With the fixed seed, a failing case comes back on the next run.
    Bytes b(1 + rng() % 12);
    // Three bytes in four come from the list, the rest from the full byte range.
    for (auto& c : b) c = (rng() % 4) ? interesting[rng() % sizeof interesting] : (uint8_t)rng();
    cases.push_back(b);
  }
  auto expected = python_decode(cases);
  // Has to stop the test here, since the loop below indexes expected by case number.
  ASSERT_EQ(expected.size(), cases.size()) << "python3 did not answer";
  for (size_t i = 0; i < cases.size(); i++) {
    EXPECT_EQ(decode_all(cases[i]), expected[i]) << "bytes " << hex(cases[i]);
    EXPECT_EQ(utf8_count(cases[i].data(), cases[i].size()), expected[i].size());
  }
}
