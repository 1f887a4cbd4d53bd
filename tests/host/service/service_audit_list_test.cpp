// The service's "audit N" answer: exactly the log's last N lines that are not
// empty, oldest first, then the rotation count, however the log ends and
// however long its lines are against the blocks it is read in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/travin/travin.h"
#include "tests/support/temp_root.h"

namespace {

constexpr const char* AUDIT = "/var/travin/audit";
constexpr size_t BLOCK = 4096;  // the service reads the log's end in blocks of this size

struct AuditList : ::testing::Test {
  TempRoot root;
  void SetUp() override {
    root.mkdir("/var/travin");
    root.mkdir("/host/log");
    root.write("/var/travin/state", "rotations=3\n");
  }
};

// Entry i of a log: a line of the given length, its number first.
std::string entry(size_t i, size_t length) {
  std::string s = "t=" + std::to_string(i) + " client=c" + std::to_string(i) + " ";
  if (s.size() < length) s.append(length - s.size(), 'x');
  return s;
}

// The answer the service must give for the last `want` of these lines.
std::string expected(const std::vector<std::string>& lines, size_t want) {
  std::string out = "ok\n";
  for (size_t i = lines.size() > want ? lines.size() - want : 0; i < lines.size(); i++) out += lines[i] + "\n";
  return out + "rotations=3\n";
}

struct Case {
  const char* name;
  size_t lines;
  size_t length;        // of each line
  bool final_feed;      // the last line ends with a line feed
  unsigned asked;
};

TEST_F(AuditList, AnswersExactlyTheLastLines) {
  const Case cases[] = {
      {"shorter than asked", 3, 60, true, 40},
      {"exactly as asked", 40, 60, true, 40},
      {"many short lines", 10000, 84, true, 40},
      {"last line without a line feed", 100, 84, false, 40},
      {"one line without a line feed", 1, 30, false, 40},
      {"lines longer than a block", 12, BLOCK * 2 + 17, true, 5},
      {"long lines, last without a feed", 6, BLOCK + 1, false, 6},
      {"a line ending on a block's edge", 50, BLOCK / 4 - 1, true, 7},
      {"one entry asked", 500, 70, true, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    std::string text;
    for (size_t i = 0; i < c.lines; i++) {
      lines.push_back(entry(i, c.length));
      text += lines.back();
      if (i + 1 < c.lines || c.final_feed) text += "\n";
    }
    root.write(AUDIT, text);
    EXPECT_EQ(travin_audit_list(c.asked), expected(lines, c.asked)) << c.name;
  }
}

// Empty lines are no entries: the answer holds the last N entries, not the
// last N line feeds' worth.
TEST_F(AuditList, EmptyLinesAreNoEntries) {
  root.write(AUDIT, "t=1 a\n\nt=2 b\n\n\nt=3 c\n\n");
  EXPECT_EQ(travin_audit_list(2), "ok\nt=2 b\nt=3 c\nrotations=3\n");
  EXPECT_EQ(travin_audit_list(5), "ok\nt=1 a\nt=2 b\nt=3 c\nrotations=3\n");
}

// A log past the size the service reads whole (another writer let it grow)
// still answers its last entries: only its end is read.
TEST_F(AuditList, LogLargerThanAWholeReadAnswersItsEnd) {
  std::vector<std::string> lines;
  std::string text;
  for (size_t i = 0; text.size() <= TRAVIN_FILE_MAX * 2; i++) {
    lines.push_back(entry(i, 84));
    text += lines.back() + "\n";
  }
  root.write(AUDIT, text);
  EXPECT_EQ(travin_audit_list(40), expected(lines, 40));
}

TEST_F(AuditList, MissingOrEmptyLogAnswersNoEntries) {
  EXPECT_EQ(travin_audit_list(40), "ok\nrotations=3\n");
  root.write(AUDIT, "");
  EXPECT_EQ(travin_audit_list(40), "ok\nrotations=3\n");
  root.write(AUDIT, "\n\n");
  EXPECT_EQ(travin_audit_list(40), "ok\nrotations=3\n");
}

}  // namespace
