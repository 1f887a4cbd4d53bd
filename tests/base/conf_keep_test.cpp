// Rewriting a shared key=value file: the writer's lines first, then every
// line it does not own byte for byte; a file over the limit, or one that
// cannot be read, is left as it is.
#include <gtest/gtest.h>

#include <string>

#include "lib/base/conf_keep.h"
#include "lib/base/file.h"
#include "tests/support/temp_root.h"

namespace {

constexpr const char* PATH = "/etc/shared.conf";
constexpr const char* KEYS[] = {"edge", "height"};
constexpr const char* HEADER = "# written by the writer\n";
const ConfOwned OWNED = {KEYS, HEADER};
const std::string OWN = std::string(HEADER) + "edge=top\nheight=30\n";

std::string composed(const std::string& old) {
  static char out[CONF_KEEP_MAX];
  u64 n = conf_keep_compose(OWN.data(), OWN.size(), old.data(), old.size(), OWNED, out, sizeof out);
  return n == CONF_KEEP_NO_ROOM ? "(no room)" : std::string(out, n);
}

}  // namespace

TEST(ConfKeep, TheLinesNotOwnedFollowByteForByte) {
  struct Case {
    const char* name;
    std::string old;
    std::string tail;
  } cases[] = {
      {"empty", "", ""},
      {"other keys and comments in order", "# mine\nclock=24h\nedge=left\n\n# more\n", "# mine\nclock=24h\n\n# more\n"},
      {"no line feed at the end", "clock=24h", "clock=24h\n"},
      {"carriage return and NUL kept", std::string("a=1\r\nb=\0x\n", 10), std::string("a=1\r\nb=\0x\n", 10)},
      {"a key is the bytes before the first =", "edge = left\nedge==x\nheight=3=4\nedged=1\n", "edge = left\nedged=1\n"},
      {"lines without =", "plain words\n=\n", "plain words\n=\n"},
      {"the writer's header is not repeated", std::string(HEADER) + "# written by the writer \n",
       "# written by the writer \n"},
      {"every owned line goes, also repeated ones", "height=1\nx=1\nheight=2\n", "x=1\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(composed(c.old), OWN + c.tail) << c.name;
  // Without a header only the keys are owned; an empty line is never a header.
  static char out[64];
  const ConfOwned keys_only = {KEYS, nullptr};
  std::string old = "# c\n\nedge=1\n";
  u64 n = conf_keep_compose("", 0, old.data(), old.size(), keys_only, out, sizeof out);
  EXPECT_EQ(std::string(out, n), "# c\n\n");
  // A text that does not fit is refused whole.
  EXPECT_EQ(conf_keep_compose(OWN.data(), OWN.size(), "clock=24h\n", 10, OWNED, out, OWN.size() + 9),
            CONF_KEEP_NO_ROOM);
}

TEST(ConfKeep, RewritesUpToTheLimitAndNoFurther) {
  TempRoot root;
  root.mkdir("/etc");
  // A missing file is written new.
  u64 writes = file_write_count;
  ASSERT_EQ(conf_keep_rewrite(PATH, OWN.data(), OWN.size(), OWNED), CONF_KEEP_OK);
  EXPECT_EQ(root.read(PATH), OWN);
  EXPECT_EQ(file_write_count, writes + 1);

  // A file of any length up to the limit keeps every line.
  std::string tail;
  for (int i = 0; tail.size() < CONF_KEEP_MAX - 200; i++) tail += "# note " + std::to_string(i) + "\nk=v\n";
  root.write(PATH, "edge=left\n" + tail);
  ASSERT_EQ(conf_keep_check(PATH), CONF_KEEP_OK);
  ASSERT_EQ(conf_keep_rewrite(PATH, OWN.data(), OWN.size(), OWNED), CONF_KEEP_OK);
  EXPECT_EQ(root.read(PATH), OWN + tail);

  // A file over the limit is not touched.
  std::string big = "edge=left\n" + std::string(CONF_KEEP_MAX, '#') + "\n";
  root.write(PATH, big);
  EXPECT_EQ(conf_keep_check(PATH), CONF_KEEP_TOO_LARGE);
  writes = file_write_count;
  EXPECT_EQ(conf_keep_rewrite(PATH, OWN.data(), OWN.size(), OWNED), CONF_KEEP_TOO_LARGE);
  EXPECT_EQ(root.read(PATH), big);
  EXPECT_EQ(file_write_count, writes);

  // Nor is one whose new text would pass the limit.
  std::string full = std::string(CONF_KEEP_MAX - 10, '#') + "\n";
  root.write(PATH, full);
  EXPECT_EQ(conf_keep_rewrite(PATH, OWN.data(), OWN.size(), OWNED), CONF_KEEP_TOO_LARGE);
  EXPECT_EQ(root.read(PATH), full);

  // Nor one that cannot be read: a folder in its place.
  root.remove(PATH);
  root.mkdir(PATH);
  EXPECT_EQ(conf_keep_check(PATH), CONF_KEEP_UNREADABLE);
  EXPECT_EQ(conf_keep_rewrite(PATH, OWN.data(), OWN.size(), OWNED), CONF_KEEP_UNREADABLE);

  // A replacement that cannot be put in place says so; the old file stands.
  root.remove(PATH);
  root.write(PATH, "x=1\n");
  root.mkdir(std::string(PATH) + "~new");
  root.write(std::string(PATH) + "~new/stuck", "");
  EXPECT_EQ(conf_keep_rewrite(PATH, OWN.data(), OWN.size(), OWNED), CONF_KEEP_WRITE_FAILED);
  EXPECT_EQ(root.read(PATH), "x=1\n");
}
