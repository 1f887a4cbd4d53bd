// The service side's table of unfinished requests: bounded per sender and in
// all, and emptied of senders that ended or went quiet.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/bus_serve.h"
#include "host/host.h"
#include "lib/base/bus_frame.h"
#include "lib/base/sys_abi.h"
#include "tests/support/temp_root.h"

namespace {

std::vector<uint8_t> frame(uint32_t id, uint8_t flags, const std::string& payload) {
  std::vector<uint8_t> f(BUS_FRAME_SIZE, 0);
  f[BUS_OFF_MAGIC] = BUS_MAGIC;
  f[BUS_OFF_TYPE] = BUS_TYPE_REQUEST;
  f[BUS_OFF_FLAGS] = flags;
  f[BUS_OFF_LENGTH] = (uint8_t)payload.size();
  bus_put_u32le(f.data(), BUS_OFF_ID, id);
  memcpy(f.data() + BUS_OFF_PAYLOAD, payload.data(), payload.size());
  return f;
}

int own_pidfd() { return (int)syscall(SYS_pidfd_open, getpid(), 0); }

// A pidfd of a process that has ended (and was reaped).
int ended_pidfd() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  int fd = (int)syscall(SYS_pidfd_open, child, 0);
  waitpid(child, nullptr, 0);
  return fd;
}

class BusGather : public ::testing::Test {
 protected:
  void TearDown() override { bus_gather_reset(); }

  // Feeds a frame from the sender; true when it completed a request.
  bool feed(uint64_t pid, uint32_t id, uint8_t flags, const std::string& payload, uint64_t now = 0,
            int pidfd = -2, const HostSessionPeer* session = nullptr) {
    std::vector<uint8_t> f = frame(id, flags, payload);
    done = BusServeRequest{};
    bool whole = bus_gather_frame(f.data(), pid, "r.1", pidfd == -2 ? own_pidfd() : pidfd, now, &done, &dropped,
                                  session);
    if (whole && done.pidfd >= 0) close(done.pidfd);
    return whole;
  }
  // Starts a request of `bytes` bytes (whole frames) that is never finished.
  void unfinished(uint64_t pid, size_t bytes, uint64_t now = 0, int pidfd = -2) {
    std::string chunk(BUS_PAYLOAD_MAX, 'x');
    feed(pid, 7, BUS_FLAG_FIRST, chunk, now, pidfd);
    for (size_t sent = chunk.size(); sent < bytes; sent += chunk.size()) feed(pid, 7, 0, chunk, now);
  }
  std::vector<std::string> reasons() const {
    std::vector<std::string> out;
    for (const BusGatherDropped& d : dropped) out.push_back(d.reason);
    return out;
  }

  BusServeRequest done;
  std::vector<BusGatherDropped> dropped;
};

TEST_F(BusGather, FramesOfOneSenderMakeOneRequest) {
  EXPECT_FALSE(feed(10, 5, BUS_FLAG_FIRST, "call settings."));
  ASSERT_TRUE(feed(11, 6, BUS_FLAG_FIRST | BUS_FLAG_LAST, "undo\n"));  // another sender's, whole at once
  EXPECT_EQ(done.text, "undo\n");
  EXPECT_FALSE(feed(10, 9, BUS_FLAG_LAST, "get\n"));  // another id: not this request's
  ASSERT_TRUE(feed(10, 5, BUS_FLAG_LAST, "get\n"));
  EXPECT_EQ(done.text, "call settings.get\n");
  EXPECT_EQ(done.pid, 10u);
  EXPECT_EQ(done.id, 5u);
  EXPECT_EQ(bus_gather_count(), 0u);
  EXPECT_EQ(bus_gather_bytes(), 0u);
  EXPECT_TRUE(dropped.empty());
}

TEST_F(BusGather, ARequestOverItsLimitIsDroppedWhole) {
  unfinished(20, BUS_GATHER_REQUEST_MAX - 40);  // 18724 frames, 32 bytes below the limit
  EXPECT_EQ(bus_gather_count(), 1u);
  EXPECT_FALSE(feed(20, 7, BUS_FLAG_LAST, std::string(BUS_PAYLOAD_MAX, 'y')));
  EXPECT_EQ(reasons(), std::vector<std::string>{"long"});
  EXPECT_EQ(bus_gather_count(), 0u);
  EXPECT_EQ(bus_gather_bytes(), 0u);
}

TEST_F(BusGather, AllUnfinishedRequestsTogetherStayBounded) {
  // Five senders of 1 MiB less a frame each: the oldest give way.
  for (uint64_t pid = 1; pid <= 5; pid++) unfinished(100 + pid, BUS_GATHER_REQUEST_MAX - 64, pid);
  EXPECT_LE(bus_gather_bytes(), BUS_GATHER_TOTAL_MAX);
  ASSERT_FALSE(dropped.empty());
  EXPECT_EQ(dropped[0].pid, 101u);
  EXPECT_STREQ(dropped[0].reason, "room");
  // Thirty-three senders: one waits no more.
  bus_gather_reset();
  dropped.clear();
  for (uint64_t pid = 1; pid <= BUS_GATHER_SENDERS + 1; pid++) unfinished(200 + pid, 100, pid);
  EXPECT_EQ(bus_gather_count(), BUS_GATHER_SENDERS);
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0].pid, 201u);
  // A request of one frame needs no room and is whole at once.
  EXPECT_TRUE(feed(999, 1, BUS_FLAG_FIRST | BUS_FLAG_LAST, "rights\n"));
  EXPECT_EQ(done.text, "rights\n");
}

TEST_F(BusGather, EndedAndQuietSendersAreDropped) {
  unfinished(30, 1000, 0, ended_pidfd());
  unfinished(31, 1000, 0);
  unfinished(32, 1000, BUS_GATHER_STALE_MS);
  bus_gather_sweep(BUS_GATHER_STALE_MS, &dropped);
  EXPECT_EQ(reasons(), std::vector<std::string>{"gone"});
  bus_gather_sweep(BUS_GATHER_STALE_MS + 1, &dropped);
  EXPECT_EQ(reasons(), (std::vector<std::string>{"gone", "stale"}));
  EXPECT_EQ(dropped[1].pid, 31u);
  EXPECT_EQ(dropped[1].bytes, 1008u);
  EXPECT_EQ(bus_gather_count(), 1u);
}

TEST_F(BusGather, BeginningAgainReplacesTheUnfinishedRequest) {
  unfinished(40, 5000);
  EXPECT_FALSE(feed(40, 8, BUS_FLAG_FIRST, "call "));
  EXPECT_EQ(bus_gather_bytes(), 5u);
  ASSERT_TRUE(feed(40, 8, BUS_FLAG_LAST, "x\n"));
  EXPECT_EQ(done.text, "call x\n");
  EXPECT_TRUE(dropped.empty());
}

// A request is its first frame's session's: a later frame without that
// session does not continue it.
TEST_F(BusGather, ALaterFrameCountsOnlyWithTheFirstFramesSession) {
  HostSessionPeer settings, other;
  settings.serial = 1;
  settings.kind = HOST_PEER_PROGRAM;
  other.serial = 2;
  other.kind = HOST_PEER_OUTSIDE;
  EXPECT_FALSE(feed(10, 5, BUS_FLAG_FIRST, "call settings.", 0, -2, &settings));
  EXPECT_FALSE(feed(10, 5, BUS_FLAG_LAST, "set\n", 0, -2, nullptr));
  EXPECT_FALSE(feed(10, 5, BUS_FLAG_LAST, "set\n", 0, -2, &other));
  ASSERT_TRUE(feed(10, 5, BUS_FLAG_LAST, "get\n", 0, -2, &settings));
  EXPECT_EQ(done.text, "call settings.get\n");
  EXPECT_EQ(done.session.serial, 1u);
  EXPECT_EQ(done.session.kind, HOST_PEER_PROGRAM);
  // Without a session from the first frame on, it stays without one.
  EXPECT_FALSE(feed(10, 6, BUS_FLAG_FIRST, "call settings.", 0, -2, nullptr));
  EXPECT_FALSE(feed(10, 6, BUS_FLAG_LAST, "set\n", 0, -2, &settings));
  ASSERT_TRUE(feed(10, 6, BUS_FLAG_LAST, "get\n", 0, -2, nullptr));
  EXPECT_EQ(done.session.serial, 0u);
}

int64_t port(uint64_t op, uint64_t a, uint64_t b, uint64_t c = 0, uint64_t d = 0) {
  return host_kernel_call(KSYS_PORT, op, a, b, c, d, 0);
}

// Answers a client's endpoint does not take wait in its queue, never more
// than the queue holds, go out as the client reads, and are dropped once the
// queue has not moved for its time.
TEST_F(BusGather, AnswersAClientDoesNotTakeWaitBoundedThenGoStale) {
  TempRoot root;
  const std::string name = "slow";
  int ask[2], told[2];
  ASSERT_EQ(pipe(ask), 0);
  ASSERT_EQ(pipe(told), 0);
  pid_t client = fork();
  if (client == 0) {
    // Binds its endpoint, then reads what reached it each time it is asked.
    char c = port(BUS_OP_BIND, (uint64_t)name.data(), name.size(), 1) == 0 ? 'b' : 'x';
    while (write(told[1], &c, 1) == 1 && read(ask[0], &c, 1) == 1 && c == 'r') {
      uint8_t in[BUS_FRAME_SIZE], record[48];
      while (port(BUS_OP_RECEIVE, (uint64_t)in, BUS_FRAME_SIZE, (uint64_t)record, 0) > 0) {
      }
    }
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(told[0], &c, 1), 1);
  ASSERT_EQ(c, 'b');
  int64_t handle = port(BUS_OP_OPEN, (uint64_t)name.data(), name.size());
  ASSERT_GT(handle, 0);
  const std::string text(BUS_PAYLOAD_MAX * 100, 'a');  // 100 frames
  size_t queued = 0;
  for (uint32_t id = 1; id <= 20; id++)
    queued += bus_outbox_put(handle, (uint64_t)client, "slow", id, text, 0, &dropped);
  size_t waiting = bus_outbox_frames();
  EXPECT_GT(waiting, 0u);
  EXPECT_LE(waiting, BUS_OUTBOX_FRAMES);
  EXPECT_LT(queued, 20u);
  for (const BusGatherDropped& d : dropped) {
    EXPECT_TRUE(d.answer);
    EXPECT_STREQ(d.reason, "full");
  }
  // The client reads what reached it: more goes out.
  c = 'r';
  ASSERT_EQ(write(ask[1], &c, 1), 1);
  ASSERT_EQ(read(told[0], &c, 1), 1);
  bus_outbox_flush(1, &dropped);
  EXPECT_LT(bus_outbox_frames(), waiting);
  // Then it reads no more.
  dropped.clear();
  bus_outbox_flush(2 + BUS_OUTBOX_STALE_MS, &dropped);
  EXPECT_EQ(bus_outbox_frames(), 0u);
  ASSERT_FALSE(dropped.empty());
  for (const BusGatherDropped& d : dropped) EXPECT_STREQ(d.reason, "stale");
  bus_outbox_reset();
  c = 'q';
  ASSERT_EQ(write(ask[1], &c, 1), 1);
  waitpid(client, nullptr, 0);
  for (int fd : {ask[0], ask[1], told[0], told[1]}) close(fd);
}

}  // namespace
