// The line-composition kit with the buffers and stops its composers state:
// the window library's painter line (320 bytes) and state line (180
// characters), the element layer's line (text to 300, " t=" to 316), the
// shell's line (160 bytes, whole characters) and base's bounded appends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/base/line_compose.h"

namespace {

constexpr u64 NONE = ~0ull;

struct Composer {
  const char* name;
  u64 size, text_stop, number_stop;
  u32 flags;
};

constexpr Composer PAINTER{"painter", 320, 319, 319, 0};
constexpr Composer STATE{"state", 181, 180, 180, 0};
constexpr Composer ELEMENT{"element", 344, 300, 343, LINE_NUL};
constexpr Composer T_FIELD{"t field", 344, 316, 316, 0};
constexpr Composer SHELL{"shell", 160, 158, 158, LINE_WHOLE_CHARS};
constexpr Composer BOUNDED{"bounded 10", 10, NONE, NONE, LINE_NUL};

enum Op { TEXT, BYTES, DECIMAL, INT };

struct Case {
  Composer c;
  u64 start;  // position the append starts at
  Op op;
  std::string text;  // TEXT and BYTES
  i64 number;        // DECIMAL and INT
  u64 want_pos;
  std::string want;  // the bytes from start to want_pos
};

}  // namespace

TEST(LineCompose, AppendsStopWhereTheirComposerSays) {
  const std::string long_a(400, 'a');
  const std::string euro = "\xE2\x82\xAC";  // three bytes
  const Case cases[] = {
      // Painter line: texts, byte runs and digits all stop below 319.
      {PAINTER, 0, TEXT, long_a, 0, 319, long_a.substr(0, 319)},
      {PAINTER, 316, DECIMAL, "", 12345, 319, "123"},
      {PAINTER, 319, TEXT, "x", 0, 319, ""},
      {PAINTER, 317, BYTES, std::string("a\0b", 3), 0, 319, std::string("a\0", 2)},
      // State line: 180 characters.
      {STATE, 0, TEXT, long_a, 0, 180, long_a.substr(0, 180)},
      {STATE, 178, INT, "", -42, 180, "-4"},
      {STATE, 0, INT, "", INT64_MIN, 20, "-9223372036854775808"},
      // Element line: text to 300, numbers to the end of the buffer.
      {ELEMENT, 0, TEXT, long_a, 0, 300, long_a.substr(0, 300)},
      {ELEMENT, 300, DECIMAL, "", -1, 320, "18446744073709551615"},  // 2^64 - 1
      {T_FIELD, 303, BYTES, long_a, 0, 316, long_a.substr(0, 13)},
      // Shell line: 158 bytes, never half a character.
      {SHELL, 0, TEXT, long_a, 0, 158, long_a.substr(0, 158)},
      {SHELL, 158, TEXT, "b", 0, 158, ""},
      {SHELL, 156, TEXT, "a" + euro, 0, 157, "a"},
      {SHELL, 155, TEXT, euro, 0, 158, euro},
      {SHELL, 156, BYTES, euro + "z", 0, 156, ""},
      {SHELL, 0, DECIMAL, "", 0, 1, "0"},
      // Bounded to a capacity of 10: nine bytes and the NUL.
      {BOUNDED, 0, TEXT, "abcdefghijk", 0, 9, "abcdefghi"},
      {BOUNDED, 9, TEXT, "z", 0, 9, ""},
      {BOUNDED, 10, TEXT, "z", 0, 10, ""},
      {BOUNDED, 7, INT, "", 12345, 9, "12"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.c.name) + " from " + std::to_string(k.start));
    std::vector<char> buf(k.c.size + 1, '#');  // one guard byte past the buffer
    LineBuf l{buf.data(), k.c.size, k.c.text_stop, k.c.number_stop, k.c.flags};
    u64 pos = 0;
    switch (k.op) {
      case TEXT: pos = line_append(l, k.start, k.text.c_str()); break;
      case BYTES: pos = line_append_bytes(l, k.start, k.text.data(), k.text.size()); break;
      case DECIMAL: pos = line_append_decimal(l, k.start, (u64)k.number); break;
      case INT: pos = line_append_int(l, k.start, k.number); break;
    }
    ASSERT_EQ(pos, k.want_pos);
    EXPECT_EQ(std::string(buf.data() + k.start, pos - k.start), k.want);
    // A NUL follows where the composer asks for one, and only where it had room.
    bool nul = (k.c.flags & LINE_NUL) && k.start < k.c.size;
    EXPECT_EQ(buf[pos], nul ? '\0' : '#');
    EXPECT_EQ(buf[k.c.size], '#') << "the guard byte";
  }
}

TEST(LineCompose, EmptyBufferTakesNothingAndLinesEndWithANewline) {
  char none = '#';
  LineBuf empty{&none, 0, NONE, NONE, LINE_NUL};
  EXPECT_EQ(line_append(empty, 0, "abc"), 0u);
  EXPECT_EQ(line_append_decimal(empty, 0, 7), 0u);
  EXPECT_EQ(none, '#');

  char buf[8];
  LineBuf l{buf, sizeof buf, 6, 6, 0};
  u64 p = line_append(l, 0, "ab");
  p = line_append_decimal(l, p, 1234567);
  testing::internal::CaptureStdout();
  line_write(l, p);
  line_write(l, 100);  // a position past the buffer ends at its last byte
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("ab1234\n") + "ab1234\n\n");

  char digits[20];
  EXPECT_EQ(std::string(digits, line_digits(digits, 0)), "0");
  EXPECT_EQ(std::string(digits, line_digits(digits, 9007199254740993ull)), "9007199254740993");
}

// Bytes from outside the program: control bytes, DEL, bytes from 0x80 on and
// the backslash as \xHH, an escape never cut, and a trace of them printed
// only while the trace is on.
TEST(LineCompose, EscapedBytesCarryNoControlSequence) {
  struct Case {
    std::string in;
    u64 size;
    std::string want;
  } cases[] = {
      {"Anmeldung abgelehnt", 64, "Anmeldung abgelehnt"},
      {"a\x1b[31mb\x07" "c\\d", 64, "a\\x1b[31mb\\x07c\\x5cd"},
      {std::string("x\0y", 3), 64, "x\\x00y"},
      {"\r\n\x7f\xc3\xa4", 64, "\\x0d\\x0a\\x7f\\xc3\\xa4"},
      {"ab\x1b", 6, "ab"},  // the escape does not fit whole: it is left out
      {"ab\x1b", 7, "ab\\x1b"},
  };
  for (const Case& c : cases) {
    char buf[64];
    LineBuf l{buf, c.size, c.size - 1, c.size - 1, LINE_NUL};
    u64 n = line_append_escaped(l, 0, c.in.data(), c.in.size());
    EXPECT_EQ(std::string(buf, n), c.want) << c.want;
    EXPECT_EQ(buf[n], 0);
  }
}
