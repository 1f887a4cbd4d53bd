// The ICMP socket layer and the gateway echo, against the host's emulated
// gateway on the virtual clock.
#include <gtest/gtest.h>

#include <cstring>

#include "host/host.h"
#include "lib/base/ping.h"
#include "tests/support/temp_root.h"

namespace {

// Checks the socket address bytes and the failure range first, then sends echoes to the emulated
// gateway. The echo tests set the host's behaviour through host_conf and measure waiting on the
// virtual clock, so round trips and timeouts compare exactly.
TEST(PingAddress, SocketAddressBytes) {
  uint8_t sa[16];
  // The filler makes any byte that ping_sockaddr leaves unwritten show up, including the eight
  // zero bytes at the end.
  memset(sa, 0xEE, sizeof sa);
  ping_sockaddr(sa, 0x0A000001, 0);
  const uint8_t want[16] = {2, 0, 0, 0, 10, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(sa, want, 16), 0);
  EXPECT_EQ(ping_sockaddr_ipv4(sa), 0x0A000001u);
  ping_sockaddr(sa, 0xC0A80101, 0x1234);
  // The port is stored high byte first, as the address is.
  EXPECT_EQ(sa[2], 0x12);
  EXPECT_EQ(sa[3], 0x34);
  EXPECT_EQ(ping_sockaddr_ipv4(sa), 0xC0A80101u);
  EXPECT_TRUE(ping_failed(-1));
  EXPECT_TRUE(ping_failed(-4095));
  // Failures are -4095 to -1, the range Linux uses for error returns; -4096 is already outside it.
  EXPECT_FALSE(ping_failed(-4096));
  EXPECT_FALSE(ping_failed(0));
}

class PingEcho : public ::testing::Test {
 protected:
  TempRoot root;
  // Later host_conf calls name only what they change and rely on this clock and gateway staying
  // set.
  void SetUp() override { root.host_conf("clock=virtual\nnet_gateway=10.0.0.1"); }
};

TEST_F(PingEcho, ReplyFromTheGatewayGivesTheRoundTrip) {
  struct Case {
    const char* conf;
    i64 rtt;
  };
  // Tries are 10 ms apart starting at 0, so the fortieth falls at 390 ms, the latest delay that
  // still gets an answer.
  const Case cases[] = {
      {"ping=reply\nping_delay_ms=0", 0},
      {"ping=reply\nping_delay_ms=30", 30},
      {"ping=reply\nping_delay_ms=390", 390},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conf);
    root.host_conf(c.conf);
    EXPECT_EQ(ping_gateway_echo(), c.rtt);
  }
}

TEST_F(PingEcho, EverythingButOurEchoReplyIsNoAnswer) {
  const char* confs[] = {
      "ping=none",                                       // no reply
      "ping=late\nping_late_ms=1000",                    // after the 40 tries
      "ping=stranger\nping_stranger=10.0.0.99",          // a reply from another address
      "ping=wrongid",                                    // a reply to another echo
      "ping=reply\nnet_gateway=0.0.0.0",                 // no gateway at all
  };
  for (const char* conf : confs) {
    SCOPED_TRACE(conf);
    root.host_conf(conf);
    uint64_t before = host_clock_ms();
    EXPECT_EQ(ping_gateway_echo(), PING_NO_ANSWER);
    uint64_t waited = host_clock_ms() - before;
    // Without a gateway there is nothing to wait for, so the 400 ms apply only to the other cases.
    if (host_config()->net_gateway) {
      EXPECT_EQ(waited, 400u);  // 40 tries, 10 ms apart
    }
  }
}

TEST_F(PingEcho, ReceiveNeverBlocks) {
  root.host_conf("ping=reply\nping_delay_ms=5000");
  i64 s = ping_socket_open();
  ASSERT_FALSE(ping_failed(s));
  // An echo request: type 8, code 0, a zero checksum, identifier 0x1092 and sequence number 1.
  uint8_t req[16] = {8, 0, 0, 0, 0x10, 0x92, 0, 1};
  ASSERT_EQ(ping_send(s, req, sizeof req, 0x0A000001, 0), 16);
  uint8_t buf[64];
  u32 from = 0;
  uint64_t before = host_clock_ms();
  // The reply is due only after 5000 ms, so the call must fail at once, with the clock unmoved and
  // the sender's address unwritten.
  EXPECT_TRUE(ping_failed(ping_receive(s, buf, sizeof buf, &from)));
  EXPECT_EQ(host_clock_ms(), before);
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(ping_close(s), 0);
}

}  // namespace
