// The clipboard over the host's two stores.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "lib/base/clip.h"
#include "lib/base/sys.h"
#include "tests/support/temp_root.h"

namespace {

// Counts the calls that reach the clipboard stores and passes them on.
struct CallCount {
  int short_put = 0, short_get = 0, long_put = 0, long_get = 0;

  // Counts before the call is passed on, so a call the store then refuses is counted too.
  static int64_t hook(void* user, uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e) {
    CallCount* n = (CallCount*)user;
    if (nr == 1803) n->long_put++;
    if (nr == 1804) n->long_get++;
    if (nr == 1960 && a == 10) n->short_put++;
    if (nr == 1960 && a == 11) n->short_get++;
    return host_port_pass(nr, a, b, c, d, e);
  }
};

// The pattern repeats every 23 bytes, and neither 192 nor 4096 is a multiple of 23, so a piece
// that is shifted or cut at the wrong place compares unequal.
std::string text_of(size_t n, char seed) {
  std::string s;
  for (size_t i = 0; i < n; i++) s += (char)(seed + i % 23);
  return s;
}

class ClipTest : public ::testing::Test {
 protected:
  TempRoot root;
  CallCount calls;

  // The hook keeps the address of calls, so TearDown has to unhook it before the fixture is
  // destroyed.
  void SetUp() override { host_port_hook_set(&CallCount::hook, &calls); }
  void TearDown() override { host_port_hook_set(nullptr, nullptr); }

  std::string paste(size_t capacity = 8192) {
    std::vector<char> buf(capacity);
    u64 n = clip_paste(buf.data(), capacity);
    return std::string(buf.data(), n);
  }

  // Asks the store directly, past the clip functions, to show what a copy left there. A failed
  // call and an empty store both give "".
  std::string read_short() {
    char buf[256];
    i64 n = sys_call(1960, 11, 0, (u64)buf, sizeof buf, 0, 0);
    return n > 0 ? std::string(buf, (size_t)n) : "";
  }

  std::string read_long() {
    char buf[8192];
    i64 n = sys_call(1804, (u64)buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, (size_t)n) : "";
  }
};

TEST_F(ClipTest, ShortTextTakesTheShortStoreOnly) {
  std::string t = text_of(100, 'a');
  EXPECT_EQ(clip_copy(t.data(), t.size()), 100u);
  EXPECT_EQ(calls.short_put, 1);
  EXPECT_EQ(calls.long_put, 0);
  EXPECT_EQ(read_long(), "");
  EXPECT_EQ(paste(), t);
}

TEST_F(ClipTest, LongTextGoesWholeToTheOlderStoreAndItsHeadToTheShortOne) {
  std::string t = text_of(5000, 'A');
  EXPECT_EQ(clip_copy(t.data(), t.size()), 4096u);
  EXPECT_EQ(read_long(), t.substr(0, 4096));
  EXPECT_EQ(read_short(), t.substr(0, 192));
  EXPECT_EQ(paste(), t.substr(0, 4096));
  EXPECT_EQ(paste(300), t.substr(0, 300));  // as much of the long text as fits

  // Shorter than the 4096 bytes stored before, so any remainder of the old text would show in the
  // paste.
  std::string mid = text_of(300, 'k');
  EXPECT_EQ(clip_copy(mid.data(), mid.size()), 300u);
  EXPECT_EQ(paste(), mid);
}

TEST_F(ClipTest, LongTextIsCutOnACharacterBoundary) {
  // A character of 2, 3 or 4 bytes that the 4,096-byte cut would split stays
  // out whole; one that ends exactly at the cut stays in.
  struct Case {
    const char* ch;
    size_t head;  // ASCII bytes before the first such character
    size_t kept;
  };
  // With 4095 ASCII bytes a 2-byte character would end at 4097, so it is dropped and 4095 stay;
  // with 4093 a 3-byte one ends exactly at 4096 and is kept.
  const Case cases[] = {
      {"\xC3\xA9", 4095, 4095},
      {"\xE2\x82\xAC", 4094, 4094},
      {"\xE2\x82\xAC", 4093, 4096},
      {"\xF0\x9F\x98\x80", 4093, 4093},
      {"\xF0\x9F\x98\x80", 4092, 4096},
  };
  for (const Case& c : cases) {
    std::string t(c.head, 'a');
    while (t.size() < 5000) t += c.ch;
    EXPECT_EQ(clip_copy(t.data(), t.size()), c.kept) << c.head;
    EXPECT_EQ(read_long(), t.substr(0, c.kept)) << c.head;
  }
}

TEST_F(ClipTest, LongTextWhenTheOlderStoreFailsKeepsItsHead) {
  // With the older store failing, the copy reports the 192 bytes that the short store took, not
  // the 300 offered.
  root.host_conf("clip_long=off");
  std::string t = text_of(300, 'a');
  EXPECT_EQ(clip_copy(t.data(), t.size()), 192u);
  EXPECT_EQ(read_short(), t.substr(0, 192));
  EXPECT_EQ(paste(), t.substr(0, 192));
}

TEST_F(ClipTest, PasteTakesTheLongTextOnlyWhenItsHeadAgrees) {
  std::string long_text = text_of(300, 'a');
  ASSERT_EQ(sys_call(1803, (u64)long_text.data(), long_text.size(), 0), 300);
  ASSERT_EQ(sys_call(1960, 10, 1, (u64)long_text.data(), 192, 0, 0), 192);
  EXPECT_EQ(paste(), long_text);

  // The older store still holds the 300 bytes starting with 'a', while the short one now starts
  // with 'b'. The heads differ, so the paste must return the short text.
  std::string other = text_of(192, 'b');
  ASSERT_EQ(sys_call(1960, 10, 1, (u64)other.data(), 192, 0, 0), 192);
  EXPECT_EQ(paste(), other);
}

TEST_F(ClipTest, FullSizedBufferNeverAsksTheOlderStore) {
  std::string t = text_of(192, 'c');
  ASSERT_EQ(clip_copy(t.data(), t.size()), 192u);
  // Clears the counts made by the copy, so the check below sees the paste alone. Assigning in
  // place keeps the hook's pointer valid.
  calls = CallCount{};
  EXPECT_EQ(paste(192), t);
  EXPECT_EQ(calls.long_get, 0);
}

TEST_F(ClipTest, FailingShortStoreFallsBackToTheOlderOne) {
  root.host_conf("clip_short=off");
  std::string t = text_of(50, 'q');
  // Text of 50 bytes would normally reach the short store only; here the older one takes it and
  // the full count is still returned.
  EXPECT_EQ(clip_copy(t.data(), t.size()), 50u);
  EXPECT_EQ(read_long(), t);
  EXPECT_EQ(paste(), t);
  // Another board than 0 does not fall back.
  char buf[64];
  EXPECT_EQ(clip_get(1, buf, sizeof buf), 0);
}

TEST_F(ClipTest, DisabledClipboardDoesNothing) {
  clip_set_disabled(true);
  EXPECT_EQ(clip_copy("abc", 3), 0u);
  EXPECT_EQ(calls.short_put + calls.long_put, 0);
  // The switch is not part of the fixture, so it is turned back on here for later tests. The empty
  // paste then shows that the refused copy stored nothing.
  clip_set_disabled(false);
  EXPECT_EQ(paste(), "");
}

TEST_F(ClipTest, DragQueries) {
  EXPECT_FALSE(clip_drag_active());
  root.host_conf("drag=1");
  EXPECT_TRUE(clip_drag_active());
  EXPECT_EQ(clip_drag_end(), 0);
  EXPECT_FALSE(clip_drag_active());
}

TEST_F(ClipTest, ClipboardIsSharedBetweenProcesses) {
  std::string t = text_of(40, 'm');
  ASSERT_EQ(clip_copy(t.data(), t.size()), 40u);
  pid_t pid = fork();
  if (pid == 0) {
    char buf[64];
    u64 n = clip_paste(buf, sizeof buf);
    // _exit ends the child without running the test framework's cleanup a second time, and the
    // exit status carries the verdict. The length is compared first, so memcmp runs only when all
    // 40 bytes were filled.
    _exit(n == 40 && memcmp(buf, t.data(), 40) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
