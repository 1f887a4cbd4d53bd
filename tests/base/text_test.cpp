// Text appends, the status line, and the small-file operations.
#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "lib/base/file.h"
#include "lib/base/msg.h"
#include "lib/base/text.h"
#include "tests/support/size_limit.h"
#include "tests/support/temp_root.h"

// Exercises the text helpers on plain buffers and the file helpers on a temporary root. An append
// takes a buffer and a position and returns the new position, so calls can be chained; the bounded
// forms also take a capacity that includes the closing NUL. The file tests put their input under
// the root, call a helper with a path inside it and look at the result through the root again.
// Writes are counted in the global file_write_count, so a test compares it with a value taken
// beforehand.
TEST(TextAppend, PlainAppendsWriteExactForms) {
  struct Case {
    const char* name;
    u64 (*fn)(char*, u64);
    const char* text;
  };
  const Case cases[] = {
      {"decimal 0", [](char* b, u64 p) { return text_append_decimal(b, p, 0); }, "0"},
      {"decimal max", [](char* b, u64 p) { return text_append_decimal(b, p, ~0ull); }, "18446744073709551615"},
      {"two digits 5", [](char* b, u64 p) { return text_append_two_digits(b, p, 5); }, "05"},
      {"two digits 100", [](char* b, u64 p) { return text_append_two_digits(b, p, 100); }, "00"},
      {"two digits 123", [](char* b, u64 p) { return text_append_two_digits(b, p, 123); }, "23"},
      {"ipv4", [](char* b, u64 p) { return text_append_ipv4(b, p, 0xC0A80001); }, "192.168.0.1"},
      {"ipv4 zero", [](char* b, u64 p) { return text_append_ipv4(b, p, 0); }, "0.0.0.0"},
      {"decimal comma", [](char* b, u64 p) { return text_append_decimal_comma(b, p, 3, 5); }, "3,5"},
      {"text", [](char* b, u64 p) { return text_append(b, p, "abc"); }, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char buf[64];
    // The filler makes a missing NUL visible: the string read back would run on into the x's.
    memset(buf, 'x', sizeof buf);
    u64 pos = text_append(buf, 0, "<");
    pos = c.fn(buf, pos);
    EXPECT_EQ(std::string(buf), std::string("<") + c.text);
    EXPECT_EQ(pos, 1 + strlen(c.text));
  }
}

TEST(TextAppend, BoundedAppendsNeverPassCapacity) {
  char buf[256];
  memset(buf, 'x', sizeof buf);
  // A capacity of 1 has room for the NUL alone, so no text is added and buf[1] keeps its filler.
  EXPECT_EQ(text_append_bounded(buf, 0, 1, "abc"), 0u);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[1], 'x');

  std::string long_text(300, 'a');
  EXPECT_EQ(text_append_bounded(buf, 0, 200, long_text.c_str()), 199u);
  EXPECT_EQ(buf[199], 0);
  EXPECT_EQ(buf[200], 'x');

  memset(buf, 'x', sizeof buf);
  buf[9] = 0;
  // Position 9 of capacity 10 is the NUL's own place, so the character is dropped and the position
  // stays. At position 8 it still fits and the position becomes 9.
  EXPECT_EQ(text_append_char_bounded(buf, 9, 10, 'z'), 9u);
  EXPECT_EQ(buf[9], 0);
  EXPECT_EQ(buf[10], 'x');
  EXPECT_EQ(text_append_char_bounded(buf, 8, 10, 'z'), 9u);
  EXPECT_EQ(buf[8], 'z');

  // NUL bytes inside a counted range are copied like any other byte.
  EXPECT_EQ(text_append_bytes_bounded(buf, 0, 10, "a\0b", 3), 3u);
  EXPECT_EQ(buf[1], 0);
  EXPECT_EQ(buf[2], 'b');

  EXPECT_EQ(text_append_int_bounded(buf, 0, 64, -2), 2u);
  EXPECT_STREQ(buf, "-2");
  // INT64_MIN has no positive counterpart in 64 signed bits, so a plain negation would overflow.
  // The result is the sign and 19 digits, 20 bytes.
  EXPECT_EQ(text_append_int_bounded(buf, 0, 64, INT64_MIN), 20u);
  EXPECT_STREQ(buf, "-9223372036854775808");
  // A number that does not fit is cut at its end: capacity 4 keeps the digits 123 and the NUL.
  EXPECT_EQ(text_append_int_bounded(buf, 0, 4, 123456), 3u);
  EXPECT_STREQ(buf, "123");
}

TEST(TextParse, DecimalPrefixes) {
  EXPECT_EQ(text_parse_decimal("42abc"), 42u);
  EXPECT_EQ(text_parse_decimal("-5"), 0u);
  EXPECT_EQ(text_parse_decimal(" 5"), 0u);
  EXPECT_EQ(text_parse_decimal(""), 0u);
  EXPECT_EQ(text_parse_decimal("18446744073709551616"), 0u);  // wraps modulo 2^64
  // Unlike text_parse_decimal, str_to_uint does not wrap here: the sum is 1234567890123456789, the
  // first 19 of the 23 digits.
  EXPECT_EQ(str_to_uint("12345678901234567890123"), 1000000000000000000ull + 234567890123456789ull);
  struct Prefix {
    const char* text;
    u64 n, want, digits;
  } prefixes[] = {
      {"42abc", 5, 42, 2},
      {"4217", 2, 42, 2},                             // only the first n bytes
      {"x1", 2, 0, 0},
      {"18446744073709551615", 20, ~0ull, 20},         // 2^64 - 1 exactly
      {"18446744073709551616", 20, ~0ull, 20},         // held, not wrapped
      {"99999999999999999999999", 23, ~0ull, 23},
  };
  for (const Prefix& p : prefixes) {
    // 99 is no expected count, so a call that left digits unset would be noticed.
    u64 digits = 99;
    EXPECT_EQ(text_decimal_prefix(p.text, p.n, &digits), p.want) << p.text;
    EXPECT_EQ(digits, p.digits) << p.text;
  }
  // The checked form refuses a number past 64 bits instead of wrapping or
  // holding it (a 26-digit rights mask from a sibling).
  struct Checked {
    const char* text;
    bool fits;
    u64 want, digits;
  } checked[] = {
      {"8191 rest", true, 8191, 4},
      {"", true, 0, 0},
      {"18446744073709551615", true, ~0ull, 20},
      {"18446744073709551616", false, 0, 20},
      {"12345678901234567890123456", false, 0, 26},
      {"00000000000000000000000042", true, 42, 26},
  };
  // A refused number gives value 0, yet its digits are all counted. The size of the number
  // decides, not its length: 26 digits that are mostly leading zeros still fit as 42.
  for (const Checked& c : checked) {
    u64 value = 99, digits = 99;
    EXPECT_EQ(text_decimal_fits(c.text, str_len(c.text), &value, &digits), c.fits) << c.text;
    EXPECT_EQ(value, c.want) << c.text;
    EXPECT_EQ(digits, c.digits) << c.text;
  }
  EXPECT_EQ(text_list_index("alpha\nbeta\ngamma", 16, "beta"), 1u);
  EXPECT_EQ(text_list_index("alpha\nbeta\ngamma", 16, "bet"), 0xFFFFFFFFu);
  EXPECT_EQ(str_find("hello world", "o w"), 4);
  EXPECT_EQ(str_find("hello", "xyz"), -1);
}

TEST(TextCompare, BytesEqualAWordWhole) {
  struct Case {
    const char* bytes;
    u64 n;
    const char* word;
    bool equal;
  } cases[] = {
      {"mode=dark", 4, "mode", true},   {"mod", 3, "mode", false},   {"modes", 5, "mode", false},
      {"", 0, "", true},                {"", 0, "a", false},         {"a", 1, "", false},
      {"ab\0c", 4, "ab", false},        // a NUL among the bytes is not the word's end
  };
  // Exactly n bytes are compared and the word must end there too: "mode=dark" equals "mode" at n =
  // 4. The message prints n because the bytes themselves print only up to a NUL.
  for (const Case& c : cases) EXPECT_EQ(text_bytes_equal(c.bytes, c.n, c.word), c.equal) << c.bytes << " " << c.n;
}

class FilesTest : public ::testing::Test {
 protected:
  TempRoot root;
};

TEST_F(FilesTest, StatusLineUsesCatalogueAndBound) {
  root.write("/usr/share/locale/en/messages", "settings.saved = Saved\n");
  // The catalogue has to be written before msg_init, and the lines below depend on the one message
  // it loads.
  ASSERT_EQ(msg_init(), 1u);
  char line[STATUS_LINE_CAP];
  EXPECT_EQ(status_line_set(line, "settings.saved", nullptr), 5u);
  EXPECT_STREQ(line, "Saved");
  EXPECT_EQ(status_line_set(line, "settings.saved", "x"), 7u);
  EXPECT_STREQ(line, "Saved x");
  // An empty detail is not the same as none: it still brings the separating space, so the length
  // is 6 instead of 5.
  EXPECT_EQ(status_line_set(line, "settings.saved", ""), 6u);
  EXPECT_STREQ(line, "Saved ");
  EXPECT_EQ(status_line_set(line, "no.such.key", nullptr), 11u);
  EXPECT_STREQ(line, "no.such.key");
  std::string detail(300, 'd');
  // "Saved " and 300 more bytes would make 306; the line is cut to 199.
  EXPECT_EQ(status_line_set(line, "settings.saved", detail.c_str()), 199u);
}

TEST_F(FilesTest, ReadSmallFileCutsAndTells) {
  root.write("/etc/ten", "0123456789");
  char buf[10];
  ReadStatus st;
  // Ten bytes of file need eleven of buffer: with 10 the last digit gives way to the NUL and the
  // status says so, with 11 the file is whole.
  EXPECT_EQ(read_small_file_status("/etc/ten", buf, sizeof buf, &st), 9u);
  EXPECT_STREQ(buf, "012345678");
  EXPECT_EQ(st, READ_TRUNCATED);
  char big[11];
  EXPECT_EQ(read_small_file_status("/etc/ten", big, sizeof big, &st), 10u);
  EXPECT_EQ(st, READ_WHOLE);
  // A missing file and an empty one both give 0, so this form alone cannot tell them apart.
  EXPECT_EQ(read_small_file("/etc/missing", buf, sizeof buf), 0u);
  root.write("/etc/empty", "");
  EXPECT_EQ(read_small_file("/etc/empty", buf, sizeof buf), 0u);
}

TEST_F(FilesTest, WholeFileReadersShareTheirRules) {
  root.write("/etc/ten", "0123456789");
  root.mkdir("/etc/dir");
  char buf[16];
  ReadStatus st;
  struct Case {
    const char* path;
    ReadStatus want;
  } cases[] = {
      {"/etc/ten", READ_WHOLE},
      {"/etc/none", READ_MISSING},
      {"/etc/dir", READ_FAILED},  // no regular file
  };
  for (const Case& c : cases) {
    std::memset(buf, 'x', sizeof buf);
    u64 n = file_read_text(c.path, 0, buf, sizeof buf, &st);
    EXPECT_EQ(st, c.want) << c.path;
    EXPECT_EQ(n, c.want == READ_WHOLE ? 10u : 0u) << c.path;
    EXPECT_EQ(std::strlen(buf), n) << c.path;  // an empty text on failure
  }
  u8 bytes[4];
  // The byte reader adds no NUL, so all 4 places hold data. A full buffer does not tell whether
  // the file went on; errors come back as negative numbers.
  EXPECT_EQ(file_read_bytes("/etc/ten", bytes, sizeof bytes), 4);
  EXPECT_EQ(bytes[3], '3');
  u8 more[32];
  EXPECT_EQ(file_read_bytes("/etc/ten", more, sizeof more), 10);  // the end of the file comes first
  EXPECT_EQ(file_read_bytes("/etc/none", more, sizeof more), -ERR_NOENT);
  EXPECT_TRUE(sys_failed(file_read_bytes("/etc/dir", more, sizeof more)));
}

TEST_F(FilesTest, WriteFileCountsAndReplaces) {
  // The folder has to exist first: write_file makes none, as the failing path further down shows.
  root.mkdir("/etc");
  u64 before = file_write_count;
  EXPECT_EQ(write_file("/etc/a.conf", "", 0), 1);
  EXPECT_TRUE(root.exists("/etc/a.conf"));
  EXPECT_EQ(root.read("/etc/a.conf"), "");
  // An empty write counts like any other successful one; the failed write below does not add to
  // the count.
  EXPECT_EQ(file_write_count, before + 1);
  EXPECT_EQ(write_file("/etc/a.conf", "key=1\n", 6), 1);
  EXPECT_EQ(root.read("/etc/a.conf"), "key=1\n");
  EXPECT_FALSE(root.exists("/etc/a.conf~new"));
  EXPECT_EQ(write_file("/no/such/dir/x", "a", 1), 0);
  EXPECT_EQ(file_write_count, before + 2);
}

TEST_F(FilesTest, WriteFileKeepsModeAndOwnerOfTheFileItReplaces) {
  root.write("/etc/keep", "old");
  ASSERT_EQ(chmod(root.host_path("/etc/keep").c_str(), 0600), 0);
  // Giving a file to another owner needs root on Linux, so without it the test stops here.
  ASSERT_EQ(chown(root.host_path("/etc/keep").c_str(), 1234, 4321), 0);
  EXPECT_EQ(write_file("/etc/keep", "new", 3), 1);
  struct stat st;
  ASSERT_EQ(stat(root.host_path("/etc/keep").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 4321u);
}

TEST_F(FilesTest, FailedWriteLeavesTheOldContents) {
  root.write("/etc/safe", "old contents");
  u64 before = file_write_count;
  // Every write past 4 bytes fails.
  int w = 0;
  u64 c = 0;
  // Only the two calls run under the limit. Their results are kept in w and c and checked
  // afterwards, outside it.
  with_file_size_limit(4, [&] {
    w = write_file("/etc/safe", "a much longer new text", 22);
    c = copy_file("/etc/safe", "/etc/copy");
  });
  EXPECT_EQ(w, 0);
  EXPECT_EQ(c, 0u);
  EXPECT_EQ(root.read("/etc/safe"), "old contents");
  // A failed copy leaves neither a partial target nor a "~new" file behind, and neither failure is
  // counted.
  EXPECT_FALSE(root.exists("/etc/copy"));
  EXPECT_FALSE(root.exists("/etc/safe~new"));
  EXPECT_FALSE(root.exists("/etc/copy~new"));
  EXPECT_EQ(file_write_count, before);
}

TEST_F(FilesTest, CopyFile) {
  std::string data(5000, 'q');
  // The last byte differs from the rest, so a copy that lost or changed its end would not compare
  // equal.
  data[4999] = 'z';
  root.write("/etc/src", data);
  u64 before = file_write_count;
  EXPECT_EQ(copy_file("/etc/src", "/etc/dst"), 5000u);
  EXPECT_EQ(root.read("/etc/dst"), data);
  EXPECT_EQ(file_write_count, before + 1);
  root.write("/etc/empty", "");
  // Here 0 is the length copied, not a failure: the empty target is made. The count stays as it
  // was, unlike after an empty write_file. For a missing source the result is 0 as well, but no
  // target appears.
  EXPECT_EQ(copy_file("/etc/empty", "/etc/dst2"), 0u);
  EXPECT_TRUE(root.exists("/etc/dst2"));
  EXPECT_EQ(file_write_count, before + 1);
  EXPECT_EQ(copy_file("/etc/missing", "/etc/dst3"), 0u);
  EXPECT_FALSE(root.exists("/etc/dst3"));
}
