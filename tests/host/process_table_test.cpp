// One process table: the system processes the host stands in for and the
// root's programs that run (this program, the settings service, a sibling
// it started); the per-process network view answers for exactly those.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "host/host.h"
#include "lib/base/sys.h"
#include "tests/support/bus_service.h"
#include "tests/support/temp_root.h"

namespace {

struct Row {
  i64 pid;
  i64 state;
  std::string name;
};

// The table as a page reads it: slots 0..31, in use, pid, state, and the
// name from the kernel's process-name table (same row as the slot).
std::vector<Row> process_table() {
  std::vector<Row> rows;
  for (u64 slot = 0; slot < 32; slot++) {
    i64 used = sys_call(KSYS_PROC_TABLE, slot, 0);
    if (sys_failed(used) || used == 0) continue;
    Row r{sys_call(KSYS_PROC_TABLE, slot, 1), sys_call(KSYS_PROC_TABLE, slot, 3), ""};
    for (u64 i = 0; i < 23; i++) {
      i64 ch = sys_call(KSYS_NET_TABLE, 3, slot, i);
      if (ch <= 0) break;
      r.name += (char)ch;
    }
    rows.push_back(r);
  }
  return rows;
}

const Row* find(const std::vector<Row>& rows, const std::string& name) {
  for (const Row& r : rows)
    if (r.name == name) return &r;
  return nullptr;
}

bool listed(i64 pid) {
  for (const Row& r : process_table())
    if (r.pid == pid) return true;
  return false;
}

// Asks for the table until two asks in a row are answered from the table
// read before them (a folder changed within the file system's last clock
// tick is read anew each time), up to a generous limit.
bool answered_from_kept_table() {
  for (int tries = 0; tries < 5000; tries++) {
    process_table();
    uint64_t reads = host_process_table_reads();
    process_table();
    if (host_process_table_reads() == reads) return true;
    timespec pause{0, 2000000};
    nanosleep(&pause, nullptr);
  }
  return false;
}

pid_t start_pausing_child() {
  pid_t child = fork();
  if (child == 0) {
    pause();
    _exit(0);
  }
  return child;
}

// Clock ticks since boot, the unit of a process's start time.
uint64_t boot_ticks() {
  timespec t;
  clock_gettime(CLOCK_BOOTTIME, &t);
  return ((uint64_t)t.tv_sec * 1000000000 + (uint64_t)t.tv_nsec) / (1000000000 / (uint64_t)sysconf(_SC_CLK_TCK));
}

// A paused child made with a chosen pid (clone3 with set_tid, which needs
// the right to set pids); -1 with errno when it cannot be made.
pid_t start_pausing_child_as(pid_t pid) {
  struct {
    uint64_t flags, pidfd, child_tid, parent_tid, exit_signal, stack, stack_size, tls, set_tid, set_tid_size;
  } args;
  memset(&args, 0, sizeof args);
  args.exit_signal = SIGCHLD;
  args.set_tid = (uint64_t)(uintptr_t)&pid;
  args.set_tid_size = 1;
  long r = syscall(SYS_clone3, &args, sizeof args);
  if (r == 0) {
    pause();
    _exit(0);
  }
  return (pid_t)r;
}

// Starts /bin/konto through the kernel with its standard input on a pipe
// that this test holds open, so that it waits for a password until the
// pipe is closed.
i64 start_waiting_konto(int* pipe_write) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  int saved_in = dup(0), saved_out = dup(1), quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  dup2(fds[0], 0);
  dup2(quiet, 1);
  close(fds[0]);
  close(quiet);
  const char* argv[] = {"/bin/konto", "anmelden", "--anbieter=ivra-konto", "--kennung=anna"};
  i64 pid = sys_call(KSYS_SPAWN, (u64) "/bin/konto", (u64)argv, 4);
  dup2(saved_in, 0);
  dup2(saved_out, 1);
  close(saved_in);
  close(saved_out);
  *pipe_write = fds[1];
  return pid;
}

TEST(ProcessTable, ListsTheRootsRunningProgramsAndTheNetViewAnswersForExactlyThose) {
  TempRoot root;
  root.populate_default();
  BusService service{root};
  ASSERT_TRUE(service.start_service()) << "is " << root_program_binary("travin") << " built?";
  int konto_stdin = -1;
  i64 konto = start_waiting_konto(&konto_stdin);
  ASSERT_GT(konto, 0);
  // A process of this machine that is no program of the root.
  pid_t stranger = fork();
  if (stranger == 0) {
    pause();
    _exit(0);
  }
  ASSERT_GT(stranger, 0);

  std::vector<Row> rows = process_table();
  const Row* travin = find(rows, "travin");
  const Row* sibling = find(rows, "konto");
  ASSERT_NE(travin, nullptr);
  ASSERT_NE(sibling, nullptr);
  EXPECT_EQ(travin->pid, service.pid);
  EXPECT_EQ(sibling->pid, konto);
  EXPECT_TRUE(listed(getpid()));
  for (const char* system : {"init", "fenster", "taskbar", "post", "quillo"})
    EXPECT_NE(find(rows, system), nullptr) << system;

  // Every listed process, running or not, has a view that can be read and set.
  for (const Row& r : rows) {
    EXPECT_EQ(sys_call(KSYS_NETVIEW_GET, (u64)r.pid, NETVIEW_SEL_MODE), 0) << r.name << " " << r.pid;
    EXPECT_EQ(sys_call(KSYS_NETVIEW_SET, (u64)r.pid, 2), 0) << r.name << " " << r.pid;
    EXPECT_EQ(sys_call(KSYS_NETVIEW_GET, (u64)r.pid, NETVIEW_SEL_MODE), 2) << r.name << " " << r.pid;
  }
  // A machine process the table does not list has none.
  if (!listed(stranger)) {
    EXPECT_EQ(sys_call(KSYS_NETVIEW_GET, (u64)stranger, NETVIEW_SEL_MODE), -ESRCH);
    EXPECT_EQ(sys_call(KSYS_NETVIEW_SET, (u64)stranger, 1), -ESRCH);
  }
  kill(stranger, SIGKILL);
  waitpid(stranger, nullptr, 0);

  // The service's socket is in use while the service runs, under its name.
  EXPECT_EQ(sys_call(KSYS_NET_TABLE, 2, 1, 0), 1);
  i64 owner = sys_call(KSYS_NET_TABLE, 2, 1, 1);
  ASSERT_GT(owner, 0);
  EXPECT_EQ(sys_call(KSYS_PROC_TABLE, (u64)owner - 1, 1), service.pid);

  // Ended programs leave the table, and their view with it.
  close(konto_stdin);
  int status = 0;
  ASSERT_EQ(waitpid((pid_t)konto, &status, 0), (pid_t)konto);
  EXPECT_FALSE(listed(konto));
  EXPECT_EQ(sys_call(KSYS_NETVIEW_SET, (u64)konto, 1), -ESRCH);
  service.stop();
  EXPECT_EQ(find(process_table(), "travin"), nullptr);
  EXPECT_EQ(sys_call(KSYS_NET_TABLE, 2, 1, 0), 0);
  EXPECT_TRUE(root.read("/run/procs/" + std::to_string(konto)).empty());  // its entry is gone
}

TEST(ProcessTable, AStaleEntryOrAReusedPidIsNotListed) {
  TempRoot root;
  pid_t child = fork();
  if (child == 0) {
    pause();
    _exit(0);
  }
  ASSERT_GT(child, 0);
  // An entry whose start time is not the process's own: the pid was reused.
  root.write("/run/procs/" + std::to_string(child), "konto 1\n");
  EXPECT_FALSE(listed(child));
  EXPECT_FALSE(root.exists("/run/procs/" + std::to_string(child)));
  // Half-written or foreign files are skipped and kept.
  root.write("/run/procs/" + std::to_string(child), "konto");
  root.write("/run/procs/notes", "travin 5\n");
  EXPECT_FALSE(listed(child));
  EXPECT_TRUE(root.exists("/run/procs/notes"));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  // The caller is always listed, once.
  int self = 0;
  for (const Row& r : process_table()) self += r.pid == getpid();
  EXPECT_EQ(self, 1);
}

// The table read last answers again only while it is still the table.

TEST(ProcessTable, AProgramThatEndedIsNotListedTheNextTimeThoughItsEntryStays) {
  struct Case {
    const char* name;
    bool reaped;  // else it waits to be reaped
  };
  for (const Case c : {Case{"reaped", true}, Case{"waiting to be reaped", false}}) {
    SCOPED_TRACE(c.name);
    TempRoot root;
    pid_t child = start_pausing_child();
    ASSERT_GT(child, 0);
    ASSERT_TRUE(host_process_register(child, "konto"));
    ASSERT_TRUE(answered_from_kept_table());
    EXPECT_TRUE(listed(child));

    kill(child, SIGKILL);
    siginfo_t info;
    ASSERT_EQ(waitid(P_PID, (id_t)child, &info, WEXITED | (c.reaped ? 0 : WNOWAIT)), 0);
    const std::string entry = "/run/procs/" + std::to_string(child);
    ASSERT_TRUE(root.exists(entry));
    EXPECT_FALSE(listed(child));
    EXPECT_FALSE(root.exists(entry));
    if (!c.reaped) waitpid(child, nullptr, 0);
  }
}

TEST(ProcessTable, AProgramRegisteredBetweenTwoAsksIsListedTheSecondTime) {
  TempRoot root;
  ASSERT_TRUE(answered_from_kept_table());
  pid_t child = start_pausing_child();
  ASSERT_GT(child, 0);
  EXPECT_FALSE(listed(child));
  ASSERT_TRUE(host_process_register(child, "konto"));
  std::vector<Row> rows = process_table();
  const Row* konto = find(rows, "konto");
  ASSERT_NE(konto, nullptr);
  EXPECT_EQ(konto->pid, child);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

TEST(ProcessTable, APidTakenByAnotherProcessSinceTheLastAskIsNotListed) {
  TempRoot root;
  pid_t first = start_pausing_child();
  ASSERT_GT(first, 0);
  uint64_t started_by = boot_ticks();
  ASSERT_TRUE(host_process_register(first, "konto"));
  ASSERT_TRUE(answered_from_kept_table());
  EXPECT_TRUE(listed(first));
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  // The next process starts in a later clock tick, as a pid taken anew does:
  // only the start time tells the two apart once the table is read again.
  for (int tries = 0; tries < 5000 && boot_ticks() <= started_by; tries++) {
    timespec pause{0, 2000000};
    nanosleep(&pause, nullptr);
  }
  ASSERT_GT(boot_ticks(), started_by);

  pid_t second = start_pausing_child_as(first);
  if (second < 0) GTEST_SKIP() << "a process cannot be given a chosen pid here: " << strerror(errno);
  ASSERT_EQ(second, first);
  EXPECT_FALSE(listed(second));
  EXPECT_FALSE(root.exists("/run/procs/" + std::to_string(second)));
  kill(second, SIGKILL);
  waitpid(second, nullptr, 0);
}

TEST(ProcessTable, AForkedChildListsItselfNotTheTableItsParentKept) {
  TempRoot root;
  ASSERT_TRUE(answered_from_kept_table());
  ASSERT_TRUE(listed(getpid()));
  pid_t parent = getpid();
  pid_t child = fork();
  if (child == 0) {
    // The parent registered no entry: only its own asks list it.
    bool right = listed(getpid()) && !listed(parent);
    _exit(right ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
