// Diagnostics on an output that cannot take them: a full pipe, a pipe whose
// reader is gone. Standard output is a pipe of one page (4096 bytes) here,
// which reports itself full once it holds anything, so every step below is
// exact; the test reads the pipe back after putting standard output back, so
// that nothing it says itself goes into the pipe.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "lib/base/print.h"

namespace {

class FullOutput : public ::testing::Test {
 protected:
  int saved = -1, reader = -1;

  void SetUp() override {
    fflush(stdout);
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    reader = fds[0];
    ASSERT_GE(fcntl(fds[1], F_SETPIPE_SZ, 4096), 4096);
    saved = dup(1);
    dup2(fds[1], 1);
    close(fds[1]);
  }
  void TearDown() override {
    restore();
    if (reader >= 0) close(reader);
    // Nothing of this test reaches the next one's output.
    ASSERT_EQ(print_dropped_count(), 0u);
  }
  void restore() {
    if (saved < 0) return;
    dup2(saved, 1);
    close(saved);
    saved = -1;
  }
  // What the pipe holds, read without waiting.
  std::string drain() {
    std::string got;
    fcntl(reader, F_SETFL, O_NONBLOCK);
    char buf[8192];
    for (ssize_t n; (n = read(reader, buf, sizeof buf)) > 0;) got.append(buf, (size_t)n);
    return got;
  }
  static void line(const std::string& text) {
    print_str(text.c_str());
    print_newline();
  }
};

}  // namespace

// Lines the full pipe cannot take are dropped whole and counted; once it
// drains, the count goes out first, on its own or ahead of the next line.
TEST_F(FullOutput, DropsWholeLinesAndReportsTheCountOnceItDrains) {
  std::string held[5];
  u64 counted[3];
  line("settings: one");
  print_str("settings: two x=");  // a line made of pieces is dropped whole
  print_int(2);
  print_newline();
  line("settings: three");
  counted[0] = print_dropped_count();
  held[0] = drain();
  print_drain();  // the count alone, as the loop's pass writes it
  counted[1] = print_dropped_count();
  held[1] = drain();
  print_drain();  // nothing left to say
  line("settings: four");
  held[2] = drain();
  line("settings: five");  // full again: dropped
  line("settings: six");
  held[3] = drain();
  line("settings: seven");  // the count and the line in one write
  counted[2] = print_dropped_count();
  held[4] = drain();
  print_drain();  // the last count, so that none is left for the next test
  drain();
  restore();
  EXPECT_EQ(held[0], "settings: one\n");
  EXPECT_EQ(counted[0], 2u);
  EXPECT_EQ(held[1], "base: output dropped=2\n");
  EXPECT_EQ(counted[1], 0u);
  EXPECT_EQ(held[2], "settings: four\n");
  EXPECT_EQ(held[3], "settings: five\n");
  EXPECT_EQ(held[4], "base: output dropped=1\n");
  EXPECT_EQ(counted[2], 1u) << "the line after the count found the pipe full again";
}

// A line longer than a part goes out in parts; when the pipe fills after the
// first, the rest is dropped, and the count starts a line of its own.
TEST_F(FullOutput, LongLineCutShortIsEndedBeforeTheCount) {
  std::string long_line(PRINT_LINE_MAX + 500, 'a');
  line(long_line);
  std::string first = drain();
  line("settings: next");
  std::string then = drain();
  print_drain();
  std::string last = drain();
  restore();
  EXPECT_EQ(first, long_line.substr(0, PRINT_LINE_MAX));
  EXPECT_EQ(then, "\nbase: output dropped=1\n");
  EXPECT_EQ(last, "base: output dropped=1\n") << "the line after the count was dropped too";
}

// A pipe whose reader is gone takes nothing: the lines are dropped instead of
// a write that would end the program.
TEST_F(FullOutput, ReaderGoneDropsInsteadOfStopping) {
  close(reader);
  reader = -1;
  line("settings: nobody reads this");
  line("settings: nor this");
  u64 dropped = print_dropped_count();
  restore();
  EXPECT_EQ(dropped, 2u);
  // Clean up on the test's own output: the count goes out there.
  testing::internal::CaptureStdout();
  print_drain();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "base: output dropped=2\n");
}

// Lines gathered go out in one write: the pipe, which takes one write and
// then reports itself full, holds all of them. Gathered lines that the output
// cannot take are dropped whole and counted, like any other.
TEST_F(FullOutput, GatheredLinesGoOutInOneWrite) {
  print_gather_begin();
  line("settings: rect name=a x=1");
  line("settings: rect name=b x=2");
  line("wlib: tab i=0 x=3");
  print_gather_end();
  std::string held = drain();
  line("settings: fills the pipe");
  print_gather_begin();
  line("settings: one");
  line("settings: two");
  print_gather_end();
  u64 dropped = print_dropped_count();
  drain();
  print_drain();
  drain();
  restore();
  EXPECT_EQ(held, "settings: rect name=a x=1\nsettings: rect name=b x=2\nwlib: tab i=0 x=3\n");
  EXPECT_EQ(dropped, 2u);
}

