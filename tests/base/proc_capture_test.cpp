// Running a sibling with its output captured: what it printed comes back,
// a text reaches its standard input, the capture file is made only by the
// program and gone afterwards, and a run that cannot capture or start never
// shows an earlier run's output; a kept capture file stays as this run made
// it. The sibling gets only its standard descriptors, is stopped when it
// never ends, and nothing cut passes for whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "lib/base/proc_capture.h"
#include "tests/support/temp_root.h"

namespace {

constexpr const char* CAPTURE = "/tmp/test.out";

class ProcCapture : public ::testing::Test {
 protected:
  TempRoot root;
  char text[256];
  ProcOutput out{text, sizeof text, 0};
  void SetUp() override { root.populate_default(); }
  // A shell script at /bin/<name> in the root.
  void script(const std::string& name, const std::string& body) {
    root.write("/bin/" + name, "#!/bin/sh\n" + body);
    chmod(root.host_path("/bin/" + name).c_str(), 0755);
  }
  i64 run(const char* path, const char* stdin_text = nullptr) {
    const char* argv[] = {path, "a b", "c"};
    return proc_run_captured(path, argv, 3, stdin_text, CAPTURE, &out);
  }
};

TEST_F(ProcCapture, OutputArgumentsAndStandardInput) {
  script("echoer", "echo \"args=$1|$2\"\nread line\necho \"in=$line\"\nexit 7\n");
  EXPECT_EQ(run("/bin/echoer", "secret words"), 7);
  EXPECT_EQ(std::string(text, out.length), "args=a b|c\nin=secret words\n");
  EXPECT_FALSE(root.exists(CAPTURE));  // removed once read
  // An empty text is still one line feed.
  EXPECT_EQ(run("/bin/echoer", ""), 7);
  EXPECT_EQ(std::string(text), "args=a b|c\nin=\n");
}

TEST_F(ProcCapture, TheRealAccountToolTakesThePasswordOnStandardInput) {
  const char* argv[] = {"/bin/konto", "anmelden", "--anbieter=ivra-konto", "--kennung=demo"};
  EXPECT_EQ(proc_run_captured("/bin/konto", argv, 4, "demo", CAPTURE, &out), 0);
  EXPECT_NE(std::string(text).find("konto: text = angemeldet als demo\n"), std::string::npos) << text;
  EXPECT_EQ(proc_run_captured("/bin/konto", argv, 4, "wrong", CAPTURE, &out), 1);
  EXPECT_NE(std::string(text).find("konto: text = Anmeldung abgelehnt\n"), std::string::npos) << text;
  // The tool's log knows a secret came in, not what it was.
  std::string log = root.read("/host/log/konto.log");
  EXPECT_EQ(log.find("demo\n"), std::string::npos);
  EXPECT_EQ(log.find("wrong"), std::string::npos);
  EXPECT_NE(log.find("stdin=secret"), std::string::npos) << log;
}

TEST_F(ProcCapture, APlantedLinkIsNeverWrittenThrough) {
  script("echoer", "echo hello\n");
  root.write("/elsewhere", "kept\n");
  root.mkdir("/tmp");
  ASSERT_EQ(symlink(root.host_path("/elsewhere").c_str(), root.host_path(CAPTURE).c_str()), 0);
  EXPECT_EQ(run("/bin/echoer"), 0);
  EXPECT_STREQ(text, "hello\n");
  EXPECT_EQ(root.read("/elsewhere"), "kept\n");
}

TEST_F(ProcCapture, NoCaptureOrNoStartShowsNothingOld) {
  script("echoer", "echo hello\n");
  ASSERT_EQ(run("/bin/echoer"), 0);
  ASSERT_STREQ(text, "hello\n");
  // A folder in the capture file's place cannot be removed or replaced.
  root.mkdir(std::string(CAPTURE) + "/inside");
  EXPECT_EQ(run("/bin/echoer"), PROC_NO_CAPTURE);
  EXPECT_EQ(out.length, 0u);
  EXPECT_STREQ(text, "");
  root.remove(std::string(CAPTURE) + "/inside");
  root.remove(CAPTURE);
  ASSERT_EQ(run("/bin/echoer"), 0);
  EXPECT_EQ(run("/bin/missing"), PROC_NOT_STARTED);
  EXPECT_STREQ(text, "");
  EXPECT_FALSE(root.exists(CAPTURE));
}

// A kept capture stays with this run's output, made afresh in a folder made
// for it: an earlier file's bits are not carried over.
TEST_F(ProcCapture, AKeptCaptureIsThisRunsOwn) {
  script("echoer", "echo hello\n");
  constexpr const char* KEPT = "/tmp/made/kept.out";
  root.write(KEPT, "an earlier run\n");
  chmod(root.host_path(KEPT).c_str(), 0644);
  const char* argv[] = {"/bin/echoer"};
  EXPECT_EQ(proc_run_captured("/bin/echoer", argv, 1, nullptr, KEPT, &out, CAPTURE_KEEP), 0);
  EXPECT_STREQ(text, "hello\n");
  EXPECT_EQ(root.read(KEPT), "hello\n");
  struct stat st;
  ASSERT_EQ(lstat(root.host_path(KEPT).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  root.remove("/tmp/made");
  ProcOutput none{nullptr, 0, 0};
  EXPECT_EQ(proc_run_captured("/bin/echoer", argv, 1, nullptr, KEPT, &none, CAPTURE_KEEP), 0);
  EXPECT_EQ(none.length, 0u);
  EXPECT_EQ(root.read(KEPT), "hello\n");
  ASSERT_EQ(stat(root.host_path("/tmp/made").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Output longer than the buffer keeps the lines that fit whole: a cut line
// never passes for a whole one.
TEST_F(ProcCapture, OutputLongerThanTheBufferKeepsOnlyWholeLines) {
  struct Case {
    const char* body;
    std::string kept;
    bool cut;
  } cases[] = {
      {"head -c 1000 /dev/zero | tr '\\0' x\n", "", true},  // no line ends in the buffer
      {"for i in $(seq 1 60); do echo \"line $i\"; done\n", "", true},
      {"echo one; echo two\n", "one\ntwo\n", false},
  };
  // The lines of the second case that fit in the buffer's 255 bytes.
  for (int i = 1;; i++) {
    std::string line = "line " + std::to_string(i) + "\n";
    if (cases[1].kept.size() + line.size() > sizeof text - 1) break;
    cases[1].kept += line;
  }
  for (const Case& c : cases) {
    script("long", c.body);
    EXPECT_EQ(run("/bin/long"), 0);
    EXPECT_EQ(std::string(text, out.length), c.kept) << c.body;
    EXPECT_EQ(out.length, c.kept.size()) << c.body;
    EXPECT_EQ(out.cut, c.cut) << c.body;
  }
}

// A sibling that never ends is stopped at the time limit (cut short here by
// the host's spawn_wait_max_ms), collected, and what it wrote is not kept.
TEST_F(ProcCapture, ASiblingThatNeverEndsIsStoppedAndCollected) {
  root.host_conf("spawn_wait_max_ms=200\n");
  root.write("/host/fail/konto", "hang\n");
  const char* argv[] = {"/bin/konto", "anbieter"};
  for (CaptureKeep keep : {CAPTURE_REMOVE, CAPTURE_KEEP}) {
    EXPECT_EQ(proc_run_captured("/bin/konto", argv, 2, nullptr, CAPTURE, &out, keep), PROC_STOPPED);
    EXPECT_EQ(out.length, 0u);
    EXPECT_FALSE(root.exists(CAPTURE));
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // no child left to collect
    EXPECT_EQ(errno, ECHILD);
  }
}

// A kept capture over its cap is refused: removed, and the run says so.
TEST_F(ProcCapture, AKeptCaptureOverItsCapIsRemoved) {
  root.write("/host/fail/sysinfo", "flood\n");
  const char* argv[] = {"/bin/sysinfo"};
  EXPECT_EQ(proc_run_captured("/bin/sysinfo", argv, 1, nullptr, CAPTURE, &out, CAPTURE_KEEP), PROC_TOO_LARGE);
  EXPECT_EQ(out.length, 0u);
  EXPECT_FALSE(root.exists(CAPTURE));
  // Read back and removed, the same output keeps only whole lines.
  EXPECT_EQ(proc_run_captured("/bin/sysinfo", argv, 1, nullptr, CAPTURE, &out), 0);
  EXPECT_TRUE(out.cut);
  EXPECT_EQ(out.length % 64, 0u);
  EXPECT_EQ(text[out.length - 1], '\n');
}

// The sibling holds its three standard descriptors and nothing else of this
// process: not the kept standard input and output, not the pipe's ends.
TEST_F(ProcCapture, TheSiblingGetsOnlyItsStandardDescriptors) {
  // What the test runner handed this process is not the program's to pass on.
  for (int fd = 3; fd < 1024; fd++) fcntl(fd, F_SETFD, FD_CLOEXEC);
  root.install_probe("/bin/probe");
  char big[1024];
  ProcOutput report{big, sizeof big, 0};
  for (const char* input : {(const char*)nullptr, "secret"}) {
    const char* argv[] = {"/bin/probe"};
    ASSERT_EQ(proc_run_captured("/bin/probe", argv, 1, input, CAPTURE, &report), 0);
    std::string r(big, report.length);
    std::vector<std::string> fds;
    for (size_t at = 0; (at = r.find("\nfd ", at)) != std::string::npos; at++)
      fds.push_back(r.substr(at + 4, r.find(' ', at + 4) - at - 4));
    EXPECT_EQ(fds, (std::vector<std::string>{"0", "1", "2"})) << r;
    EXPECT_NE(r.find("fd 1 " + root.host_path(CAPTURE)), std::string::npos) << r;
    if (input) {
      EXPECT_NE(r.find("stdin [secret|]"), std::string::npos) << r;
    }
  }
}

}  // namespace
