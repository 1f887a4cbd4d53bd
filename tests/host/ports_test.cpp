// The host's message ports: endpoints shared by the processes of one root,
// and sender records that name the real sender.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/un.h>

#include "host/host.h"
#include "host/port_peer.h"
#include "host/port_session.h"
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
// Binds as a service does: the senders' pidfds are kept.
int64_t bind_keeping(const std::string& name) {
  host_port_keep_senders();
  return bind_name(name);
}
// Binds the name for this process (as a service does when `keeping`) and
// looks it up: frames sent there come back here. The handle; 0 on failure.
int64_t bind_self(const std::string& name, bool keeping) {
  if ((keeping ? bind_keeping(name) : bind_name(name)) != 0) return 0;
  int64_t h = open_name(name);
  return h > 0 ? h : 0;
}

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
  int64_t h = bind_self("self", false);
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
  ASSERT_EQ(bind_keeping("tester"), 0);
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

// A frame that answers request id (replies never wait for a session).
Frame reply_frame(uint32_t id) {
  Frame f = request_frame(id, "answer");
  f.b[1] = 2;
  return f;
}

// Sends replies 1..n to the endpoint behind h: false when one is refused.
bool send_replies(int64_t h, uint32_t n) {
  for (uint32_t id = 1; id <= n; id++) {
    Frame f = reply_frame(id);
    if (port(3, (uint64_t)h, (uint64_t)f.b, 64) != 0) return false;
  }
  return true;
}

// The process a pidfd stands for, as the kernel tells it; -1 when unknown.
pid_t pidfd_pid(int fd) {
  std::ifstream f("/proc/self/fdinfo/" + std::to_string(fd));
  for (std::string line; std::getline(f, line);)
    if (line.rfind("Pid:", 0) == 0) return (pid_t)std::stol(line.substr(4));
  return -1;
}

// A process of its own bound to a name that sends frames to an endpoint
// when the test says so, each one sent before the test goes on (id 0 ends
// it).
struct Peer {
  pid_t pid = -1;
  int cmd[2] = {-1, -1};
  int ack[2] = {-1, -1};

  bool start(const std::string& name, const std::string& to) {
    if (pipe(cmd) != 0 || pipe(ack) != 0) return false;
    pid = fork();
    if (pid == 0) {
      // Only the test holds the other ends: the process ends with it.
      close(cmd[1]);
      close(ack[0]);
      int64_t h = bind_name(name) == 0 ? open_name(to) : -1;
      char ok = h > 0 ? 'y' : 'n';
      if (write(ack[1], &ok, 1) != 1) _exit(1);
      uint32_t id;
      while (read(cmd[0], &id, sizeof id) == (ssize_t)sizeof id && id != 0) {
        Frame f = reply_frame(id);
        ok = port(3, (uint64_t)h, (uint64_t)f.b, 64) == 0 ? 'y' : 'n';
        if (write(ack[1], &ok, 1) != 1) _exit(1);
      }
      _exit(0);
    }
    char ok = 0;
    return pid > 0 && read(ack[0], &ok, 1) == 1 && ok == 'y';
  }
  bool send(uint32_t id) const {
    char ok = 0;
    return write(cmd[1], &id, sizeof id) == (ssize_t)sizeof id && read(ack[0], &ok, 1) == 1 && ok == 'y';
  }
  // Ends the process (its endpoint is gone after) and waits for it.
  void stop() {
    if (pid <= 0) return;
    uint32_t end = 0;
    EXPECT_EQ(write(cmd[1], &end, sizeof end), (ssize_t)sizeof end);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "peer status " << status;
    pid = -1;
  }
  ~Peer() {
    stop();
    for (int fd : {cmd[0], cmd[1], ack[0], ack[1]})
      if (fd >= 0) close(fd);
  }
};

// Frames of several senders that wait together are handed out one per
// receive in the order they arrived, each with its own sender record and
// its own sender's pidfd; the pidfds nobody took are closed.
TEST_F(PortsTest, InterleavedSendersKeepTheirOrderRecordsAndPidfds) {
  ASSERT_EQ(bind_keeping("tester"), 0);
  Peer a, b;
  ASSERT_TRUE(a.start("peer.a", "tester"));
  ASSERT_TRUE(b.start("peer.b", "tester"));
  int64_t ha = open_name("peer.a"), hb = open_name("peer.b"), self = open_name("tester");
  ASSERT_GT(ha, 0);
  ASSERT_GT(hb, 0);
  ASSERT_GT(self, 0);
  size_t before = open_descriptors();
  struct Case {
    uint32_t id;
    char from;  // 'a', 'b' or 's' (this process)
    bool take;  // the sender's pidfd is taken
  };
  const Case cases[] = {{1, 'a', true}, {2, 'b', false}, {3, 's', true}, {4, 'a', false},
                        {5, 'b', true}, {6, 's', false}, {7, 'a', true}};
  for (const Case& c : cases) {
    if (c.from == 's') {
      Frame f = reply_frame(c.id);
      ASSERT_EQ(port(3, (uint64_t)self, (uint64_t)f.b, 64), 0);
    } else {
      ASSERT_TRUE((c.from == 'a' ? a : b).send(c.id));
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    pid_t want = c.from == 'a' ? a.pid : c.from == 'b' ? b.pid : getpid();
    Frame in;
    BusSender who;
    ASSERT_TRUE(receive(&in, &who));
    EXPECT_EQ(bus_get_u32le(in.b, 4), c.id);
    EXPECT_EQ(who.pid, (uint64_t)want);
    EXPECT_EQ(who.handle, (uint64_t)(c.from == 'a' ? ha : c.from == 'b' ? hb : self));
    EXPECT_STREQ(who.name, c.from == 'a' ? "peer.a" : c.from == 'b' ? "peer.b" : "tester");
    if (!c.take) continue;
    pid_t pid = 0;
    int fd = host_port_take_sender(&pid);
    EXPECT_EQ(pid, want);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(pidfd_pid(fd), want);
    close(fd);
  }
  Frame more;
  BusSender who;
  EXPECT_EQ(port(4, (uint64_t)more.b, 64, (uint64_t)&who, 0), 0);
  EXPECT_EQ(open_descriptors(), before);
}

// A check that a process holds an endpoint vouches for the frames that
// waited when it was made, not for those taken later: once the endpoint's
// process ended and another took the name, its frames count as no one's.
TEST_F(PortsTest, ASenderCheckVouchesForNoLaterBatch) {
  ASSERT_EQ(bind_name("tester"), 0);
  Peer first;
  ASSERT_TRUE(first.start("peer.a", "tester"));
  int64_t h = open_name("peer.a");
  ASSERT_GT(h, 0);
  ASSERT_TRUE(first.send(1));
  Frame in;
  BusSender who;
  ASSERT_TRUE(receive(&in, &who));
  EXPECT_EQ(who.handle, (uint64_t)h);
  ASSERT_TRUE(first.send(2));
  pid_t first_pid = first.pid;
  first.stop();
  Peer second;
  ASSERT_TRUE(second.start("peer.a", "tester"));
  ASSERT_TRUE(second.send(3));
  ASSERT_TRUE(receive(&in, &who));
  EXPECT_EQ(bus_get_u32le(in.b, 4), 2u);
  EXPECT_EQ(who.pid, (uint64_t)first_pid);
  EXPECT_STREQ(who.name, "peer.a");
  EXPECT_EQ(who.handle, 0u);
  ASSERT_TRUE(receive(&in, &who));
  EXPECT_EQ(bus_get_u32le(in.b, 4), 3u);
  EXPECT_EQ(who.pid, (uint64_t)second.pid);
  EXPECT_EQ(who.handle, 0u);  // looked up when the first process held the name
  // Looked up again, the name stands for the process that holds it now.
  int64_t again = open_name("peer.a");
  ASSERT_GT(again, 0);
  ASSERT_TRUE(second.send(4));
  ASSERT_TRUE(receive(&in, &who));
  EXPECT_EQ(bus_get_u32le(in.b, 4), 4u);
  EXPECT_EQ(who.handle, (uint64_t)again);
}

// A grant that waits among frames is taken in its place: the frames before
// it are handed out before the request it names goes out again.
TEST_F(PortsTest, AGrantAmongWaitingFramesIsTakenInItsPlace) {
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  static const uint8_t TOKEN[HOST_SESSION_TOKEN] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  pid_t service = fork();
  if (service == 0) {
    close(ready[0]);
    close(go[1]);
    auto say = [&](char c) {
      if (write(ready[1], &c, 1) != 1) _exit(1);
    };
    auto wait_go = [&] {
      char c;
      if (read(go[0], &c, 1) != 1) _exit(1);
    };
    say(bind_name("svc") == 0 ? 'y' : 'n');
    Frame f;
    BusSender who;
    if (!receive(&f, &who) || bus_get_u32le(f.b, 4) != 9) _exit(2);
    int64_t h = open_name("tester");
    Frame r1 = request_frame(100, "before");
    Frame r2 = request_frame(101, "after");
    r1.b[1] = r2.b[1] = 2;  // replies
    bool sent = h > 0 && port(3, (uint64_t)h, (uint64_t)r1.b, 64) == 0 &&
                host_port_grant((uint64_t)h, 9, TOKEN) == 0 && port(3, (uint64_t)h, (uint64_t)r2.b, 64) == 0;
    say(sent ? 'y' : 'n');
    // After the first frame: nothing came again yet.
    wait_go();
    say(port(4, (uint64_t)f.b, 64, (uint64_t)&who, 0) == 0 ? 'y' : 'n');
    // After the second: the request, with the token granted.
    wait_go();
    uint8_t token[HOST_SESSION_TOKEN];
    bool again = receive(&f, &who) && bus_get_u32le(f.b, 4) == 9 && host_port_take_token(token) &&
                 memcmp(token, TOKEN, sizeof token) == 0;
    say(again ? 'y' : 'n');
    _exit(0);
  }
  auto heard = [&] {
    char c = 0;
    return read(ready[0], &c, 1) == 1 ? c : '?';
  };
  auto tell = [&] {
    char c = 'g';
    return write(go[1], &c, 1) == 1;
  };
  ASSERT_EQ(bind_name("tester"), 0);
  ASSERT_EQ(heard(), 'y');
  int64_t h = open_name("svc");
  ASSERT_GT(h, 0);
  Frame request = request_frame(9, "set");
  ASSERT_EQ(port(3, (uint64_t)h, (uint64_t)request.b, 64), 0);
  ASSERT_EQ(heard(), 'y');
  Frame in;
  BusSender who;
  ASSERT_TRUE(receive(&in, &who));
  EXPECT_EQ(bus_get_u32le(in.b, 4), 100u);
  ASSERT_TRUE(tell());
  EXPECT_EQ(heard(), 'y') << "the request went out again before the grant's turn";
  ASSERT_TRUE(receive(&in, &who));
  EXPECT_EQ(bus_get_u32le(in.b, 4), 101u);
  EXPECT_EQ(who.handle, (uint64_t)h);
  ASSERT_TRUE(tell());
  EXPECT_EQ(heard(), 'y') << "the grant was not taken";
  int status = 0;
  ASSERT_EQ(waitpid(service, &status, 0), service);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

// Frames taken from the socket but not handed out yet count as waiting: a
// receive that may wait hands them out at once, on the virtual clock and
// on the real one.
TEST_F(PortsTest, AWaitingReceiveHandsOutTakenFramesAtOnce) {
  int64_t h = bind_self("self", false);
  ASSERT_GT(h, 0);
  ASSERT_TRUE(send_replies(h, 3));
  Frame in;
  BusSender who;
  ASSERT_EQ(port(4, (uint64_t)in.b, 64, (uint64_t)&who, 0), 64);
  EXPECT_EQ(bus_get_u32le(in.b, 4), 1u);
  host_config()->clock_virtual = true;
  uint64_t before = host_clock_ms();
  ASSERT_EQ(port(4, (uint64_t)in.b, 64, (uint64_t)&who, 50), 64);
  EXPECT_EQ(bus_get_u32le(in.b, 4), 2u);
  EXPECT_EQ(host_clock_ms(), before);
  host_config()->clock_virtual = false;
  ASSERT_EQ(port(4, (uint64_t)in.b, 64, (uint64_t)&who, 5000), 64);
  EXPECT_EQ(bus_get_u32le(in.b, 4), 3u);
  EXPECT_EQ(port(4, (uint64_t)in.b, 64, (uint64_t)&who, 0), 0);
}

// The pidfds of frames taken but not handed out stay open until their turn;
// a child made by fork drops its copies of them with its parent's endpoint
// and is handed none of those frames; the parent still is, each with its
// pidfd, and keeps no descriptor after.
TEST_F(PortsTest, TakenFramesKeepTheirPidfdsUntilHandedOutOrDropped) {
  int64_t h = bind_self("parent", true);
  ASSERT_GT(h, 0);
  size_t base = open_descriptors();
  ASSERT_TRUE(send_replies(h, 4));
  Frame in;
  BusSender who;
  ASSERT_EQ(port(4, (uint64_t)in.b, 64, (uint64_t)&who, 0), 64);
  pid_t pid;
  int fd = host_port_take_sender(&pid);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(open_descriptors(), base + 3);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Binding drops the parent's endpoint (socket, lock and frames taken)
    // and opens a socket and a lock of its own.
    if (bind_name("child") != 0) _exit(1);
    if (open_descriptors() != base) _exit(2);
    Frame f;
    BusSender s;
    _exit(port(4, (uint64_t)f.b, 64, (uint64_t)&s, 0) == 0 ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  for (uint32_t id = 2; id <= 4; id++) {
    ASSERT_EQ(port(4, (uint64_t)in.b, 64, (uint64_t)&who, 0), 64);
    EXPECT_EQ(bus_get_u32le(in.b, 4), id);
    fd = host_port_take_sender(&pid);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(pidfd_pid(fd), getpid());
    close(fd);
  }
  EXPECT_EQ(open_descriptors(), base);
}

// An answer of many frames, taken in many batches, comes in order and
// leaves no descriptor open once the last sender is taken.
TEST_F(PortsTest, ALongAnswerLeavesNoDescriptorOpen) {
  ASSERT_EQ(bind_name("tester"), 0);
  size_t before = open_descriptors();
  constexpr uint32_t FRAMES = 300;
  pid_t child = fork();
  if (child == 0) {
    int64_t h = bind_name("long") == 0 ? open_name("tester") : -1;
    for (uint32_t id = 1; h > 0 && id <= FRAMES; id++) {
      Frame f = reply_frame(id);
      int64_t r;
      while ((r = port(3, (uint64_t)h, (uint64_t)f.b, 64)) == -1) {
      }
      if (r != 0) _exit(2);
    }
    _exit(h > 0 ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  Frame in;
  BusSender who;
  for (uint32_t id = 1; id <= FRAMES; id++) {
    ASSERT_TRUE(receive(&in, &who)) << id;
    ASSERT_EQ(bus_get_u32le(in.b, 4), id);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  pid_t pid;
  int fd = host_port_take_sender(&pid);
  EXPECT_EQ(pid, child);
  if (fd >= 0) close(fd);
  EXPECT_EQ(open_descriptors(), before);
}

// An endpoint that does not keep its senders takes no pidfds: frames that
// wait hold no descriptor, and the sender's process id is still told.
TEST_F(PortsTest, AnEndpointThatKeepsNoSendersTakesNoPidfds) {
  int64_t h = bind_self("plain", false);
  ASSERT_GT(h, 0);
  size_t base = open_descriptors();
  ASSERT_TRUE(send_replies(h, 4));
  Frame in;
  BusSender who;
  for (uint32_t id = 1; id <= 4; id++) {
    ASSERT_EQ(port(4, (uint64_t)in.b, 64, (uint64_t)&who, 0), 64);
    EXPECT_EQ(bus_get_u32le(in.b, 4), id);
    EXPECT_EQ(who.handle, (uint64_t)h);
    EXPECT_EQ(open_descriptors(), base) << id;
    pid_t pid = 0;
    EXPECT_EQ(host_port_take_sender(&pid), -1);
    EXPECT_EQ(pid, getpid());
  }
}

// Replies sent together go as one datagram: a receiver that reads nothing
// meanwhile holds several whole batches, and hands their frames out one per
// receive, in order, each with its sender, its record and the session token
// the receiver granted; the sender's pidfd is there for every frame and no
// descriptor is left once they are through.
TEST_F(PortsTest, RepliesSentTogetherAreHandedOutOneByOne) {
  int64_t self = bind_self("tester", true);
  ASSERT_GT(self, 0);
  static const uint8_t TOKEN[HOST_SESSION_TOKEN] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
  ASSERT_EQ(host_port_grant((uint64_t)self, 1, TOKEN), 0);
  Frame in;
  BusSender who;
  ASSERT_EQ(port(4, (uint64_t)in.b, 64, (uint64_t)&who, 0), 0);  // the grant: no frame
  constexpr uint32_t BATCH = HOST_PORT_REPLIES_AT_ONCE, BATCHES = 3;
  uint8_t frames[BATCH * 64];
  for (uint32_t b = 0; b < BATCHES; b++) {
    for (uint32_t i = 0; i < BATCH; i++) memcpy(frames + i * 64, reply_frame(b * BATCH + i + 1).b, 64);
    ASSERT_EQ(host_port_send_replies((uint64_t)self, frames, BATCH), (int64_t)BATCH) << b;
  }
  size_t base = open_descriptors();
  for (uint32_t id = 1; id <= BATCH * BATCHES; id++) {
    SCOPED_TRACE(id);
    ASSERT_EQ(port(4, (uint64_t)in.b, 64, (uint64_t)&who, 0), 64);
    EXPECT_EQ(bus_get_u32le(in.b, 4), id);
    EXPECT_EQ(who.handle, (uint64_t)self);
    EXPECT_EQ(who.pid, (uint64_t)getpid());
    uint8_t token[HOST_SESSION_TOKEN] = {};
    ASSERT_TRUE(host_port_take_token(token));
    EXPECT_EQ(memcmp(token, TOKEN, sizeof token), 0);
    if (id % 7 == 0 || id % BATCH == 0) {  // within a batch and at its end
      pid_t pid = 0;
      int fd = host_port_take_sender(&pid);
      ASSERT_GE(fd, 0);
      EXPECT_EQ(pidfd_pid(fd), getpid());
      close(fd);
    }
  }
  EXPECT_EQ(port(4, (uint64_t)in.b, 64, (uint64_t)&who, 0), 0);
  EXPECT_EQ(open_descriptors(), base);
}

// Datagrams of a length that is no whole number of frames (with or without
// a token), of more frames than a batch, or of none, are dropped whole; the
// frames of the next good one are handed out.
TEST_F(PortsTest, DatagramsThatHoldNoWholeFramesAreDropped) {
  ASSERT_EQ(bind_name("tester"), 0);
  std::string to = root.host_path("/run/ports/tester");
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  snprintf(addr.sun_path, sizeof addr.sun_path, "%s", to.c_str());
  int s = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(s, 0);
  std::string bytes;
  for (uint32_t id = 1; id <= HOST_PORT_REPLIES_AT_ONCE + 1; id++)
    bytes.append((const char*)reply_frame(id).b, 64);
  const size_t bad[] = {1, 16, 24, 63, 65, 64 + 15, 64 + 17, 2 * 64 + 1, (HOST_PORT_REPLIES_AT_ONCE + 1) * 64};
  for (size_t n : bad) {
    SCOPED_TRACE(n);
    ASSERT_EQ(sendto(s, bytes.data(), n, 0, (sockaddr*)&addr, sizeof addr), (ssize_t)n);
    Frame in;
    BusSender who;
    EXPECT_EQ(port(4, (uint64_t)in.b, 64, (uint64_t)&who, 0), 0);
  }
  ASSERT_EQ(sendto(s, bytes.data(), 2 * 64, 0, (sockaddr*)&addr, sizeof addr), 2 * 64);
  for (uint32_t id = 1; id <= 2; id++) {
    Frame in;
    BusSender who;
    ASSERT_EQ(port(4, (uint64_t)in.b, 64, (uint64_t)&who, 0), 64);
    EXPECT_EQ(bus_get_u32le(in.b, 4), id);
    EXPECT_EQ(who.pid, (uint64_t)getpid());
    EXPECT_EQ(who.handle, 0u);  // an address of no endpoint
  }
  close(s);
}

// Where the kernel hands over no pidfds, a service's endpoint opens one from
// the credentials for each datagram: every frame of a batch has its sender's,
// and nothing stays open after.
TEST_F(PortsTest, WithoutKernelPidfdsEachFrameStillHasItsSenders) {
  host_config()->ports_pidfd_off = true;
  int64_t self = bind_self("tester", true);
  ASSERT_GT(self, 0);
  uint8_t frames[3 * 64];
  for (uint32_t i = 0; i < 3; i++) memcpy(frames + i * 64, reply_frame(i + 1).b, 64);
  ASSERT_EQ(host_port_send_replies((uint64_t)self, frames, 3), 3);
  ASSERT_TRUE(send_replies(self, 1));
  size_t base = open_descriptors();
  for (uint32_t n = 1; n <= 4; n++) {
    SCOPED_TRACE(n);
    Frame in;
    BusSender who;
    ASSERT_EQ(port(4, (uint64_t)in.b, 64, (uint64_t)&who, 0), 64);
    pid_t pid = 0;
    int fd = host_port_take_sender(&pid);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(pidfd_pid(fd), getpid());
    close(fd);
  }
  EXPECT_EQ(open_descriptors(), base);
}

}  // namespace
