// The network calls answered from the host configuration.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "host/host.h"
#include "lib/base/sys.h"
#include "tests/support/temp_root.h"

namespace {

TEST(HostNet, LinkAndCountersFromTheConfiguration) {
  TempRoot root;
  root.host_conf(
      "net_address=192.168.1.20\nnet_mask=255.255.255.0\nnet_gateway=192.168.1.1\n"
      "net_link=2\nnet_speed=2500\nnet_sent=1234\nnet_received=99999");
  EXPECT_EQ(sys_call(1300, 1), 0xC0A80114);
  EXPECT_EQ(sys_call(1300, 2), 0xFFFFFF00);
  EXPECT_EQ(sys_call(1300, 3), 0xC0A80101);
  EXPECT_EQ(sys_call(1300, 8), 2);
  EXPECT_EQ(sys_call(1300, 14), 2500);
  EXPECT_EQ(sys_call(1300, 15), 1234);
  EXPECT_EQ(sys_call(1300, 16), 99999);
  EXPECT_EQ(sys_call(1300, 99), -EINVAL);
  // 300 does not fit in a byte; the valid gateway set before is not kept in its place.
  root.host_conf("net_gateway=300.1.1.1");
  EXPECT_EQ(sys_call(1300, 3), 0);  // a malformed address is none
}

TEST(HostNet, FixedAddressTakesEffect) {
  TempRoot root;
  EXPECT_EQ(sys_call(1301, 0x0A000005, 0xFFFFFF00, 0x0A000001), 0);
  EXPECT_EQ(sys_call(1300, 1), 0x0A000005);
  EXPECT_EQ(sys_call(1300, 3), 0x0A000001);
  EXPECT_EQ(sys_call(1301, 0, 0, 0), -EINVAL);
}

}  // namespace
