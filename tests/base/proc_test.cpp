// Waiting for a started program: its exit code, and 128 + the signal for a
// program a signal ended (a crashed sibling never reads as success).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "lib/base/proc.h"
#include "lib/base/sys.h"
#include "tests/support/temp_root.h"

namespace {

TEST(ProcWait, StatusWordsDecodeAsShellsReportThem) {
  // The C library's own encoding of wait statuses is the oracle.
  struct Case {
    int status;
    i64 code;
  } cases[] = {
      {W_EXITCODE(0, 0), 0},           {W_EXITCODE(7, 0), 7},
      {W_EXITCODE(255, 0), 255},       {W_EXITCODE(0, SIGKILL), 128 + SIGKILL},
      {W_EXITCODE(0, SIGSEGV) | WCOREFLAG, 128 + SIGSEGV}, {W_EXITCODE(0, SIGTERM), 128 + SIGTERM},
  };
  for (const Case& c : cases) EXPECT_EQ(proc_exit_code((u64)(u32)c.status), c.code) << std::hex << c.status;
}

class ProcWaitSibling : public ::testing::Test {
 protected:
  TempRoot root;
  void SetUp() override { root.populate_default(); }
  // Starts "/bin/apprights stop player" as the apps page does.
  i64 start_stop() {
    const char* argv[] = {"/bin/apprights", "stop", "player"};
    root.mkdir("/tmp");
    return sys_call(KSYS_SPAWN, (u64) "/bin/apprights", (u64)argv, 3);
  }
};

TEST_F(ProcWaitSibling, ExitCodesOfASiblingThatEndsOrCrashes) {
  struct Case {
    const char* failure;  // none: the tool does its work
    i64 code;
  } cases[] = {{nullptr, 0}, {"exit 7", 7}, {"crash", 128 + SIGKILL}};
  for (const Case& c : cases) {
    if (c.failure) root.write("/host/fail/apprights", std::string(c.failure) + "\n");
    i64 pid = start_stop();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(proc_wait(pid), c.code) << (c.failure ? c.failure : "none");
    EXPECT_EQ(proc_wait(pid), -1);  // waited for already
  }
  EXPECT_EQ(proc_wait(0), -1);
}

// The limited wait: a child that ends within the limit gives its code as the
// plain wait does; one that never ends is killed and collected at the limit
// and reads as stopped, never as an exit code.
TEST_F(ProcWaitSibling, ALimitedWaitStopsAChildThatNeverEnds) {
  struct Case {
    const char* failure;
    i64 code;
  } cases[] = {{nullptr, 0}, {"exit 7", 7}, {"crash", 128 + SIGKILL}, {"hang", PROC_STOPPED}};
  for (const Case& c : cases) {
    root.remove("/host/fail/apprights");
    if (c.failure) root.write("/host/fail/apprights", std::string(c.failure) + "\n");
    i64 pid = start_stop();
    ASSERT_GT(pid, 0);
    // A short limit for the one that hangs; room for the others on a loaded machine.
    u64 limit = c.code == PROC_STOPPED ? 100 : PROC_WAIT_LIMIT_MS;
    EXPECT_EQ(proc_wait_limited(pid, limit), c.code) << (c.failure ? c.failure : "none");
    EXPECT_EQ(proc_wait_limited(pid, limit), -1);  // collected already
  }
  EXPECT_EQ(proc_wait_limited(0, 100), -1);
}

TEST_F(ProcWaitSibling, TheKernelsWaitAnswersTheRealStatus) {
  root.write("/host/fail/apprights", "crash\n");
  i64 pid = start_stop();
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(sys_call(SYS_WAIT4, (u64)pid, (u64)&status, 0, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

}  // namespace
