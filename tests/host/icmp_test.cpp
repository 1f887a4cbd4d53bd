// The emulated ICMP datagram socket: echo replies from the configured gateway
// only, and no real network socket.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/host.h"
#include "lib/base/ping.h"
#include "lib/base/sys.h"
#include "tests/support/temp_root.h"

namespace {

// Sends hand-built ICMP messages through the emulated ping socket and checks what comes back, what
// is refused and how long a wait takes on the virtual clock. The fixture gives each test its own
// root with one answering gateway. sum16 adds big-endian 16-bit words and folds the carries back
// in, so a message whose checksum is right sums to 0xffff.
uint16_t sum16(const uint8_t* p, size_t n) {
  uint32_t s = 0;
  for (size_t i = 0; i + 1 < n; i += 2) s += (uint32_t)p[i] << 8 | p[i + 1];
  if (n & 1) s += (uint32_t)p[n - 1] << 8;
  while (s >> 16) s = (s & 0xffff) + (s >> 16);
  return (uint16_t)s;
}

class IcmpTest : public ::testing::Test {
 protected:
  TempRoot root;
  void SetUp() override { root.host_conf("clock=virtual\nnet_gateway=10.0.0.1\nping=reply"); }
};

TEST_F(IcmpTest, OnlyIcmpDatagramSocketsAndNoneIsReal) {
  EXPECT_EQ(ping_socket(2, 1, 0), -EACCES);   // TCP
  EXPECT_EQ(ping_socket(2, 2, 17), -EACCES);  // UDP
  EXPECT_EQ(ping_socket(10, 2, 58), -EAFNOSUPPORT);
  i64 s = ping_socket_open();
  ASSERT_GE(s, 0);
  struct stat st;
  ASSERT_EQ(fstat((int)s, &st), 0);
  EXPECT_FALSE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(ping_close(s), 0);
}

TEST_F(IcmpTest, EchoReplyIsAProperOne) {
  i64 s = ping_socket_open();
  // Type 8 is an echo request. Its checksum bytes stay zero and the send still succeeds, so the
  // valid sum checked below comes from the reply itself.
  uint8_t req[24] = {8, 0, 0, 0, 0x10, 0x92, 0, 1, 'p', 'i', 'n', 'g'};
  ASSERT_EQ(ping_send(s, req, sizeof req, 0x0A000001, 0), 24);
  uint8_t buf[64];
  u32 from = 0;
  ASSERT_EQ(ping_receive(s, buf, sizeof buf, &from), 24);
  EXPECT_EQ(from, 0x0A000001u);
  EXPECT_EQ(buf[0], 0);  // echo reply
  EXPECT_EQ(buf[1], 0);
  EXPECT_EQ(sum16(buf, 24), 0xffff);  // the checksum holds
  // Type and checksum, the first four bytes, differ in a reply; identifier, sequence number and
  // data must come back unchanged.
  EXPECT_EQ(memcmp(buf + 4, req + 4, 20), 0);
  EXPECT_TRUE(ping_failed(ping_receive(s, buf, sizeof buf, &from)));  // one reply per request
  ping_close(s);
}

TEST_F(IcmpTest, OnlyTheGatewayAnswersAndOnlyEchoRequestsGoOut) {
  i64 s = ping_socket_open();
  uint8_t req[16] = {8, 0, 0, 0, 0x10, 0x92, 0, 1};
  EXPECT_EQ(ping_send(s, req, sizeof req, 0x08080808, 0), 16);  // swallowed: nothing leaves
  uint8_t buf[64];
  u32 from;
  EXPECT_EQ(ping_receive(s, buf, sizeof buf, &from), -EAGAIN);
  uint8_t not_echo[16] = {13, 0};
  EXPECT_EQ(ping_send(s, not_echo, sizeof not_echo, 0x0A000001, 0), -EINVAL);
  EXPECT_EQ(ping_send(s, req, 4, 0x0A000001, 0), -EMSGSIZE);
  ping_close(s);
}

TEST_F(IcmpTest, ClosedSocketIsForgotten) {
  i64 s = ping_socket_open();
  ping_close(s);
  // dup picks the lowest free descriptor, so s may now name a copy of standard output. The send
  // must fail even then, which needs the close to drop the number.
  int fd = dup(1);  // may take the same number
  uint8_t req[16] = {8, 0, 0, 0, 0x10, 0x92, 0, 1};
  uint8_t addr[16];
  ping_sockaddr(addr, 0x0A000001, 0);
  EXPECT_EQ(sys_call(44, (u64)s, (u64)req, 16, 0, (u64)addr, 16), -ENOTSOCK);
  close(fd);
}

TEST_F(IcmpTest, BlockingReceiveWaitsForADueReply) {
  root.host_conf("ping_delay_ms=70");
  i64 s = ping_socket_open();
  uint8_t req[16] = {8, 0, 0, 0, 0x10, 0x92, 0, 1};
  ASSERT_EQ(ping_send(s, req, 16, 0x0A000001, 0), 16);
  uint64_t before = host_clock_ms();
  uint8_t buf[64];
  uint8_t addr[16];
  uint32_t len = 16;
  EXPECT_EQ(sys_call(45, (u64)s, (u64)buf, sizeof buf, 0, (u64)addr, (u64)&len), 16);
  // The wait moves the virtual clock by exactly the reply's delay.
  EXPECT_EQ(host_clock_ms() - before, 70u);
  EXPECT_EQ(sys_call(45, (u64)s, (u64)buf, sizeof buf, 0, (u64)addr, (u64)&len), -EAGAIN);
  ping_close(s);
}

}  // namespace
