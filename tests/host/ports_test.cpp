// The host's message ports: endpoints shared by the processes of one root,
// and sender records that name the real sender.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/un.h>

#include "host/host.h"
#include "host/port_peer.h"
#include "lib/base/bus_frame.h"
#include "lib/base/sys.h"
#include "tests/support/bus_service.h"
#include "tests/support/temp_root.h"

namespace {

int64_t port(uint64_t op, uint64_t a = 0, uint64_t b = 0, uint64_t c = 0, uint64_t d = 0) {
  return sys_call(1960, op, a, b, c, d, 0);
}

int64_t bind_name(const std::string& name) { return port(1, (uint64_t)name.data(), name.size(), 1); }
int64_t open_name(const std::string& name) { return port(2, (uint64_t)name.data(), name.size()); }

struct Frame {
  uint8_t b[64] = {};
};

Frame request_frame(uint32_t id, const std::string& text) {
  Frame f;
  f.b[0] = 0xA7;
  f.b[1] = 1;
  f.b[2] = 3;
  f.b[3] = (uint8_t)text.size();
  bus_put_u32le(f.b, 4, id);
  memcpy(f.b + 8, text.data(), text.size());
  return f;
}

// Receives one frame, waiting up to a second in all.
bool receive(Frame* f, BusSender* s) {
  for (int i = 0; i < 20; i++)
    if (port(4, (uint64_t)f->b, 64, (uint64_t)s, 50) > 0) return true;
  return false;
}

// Runs fn in a child process and returns its pid once it has finished.
template <typename Fn>
pid_t in_child(Fn fn) {
  pid_t pid = fork();
  if (pid == 0) _exit(fn());
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return pid;
}

class PortsTest : public ::testing::Test {
 protected:
  TempRoot root;
};

TEST_F(PortsTest, SenderRecordNamesTheServiceThatAnswered) {
  BusService service{root};
  ASSERT_TRUE(service.start("?*\n= ok\n"));
  ASSERT_EQ(bind_name("tester"), 0);
  int64_t h = open_name("travin.bus");
  ASSERT_GT(h, 0);
  Frame out = request_frame(77, "undo\n");
  ASSERT_EQ(port(3, (uint64_t)h, (uint64_t)out.b, 64), 0);
  Frame in;
  BusSender who;
  memset(&who, 0xEE, sizeof who);
  ASSERT_TRUE(receive(&in, &who));
  EXPECT_EQ(in.b[1], 2);
  EXPECT_EQ(bus_get_u32le(in.b, 4), 77u);
  EXPECT_EQ(who.handle, (uint64_t)h);
  EXPECT_EQ(who.pid, (uint64_t)service.pid);
  EXPECT_STREQ(who.name, "travin.bus");
  for (size_t i = strlen(who.name); i < sizeof who.name; i++) EXPECT_EQ(who.name[i], 0);
}

TEST_F(PortsTest, SenderNeverLookedUpHasNoHandle) {
  ASSERT_EQ(bind_name("tester"), 0);
  pid_t bound = in_child([] {
    if (bind_name("child") != 0) return 1;
    int64_t h = open_name("tester");
    Frame f = request_frame(1, "from a named child");
    return h > 0 && port(3, (uint64_t)h, (uint64_t)f.b, 64) == 0 ? 0 : 2;
  });
  pid_t anonymous = in_child([] {
    int64_t h = open_name("tester");
    Frame f = request_frame(2, "from a child without an endpoint");
    return h > 0 && port(3, (uint64_t)h, (uint64_t)f.b, 64) == 0 ? 0 : 2;
  });
  Frame in;
  BusSender who;
  ASSERT_TRUE(receive(&in, &who));
  EXPECT_EQ(who.handle, 0u);
  EXPECT_EQ(who.pid, (uint64_t)bound);
  EXPECT_STREQ(who.name, "child");
  ASSERT_TRUE(receive(&in, &who));
  EXPECT_EQ(who.handle, 0u);
  EXPECT_EQ(who.pid, (uint64_t)anonymous);
  EXPECT_STREQ(who.name, "");
  EXPECT_EQ(bus_get_u32le(in.b, 4), 2u);
}

TEST_F(PortsTest, ANameBelongsToOneLiveProcess) {
  BusService service{root};
  ASSERT_TRUE(service.start("?*\n= ok\n"));
  EXPECT_EQ(bind_name("travin.bus"), -EADDRINUSE);

  // An endpoint whose process ended is gone: no look-up, and free to bind.
  in_child([] { return bind_name("gone") == 0 ? 0 : 1; });
  EXPECT_TRUE(root.exists("/run/ports/gone"));
  EXPECT_LT(open_name("gone"), 0);
  EXPECT_EQ(bind_name("gone"), 0);
  EXPECT_EQ(bind_name("gone"), 0);      // again: the same endpoint
  EXPECT_EQ(bind_name("other"), -EBUSY);  // one endpoint per process
  EXPECT_GT(open_name("gone"), 0);
}

TEST_F(PortsTest, EndpointNamesAreCheckedBeforeTheyReachAPath) {
  const char* bad[] = {"", "../x", "a/b", ".hidden", "..", "a b", "x\n", "0123456789012345678901234567890123"};
  for (const char* name : bad) {
    SCOPED_TRACE(name);
    EXPECT_EQ(bind_name(name), -EINVAL);
    EXPECT_EQ(open_name(name), -EINVAL);
  }
  EXPECT_EQ(bind_name(std::string(31, 'n')), 0);
  EXPECT_FALSE(root.exists("/x"));
}

TEST_F(PortsTest, FullReceiverAnswersBusy) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t sink = fork();
  if (sink == 0) {
    // Binds and never reads.
    char ok = bind_name("sink") == 0 ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  int64_t h = open_name("sink");
  ASSERT_GT(h, 0);
  Frame f = request_frame(1, "x");
  int64_t r = 0;
  int sent = 0;
  for (; sent < 10000; sent++) {
    r = port(3, (uint64_t)h, (uint64_t)f.b, 64);
    if (r != 0) break;
  }
  EXPECT_EQ(r, -1);
  EXPECT_GT(sent, 0);
  kill(sink, SIGKILL);
  waitpid(sink, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  // The endpoint is gone now: a send fails for good.
  int64_t after = port(3, (uint64_t)h, (uint64_t)f.b, 64);
  EXPECT_TRUE(sys_failed(after));
  EXPECT_NE(after, -1);
}

TEST_F(PortsTest, FramesAreSixtyFourBytesAndHandlesAreChecked) {
  ASSERT_EQ(bind_name("self"), 0);
  int64_t h = open_name("self");
  ASSERT_GT(h, 0);
  Frame f = request_frame(3, "me");
  EXPECT_EQ(port(3, (uint64_t)h, (uint64_t)f.b, 63), -EINVAL);
  EXPECT_EQ(port(3, 999, (uint64_t)f.b, 64), -EBADF);
  EXPECT_EQ(port(3, 0, (uint64_t)f.b, 64), -EBADF);
  EXPECT_EQ(port(3, (uint64_t)h, (uint64_t)f.b, 64), 0);
  Frame in;
  BusSender who;
  EXPECT_EQ(port(4, (uint64_t)in.b, 32, (uint64_t)&who, 0), -EINVAL);
  ASSERT_TRUE(receive(&in, &who));
  EXPECT_EQ(memcmp(in.b, f.b, 64), 0);
  EXPECT_EQ(who.handle, (uint64_t)h);  // a process may look itself up
  EXPECT_EQ(who.pid, (uint64_t)getpid());
}

TEST_F(PortsTest, ReceiveWaitPassesOnTheVirtualClockWithoutSleeping) {
  ASSERT_EQ(bind_name("waiter"), 0);
  host_config()->clock_virtual = true;
  uint64_t before = host_clock_ms();
  Frame in;
  BusSender who;
  EXPECT_EQ(port(4, (uint64_t)in.b, 64, (uint64_t)&who, 50), 0);
  EXPECT_EQ(host_clock_ms() - before, 50u);
  EXPECT_EQ(port(4, (uint64_t)in.b, 64, (uint64_t)&who, 0), 0);
  EXPECT_EQ(host_clock_ms() - before, 50u);
}

size_t open_descriptors() {
  size_t n = 0;
  DIR* d = opendir("/proc/self/fd");
  for (dirent* e; d && (e = readdir(d));) n += e->d_name[0] != '.';
  if (d) closedir(d);
  return n;
}

// Each frame comes with a pidfd of its sender, which keeps naming that
// process after it ended; descriptors a sender pushes along are closed.
TEST_F(PortsTest, EachFrameComesWithItsSendersPidfd) {
  ASSERT_EQ(bind_name("tester"), 0);
  std::string to = root.host_path("/run/ports/tester");
  pid_t child = in_child([&] {
    int s = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    snprintf(addr.sun_path, sizeof addr.sun_path, "%s", to.c_str());
    Frame f = request_frame(5, "with descriptors");
    int fds[3] = {dup(0), dup(1), dup(2)};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof fds)] = {};
    iovec iov{f.b, sizeof f.b};
    msghdr msg{};
    msg.msg_name = &addr;
    msg.msg_namelen = sizeof addr;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof fds);
    memcpy(CMSG_DATA(c), fds, sizeof fds);
    return sendmsg(s, &msg, 0) == (ssize_t)sizeof f.b ? 0 : 1;
  });
  size_t before = open_descriptors();
  Frame in;
  BusSender who;
  ASSERT_TRUE(receive(&in, &who));
  EXPECT_EQ(who.pid, (uint64_t)child);
  pid_t pid = 0;
  int pidfd = host_port_take_sender(&pid);
  EXPECT_EQ(pid, child);
  ASSERT_GE(pidfd, 0);
  EXPECT_FALSE(host_peer_alive(pidfd));
  char program[256];
  EXPECT_EQ(host_peer_program(pidfd, &pid, program, sizeof program), HOST_PEER_GONE);
  close(pidfd);
  EXPECT_EQ(open_descriptors(), before);
  EXPECT_EQ(host_port_take_sender(&pid), -1);  // taken once

  // This process, alive, runs a program outside the root.
  int64_t h = open_name("tester");
  Frame out = request_frame(6, "me");
  ASSERT_EQ(port(3, (uint64_t)h, (uint64_t)out.b, 64), 0);
  ASSERT_TRUE(receive(&in, &who));
  pidfd = host_port_take_sender(&pid);
  ASSERT_GE(pidfd, 0);
  EXPECT_TRUE(host_peer_alive(pidfd));
  EXPECT_EQ(host_peer_program(pidfd, &pid, program, sizeof program), HOST_PEER_OUTSIDE);
  EXPECT_EQ(pid, getpid());
  close(pidfd);
}

TEST_F(PortsTest, ReceiveWithoutAnEndpointFails) {
  Frame in;
  BusSender who;
  EXPECT_TRUE(sys_failed(port(4, (uint64_t)in.b, 64, (uint64_t)&who, 0)));
}

// Reply frames sent together reach the endpoint in their order; a batch
// that holds another kind of frame is refused whole; once the endpoint's
// process has ended and another bound the name, nothing goes there.
TEST_F(PortsTest, RepliesSentTogetherReachOnlyTheEndpointLookedUp) {
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  auto peer = [&](int frames) {
    pid_t pid = fork();
    if (pid == 0) {
      char ok = bind_name("peer") == 0 ? 'y' : 'n';
      if (write(ready[1], &ok, 1) != 1 || read(go[0], &ok, 1) != 1) _exit(1);
      Frame f;
      BusSender who;
      for (int i = 1; i <= frames; i++)
        if (!receive(&f, &who) || f.b[1] != 2 || bus_get_u32le(f.b, 4) != (uint32_t)i) _exit(2);
      Frame more;
      _exit(port(4, (uint64_t)more.b, 64, (uint64_t)&who, 0) == 0 ? 0 : 3);  // nothing else came
    }
    char ok = 0;
    EXPECT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    return pid;
  };
  uint8_t frames[3 * 64];
  for (uint32_t i = 0; i < 3; i++) {
    Frame f = request_frame(i + 1, "ok");
    f.b[1] = 2;  // a reply
    memcpy(frames + i * 64, f.b, 64);
  }
  pid_t first = peer(3);
  int64_t h = open_name("peer");
  ASSERT_GT(h, 0);
  frames[64 + 1] = 1;  // the second is a request
  EXPECT_EQ(host_port_send_replies((uint64_t)h, frames, 3), -EINVAL);
  frames[64 + 1] = 2;
  EXPECT_EQ(host_port_send_replies((uint64_t)h, frames, 3), 3);
  char c = 'g';
  ASSERT_EQ(write(go[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  pid_t second = peer(0);
  EXPECT_EQ(host_port_send_replies((uint64_t)h, frames, 3), -ECONNREFUSED);
  ASSERT_EQ(write(go[1], &c, 1), 1);
  ASSERT_EQ(waitpid(second, &status, 0), second);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

// A child made by fork, through the C library or by a bare clone, does not
// own its parent's endpoint: it cannot receive there, and may bind a name of
// its own; the parent still owns its endpoint afterwards.
TEST_F(PortsTest, AForkedChildDoesNotOwnItsParentsEndpoint) {
  ASSERT_EQ(bind_name("parent"), 0);
  Frame in;
  BusSender who;
  ASSERT_EQ(port(4, (uint64_t)in.b, 64, (uint64_t)&who, 0), 0);  // owned: nothing waits
  for (bool bare : {false, true}) {
    SCOPED_TRACE(bare ? "bare clone" : "fork");
    pid_t child = bare ? (pid_t)syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, nullptr) : fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Frame f;
      BusSender s;
      bool owns = port(4, (uint64_t)f.b, 64, (uint64_t)&s, 0) == 0;
      _exit(owns ? 1 : bind_name(bare ? "child.bare" : "child.fork") == 0 ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  }
  EXPECT_EQ(port(4, (uint64_t)in.b, 64, (uint64_t)&who, 0), 0);
  EXPECT_EQ(bind_name("parent"), 0);
}

}  // namespace
