// The program whose standard output is a pipe that nobody reads, as a desktop
// launcher may start it: its lines fill the pipe within a few page switches,
// yet the window keeps answering; once the pipe drains, the count of the
// lines it dropped comes first and whole lines follow.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/settings/screen_test.h"
#include "tests/support/screen_reader.h"

extern char** environ;

namespace {

constexpr int SWITCHES = 200;
constexpr int ANSWER_SECONDS = 5;  // a frozen program does not answer in this time

class OutputPipe : public ScreenTest {
 protected:
  pid_t pid = -1;
  int pipe_read = -1;

  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (pipe_read >= 0) close(pipe_read);
  }

  // Starts the program with its standard output on a pipe whose reading end
  // this test holds and leaves unread.
  bool start() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    pipe_read = fds[0];
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::string program = settings_binary();
    std::vector<char*> argv{program.data(), nullptr};
    std::vector<std::string> envs;
    for (char** e = environ; *e; e++) {
      std::string s(*e);
      if (s.rfind("IVRA_ROOT=", 0) != 0 && s.rfind("DISPLAY=", 0) != 0) envs.push_back(s);
    }
    envs.push_back("IVRA_ROOT=" + root.path);
    std::vector<char*> envp;
    for (auto& s : envs) envp.push_back(s.data());
    envp.push_back(nullptr);
    int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc != 0) {
      pid = -1;
      return false;
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      if (answers()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  bool tool(const std::vector<std::string>& args) { return wmctl_run(root.path, pid, args).status == 0; }
  // The program handled every event within the time.
  bool answers() { return tool({"--timeout", std::to_string(ANSWER_SECONDS), "wait-idle"}); }

  // What the pipe holds now, read without waiting.
  std::string drain() {
    std::string got;
    int flags = fcntl(pipe_read, F_GETFL);
    fcntl(pipe_read, F_SETFL, flags | O_NONBLOCK);
    char buf[65536];
    for (;;) {
      ssize_t n = read(pipe_read, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, (size_t)n);
    }
    fcntl(pipe_read, F_SETFL, flags);
    return got;
  }
};

}  // namespace

TEST_F(OutputPipe, FullPipeNeverStopsTheWindow) {
  ASSERT_TRUE(start());
  // Focus on the appearance page's row: Down and Up then switch between the
  // two pages of its category (0 and 7), each switch tracing its layout.
  ASSERT_TRUE(tool({"click", "--name", "Presets", "--role", "button"}));
  ASSERT_TRUE(answers());
  for (int i = 0; i < SWITCHES; i++) {
    ASSERT_TRUE(tool({"key", i % 2 == 0 ? "Up" : "Down"})) << "switch " << i;
    ASSERT_TRUE(answers()) << "the window stopped answering after " << i << " page switches";
  }
  // Every line the full pipe held is whole. It is read while the program is
  // held still: the program looks for room at the start of every pass (one
  // may come after its idle answer), and what it writes once there is room
  // belongs after what the full pipe held.
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  int stopped = 0;
  ASSERT_EQ(waitpid(pid, &stopped, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(stopped));
  std::string before = drain();
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  ASSERT_GT(before.size(), 30000u) << "the pipe never filled";
  EXPECT_EQ(before.back(), '\n');
  // Once it drains, the count comes first, then the lines of the next switch.
  ASSERT_TRUE(tool({"key", "Up"}));
  ASSERT_TRUE(answers());
  ASSERT_TRUE(answers());
  std::string after = drain();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(after, m, std::regex("^(\\n?)base: output dropped=([0-9]+)\\n")))
      << after.substr(0, 300);
  EXPECT_GT(std::stol(m[2]), 100) << "200 switches write far more than a pipe holds";
  EXPECT_NE(after.find("settings: rect name=", m.length(0)), std::string::npos) << after.substr(0, 300);
  EXPECT_EQ(after.find("base: output dropped=", m.length(0)), std::string::npos);
  EXPECT_EQ(m[1], "") << "no line was cut short";
  ASSERT_TRUE(tool({"close"}));
  int status = -1;
  for (int i = 0; i < 2000 && waitpid(pid, &status, WNOHANG) == 0; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  pid = -1;
}
