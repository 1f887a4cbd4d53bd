// Rewriting a key=value file others write too: the writer's keys change in
// place, every other line stays byte for byte, and a file over the limit is
// left alone.
#include <gtest/gtest.h>

#include <string>

#include "lib/base/conf_rewrite.h"
#include "tests/support/temp_root.h"

namespace {

constexpr const char* HEAD = "# written by settings\n";
constexpr ConfPair PAIRS[] = {{"speed", "250"}, {"natural", "true"}};

std::string rewritten(const std::string& old, std::span<const ConfPair> pairs = PAIRS) {
  char out[CONF_REWRITE_MAX + 1];
  u64 n = 0;
  if (!conf_rewrite_text(old.data(), old.size(), HEAD, pairs, out, sizeof out, &n)) return "<does not fit>";
  EXPECT_EQ(out[n], 0);
  return std::string(out, n);
}

}  // namespace

TEST(ConfRewrite, OwnKeysChangeInPlaceAndEveryOtherLineStays) {
  struct Case {
    const char* what;
    std::string old, want;
  } cases[] = {
      {"nothing yet: the head and the keys", "", "# written by settings\nspeed=250\nnatural=true\n"},
      {"own keys in place, foreign keys and comments kept",
       "# mine, hands off\nscroll_lines=7\nspeed=100\n\n# natural=false is the old way\nnatural=false\nx=1\n",
       "# mine, hands off\nscroll_lines=7\nspeed=250\n\n# natural=false is the old way\nnatural=true\nx=1\n"},
      {"a missing key is appended", "speed=1\nscroll_lines=7\n", "speed=250\nscroll_lines=7\nnatural=true\n"},
      {"a key inside a longer key or a comment is foreign", "xspeed=5\n#speed=6\n",
       "xspeed=5\n#speed=6\nspeed=250\nnatural=true\n"},
      {"a later line of the same key is dropped", "speed=1\nspeed=2\nnatural=0\n", "speed=250\nnatural=true\n"},
      {"carriage returns and odd bytes of foreign lines stay", "a=b\r\n\tweird line\xff\nspeed=9\r\nnatural=1",
       "a=b\r\n\tweird line\xff\nspeed=250\nnatural=true\n"},
      {"a last line without a line feed gets one before an appended key", "scroll_lines=7",
       "scroll_lines=7\nspeed=250\nnatural=true\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(rewritten(c.old), c.want) << c.what;
  // Nothing to append: an unterminated foreign last line stays as it was.
  const ConfPair one[] = {{"speed", "3"}};
  EXPECT_EQ(rewritten("speed=1\nscroll_lines=7", one), "speed=3\nscroll_lines=7");
}

TEST(ConfRewrite, ATextThatWouldNotFitIsRefusedWhole) {
  std::string old = "scroll_lines=7\n" + std::string(CONF_REWRITE_MAX - 15 - 10, '#') + "\n";
  ASSERT_EQ(old.size(), CONF_REWRITE_MAX - 9);
  EXPECT_EQ(rewritten(old), "<does not fit>");  // 23 bytes of keys do not fit in 9
  const ConfPair tiny[] = {{"a", "1"}};
  EXPECT_EQ(rewritten(old, tiny), old + "a=1\n");  // 4 bytes do
}

TEST(ConfRewrite, TheFileIsRewrittenUpToTheLimitAndLeftAloneOverIt) {
  TempRoot root;
  root.mkdir("/etc");
  constexpr const char* PATH = "/etc/mouse.conf";
  // A new file.
  ASSERT_EQ(conf_rewrite_file(PATH, HEAD, PAIRS), CONF_REWRITTEN);
  EXPECT_EQ(root.read(PATH), "# written by settings\nspeed=250\nnatural=true\n");
  // A file one byte below the limit, its own keys among comments: the new
  // values make it one byte longer, which still fits.
  std::string comments;
  while (comments.size() < CONF_REWRITE_MAX - 100) comments += "# a comment line that stays as it is\n";
  std::string big = comments + "scroll_lines=7\nspeed=1\nnatural=false\n";
  big += std::string(CONF_REWRITE_MAX - big.size() - 2, '#') + "\n";
  ASSERT_EQ(big.size(), CONF_REWRITE_MAX - 1);
  root.write(PATH, big);
  ASSERT_EQ(conf_rewrite_file(PATH, HEAD, PAIRS), CONF_REWRITTEN);
  std::string want = big;
  want.replace(want.find("speed=1\nnatural=false\n"), 22, "speed=250\nnatural=true\n");
  ASSERT_EQ(want.size(), CONF_REWRITE_MAX);
  EXPECT_EQ(root.read(PATH), want);
  // At the limit, a rewrite that would grow it is refused and changes nothing.
  std::string full = big + "#";
  root.write(PATH, full);
  EXPECT_EQ(conf_rewrite_file(PATH, HEAD, PAIRS), CONF_TOO_LARGE);
  EXPECT_EQ(root.read(PATH), full);
  // Over the limit: not rewritten, not cut.
  std::string over = big + "##";
  root.write(PATH, over);
  const ConfPair same[] = {{"scroll_lines", "7"}};
  EXPECT_EQ(conf_rewrite_file(PATH, HEAD, same), CONF_TOO_LARGE);
  EXPECT_EQ(root.read(PATH), over);
  // Far over it.
  std::string huge(3 * CONF_REWRITE_MAX, '#');
  root.write(PATH, huge + "\nspeed=1\n");
  EXPECT_EQ(conf_rewrite_file(PATH, HEAD, PAIRS), CONF_TOO_LARGE);
  EXPECT_EQ(root.read(PATH), huge + "\nspeed=1\n");
  // A folder in the file's place can be neither read nor replaced.
  root.remove(PATH);
  root.mkdir(PATH);
  EXPECT_EQ(conf_rewrite_file(PATH, HEAD, PAIRS), CONF_WRITE_FAILED);
}
