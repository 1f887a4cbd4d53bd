// The UI-trace switch and its printers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/base/trace.h"
#include "tests/support/temp_root.h"

namespace {

// Feeds hand-made argument lists to trace_init, then checks the switch, the start page and what
// the printers write to captured stdout. Args lays out a count and the word pointers as 64-bit
// values in one block, which get() presents as an ArgVector; it does not own the words, so they
// must outlive it. The switch and page are globals, so tests set the ones they check before the
// call.
struct Args {
  std::vector<const char*> words;
  std::vector<uint64_t> block;
  explicit Args(std::vector<const char*> w) : words(std::move(w)) {
    block.push_back(words.size());
    for (auto* s : words) block.push_back((uint64_t)s);
  }
  const ArgVector* get() const { return (const ArgVector*)block.data(); }
};

std::string printed_by_trace() {
  testing::internal::CaptureStdout();
  trace_text("settings: x=");
  trace_number(-2);
  trace_newline();
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(Trace, SwitchAndStartPage) {
  struct Case {
    const char* name;
    std::vector<const char*> args;
    bool on;
    u64 page;
  };
  // Pages up to 18 are accepted, and a larger one leaves the earlier value: page=5, then page=99
  // stays 5.
  const Case cases[] = {
      {"nothing", {"settings"}, false, 0},
      {"debug", {"settings", "debug"}, true, 0},
      {"debug with more bytes", {"settings", "debugx"}, false, 0},
      {"capitals", {"settings", "DEBUG"}, false, 0},
      {"argument 0 is not looked at", {"debug"}, false, 0},
      {"page 5", {"settings", "page=5"}, false, 5},
      {"page 18", {"settings", "page=18"}, false, 18},
      {"page 19 ignored", {"settings", "page=19"}, false, 0},
      {"later too large keeps earlier", {"settings", "page=5", "page=99"}, false, 5},
      {"page alone", {"settings", "page="}, false, 0},
      {"later valid replaces", {"settings", "page=0", "page=7"}, false, 7},
      {"digits then letter", {"settings", "page=3x"}, false, 3},
      {"huge number", {"settings", "page=99999999999999999999999999"}, false, 0},
      {"both", {"settings", "page=3", "debug"}, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh root holds no /etc/uitrace, which would turn the trace on whatever the arguments
    // say.
    TempRoot root;
    trace_on = false;
    trace_start_page = 0;
    Args a(c.args);
    trace_init(a.get());
    EXPECT_EQ(trace_on, c.on);
    EXPECT_EQ(trace_start_page, c.page);
    EXPECT_EQ(printed_by_trace(), c.on ? "settings: x=-2\n" : "");
  }
}

TEST(Trace, MarkerFileTurnsTraceOn) {
  TempRoot root;
  // The file is empty: its presence is enough.
  root.write("/etc/uitrace", "");
  trace_on = false;
  Args a({"settings"});
  trace_init(a.get());
  EXPECT_TRUE(trace_on);
  EXPECT_EQ(printed_by_trace(), "settings: x=-2\n");
}

TEST(Trace, EscapedBytesOnlyWhileOn) {
  std::string sibling(300, 'a');
  // ESC and BEL must come out as the visible text \x1b and \x07, so a terminal reading the trace
  // does not act on them.
  sibling += "\x1b]0;title\x07";
  trace_on = true;
  testing::internal::CaptureStdout();
  trace_escaped(sibling.data(), sibling.size());
  trace_newline();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(300, 'a') + "\\x1b]0;title\\x07\n");
  trace_on = false;
  testing::internal::CaptureStdout();
  trace_escaped(sibling.data(), sibling.size());
  trace_newline();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
